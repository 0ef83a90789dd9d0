#include "pluginhost/LoadAudioPluginAction.h"

#include "core/Lock.h"
#include "gui/Placement.h"
#include "gui/PlatformShims.h"
#include "core/ThreadInvoker.h"
#include "datamodel/MetadataItems.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/PluginEditorScaling.h"
#include "pluginhost/ObjectLookups.h"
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

// No "persistent" entry, or one above 0.
bool IsPersistent(const DataModel::Objects::IConstParamInfo& info)
{
    double persistent = 1;
    return !DataModel::ReadMetadataNumber(info.GetMetadata(), "persistent", persistent) || persistent > 0;
}


// Deletes a listener on the model thread, behind the hand-overs it posted already.
void DisposeListener(CParameterListener* listener, bool keepInvoker)
{
    if (keepInvoker) {
        CParameterListener::Dispose(listener);
        return;
    }
    listener->Disconnect();
    delete listener;
}

// The "Select" menus by their builders' keys; a menu goes when its last action does. UI thread only.
std::unordered_map<std::string, std::weak_ptr<CLoadAudioPluginAction::CSelectMenu>>& SelectMenus()
{
    static std::unordered_map<std::string, std::weak_ptr<CLoadAudioPluginAction::CSelectMenu>> menus;
    return menus;
}

} // namespace

std::shared_ptr<CLoadAudioPluginAction::CSelectMenu>
CLoadAudioPluginAction::SharedSelectMenu(const Containers::IConstNamedAttributes& attributes, std::string& key)
{
    key = AppEngine::CDirectoryMenuBuilder::MakeCacheKey(attributes);
    std::weak_ptr<CSelectMenu>& entry = SelectMenus()[key];
    if (std::shared_ptr<CSelectMenu> shared = entry.lock())
        return shared;
    auto created = std::make_shared<CSelectMenu>();
    created->builder.Configure(attributes);
    created->builder.SetTickCurrent(false);
    entry = created;
    return created;
}

int CLoadAudioPluginAction::GetSelectMenuUsers(const std::string& key)
{
    const auto found = SelectMenus().find(key);
    return found != SelectMenus().end() ? static_cast<int>(found->second.use_count()) : 0;
}

CLoadAudioPluginAction::CLoadAudioPluginAction(const Containers::IConstNamedAttributes& attributes,
                                               Core::ILock* hostLock, Core::ICommand* hostChangeCommand)
    : m_settings(attributes),
      m_mappingIndex(m_settings.configuredMappingIndex), m_hostLock(hostLock), m_hostChangeCommand(hostChangeCommand),
      m_self(std::make_shared<CLoadAudioPluginAction*>(this))
{
    if (attributes.GetValue("load_save_object_id") != nullptr) {
        Containers::CNamedAttributes objectAttributes;
        attributes.CopyValuesWithPrefix(objectAttributes, "load_save_");
        m_saveDialogAction = std::make_unique<AppEngine::GUIActions::CLaunchObjectSaveDialogAction>(objectAttributes);
        m_loadAction = std::make_unique<AppEngine::GUIActions::CLoadObjectAction>(objectAttributes);
        m_selectMenu = SharedSelectMenu(objectAttributes, m_selectMenuKey);
    }
}

CLoadAudioPluginAction::~CLoadAudioPluginAction()
{
    *m_self = nullptr;
    // What a missing Unbind left is still given back; nothing of it can reach the action again.
    m_invoker = nullptr;
    DeleteEditorWindow();
    ReleasePlugin();
    if (m_selectMenu != nullptr) {
        m_selectMenu.reset();
        const auto found = SelectMenus().find(m_selectMenuKey);
        if (found != SelectMenus().end() && found->second.expired())
            SelectMenus().erase(found);
    }
}

Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    if (m_saveDialogAction != nullptr)
        m_saveDialogAction->SetMessageLog(log);
    if (m_loadAction != nullptr)
        m_loadAction->SetMessageLog(log);
    return previous;
}

