// Custom-property values made from files, and values whose loading finishes later (a hosted plug-in has to
// be found, loaded and started before it is ready). Loaders and savers are made per call by a property's
// metadata under names such as "wav_file_loader".
#pragma once

#include "core/Command.h"
#include "core/TypeInfo.h"
#include "math/DynamicPropertyValue.h"

namespace Tessik::DataModel::Objects {

class IDynamicPropertyValueLoader
{
public:
    // A new value owned by the caller, or null.
    virtual IDynamicPropertyValue* Load(const char* path) = 0;
    virtual ~IDynamicPropertyValueLoader() = default;
};

class IDynamicPropertyValueSaver
{
public:
    virtual bool Save(const IDynamicPropertyValue& value, const char* path) = 0;
    virtual ~IDynamicPropertyValueSaver() = default;
};

// Answered by values that finish loading later. When a value is finished it calls the registered command's
// Execute, on whatever thread it loads on, with a new value whose ownership passes to the command. A
// registration stays valid for the value's copies; deleting it ends the registration.
class IDelayLoadValue
{
public:
    class IRegistration
    {
    public:
        virtual ~IRegistration() = default;
    };

    virtual IRegistration* RegisterLoadHandler(Core::TIArgCommand<IDynamicPropertyValue*>* handler) = 0;
    virtual ~IDelayLoadValue() = default;
};

} // namespace Tessik::DataModel::Objects

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::Objects::IDynamicPropertyValueLoader>
{
    static constexpr char Id[] = "{B65A11D7-5588-436B-9418-4E0C965068B1}";
    static constexpr char Name[] = "IDynamicPropertyValueLoader";
};

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::Objects::IDynamicPropertyValueSaver>
{
    static constexpr char Id[] = "{07868611-591A-4A07-8231-FCC096AFD03C}";
    static constexpr char Name[] = "IDynamicPropertyValueSaver";
};

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::Objects::IDelayLoadValue>
{
    static constexpr char Id[] = "{E798CCC4-918C-4C8F-8FF1-13D2242030A7}";
    static constexpr char Name[] = "IDelayLoadValue";
};
