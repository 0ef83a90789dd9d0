/*
 * Lets the user edit a copy of the hosted plug-in's channel map and stores it only if it was
 * confirmed and differs. The hosted value itself is not changed here: the map is set on a reloaded
 * copy, which then goes to StoreValue.
 */
#include "pluginhost/HostedAudioIO.h"

#include <algorithm>
#include <memory>
#include <string>

namespace Tessik::Audio::PluginHost {

using DataModel::Objects::IDynamicPropertyValue;
using TConstParam = DataModel::Objects::TIConstCaptureParam;

void CHostedAudioIO::ShowAudioIOWindow()
{
    if (m_bound.pluginProperty == nullptr)
        return;
    const auto* hosted = static_cast<const IAudioPluginPropertyValue*>(
        m_bound.pluginProperty->GetValue().GetInterface(IAudioPluginPropertyValue::InterfaceId));
    if (hosted == nullptr)
        return;
    DSP::CProcessorIOMap map(hosted->GetIOMap());
    // Adding 0.5 before the cut turns 1.9999 into 2, and a missing parameter counts as 0. The
    // larger count then serves both sides: 2 inputs and 6 outputs give 6 channels for each.
    auto rounded = [](const TConstParam* param) {
        return param != nullptr ? static_cast<int>(param->GetValue() + 0.5) : 0;
    };
    // Without either count the lists offer the channels of the plug-in's own configuration.
    int hostChannels = std::max(rounded(m_bound.connectedInputs), rounded(m_bound.connectedOutputs));
    Plugin::IAudioPlugin* plugin = m_bound.HostedPlugin();
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    if (m_bound.connectedInputs == nullptr && m_bound.connectedOutputs == nullptr && processor != nullptr &&
        processor->GetDefaultIOConfiguration() != nullptr)
        hostChannels = std::max(processor->GetDefaultIOConfiguration()->GetInputs().GetCount(),
                                processor->GetDefaultIOConfiguration()->GetOutputs().GetCount());
    const char* custom = m_bound.customNameString != nullptr ? m_bound.customNameString->GetValue() : nullptr;
    Core::CCharString name;
    // An empty custom name counts as none, so the title falls back to the plug-in's name.
    const std::string title =
        std::string(custom != nullptr && custom[0] != '\0' ? custom : hosted->GetPluginName(name).GetCString()) +
        " Audio I/O";
    bool confirmed = false;
    {
        CAudioPluginIOWindow window(map, processor, hostChannels, hostChannels);
        window.SetTitle(title.c_str());
        confirmed = m_ioWindowRun ? m_ioWindowRun(window, title.c_str()) : window.RunModal(m_bound.parentWidget);
    }
    // Confirming an unchanged map ends here too, so it causes neither a reload nor an undo step.
    if (!confirmed || map == hosted->GetIOMap())
        return;
    const std::unique_ptr<IDynamicPropertyValue> copy = m_values.ReloadedCopy();
    auto* value =
        copy != nullptr
            ? static_cast<IAudioPluginPropertyValue*>(copy->GetInterface(IAudioPluginPropertyValue::InterfaceId))
            : nullptr;
    if (value == nullptr)
        return;
    value->SetIOMap(map);
    m_values.StoreValue(*copy);
}

} // namespace Tessik::Audio::PluginHost