bool CLoadAudioPluginAction::Bind(AppEngine::IAppModelConnect& model)
{
    Unbind();
    m_invoker = model.GetThreadInvoker();
    const char* propertyId = m_settings.pluginPropertyId.c_str();
    if (Runtime::IDynamicObject* object = model.GetObject(propertyId)) {
        const Runtime::IDynamicObject& view = *object;
        m_pluginProperty = static_cast<DataModel::Objects::TICaptureCustomProperty*>(const_cast<void*>(
            view.GetInterface(Runtime::TypeIdOf<DataModel::Objects::TICaptureCustomProperty>)));
    }
    m_constPluginProperty = FindConstCustomPropertyObject(model, propertyId, m_log, "object");
    m_mappingIndex =
        m_settings.configuredMappingIndex != -1 ? m_settings.configuredMappingIndex : MappingIndexFromPropertyId(propertyId);

    m_sampleRate = FindConstParamObject(model, m_settings.sampleRateParamId.c_str(), m_log, "object");
    m_maxBlockSize = FindConstParamObject(model, m_settings.maxBlockSizeParamId.c_str(), m_log, "object");
    m_connectedInputs = FindConstParamObject(model, "dsp.connected_inputs_count", m_log, "object");
    m_connectedOutputs = FindConstParamObject(model, "dsp.connected_outputs_count", m_log, "object");
    m_inputBusses = FindConstParamObject(model, "dsp.input_busses_count", m_log, "object");
    m_outputBusses = FindConstParamObject(model, "dsp.output_busses_count", m_log, "object");
    m_alive = FindConstParamObject(model, "alive", m_log, "object");
    m_parentWidget = FindWidgetObject(model, "tessikUI.widget", m_log, "object");
    m_global = FindNamedObjectsFactoryObject(model, "global", m_log, "object");
    m_zoomParam = FindConstParamObject(model, "gui.zoom", nullptr, "object");

    auto param = [&](const std::string& id) { return id.empty() ? nullptr : FindParamObject(model, id.c_str(), m_log, "object"); };
    auto text = [&](const std::string& id) { return id.empty() ? nullptr : FindStringObject(model, id.c_str(), m_log, "object"); };
    auto property = [&](const std::string& id) {
        return id.empty() ? nullptr : FindCustomPropertyObject(model, id.c_str(), m_log, "object");
    };
    m_nameString = text(m_settings.pluginNameStringId);
    m_customNameString = text(m_settings.pluginCustomNameStringId);
    m_errorParam = param(m_settings.pluginErrorParamId);
    m_loadedParam = param(m_settings.pluginLoadedParamId);
    m_bypassParam = param(m_settings.pluginBypassParamId);
    m_showEditorParam = param(m_settings.pluginShowEditorParamId);
    m_editorHPosition = param(m_settings.editorHPositionParamId);
    m_editorVPosition = param(m_settings.editorVPositionParamId);
    m_trackUndoParam = param(m_settings.trackUndoParamId);
    if (!m_settings.pluginColorId.empty()) {
        const char* suffixes[] = {".r", ".g", ".b"};
        for (int i = 0; i < 3; ++i)
            m_colorParams[i] = param(m_settings.pluginColorId + suffixes[i]);
    }
    if (!m_settings.alwaysOnTopParamId.empty())
        m_alwaysOnTopParam = FindConstParamObject(model, m_settings.alwaysOnTopParamId.c_str(), m_log, "object");
    m_vstPathString = text(m_settings.vstPathStringId);
    m_mappingProperty = property(m_settings.paramMappingPropertyId);
    m_midiRoutingProperty = property(m_settings.midiRoutingPropertyId);
    m_messageString = text(m_settings.messageStringId);
    for (const std::string& id : m_settings.mappingParametersIds)
        m_mappingControls.push_back(FindParamObject(model, id.c_str(), m_log, "object"));
    for (const std::string& id : m_settings.mappingNamesStringsIds)
        m_mappingNames.push_back(FindStringObject(model, id.c_str(), m_log, "object"));
    for (const std::string& id : m_settings.mappingEnabledParamIds)
        m_mappingEnabled.push_back(FindParamObject(model, id.c_str(), m_log, "object"));

    if (m_constPluginProperty != nullptr) {
        m_constPluginProperty->GetValueChangedEvent().AddListener(m_onPluginValueChanged);
        OnPluginValueChanged();
    }
    if (m_mappingProperty != nullptr) {
        m_mappingProperty->GetValueChangedEvent().AddListener(m_onMappingPropertyChanged);
        OnMappingPropertyChanged();
    }
    if (m_customNameString != nullptr) {
        m_customNameString->GetValueChangedEvent().AddListener(m_updatePluginNameString);
        UpdatePluginNameString();
    }
    if (m_alive != nullptr)
        m_alive->GetValueChangedEvent().AddListener(m_onAliveChanged);
    if (m_trackUndoParam != nullptr)
        m_trackUndoParam->GetValueChangedEvent().AddListener(m_onTrackUndoParamChanged);
    if (m_bypassParam != nullptr)
        m_bypassParam->GetValueChangedEvent().AddListener(m_onBypassParamChanged);
    if (m_showEditorParam != nullptr)
        m_showEditorParam->GetValueChangedEvent().AddListener(m_onShowEditorParamChanged);
    for (TParam* position : {m_editorHPosition, m_editorVPosition})
        if (position != nullptr)
            position->GetValueChangedEvent().AddListener(m_applyEditorPosition);
    if (m_parentWidget != nullptr) {
        m_parentWidget->GetTopLevelChangedEvent().AddListener(m_onParentWidgetChanged);
        m_parentWidget->GetCreatedEvent().AddListener(m_onParentWindowCreated);
        m_parentWidget->GetDestroyedEvent().AddListener(m_onParentWindowDestroyed);
    }

    bool helpersBound = true;
    if (m_saveDialogAction != nullptr)
        helpersBound = m_saveDialogAction->Bind(model) && helpersBound;
    if (m_loadAction != nullptr)
        helpersBound = m_loadAction->Bind(model) && helpersBound;
    if (!m_settings.copyPasteExtraObjectId.empty())
        if (Runtime::IDynamicObject* extra = model.GetObject(m_settings.copyPasteExtraObjectId.c_str())) {
            m_extraDataProvider = std::make_unique<AppEngine::CObjectDataProvider>("AudioPluginExtraData", "");
            m_extraDataProvider->SetObject(extra);
            m_extraDataReceiver = std::make_unique<AppEngine::GUIActions::CObjectDataReceiver>("AudioPluginExtraData", "");
            m_extraDataReceiver->SetObject(extra);
        }

    m_impulseCapture.SetIdentifiers(m_settings.pluginPropertyId.c_str(), m_settings.sampleRateParamId.c_str(),
                                    m_settings.maxBlockSizeParamId.c_str());
    const bool captureBound = m_impulseCapture.Bind(model);
    return m_constPluginProperty != nullptr && m_sampleRate != nullptr && m_alive != nullptr && captureBound &&
           helpersBound;
}

