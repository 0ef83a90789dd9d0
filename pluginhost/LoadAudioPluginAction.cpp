#include "pluginhost/LoadAudioPluginAction.h"

#include "core/Lock.h"
#include "core/ThreadInvoker.h"
#include "datamodel/MetadataItems.h"
#include "gui/Placement.h"
#include "gui/PlatformShims.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/ObjectLookups.h"
#include "pluginhost/PluginEditorScaling.h"
#include "pluginhost/PluginParamLearnActions.h"
#include "pluginhost/PluginPresetActions.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace Tessik::Audio::PluginHost {

namespace {

using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TICaptureString;

} // namespace

CLoadAudioPluginAction::CLoadAudioPluginAction(const Containers::IConstNamedAttributes& attributes,
                                               Core::ILock* hostLock, Core::ICommand* hostChangeCommand)
    : m_settings(attributes), m_objectFiles(attributes), m_hostLock(hostLock),
      m_changes(m_bound, hostLock, hostChangeCommand), m_mapping(m_bound, m_settings, hostLock),
      m_editor(m_bound, m_settings, hostLock)
{
    m_bound.mappingIndex = m_settings.configuredMappingIndex;
}

CLoadAudioPluginAction::~CLoadAudioPluginAction()
{
    m_bypass.Forget();
    m_changes.Forget();
    // What a missing Unbind left is still given back; nothing of it can reach the action again.
    m_bound.invoker = nullptr;
    m_editor.DeleteEditorWindow();
    ReleasePlugin();
}

Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    m_objectFiles.SetMessageLog(log);
    return previous;
}

bool CLoadAudioPluginAction::Bind(AppEngine::IAppModelConnect& model)
{
    Unbind();
    m_bound.Find(model, m_settings, m_log);

    if (m_bound.constPluginProperty != nullptr) {
        m_bound.constPluginProperty->GetValueChangedEvent().AddListener(m_onPluginValueChanged);
        OnPluginValueChanged();
    }
    m_mapping.Listen();
    if (m_bound.customNameString != nullptr) {
        m_bound.customNameString->GetValueChangedEvent().AddListener(m_updatePluginNameString);
        UpdatePluginNameString();
    }
    if (m_bound.alive != nullptr)
        m_bound.alive->GetValueChangedEvent().AddListener(m_onAliveChanged);
    m_changes.ListenToTrackUndoParam();
    m_bypass.Listen();
    m_editor.Listen();

    const bool helpersBound = m_objectFiles.Bind(model, m_settings.copyPasteExtraObjectId);

    m_impulseCapture.SetIdentifiers(m_settings.pluginPropertyId.c_str(), m_settings.sampleRateParamId.c_str(),
                                    m_settings.maxBlockSizeParamId.c_str());
    const bool captureBound = m_impulseCapture.Bind(model);
    return m_bound.constPluginProperty != nullptr && m_bound.sampleRate != nullptr && m_bound.alive != nullptr &&
           captureBound && helpersBound;
}

void CLoadAudioPluginAction::Unbind()
{
    m_editor.StopListeningToParent();
    m_objectFiles.Unbind();
    m_impulseCapture.Unbind();
    if (m_bound.constPluginProperty != nullptr)
        m_bound.constPluginProperty->GetValueChangedEvent().RemoveListener(&m_onPluginValueChanged);
    m_mapping.StopListening();
    if (m_bound.customNameString != nullptr)
        m_bound.customNameString->GetValueChangedEvent().RemoveListener(&m_updatePluginNameString);
    m_changes.StopListeningToTrackUndoParam();
    m_bypass.StopListening();
    if (m_bound.alive != nullptr)
        m_bound.alive->GetValueChangedEvent().RemoveListener(&m_onAliveChanged);
    m_editor.StopListeningToParams();
    m_renameDialog.reset();
    m_editor.DeleteEditorWindow();

    // The listeners go through the invoker, behind what they posted, before the invoker is forgotten.
    ReleasePlugin();
    m_bound.Clear();
}

Plugin::IAudioPlugin* CLoadAudioPluginAction::GetHostedPlugin() const
{
    return m_bound.HostedPlugin();
}

const DataModel::Objects::IDynamicPropertyValue* CLoadAudioPluginAction::PropertyValue() const
{
    return m_bound.constPluginProperty != nullptr ? &m_bound.constPluginProperty->GetValue() : nullptr;
}

bool CLoadAudioPluginAction::IsAlive() const
{
    return m_bound.IsAlive();
}

