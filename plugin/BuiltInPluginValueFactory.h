// How the plug-in core hands itself to a skin property that hosts it ("self_plugin"): the value that hosts
// a plug-in belongs to the hosting layer above, so the deliverable installs a factory for it here. Without
// one, no property hosts the core.
#pragma once

#include "math/DynamicPropertyValue.h"
#include "plugin/AudioPlugin.h"

namespace Tessik::Audio::PluginHost {

class IBuiltInPluginValueFactory
{
public:
    // A new value, owned by the caller, hosting plugin under the class-identifier text id (null allowed).
    // The plug-in passes to the value; when no value can be made it is deleted here.
    virtual DataModel::Objects::IDynamicPropertyValue* CreateValue(Plugin::IAudioPlugin* plugin, const char* id) = 0;
    virtual ~IBuiltInPluginValueFactory() = default;
};

// Installs factory (not owned, null to remove) and returns the previous one.
IBuiltInPluginValueFactory* SetBuiltInPluginValueFactory(IBuiltInPluginValueFactory* factory);
IBuiltInPluginValueFactory* GetBuiltInPluginValueFactory();

} // namespace Tessik::Audio::PluginHost