void CLoadAudioPluginAction::Unbind()
{
    if (m_parentWidget != nullptr) {
        m_parentWidget->GetTopLevelChangedEvent().RemoveListener(&m_onParentWidgetChanged);
        m_parentWidget->GetCreatedEvent().RemoveListener(&m_onParentWindowCreated);
        m_parentWidget->GetDestroyedEvent().RemoveListener(&m_onParentWindowDestroyed);
    }
    if (m_saveDialogAction != nullptr)
        m_saveDialogAction->Unbind();
    if (m_loadAction != nullptr)
        m_loadAction->Unbind();
    m_impulseCapture.Unbind();
    m_extraDataProvider.reset();
    m_extraDataReceiver.reset();
    if (m_constPluginProperty != nullptr)
        m_constPluginProperty->GetValueChangedEvent().RemoveListener(&m_onPluginValueChanged);
    if (m_mappingProperty != nullptr)
        m_mappingProperty->GetValueChangedEvent().RemoveListener(&m_onMappingPropertyChanged);
    if (m_customNameString != nullptr)
        m_customNameString->GetValueChangedEvent().RemoveListener(&m_updatePluginNameString);
    if (m_trackUndoParam != nullptr)
        m_trackUndoParam->GetValueChangedEvent().RemoveListener(&m_onTrackUndoParamChanged);
    if (m_bypassParam != nullptr)
        m_bypassParam->GetValueChangedEvent().RemoveListener(&m_onBypassParamChanged);
    if (m_alive != nullptr)
        m_alive->GetValueChangedEvent().RemoveListener(&m_onAliveChanged);
    if (m_showEditorParam != nullptr)
        m_showEditorParam->GetValueChangedEvent().RemoveListener(&m_onShowEditorParamChanged);
    for (TParam* position : {m_editorHPosition, m_editorVPosition})
        if (position != nullptr)
            position->GetValueChangedEvent().RemoveListener(&m_applyEditorPosition);
    m_renameDialog.reset();
    DeleteEditorWindow();

    // The listeners go through the invoker, behind what they posted, before the invoker is forgotten.
    ReleasePlugin();
    m_invoker = nullptr;

    m_pluginProperty = nullptr;
    m_constPluginProperty = nullptr;
    m_errorParam = m_loadedParam = m_bypassParam = m_showEditorParam = nullptr;
    m_editorHPosition = m_editorVPosition = m_trackUndoParam = nullptr;
    m_colorParams[0] = m_colorParams[1] = m_colorParams[2] = nullptr;
    m_alwaysOnTopParam = m_alive = m_sampleRate = m_maxBlockSize = m_zoomParam = nullptr;
    m_connectedInputs = m_connectedOutputs = m_inputBusses = m_outputBusses = nullptr;
    m_mappingProperty = m_midiRoutingProperty = nullptr;
    m_nameString = m_customNameString = m_messageString = nullptr;
    m_vstPathString = nullptr;
    m_parentWidget = nullptr;
    m_mappingControls.clear();
    m_mappingNames.clear();
    m_mappingEnabled.clear();
}

Plugin::IAudioPlugin* CLoadAudioPluginAction::GetHostedPlugin() const
{
    return m_hostedPlugin != nullptr ? m_hostedPlugin->GetItem() : nullptr;
}

Plugin::IAudioProcessorParams* CLoadAudioPluginAction::HostedParameters() const
{
    Plugin::IAudioPlugin* plugin = LoadedPlugin(m_constPluginProperty);
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    return processor != nullptr ? processor->GetParameters() : nullptr;
}

const DataModel::Objects::IDynamicPropertyValue* CLoadAudioPluginAction::PropertyValue() const
{
    return m_constPluginProperty != nullptr ? &m_constPluginProperty->GetValue() : nullptr;
}

const CParamsMappingTable* CLoadAudioPluginAction::CurrentTable() const
{
    return m_mappingProperty != nullptr ? static_cast<const CParamsMappingTable*>(
                                              m_mappingProperty->GetValue().GetInterface(CParamsMappingTable::ClassId))
                                        : nullptr;
}

bool CLoadAudioPluginAction::IsAlive() const
{
    return m_alive == nullptr || m_alive->GetValue() != 0;
}

