// The plug-in action's removal of its plug-in, with what the plug-in leaves behind in the skin.
#include "pluginhost/LoadAudioPluginAction.h"

#include "core/MessageBoxProvider.h"
#include "gui/Placement.h"
#include "math/EmptyDynamicPropertyValue.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/PluginPresetActions.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

// RemovePlugin and StoreLoadedValue call this just before they store another value, so that the
// old plug-in's mapping, name and colours do not carry over to what follows it.
void CLoadAudioPluginAction::ResetPluginSkinObjects()
{
    m_mapping.ApplyPluginParameterMapping(-1);
    if (m_bound.customNameString != nullptr)
        m_bound.customNameString->SetValue("");
    for (TParam* color : m_bound.colorParams)
        if (color != nullptr)
            SetWithinCapture(*color, color->GetInfo().GetDefault());
}

// Without a writable property nothing is touched, not even the skin objects; the empty value is
// stored last.
void CLoadAudioPluginAction::RemovePlugin()
{
    if (m_bound.pluginProperty == nullptr)
        return;
    ResetPluginSkinObjects();
    m_values.StoreValue(DataModel::Objects::CEmptyDynamicPropertyValue());
}

} // namespace Tessik::Audio::PluginHost
