// The hosted plug-in instance a plug-in menu action works with: a counted reference to the plug-in the
// plug-in property holds, taken when the property's value changes and released when that plug-in goes. The
// action's parts are connected to each instance that comes and disconnected from each that goes, and the
// loaded, error and name objects follow it.
#pragma once

#include "core/Command.h"

namespace Tessik::Audio::PluginHost {

class CHostedBypass;
class CHostedChangeTracker;
class CHostedEditor;
class CHostedParameterMapping;
class CHostedPresetFiles;
class CPluginNameAndColor;
struct CPluginActionObjects;

class CHostedInstance
{
public:
    // Every argument outlives the instance.
    CHostedInstance(CPluginActionObjects& bound, CHostedChangeTracker& changes, CHostedParameterMapping& mapping,
                    CHostedEditor& editor, CHostedBypass& bypass, CHostedPresetFiles& presetFiles,
                    CPluginNameAndColor& names);
    CHostedInstance(const CHostedInstance&) = delete;
    CHostedInstance& operator=(const CHostedInstance&) = delete;

    // Follows the bound plug-in property, taking the plug-in it holds at once, and the "alive" parameter.
    void Listen();
    void StopListening();
    // Disconnects the parts from the held plug-in and releases it.
    void Release();

private:
    void OnPluginValueChanged();
    void OnAliveChanged();

    CPluginActionObjects& m_bound;
    CHostedChangeTracker& m_changes;
    CHostedParameterMapping& m_mapping;
    CHostedEditor& m_editor;
    CHostedBypass& m_bypass;
    CHostedPresetFiles& m_presetFiles;
    CPluginNameAndColor& m_names;
    Core::TCommand<CHostedInstance> m_onPluginValueChanged{this, &CHostedInstance::OnPluginValueChanged};
    Core::TCommand<CHostedInstance> m_onAliveChanged{this, &CHostedInstance::OnAliveChanged};
};

} // namespace Tessik::Audio::PluginHost