void CLoadAudioPluginAction::ReleasePlugin()
{
    m_learnMode = false;
    StopParameterLearning();
    DisconnectMappedParameters();
    // The editor window shows it no more once the plug-in changes.
    if (m_genericEditor != nullptr && m_editorWindow != nullptr &&
        m_editorWindow->GetEditor() == &m_genericEditor->GetEditor())
        m_editorWindow->AttachEditor(nullptr, nullptr, nullptr, false);
    m_genericEditor.reset();
    if (Plugin::IAudioPlugin* plugin = GetHostedPlugin()) {
        Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
        Plugin::IAudioProcessorParams* params = processor != nullptr ? processor->GetParameters() : nullptr;
        for (int i = 0; params != nullptr && i < params->GetCount(); ++i) {
            TICaptureParam& hosted = params->Get(i);
            hosted.GetBeginCaptureEvent().RemoveListener(&m_onHostedGestureBegin);
            hosted.GetValueChangedEvent().RemoveListener(&m_onHostedParamValueChanged);
            hosted.GetEndCaptureEvent().RemoveListener(&m_onHostedGestureEnd);
        }
        if (processor != nullptr && processor->GetBypassChangedEvent() != nullptr)
            processor->GetBypassChangedEvent()->RemoveListener(&m_onProcessorBypassChanged);
        StopBypassPoll();
    }
    IPluginRef* held = m_hostedPlugin;
    m_hostedPlugin = nullptr;
    if (held != nullptr)
        held->Release();
    Core::CLockGuard guard(m_gestureLock);
    m_gestureCount = 0;
    m_gestureChanged = false;
}

void CLoadAudioPluginAction::OnPluginValueChanged()
{
    const DataModel::Objects::IDynamicPropertyValue* value = PropertyValue();
    if (value == nullptr)
        return;
    const bool editorWanted = m_showEditorParam != nullptr ? m_showEditorParam->GetValue() != 0
                                                           : m_editorWindow != nullptr && m_editorWindow->IsCreated();
    const auto* hosted =
        static_cast<const IAudioPluginPropertyValue*>(value->GetInterface(IAudioPluginPropertyValue::InterfaceId));
    IPluginRef* ref = hosted != nullptr ? hosted->GetPluginRef() : nullptr;
    if (ref != nullptr && ref == m_hostedPlugin)
        return;
    m_lastPresetFile.clear();
    if (m_hostedPlugin != nullptr) {
        if (m_editorWindow != nullptr && ref == nullptr) {
            DeleteEditorWindow();
            // The next editor opens centred.
            for (TParam* position : {m_editorHPosition, m_editorVPosition})
                if (position != nullptr)
                    SetWithinCapture(*position, kNoPosition);
            OnEditorClosed();
        } else if (m_editorWindow != nullptr) {
            m_editorWindow->AttachEditor(nullptr, nullptr, nullptr, false);
        }
        ReleasePlugin();
    }
    if (ref != nullptr) {
        m_hostedPlugin = ref;
        m_hostedPlugin->AddRef();
    }

    if (Plugin::IAudioPlugin* plugin = GetHostedPlugin()) {
        Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
        Plugin::IAudioProcessorParams* params = processor != nullptr ? processor->GetParameters() : nullptr;
        for (int i = 0; params != nullptr && i < params->GetCount(); ++i) {
            TICaptureParam& parameter = params->Get(i);
            parameter.GetBeginCaptureEvent().AddListener(m_onHostedGestureBegin);
            // Changes of parameters that are not saved are no edits of the host's state.
            if (IsPersistent(parameter.GetInfo()))
                parameter.GetValueChangedEvent().AddListener(m_onHostedParamValueChanged);
            parameter.GetEndCaptureEvent().AddListener(m_onHostedGestureEnd);
        }
        if (m_errorParam != nullptr)
            m_errorParam->SetValue(0);
        if (m_bypassParam != nullptr && IsAlive() && processor != nullptr)
            SetWithinCapture(*m_bypassParam, processor->IsBypassed() ? 1 : 0);
        if (processor != nullptr && processor->GetBypassChangedEvent() != nullptr)
            processor->GetBypassChangedEvent()->AddListener(m_onProcessorBypassChanged);
        else
            StartBypassPoll();
        if (m_learnMode)
            StartParameterLearning();
        if (m_alive != nullptr && m_alive->GetValue() == 0) {
            DisconnectMappedParameters();
            m_mappingPending = true;
        } else {
            ConnectMappedParameters();
        }
    } else {
        if (m_errorParam != nullptr)
            m_errorParam->SetValue(hosted != nullptr ? 1 : 0);
        if (m_bypassParam != nullptr && IsAlive() && m_bypassParam->GetValue() != 0)
            SetWithinCapture(*m_bypassParam, 0);
    }
    UpdatePluginNameString();
    if (m_loadedParam != nullptr)
        m_loadedParam->SetValue(GetHostedPlugin() != nullptr ? 1 : 0);
    if (GetHostedPlugin() != nullptr) {
        if (editorWanted && m_parentWidget != nullptr)
            OpenEditorWindow();
        else if (m_editorWindow != nullptr)
            m_editorWindow->Destroy();
    }
}

void CLoadAudioPluginAction::OnMappingPropertyChanged()
{
    if (m_alive != nullptr && m_alive->GetValue() == 0) {
        DisconnectMappedParameters();
        m_mappingPending = true;
    } else {
        ConnectMappedParameters();
    }
}

