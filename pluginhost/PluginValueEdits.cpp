/*
 * Builds changed plug-in values on copies and hands them to StoreValue, so the current value is
 * not edited in place. Simple options are set on a clone; the editor's auto-scale switch needs a
 * fresh object restored from serialized state and connected to the host set-up. The menu commands
 * check that the property is bound, whereas StoreValue and ReloadedCopy rely on their callers for
 * that.
 */
#include "pluginhost/PluginValueEdits.h"

#include "core/ObjectsFactory.h"
#include "pluginhost/PluginEditor.h"
#include "pluginhost/PluginEditorScaling.h"
#include "serialization/MemDataObject.h"

#include <cstdint>

namespace Tessik::Audio::PluginHost {

using TConstParam = DataModel::Objects::TIConstCaptureParam;

// Dereferences the property unchecked, so callers test it first. The capture around SetValue is
// what makes the change one undo step.
void CPluginValueEdits::StoreValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    m_bound.pluginProperty->BeginCapture();
    m_bound.pluginProperty->SetValue(value);
    m_bound.pluginProperty->EndCapture();
}

template <class TEdit>
void CPluginValueEdits::StoreEditedCopy(TEdit edit)
{
    if (m_bound.pluginProperty == nullptr)
        return;
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(m_bound.pluginProperty->GetValue().Clone());
    // An edit returns false when the value lacks the option. The clone is then dropped and no
    // value is stored.
    if (copy == nullptr || !edit(*copy))
        return;
    StoreValue(*copy);
}

void CPluginValueEdits::ToggleSuspendOnSilence()
{
    if (m_bound.pluginProperty == nullptr)
        return;
    // The capture brackets the command even when the value offers no such option; the one the copy is
    // stored in then adds none, since captures do not nest.
    m_bound.pluginProperty->BeginCapture();
    StoreEditedCopy([](DataModel::Objects::IDynamicPropertyValue& copy) {
        auto* options = static_cast<Plugin::IAudioProcessingOptions*>(
            copy.GetInterface(Plugin::IAudioProcessingOptions::InterfaceId));
        if (options == nullptr)
            return false;
        options->SetInfiniteTail(!options->GetInfiniteTail());
        return true;
    });
    m_bound.pluginProperty->EndCapture();
}

void CPluginValueEdits::SetOversamplingRatio(double ratio)
{
    StoreEditedCopy([ratio](DataModel::Objects::IDynamicPropertyValue& copy) {
        auto* value =
            static_cast<IAudioPluginPropertyValue*>(copy.GetInterface(IAudioPluginPropertyValue::InterfaceId));
        if (value == nullptr)
            return false;
        // Ratio and quality are set by one call, so the quality is read back from the clone and
        // passed on unchanged.
        value->SetOversampling(ratio, value->GetOversamplingQuality());
        return true;
    });
}

void CPluginValueEdits::SetOversamplingQuality(int quality)
{
    StoreEditedCopy([quality](DataModel::Objects::IDynamicPropertyValue& copy) {
        auto* value =
            static_cast<IAudioPluginPropertyValue*>(copy.GetInterface(IAudioPluginPropertyValue::InterfaceId));
        if (value == nullptr)
            return false;
        // The mirror of SetOversamplingRatio: the ratio is carried over and only the quality
        // changes.
        value->SetOversampling(value->GetOversamplingRatio(), quality);
        return true;
    });
}

std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> CPluginValueEdits::ReloadedCopy() const
{
    using DataModel::Objects::IDynamicPropertyValue;
    const IDynamicPropertyValue& current = m_bound.pluginProperty->GetValue();
    Serialization::CMemDataObject state;
    // The state is saved first; if that fails, no object is created and the caller gets null.
    if (!current.Serialize(state))
        return nullptr;
    std::unique_ptr<IDynamicPropertyValue> copy(static_cast<IDynamicPropertyValue*>(
        Runtime::CreateObject(current.GetTypeId(), IDynamicPropertyValue::InterfaceId)));
    if (copy == nullptr)
        return nullptr;
    const AudioInitInfo setup = GetAudioSetup();
    // The new object is connected to the property's info, the globals and the audio set-up before
    // its state is read, so it restores within its environment.
    ConnectPropertyValue(*copy, &m_bound.pluginProperty->GetInfo(), m_bound.global, &setup);
    copy->DeSerialize(state);
    return copy;
}

void CPluginValueEdits::ToggleAutoScaleEditor()
{
    if (m_bound.pluginProperty == nullptr)
        return;
    const auto* scaling = static_cast<const IPluginEditorScaling*>(
        m_bound.pluginProperty->GetValue().GetInterface(IPluginEditorScaling::InterfaceId));
    if (scaling == nullptr)
        return;
    // The old setting is taken from the current value, not the copy, so the toggle gives its
    // opposite whatever the restored state contains.
    const bool scaled = scaling->GetAutoScaleEditor();
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy = ReloadedCopy();
    auto* copied = copy != nullptr
                       ? static_cast<IPluginEditorScaling*>(copy->GetInterface(IPluginEditorScaling::InterfaceId))
                       : nullptr;
    if (copied == nullptr)
        return;
    copied->SetAutoScaleEditor(!scaled);
    StoreValue(*copy);
}

AudioInitInfo CPluginValueEdits::GetAudioSetup() const
{
    // Parameter values are cut toward zero, so 512.9 becomes 512. An unbound parameter yields the
    // given fallback: -1 for the connected channel counts, 0 for block size and busses.
    auto truncated = [](const TConstParam* param, int unbound) {
        return param != nullptr ? static_cast<std::int32_t>(param->GetValue()) : unbound;
    };
    AudioInitInfo setup;
    setup.sampleRate = m_bound.sampleRate != nullptr ? m_bound.sampleRate->GetValue() : 0.0;
    setup.maxBlockSize = truncated(m_bound.maxBlockSize, 0);
    setup.inputChannels = truncated(m_bound.connectedInputs, -1);
    setup.outputChannels = truncated(m_bound.connectedOutputs, -1);
    setup.inputBusses = truncated(m_bound.inputBusses, 0);
    setup.outputBusses = truncated(m_bound.outputBusses, 0);
    return setup;
}

} // namespace Tessik::Audio::PluginHost
