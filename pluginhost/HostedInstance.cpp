/*
 * Holds the reference to the current plug-in and swaps it when the bound property's value changes.
 * OnPluginValueChanged lets the old plug-in go through Release, takes a reference to the new one,
 * connects the change tracker, bypass and mapping to it, and then brings the error, loaded and
 * name outputs up to date. The held reference lives in the shared CPluginActionObjects, where the
 * helpers look it up, so the order of the steps decides what each of them sees.
 */
#include "pluginhost/HostedInstance.h"

#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/HostedBypass.h"
#include "pluginhost/HostedChangeTracker.h"
#include "pluginhost/HostedEditor.h"
#include "pluginhost/HostedParameterMapping.h"
#include "pluginhost/HostedPresetFiles.h"
#include "pluginhost/PluginActionObjects.h"
#include "pluginhost/PluginNameAndColor.h"

namespace Tessik::Audio::PluginHost {

CHostedInstance::CHostedInstance(CPluginActionObjects& bound, CHostedChangeTracker& changes,
                                 CHostedParameterMapping& mapping, CHostedEditor& editor, CHostedBypass& bypass,
                                 CHostedPresetFiles& presetFiles, CPluginNameAndColor& names)
    : m_bound(bound), m_changes(changes), m_mapping(mapping), m_editor(editor), m_bypass(bypass),
      m_presetFiles(presetFiles), m_names(names)
{
}

void CHostedInstance::Listen()
{
    if (m_bound.constPluginProperty != nullptr) {
        m_bound.constPluginProperty->GetValueChangedEvent().AddListener(m_onPluginValueChanged);
        // A value set before the listener was added raises no event, so it is taken up here.
        OnPluginValueChanged();
    }
    if (m_bound.alive != nullptr)
        m_bound.alive->GetValueChangedEvent().AddListener(m_onAliveChanged);
}

void CHostedInstance::StopListening()
{
    if (m_bound.constPluginProperty != nullptr)
        m_bound.constPluginProperty->GetValueChangedEvent().RemoveListener(&m_onPluginValueChanged);
    if (m_bound.alive != nullptr)
        m_bound.alive->GetValueChangedEvent().RemoveListener(&m_onAliveChanged);
}

void CHostedInstance::Release()
{
    // The mapping, the generic editor and the listeners let go while the reference still keeps the
    // plug-in alive.
    m_mapping.Release();
    m_editor.ReleaseGenericEditor();
    if (Plugin::IAudioPlugin* plugin = m_bound.HostedPlugin()) {
        Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
        Plugin::IAudioProcessorParams* params = processor != nullptr ? processor->GetParameters() : nullptr;
        if (params != nullptr)
            m_changes.StopListening(*params);
        m_bypass.OnPluginGoing(processor);
    }
    IPluginRef* held = m_bound.hostedPlugin;
    // Cleared before the reference is released, so code that runs during Release finds no plug-in
    // instead of a dying one.
    m_bound.hostedPlugin = nullptr;
    if (held != nullptr)
        held->Release();
    // Comes after the listeners are off, so a late gesture from this plug-in cannot be counted
    // again.
    m_changes.Reset();
}

void CHostedInstance::OnPluginValueChanged()
{
    if (m_bound.constPluginProperty == nullptr)
        return;
    const DataModel::Objects::IDynamicPropertyValue& value = m_bound.constPluginProperty->GetValue();
    // Asked before the old plug-in goes, because its going can delete the window and set the
    // show-editor parameter to 0. Follow uses the answer at the end.
    const bool editorWanted = m_editor.IsWanted();
    const auto* hosted =
        static_cast<const IAudioPluginPropertyValue*>(value.GetInterface(IAudioPluginPropertyValue::InterfaceId));
    IPluginRef* ref = hosted != nullptr ? hosted->GetPluginRef() : nullptr;
    // The same instance again must not be connected twice. A null reference goes on, since the
    // error, loaded and name outputs still need their update.
    if (ref != nullptr && ref == m_bound.hostedPlugin)
        return;
    m_presetFiles.Forget();
    if (m_bound.hostedPlugin != nullptr) {
        // The window drops the old view before Release can free the plug-in it belongs to. A
        // non-null ref means a replacement, which keeps the window.
        m_editor.OnPluginGoing(ref != nullptr);
        Release();
    }
    if (ref != nullptr) {
        m_bound.hostedPlugin = ref;
        // This reference is given back in Release.
        m_bound.hostedPlugin->AddRef();
    }

    if (Plugin::IAudioPlugin* plugin = m_bound.HostedPlugin()) {
        Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
        Plugin::IAudioProcessorParams* params = processor != nullptr ? processor->GetParameters() : nullptr;
        if (params != nullptr)
            m_changes.Listen(*params);
        if (m_bound.errorParam != nullptr)
            m_bound.errorParam->SetValue(0);
        m_bypass.OnPluginConnected(processor);
        m_mapping.OnPluginConnected();
    } else {
        // A plug-in value without an instance is an error, 1; a value of another kind means that
        // no plug-in was asked for, 0.
        if (m_bound.errorParam != nullptr)
            m_bound.errorParam->SetValue(hosted != nullptr ? 1 : 0);
        m_bypass.OnNoPlugin();
    }
    m_names.UpdatePluginNameString();
    if (m_bound.loadedParam != nullptr)
        m_bound.loadedParam->SetValue(m_bound.HostedPlugin() != nullptr ? 1 : 0);
    // Last, so that the editor opens on a plug-in that is already connected, with its outputs set.
    if (m_bound.HostedPlugin() != nullptr)
        m_editor.Follow(editorWanted);
}

void CHostedInstance::OnAliveChanged()
{
    m_editor.OnAliveChanged();
    m_mapping.OnAliveChanged();
}

} // namespace Tessik::Audio::PluginHost