void CLoadAudioPluginAction::OnAliveChanged()
{
    const bool alive = IsAlive();
    if (m_editorWindow != nullptr && alive) {
        ApplyEditorPosition();
        m_editorWindow->SetVisible(m_showEditorParam != nullptr && m_followShowEditor
                                       ? m_showEditorParam->GetValue() != 0
                                       : true);
    }
    for (CMappedParameter* mapped : m_mappedParameters)
        mapped->SetEnabled(alive);
    if (m_mappingPending && alive) {
        m_mappingPending = false;
        ConnectMappedParameters();
    }
}

void CLoadAudioPluginAction::OnBypassParamChanged()
{
    Plugin::IAudioPlugin* plugin = GetHostedPlugin();
    if (m_bypassParam != nullptr && plugin != nullptr && plugin->GetAudioProcessor() != nullptr)
        plugin->GetAudioProcessor()->SetBypass(m_bypassParam->GetValue() != 0);
}

void CLoadAudioPluginAction::OnTrackUndoParamChanged()
{
    if (m_trackUndoParam != nullptr)
        m_undoTracking = m_trackUndoParam->GetValue() != 0;
}

void CLoadAudioPluginAction::OnModelThread(void (*operation)(CLoadAudioPluginAction&))
{
    if (m_invoker == nullptr)
        return;
    if (m_invoker->IsInvokerThread()) {
        operation(*this);
        return;
    }
    // Owned by the invoker and inert once the action is gone.
    m_invoker->InvokeAsync(new TGuardedHandOver<CLoadAudioPluginAction>(m_self, operation), true);
}

void CLoadAudioPluginAction::OnProcessorBypassChanged()
{
    OnModelThread([](CLoadAudioPluginAction& action) { action.ApplyProcessorBypass(); });
}

void CLoadAudioPluginAction::ApplyProcessorBypass()
{
    Plugin::IAudioPlugin* plugin = GetHostedPlugin();
    if (m_bypassParam != nullptr && IsAlive() && plugin != nullptr && plugin->GetAudioProcessor() != nullptr)
        SetWithinCapture(*m_bypassParam, plugin->GetAudioProcessor()->IsBypassed() ? 1 : 0);
}

void CLoadAudioPluginAction::OnHostedGestureBegin()
{
    Core::CLockGuard guard(m_gestureLock);
    ++m_gestureCount;
}

void CLoadAudioPluginAction::OnHostedGestureEnd()
{
    int count = 0;
    {
        Core::CLockGuard guard(m_gestureLock);
        m_gestureCount = std::max(m_gestureCount - 1, 0);
        count = m_gestureCount;
    }
    if (count == 0 && m_undoTracking)
        OnModelThread([](CLoadAudioPluginAction& action) { action.CommitHostedChange(); });
}

void CLoadAudioPluginAction::OnHostedParamValueChanged()
{
    {
        Core::CLockGuard guard(m_gestureLock);
        if (m_gestureChanged)
            return;
        m_gestureChanged = true;
    }
    OnModelThread([](CLoadAudioPluginAction& action) { action.ReportHostedChange(); });
}

void CLoadAudioPluginAction::ReportHostedChange()
{
    if (m_hostChangeCommand != nullptr)
        m_hostChangeCommand->Execute();
}

void CLoadAudioPluginAction::CommitHostedChange()
{
    if (!m_undoTracking)
        return;
    bool commit = false;
    {
        Core::CLockGuard guard(m_gestureLock);
        commit = m_gestureCount == 0 && m_gestureChanged;
        m_gestureChanged = false;
    }
    if (!commit || m_hostChangeCommand == nullptr)
        return;
    Core::CLockGuard host(m_hostLock);
    m_hostChangeCommand->Execute();
}

void CLoadAudioPluginAction::UpdatePluginNameString()
{
    if (m_nameString == nullptr)
        return;
    if (Plugin::IAudioPlugin* plugin = LoadedPlugin(m_constPluginProperty)) {
        const char* product = plugin->GetProductInfo() != nullptr ? plugin->GetProductInfo()->GetName() : nullptr;
        std::string name = product != nullptr ? product : "";
        const char* custom = m_customNameString != nullptr ? m_customNameString->GetValue() : nullptr;
        if (custom != nullptr && custom[0] != '\0')
            name = custom;
        m_nameString->SetValue(name.c_str());
        if (m_editorWindow != nullptr)
            m_editorWindow->SetTitlePrefix(custom != nullptr && custom[0] != '\0'
                                               ? (m_settings.displayPrefix + custom + " / ").c_str()
                                               : m_settings.displayPrefix.c_str());
        return;
    }
    if (const DataModel::Objects::IDynamicPropertyValue* value = PropertyValue())
        m_nameString->SetValue(value->GetInterface(IAudioPluginPropertyValue::InterfaceId) != nullptr
                                   ? "Plug-In Missing!"
                                   : m_settings.noPluginString.c_str());
}

// ---- editor window

