// The plug-in action's simple menu commands: bypass, removal, undo tracking, suspend on silence, parameter
// mapping (one or all parameters) centring the editor.
#include "pluginhost/LoadAudioPluginAction.h"

#include "core/MessageBoxProvider.h"
#include "gui/Placement.h"
#include "math/EmptyDynamicPropertyValue.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/PluginPresetActions.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

void CLoadAudioPluginAction::StoreValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    m_bound.pluginProperty->BeginCapture();
    m_bound.pluginProperty->SetValue(value);
    m_bound.pluginProperty->EndCapture();
}

void CLoadAudioPluginAction::ResetPluginSkinObjects()
{
    m_mapping.ApplyPluginParameterMapping(-1);
    if (m_bound.customNameString != nullptr)
        m_bound.customNameString->SetValue("");
    for (TParam* color : m_bound.colorParams)
        if (color != nullptr)
            SetWithinCapture(*color, color->GetInfo().GetDefault());
}

void CLoadAudioPluginAction::RemovePlugin()
{
    if (m_bound.pluginProperty == nullptr)
        return;
    ResetPluginSkinObjects();
    StoreValue(DataModel::Objects::CEmptyDynamicPropertyValue());
}

template <class TEdit>
void CLoadAudioPluginAction::StoreEditedCopy(TEdit edit)
{
    if (m_bound.pluginProperty == nullptr)
        return;
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(m_bound.pluginProperty->GetValue().Clone());
    if (copy == nullptr || !edit(*copy))
        return;
    StoreValue(*copy);
}

void CLoadAudioPluginAction::ToggleSuspendOnSilence()
{
    if (m_bound.pluginProperty == nullptr)
        return;
    // The capture brackets the command even when the value offers no such option; the one the copy is
    // stored in then adds none, since captures do not nest.
    m_bound.pluginProperty->BeginCapture();
    StoreEditedCopy([](DataModel::Objects::IDynamicPropertyValue& copy) {
        auto* options =
            static_cast<Plugin::IAudioProcessingOptions*>(copy.GetInterface(Plugin::IAudioProcessingOptions::InterfaceId));
        if (options == nullptr)
            return false;
        options->SetInfiniteTail(!options->GetInfiniteTail());
        return true;
    });
    m_bound.pluginProperty->EndCapture();
}

void CLoadAudioPluginAction::SetOversamplingRatio(double ratio)
{
    StoreEditedCopy([ratio](DataModel::Objects::IDynamicPropertyValue& copy) {
        auto* value = static_cast<IAudioPluginPropertyValue*>(copy.GetInterface(IAudioPluginPropertyValue::InterfaceId));
        if (value == nullptr)
            return false;
        value->SetOversampling(ratio, value->GetOversamplingQuality());
        return true;
    });
}

void CLoadAudioPluginAction::SetOversamplingQuality(int quality)
{
    StoreEditedCopy([quality](DataModel::Objects::IDynamicPropertyValue& copy) {
        auto* value = static_cast<IAudioPluginPropertyValue*>(copy.GetInterface(IAudioPluginPropertyValue::InterfaceId));
        if (value == nullptr)
            return false;
        value->SetOversampling(value->GetOversamplingRatio(), quality);
        return true;
    });
}

} // namespace Tessik::Audio::PluginHost
