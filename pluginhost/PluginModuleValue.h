// What the plug-in menu needs of a value that loads its plug-in from a module file (the VST 2 and VST 3
// values, which live in the format folders above this one): the module's path and moving it to another file.
#pragma once

#include "core/TypeInfo.h"

namespace Tessik::Audio::PluginHost {

// The class identifiers of the two module values, as they answer GetInterface.
inline constexpr char kVSTPluginValueClassId[] = "{37B3E375-2258-4189-8507-350088B68F4C}";
inline constexpr char kVST3PluginValueClassId[] = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

class IPluginModuleValue
{
public:
    static constexpr char InterfaceId[] = "{6B1E0C52-94D7-4B0E-9C33-2F8A51D7E410}";

    // The full module path, with its extension.
    virtual const char* GetModulePath() const = 0;
    // The same plug-in from another module file; false, changing nothing, when that file does not hold it.
    virtual bool Relocate(const char* newPath) = 0;
    virtual ~IPluginModuleValue() = default;
};

} // namespace Tessik::Audio::PluginHost

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::IPluginModuleValue>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::IPluginModuleValue::InterfaceId;
};