void CLoadAudioPluginAction::DeleteEditorWindow()
{
    if (m_editorWindow == nullptr)
        return;
    m_editorWindow->GetClosedEvent().RemoveListener(&m_onEditorClosed);
    m_editorWindow->GetMovedEvent().RemoveListener(&m_onEditorMoved);
    m_editorWindow->Destroy();
    m_editorWindow.reset();
}

Plugin::IPluginEditor* CLoadAudioPluginAction::GetEditorView(Plugin::IAudioPlugin& plugin)
{
    if (Plugin::IPluginEditor* own = plugin.GetEditor())
        return own;
    if (m_settings.genericEditorSkinPath.empty())
        return nullptr;
    // Made once for each hosted plug-in; ReleasePlugin deletes it.
    if (m_genericEditor == nullptr) {
        const double scale = m_zoomParam != nullptr ? m_zoomParam->GetValue() * 0.01 : 1.0;
        m_genericEditor = std::make_unique<CGenericPluginEditor>(&plugin, scale);
        m_genericEditor->SetSkinPath(m_settings.genericEditorSkinPath.c_str());
    }
    return &m_genericEditor->GetEditor();
}

void CLoadAudioPluginAction::OpenEditorWindow()
{
    Plugin::IAudioPlugin* plugin = GetHostedPlugin();
    if (plugin == nullptr)
        return;
    if (m_editorWindow == nullptr) {
        m_editorWindow = std::make_unique<CPluginEditorWindow>(m_parentWidget);
        m_editorWindow->GetClosedEvent().AddListener(m_onEditorClosed);
        m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
        m_editorWindow->SetTitlePrefix(m_settings.displayPrefix.c_str());
    }
    m_editorWindow->SetVisible(false);
    bool autoScale = false;
    if (m_pluginProperty != nullptr)
        if (const auto* scaling = static_cast<const IPluginEditorScaling*>(
                m_pluginProperty->GetValue().GetInterface(IPluginEditorScaling::InterfaceId)))
            autoScale = scaling->GetAutoScaleEditor();
    m_editorWindow->GetMovedEvent().RemoveListener(&m_onEditorMoved);
    m_editorWindow->DisplayEditor(GetEditorView(*plugin), plugin->GetProductInfo(), m_parentWidget, autoScale);
    BringEditorForward();
    m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
    ApplyEditorPosition();
    const char* custom = m_customNameString != nullptr ? m_customNameString->GetValue() : nullptr;
    if (custom != nullptr && custom[0] != '\0')
        m_editorWindow->SetTitlePrefix((m_settings.displayPrefix + custom + " / ").c_str());
    m_editorWindow->SetVisible(IsAlive());
}

void CLoadAudioPluginAction::OnParentWindowCreated()
{
    if (m_editorWindow != nullptr && m_parentWidget != nullptr && IsEditorShown())
        OpenEditorWindow();
}

void CLoadAudioPluginAction::OnParentWindowDestroyed()
{
    if (m_editorWindow != nullptr)
        m_editorWindow->Destroy();
}

void CLoadAudioPluginAction::OnParentWidgetChanged()
{
    const bool created = m_editorWindow != nullptr && m_editorWindow->IsCreated();
    const bool shouldShow = m_showEditorParam != nullptr ? m_showEditorParam->GetValue() != 0 : created;
    if (shouldShow && !created) {
        SetEditorVisible(true, true);
        return;
    }
    const Win::HWND host = m_parentWidget != nullptr ? m_parentWidget->GetWindowHandle() : nullptr;
    if (!created || host == nullptr)
        return;
    m_editorWindow->GetMovedEvent().RemoveListener(&m_onEditorMoved);
    m_editorWindow->SetOwner(host);
    BringEditorForward();
    m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
    ApplyEditorPosition();
    m_editorWindow->SetVisible(IsAlive());
}

void CLoadAudioPluginAction::BringEditorForward()
{
    if (m_alwaysOnTopParam != nullptr && m_alwaysOnTopParam->GetValue() != 0)
        m_editorWindow->SetTopMost();
    else
        m_editorWindow->BringToFront();
}

bool CLoadAudioPluginAction::IsEditorShown() const
{
    if (m_showEditorParam != nullptr)
        return m_showEditorParam->GetValue() != 0;
    return m_editorWindow != nullptr && m_editorWindow->IsCreated() && m_editorWindow->IsVisible();
}

void CLoadAudioPluginAction::SetEditorVisible(bool visible, bool updateParam)
{
    if (GetHostedPlugin() != nullptr) {
        if (visible && m_parentWidget != nullptr)
            OpenEditorWindow();
        else if (m_editorWindow != nullptr)
            m_editorWindow->Destroy();
    }
    if (updateParam && m_showEditorParam != nullptr) {
        const bool follow = m_followShowEditor;
        m_followShowEditor = false;
        SetWithinCapture(*m_showEditorParam, visible && GetHostedPlugin() != nullptr ? 1.0 : 0.0);
        m_followShowEditor = follow;
    }
}

void CLoadAudioPluginAction::OnShowEditorParamChanged()
{
    if (m_showEditorParam == nullptr || !m_followShowEditor || GetHostedPlugin() == nullptr)
        return;
    if (m_showEditorParam->GetValue() != 0 && m_parentWidget != nullptr)
        OpenEditorWindow();
    else if (m_editorWindow != nullptr)
        m_editorWindow->Destroy();
}