void CLoadAudioPluginAction::ReleasePlugin()
{
    m_mapping.Release();
    m_editor.ReleaseGenericEditor();
    if (Plugin::IAudioPlugin* plugin = GetHostedPlugin()) {
        Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
        Plugin::IAudioProcessorParams* params = processor != nullptr ? processor->GetParameters() : nullptr;
        if (params != nullptr)
            m_changes.StopListening(*params);
        m_bypass.OnPluginGoing(processor);
    }
    IPluginRef* held = m_bound.hostedPlugin;
    m_bound.hostedPlugin = nullptr;
    if (held != nullptr)
        held->Release();
    m_changes.Reset();
}

void CLoadAudioPluginAction::OnPluginValueChanged()
{
    const DataModel::Objects::IDynamicPropertyValue* value = PropertyValue();
    if (value == nullptr)
        return;
    const bool editorWanted = m_editor.IsWanted();
    const auto* hosted =
        static_cast<const IAudioPluginPropertyValue*>(value->GetInterface(IAudioPluginPropertyValue::InterfaceId));
    IPluginRef* ref = hosted != nullptr ? hosted->GetPluginRef() : nullptr;
    if (ref != nullptr && ref == m_bound.hostedPlugin)
        return;
    m_presetFiles.Forget();
    if (m_bound.hostedPlugin != nullptr) {
        m_editor.OnPluginGoing(ref != nullptr);
        ReleasePlugin();
    }
    if (ref != nullptr) {
        m_bound.hostedPlugin = ref;
        m_bound.hostedPlugin->AddRef();
    }

    if (Plugin::IAudioPlugin* plugin = GetHostedPlugin()) {
        Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
        Plugin::IAudioProcessorParams* params = processor != nullptr ? processor->GetParameters() : nullptr;
        if (params != nullptr)
            m_changes.Listen(*params);
        if (m_bound.errorParam != nullptr)
            m_bound.errorParam->SetValue(0);
        m_bypass.OnPluginConnected(processor);
        m_mapping.OnPluginConnected();
    } else {
        if (m_bound.errorParam != nullptr)
            m_bound.errorParam->SetValue(hosted != nullptr ? 1 : 0);
        m_bypass.OnNoPlugin();
    }
    UpdatePluginNameString();
    if (m_bound.loadedParam != nullptr)
        m_bound.loadedParam->SetValue(GetHostedPlugin() != nullptr ? 1 : 0);
    if (GetHostedPlugin() != nullptr)
        m_editor.Follow(editorWanted);
}

void CLoadAudioPluginAction::OnAliveChanged()
{
    m_editor.OnAliveChanged();
    m_mapping.OnAliveChanged();
}

void CLoadAudioPluginAction::UpdatePluginNameString()
{
    if (m_bound.nameString == nullptr)
        return;
    if (Plugin::IAudioPlugin* plugin = LoadedPlugin(m_bound.constPluginProperty)) {
        const char* product = plugin->GetProductInfo() != nullptr ? plugin->GetProductInfo()->GetName() : nullptr;
        std::string name = product != nullptr ? product : "";
        const char* custom = m_bound.customNameString != nullptr ? m_bound.customNameString->GetValue() : nullptr;
        if (custom != nullptr && custom[0] != '\0')
            name = custom;
        m_bound.nameString->SetValue(name.c_str());
        m_editor.UpdateTitle();
        return;
    }
    if (const DataModel::Objects::IDynamicPropertyValue* value = PropertyValue())
        m_bound.nameString->SetValue(value->GetInterface(IAudioPluginPropertyValue::InterfaceId) != nullptr
                                         ? "Plug-In Missing!"
                                         : m_settings.noPluginString.c_str());
}

// ---- factory

AppEngine::ICustomAction*
CLoadAudioPluginActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    return new CLoadAudioPluginAction(attributes, m_hostLock, m_hostChangeCommand);
}

void RegisterPluginHostActionTypes(AppEngine::CSkinModelFactory& factory, Core::ILock* hostLock,
                                   Core::ICommand* hostChangeCommand)
{
    factory.AddBuiltInActionFactory("load_plugin_action",
                                    new CLoadAudioPluginActionFactory(hostLock, hostChangeCommand), true);
    factory.AddBuiltInActionFactory("PluginHost::ShowPluginMenu",
                                    new CLoadAudioPluginActionFactory(hostLock, hostChangeCommand), true);
    RegisterPluginPresetActionTypes(factory);
    RegisterPluginParamLearnActionTypes(factory);
}

} // namespace Tessik::Audio::PluginHost
