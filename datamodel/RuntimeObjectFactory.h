// Answers one metadata item name with a new object of one registered class: a model element that declares
// a loadable file type gets one such factory per type ("wav_file_loader" and the like).
#pragma once

#include "core/CStringUtils.h"
#include "core/CharString.h"
#include "core/ObjectsFactory.h"
#include "core/TypeInfo.h"
#include "datamodel/NamedObjectsFactory.h"

namespace Tessik::DataModel::Objects {

// I: the interface the registry creates the object for; R: the interface the caller receives it as.
template <class I, class R = I>
class TRuntimeObjectFactory : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    TRuntimeObjectFactory(const char* name, const char* classId) : m_name(name), m_classId(classId) {}
    TRuntimeObjectFactory(const TRuntimeObjectFactory&) = default;
    TRuntimeObjectFactory& operator=(const TRuntimeObjectFactory&) = delete;

    const char* GetName() const { return m_name.GetCString(); }
    const char* GetClassId() const { return m_classId.GetCString(); }

    // Names are compared byte for byte, case included.
    void* CreateObject(const char* name, const char* interfaceId, int) const override
    {
        if (name == nullptr || !IsOwnInterface(interfaceId) || !Core::StrEquals(name, m_name.GetCString()))
            return nullptr;
        I* object = static_cast<I*>(Runtime::CreateObject(m_classId.GetCString(), Runtime::TypeIdOf<I>));
        if (object == nullptr)
            return nullptr;
        R* result = object;
        return result;
    }

    bool ReleaseObject(void* object, const char* interfaceId) const override
    {
        if (!IsOwnInterface(interfaceId))
            return false;
        delete static_cast<R*>(object);
        return true;
    }

    // The factory lists no names.
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    Runtime::IClonableNamedObjectsFactory* Clone() const override { return new TRuntimeObjectFactory(*this); }

private:
    static bool IsOwnInterface(const char* interfaceId)
    {
        return interfaceId != nullptr && Core::StrEquals(interfaceId, Runtime::TypeIdOf<R>);
    }

    Core::CCharString m_name;
    Core::CCharString m_classId;
};

} // namespace Tessik::DataModel::Objects