void CLoadAudioPluginAction::OnEditorClosed()
{
    if (m_showEditorParam == nullptr)
        return;
    const bool follow = m_followShowEditor;
    m_followShowEditor = false;
    {
        Core::CLockGuard host(m_hostLock);
        SetWithinCapture(*m_showEditorParam, 0.0);
    }
    m_followShowEditor = follow;
}

namespace {
// Half away from zero, as positions are stored.
int Pixel(double value)
{
    return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5);
}
} // namespace

bool CLoadAudioPluginAction::IsEditorPositionSet() const
{
    return m_editorHPosition != nullptr && Pixel(m_editorHPosition->GetValue()) != kNoPosition &&
           (m_editorVPosition == nullptr || Pixel(m_editorVPosition->GetValue()) != kNoPosition);
}

void CLoadAudioPluginAction::OnEditorMoved()
{
    if (m_editorWindow == nullptr)
        return;
    Core::C2DPoint position;
    m_editorWindow->GetPosition(position);
    // Set aside while written, so that the position they apply leaves the window where it is.
    TParam* horizontal = std::exchange(m_editorHPosition, nullptr);
    TParam* vertical = std::exchange(m_editorVPosition, nullptr);
    if (horizontal != nullptr)
        SetWithinCapture(*horizontal, position.x);
    if (vertical != nullptr)
        SetWithinCapture(*vertical, position.y);
    m_editorHPosition = horizontal;
    m_editorVPosition = vertical;
}

void CLoadAudioPluginAction::ApplyEditorPosition()
{
    if (m_editorWindow == nullptr || (m_alive != nullptr && m_alive->GetValue() == 0))
        return;
    Core::C2DPoint current;
    m_editorWindow->GetPosition(current);
    Core::C2DPoint target = current;
    if (m_editorHPosition != nullptr)
        target.x = Pixel(m_editorHPosition->GetValue());
    if (m_editorVPosition != nullptr)
        target.y = Pixel(m_editorVPosition->GetValue());
    if (IsEditorPositionSet()) {
        Core::C2DSize size;
        m_editorWindow->GetSize(size);
        GUI::ClipToVirtualScreen(target, Core::C2DRectangle(target, size));
    }
    if (target == current)
        return;
    m_editorWindow->GetMovedEvent().RemoveListener(&m_onEditorMoved);
    if (target.x == kNoPosition || target.y == kNoPosition)
        GUI::CenterWindow(*m_editorWindow);
    else
        m_editorWindow->SetPosition(target);
    m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
}

// ---- mapping and learning

void CLoadAudioPluginAction::ConnectMappedParameters()
{
    DisconnectMappedParameters();
    if (m_constPluginProperty == nullptr || m_mappingProperty == nullptr || m_mappingIndex == -1)
        return;
    Plugin::IAudioProcessorParams* params = HostedParameters();
    const CParamsMappingTable* table = CurrentTable();
    if (params == nullptr || table == nullptr)
        return;
    const std::size_t n = std::min(m_mappingControls.size(), table->map.size());
    const bool enabled = IsAlive();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& targets = table->map[i].targets;
        for (const CParamsMappingTable::PluginParamIndex& target : targets) {
            const int v = target.paramIndex;
            if (target.pluginIndex != m_mappingIndex || v < 0 || v >= params->GetCount() || m_mappingControls[i] == nullptr)
                continue;
            auto* mapped = new CMappedParameter(m_invoker, &params->Get(v), m_mappingControls[i], target.min, target.max);
            mapped->SetEnabled(enabled);
            m_mappedParameters.push_back(mapped);
            if (static_cast<std::size_t>(v) < m_learners.size() && m_learners[static_cast<std::size_t>(v)] != nullptr)
                m_learners[static_cast<std::size_t>(v)]->SetLearnable(false);
            TICaptureString* name = i < m_mappingNames.size() ? m_mappingNames[i] : nullptr;
            if (targets.size() == 1 && name != nullptr) {
                const char* current = name->GetValue();
                const char* initial = name->GetInfo().GetDefault();
                if (std::string(current != nullptr ? current : "") == (initial != nullptr ? initial : ""))
                    SetWithinCapture(*name, params->Get(v).GetInfo().GetName());
            }
            TICaptureParam* inUse = i < m_mappingEnabled.size() ? m_mappingEnabled[i] : nullptr;
            if (i < m_settings.mappingEnabledParamIds.size() && !m_settings.mappingEnabledParamIds[i].empty() && inUse != nullptr)
                SetWithinCapture(*inUse, 1.0);
        }
    }
}

void CLoadAudioPluginAction::DisconnectMappedParameters()
{
    for (CParamLearner* learner : m_learners)
        if (learner != nullptr)
            learner->SetLearnable(true);
    for (CMappedParameter* mapped : m_mappedParameters)
        DisposeListener(mapped, m_invoker != nullptr);
    m_mappedParameters.clear();
    if (m_mappingProperty == nullptr)
        return;
    const CParamsMappingTable* table = CurrentTable();
    for (std::size_t i = 0; i < m_mappingEnabled.size(); ++i) {
        TICaptureParam* inUse = m_mappingEnabled[i];
        if (inUse != nullptr && (table == nullptr || i >= table->map.size() || table->map[i].IsEmpty()))
            SetWithinCapture(*inUse, 0.0);
    }
}

bool CLoadAudioPluginAction::MapPluginParameter(CParamsMappingTable& table, int index)
{
    const int k = m_mappingIndex;
    auto resetName = [&](std::size_t i) {
        TICaptureString* name = i < m_mappingNames.size() ? m_mappingNames[i] : nullptr;
        if (name != nullptr)
            SetWithinCapture(*name, name->GetInfo().GetDefault());
    };
    if (index == -1) {
        for (const int emptied : table.RemovePluginTargets(k))
            resetName(static_cast<std::size_t>(emptied));
        return true;
    }
    const CParamsMappingTable::ToggleResult toggled = table.ToggleTarget(k, index, m_mappingControls.size());
    for (const int emptied : toggled.emptied)
        resetName(static_cast<std::size_t>(emptied));
    if (toggled.kind == CParamsMappingTable::ToggleResult::Kind::Unmapped)
        return true;
    if (toggled.kind == CParamsMappingTable::ToggleResult::Kind::NoFreeControl)
        return false;
    const std::size_t freeEntry = static_cast<std::size_t>(toggled.entry);
    TICaptureParam* control = freeEntry < m_mappingControls.size() ? m_mappingControls[freeEntry] : nullptr;
    Plugin::IAudioProcessorParams* params = HostedParameters();
    if (control != nullptr && params != nullptr && index < params->GetCount()) {
        const TICaptureParam& hosted = params->Get(index);
        SetWithinCapture(*control,
                         ValueAtPosition(control->GetInfo(), PositionOf(hosted.GetInfo(), hosted.GetValue())));
        if (m_messageString != nullptr) {
            const char* hostedName = hosted.GetInfo().GetName();
            const char* controlName = control->GetInfo().GetName();
            const std::string message = std::string(hostedName != nullptr ? hostedName : "") + " mapped to " +
                                        (controlName != nullptr ? controlName : "");
            SetWithinCapture(*m_messageString, message.c_str());
        }
    }
    return true;
}

bool CLoadAudioPluginAction::ApplyPluginParameterMapping(int index)
{
    if (m_mappingProperty == nullptr)
        return false;
    const CParamsMappingTable* current = CurrentTable();
    m_mappingProperty->BeginCapture();
    CParamsMappingTable table;
    if (current != nullptr)
        table.map = current->map;
    const bool result = MapPluginParameter(table, index);
    if (result)
        m_mappingProperty->SetValue(table);
    m_mappingProperty->EndCapture();
    return result;
}

void CLoadAudioPluginAction::StartParameterLearning()
{
    if (!m_learners.empty() || m_constPluginProperty == nullptr || m_mappingProperty == nullptr || m_mappingIndex == -1)
        return;
    Plugin::IAudioProcessorParams* params = HostedParameters();
    if (params == nullptr)
        return;
    const int m = params->GetCount();
    const CParamsMappingTable* table = CurrentTable();
    const std::vector<bool> mapped = table != nullptr ? table->LearnedParams(m_mappingIndex, m) : std::vector<bool>(
                                                                                                    static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        auto request = [this](int index) {
            Core::CLockGuard host(m_hostLock);
            const bool applied = ApplyPluginParameterMapping(index);
            if (!applied && m_messageString != nullptr)
                SetWithinCapture(*m_messageString, "Mapping failed: no control available.");
            return applied;
        };
        m_learners.push_back(new CParamLearner(m_invoker, &params->Get(i), request, i,
                                               !mapped[static_cast<std::size_t>(i)]));
    }
}

void CLoadAudioPluginAction::StopParameterLearning()
{
    for (CParamLearner* learner : m_learners) {
        // A hand-over still queued then asks the action nothing.
        learner->SetLearnable(false);
        learner->SetEnabled(false);
        DisposeListener(learner, m_invoker != nullptr);
    }
    m_learners.clear();
}

void CLoadAudioPluginAction::SetLearnMode(bool learn)
{
    m_learnMode = learn;
    if (learn)
        StartParameterLearning();
    else
        StopParameterLearning();
}

// ---- factory

AppEngine::ICustomAction* CLoadAudioPluginActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    return new CLoadAudioPluginAction(attributes, m_hostLock, m_hostChangeCommand);
}

void RegisterPluginHostActionTypes(AppEngine::CSkinModelFactory& factory, Core::ILock* hostLock,
                                   Core::ICommand* hostChangeCommand)
{
    factory.AddBuiltInActionFactory("load_plugin_action", new CLoadAudioPluginActionFactory(hostLock, hostChangeCommand),
                                    true);
    factory.AddBuiltInActionFactory("PluginHost::ShowPluginMenu",
                                    new CLoadAudioPluginActionFactory(hostLock, hostChangeCommand), true);
    RegisterPluginPresetActionTypes(factory);
    RegisterPluginParamLearnActionTypes(factory);
}

} // namespace Tessik::Audio::PluginHost
