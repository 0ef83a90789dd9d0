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
      m_hostLock(hostLock), m_changes(m_bound, hostLock, hostChangeCommand), m_mapping(m_bound, m_settings, hostLock)
{
    m_bound.mappingIndex = m_settings.configuredMappingIndex;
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
    m_poster.Forget();
    m_changes.Forget();
    // What a missing Unbind left is still given back; nothing of it can reach the action again.
    m_bound.invoker = nullptr;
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
    if (m_bound.bypassParam != nullptr)
        m_bound.bypassParam->GetValueChangedEvent().AddListener(m_onBypassParamChanged);
    if (m_bound.showEditorParam != nullptr)
        m_bound.showEditorParam->GetValueChangedEvent().AddListener(m_onShowEditorParamChanged);
    for (TParam* position : {m_bound.editorHPosition, m_bound.editorVPosition})
        if (position != nullptr)
            position->GetValueChangedEvent().AddListener(m_applyEditorPosition);
    if (m_bound.parentWidget != nullptr) {
        m_bound.parentWidget->GetTopLevelChangedEvent().AddListener(m_onParentWidgetChanged);
        m_bound.parentWidget->GetCreatedEvent().AddListener(m_onParentWindowCreated);
        m_bound.parentWidget->GetDestroyedEvent().AddListener(m_onParentWindowDestroyed);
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
    return m_bound.constPluginProperty != nullptr && m_bound.sampleRate != nullptr && m_bound.alive != nullptr && captureBound &&
           helpersBound;
}

void CLoadAudioPluginAction::Unbind()
{
    if (m_bound.parentWidget != nullptr) {
        m_bound.parentWidget->GetTopLevelChangedEvent().RemoveListener(&m_onParentWidgetChanged);
        m_bound.parentWidget->GetCreatedEvent().RemoveListener(&m_onParentWindowCreated);
        m_bound.parentWidget->GetDestroyedEvent().RemoveListener(&m_onParentWindowDestroyed);
    }
    if (m_saveDialogAction != nullptr)
        m_saveDialogAction->Unbind();
    if (m_loadAction != nullptr)
        m_loadAction->Unbind();
    m_impulseCapture.Unbind();
    m_extraDataProvider.reset();
    m_extraDataReceiver.reset();
    if (m_bound.constPluginProperty != nullptr)
        m_bound.constPluginProperty->GetValueChangedEvent().RemoveListener(&m_onPluginValueChanged);
    m_mapping.StopListening();
    if (m_bound.customNameString != nullptr)
        m_bound.customNameString->GetValueChangedEvent().RemoveListener(&m_updatePluginNameString);
    m_changes.StopListeningToTrackUndoParam();
    if (m_bound.bypassParam != nullptr)
        m_bound.bypassParam->GetValueChangedEvent().RemoveListener(&m_onBypassParamChanged);
    if (m_bound.alive != nullptr)
        m_bound.alive->GetValueChangedEvent().RemoveListener(&m_onAliveChanged);
    if (m_bound.showEditorParam != nullptr)
        m_bound.showEditorParam->GetValueChangedEvent().RemoveListener(&m_onShowEditorParamChanged);
    for (TParam* position : {m_bound.editorHPosition, m_bound.editorVPosition})
        if (position != nullptr)
            position->GetValueChangedEvent().RemoveListener(&m_applyEditorPosition);
    m_renameDialog.reset();
    DeleteEditorWindow();

    // The listeners go through the invoker, behind what they posted, before the invoker is forgotten.
    ReleasePlugin();
    m_bound.Clear();
}

Plugin::IAudioPlugin* CLoadAudioPluginAction::GetHostedPlugin() const
{
    return m_hostedPlugin != nullptr ? m_hostedPlugin->GetItem() : nullptr;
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
    // The editor window shows it no more once the plug-in changes.
    if (m_genericEditor != nullptr && m_editorWindow != nullptr &&
        m_editorWindow->GetEditor() == &m_genericEditor->GetEditor())
        m_editorWindow->AttachEditor(nullptr, nullptr, nullptr, false);
    m_genericEditor.reset();
    if (Plugin::IAudioPlugin* plugin = GetHostedPlugin()) {
        Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
        Plugin::IAudioProcessorParams* params = processor != nullptr ? processor->GetParameters() : nullptr;
        if (params != nullptr)
            m_changes.StopListening(*params);
        if (processor != nullptr && processor->GetBypassChangedEvent() != nullptr)
            processor->GetBypassChangedEvent()->RemoveListener(&m_onProcessorBypassChanged);
        StopBypassPoll();
    }
    IPluginRef* held = m_hostedPlugin;
    m_hostedPlugin = nullptr;
    if (held != nullptr)
        held->Release();
    m_changes.Reset();
}

void CLoadAudioPluginAction::OnPluginValueChanged()
{
    const DataModel::Objects::IDynamicPropertyValue* value = PropertyValue();
    if (value == nullptr)
        return;
    const bool editorWanted = m_bound.showEditorParam != nullptr ? m_bound.showEditorParam->GetValue() != 0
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
            for (TParam* position : {m_bound.editorHPosition, m_bound.editorVPosition})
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
        if (params != nullptr)
            m_changes.Listen(*params);
        if (m_bound.errorParam != nullptr)
            m_bound.errorParam->SetValue(0);
        if (m_bound.bypassParam != nullptr && IsAlive() && processor != nullptr)
            SetWithinCapture(*m_bound.bypassParam, processor->IsBypassed() ? 1 : 0);
        if (processor != nullptr && processor->GetBypassChangedEvent() != nullptr)
            processor->GetBypassChangedEvent()->AddListener(m_onProcessorBypassChanged);
        else
            StartBypassPoll();
        m_mapping.OnPluginConnected();
    } else {
        if (m_bound.errorParam != nullptr)
            m_bound.errorParam->SetValue(hosted != nullptr ? 1 : 0);
        if (m_bound.bypassParam != nullptr && IsAlive() && m_bound.bypassParam->GetValue() != 0)
            SetWithinCapture(*m_bound.bypassParam, 0);
    }
    UpdatePluginNameString();
    if (m_bound.loadedParam != nullptr)
        m_bound.loadedParam->SetValue(GetHostedPlugin() != nullptr ? 1 : 0);
    if (GetHostedPlugin() != nullptr) {
        if (editorWanted && m_bound.parentWidget != nullptr)
            OpenEditorWindow();
        else if (m_editorWindow != nullptr)
            m_editorWindow->Destroy();
    }
}

void CLoadAudioPluginAction::OnAliveChanged()
{
    const bool alive = IsAlive();
    if (m_editorWindow != nullptr && alive) {
        ApplyEditorPosition();
        m_editorWindow->SetVisible(m_bound.showEditorParam != nullptr && m_followShowEditor
                                       ? m_bound.showEditorParam->GetValue() != 0
                                       : true);
    }
    m_mapping.OnAliveChanged();
}

void CLoadAudioPluginAction::OnBypassParamChanged()
{
    Plugin::IAudioPlugin* plugin = GetHostedPlugin();
    if (m_bound.bypassParam != nullptr && plugin != nullptr && plugin->GetAudioProcessor() != nullptr)
        plugin->GetAudioProcessor()->SetBypass(m_bound.bypassParam->GetValue() != 0);
}

void CLoadAudioPluginAction::OnProcessorBypassChanged()
{
    m_poster.Run(m_bound.invoker, [](CLoadAudioPluginAction& action) { action.ApplyProcessorBypass(); });
}

void CLoadAudioPluginAction::ApplyProcessorBypass()
{
    Plugin::IAudioPlugin* plugin = GetHostedPlugin();
    if (m_bound.bypassParam != nullptr && IsAlive() && plugin != nullptr && plugin->GetAudioProcessor() != nullptr)
        SetWithinCapture(*m_bound.bypassParam, plugin->GetAudioProcessor()->IsBypassed() ? 1 : 0);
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
        if (m_editorWindow != nullptr)
            m_editorWindow->SetTitlePrefix(custom != nullptr && custom[0] != '\0'
                                               ? (m_settings.displayPrefix + custom + " / ").c_str()
                                               : m_settings.displayPrefix.c_str());
        return;
    }
    if (const DataModel::Objects::IDynamicPropertyValue* value = PropertyValue())
        m_bound.nameString->SetValue(value->GetInterface(IAudioPluginPropertyValue::InterfaceId) != nullptr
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
        const double scale = m_bound.zoomParam != nullptr ? m_bound.zoomParam->GetValue() * 0.01 : 1.0;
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
        m_editorWindow = std::make_unique<CPluginEditorWindow>(m_bound.parentWidget);
        m_editorWindow->GetClosedEvent().AddListener(m_onEditorClosed);
        m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
        m_editorWindow->SetTitlePrefix(m_settings.displayPrefix.c_str());
    }
    m_editorWindow->SetVisible(false);
    bool autoScale = false;
    if (m_bound.pluginProperty != nullptr)
        if (const auto* scaling = static_cast<const IPluginEditorScaling*>(
                m_bound.pluginProperty->GetValue().GetInterface(IPluginEditorScaling::InterfaceId)))
            autoScale = scaling->GetAutoScaleEditor();
    m_editorWindow->GetMovedEvent().RemoveListener(&m_onEditorMoved);
    m_editorWindow->DisplayEditor(GetEditorView(*plugin), plugin->GetProductInfo(), m_bound.parentWidget, autoScale);
    BringEditorForward();
    m_editorWindow->GetMovedEvent().AddListener(m_onEditorMoved);
    ApplyEditorPosition();
    const char* custom = m_bound.customNameString != nullptr ? m_bound.customNameString->GetValue() : nullptr;
    if (custom != nullptr && custom[0] != '\0')
        m_editorWindow->SetTitlePrefix((m_settings.displayPrefix + custom + " / ").c_str());
    m_editorWindow->SetVisible(IsAlive());
}

void CLoadAudioPluginAction::OnParentWindowCreated()
{
    if (m_editorWindow != nullptr && m_bound.parentWidget != nullptr && IsEditorShown())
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
    const bool shouldShow = m_bound.showEditorParam != nullptr ? m_bound.showEditorParam->GetValue() != 0 : created;
    if (shouldShow && !created) {
        SetEditorVisible(true, true);
        return;
    }
    const Win::HWND host = m_bound.parentWidget != nullptr ? m_bound.parentWidget->GetWindowHandle() : nullptr;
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
    if (m_bound.alwaysOnTopParam != nullptr && m_bound.alwaysOnTopParam->GetValue() != 0)
        m_editorWindow->SetTopMost();
    else
        m_editorWindow->BringToFront();
}

bool CLoadAudioPluginAction::IsEditorShown() const
{
    if (m_bound.showEditorParam != nullptr)
        return m_bound.showEditorParam->GetValue() != 0;
    return m_editorWindow != nullptr && m_editorWindow->IsCreated() && m_editorWindow->IsVisible();
}

void CLoadAudioPluginAction::SetEditorVisible(bool visible, bool updateParam)
{
    if (GetHostedPlugin() != nullptr) {
        if (visible && m_bound.parentWidget != nullptr)
            OpenEditorWindow();
        else if (m_editorWindow != nullptr)
            m_editorWindow->Destroy();
    }
    if (updateParam && m_bound.showEditorParam != nullptr) {
        const bool follow = m_followShowEditor;
        m_followShowEditor = false;
        SetWithinCapture(*m_bound.showEditorParam, visible && GetHostedPlugin() != nullptr ? 1.0 : 0.0);
        m_followShowEditor = follow;
    }
}

void CLoadAudioPluginAction::OnShowEditorParamChanged()
{
    if (m_bound.showEditorParam == nullptr || !m_followShowEditor || GetHostedPlugin() == nullptr)
        return;
    if (m_bound.showEditorParam->GetValue() != 0 && m_bound.parentWidget != nullptr)
        OpenEditorWindow();
    else if (m_editorWindow != nullptr)
        m_editorWindow->Destroy();
}

void CLoadAudioPluginAction::OnEditorClosed()
{
    if (m_bound.showEditorParam == nullptr)
        return;
    const bool follow = m_followShowEditor;
    m_followShowEditor = false;
    {
        Core::CLockGuard host(m_hostLock);
        SetWithinCapture(*m_bound.showEditorParam, 0.0);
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
    return m_bound.editorHPosition != nullptr && Pixel(m_bound.editorHPosition->GetValue()) != kNoPosition &&
           (m_bound.editorVPosition == nullptr || Pixel(m_bound.editorVPosition->GetValue()) != kNoPosition);
}

void CLoadAudioPluginAction::OnEditorMoved()
{
    if (m_editorWindow == nullptr)
        return;
    Core::C2DPoint position;
    m_editorWindow->GetPosition(position);
    // Set aside while written, so that the position they apply leaves the window where it is.
    TParam* horizontal = std::exchange(m_bound.editorHPosition, nullptr);
    TParam* vertical = std::exchange(m_bound.editorVPosition, nullptr);
    if (horizontal != nullptr)
        SetWithinCapture(*horizontal, position.x);
    if (vertical != nullptr)
        SetWithinCapture(*vertical, position.y);
    m_bound.editorHPosition = horizontal;
    m_bound.editorVPosition = vertical;
}

void CLoadAudioPluginAction::ApplyEditorPosition()
{
    if (m_editorWindow == nullptr || (m_bound.alive != nullptr && m_bound.alive->GetValue() == 0))
        return;
    Core::C2DPoint current;
    m_editorWindow->GetPosition(current);
    Core::C2DPoint target = current;
    if (m_bound.editorHPosition != nullptr)
        target.x = Pixel(m_bound.editorHPosition->GetValue());
    if (m_bound.editorVPosition != nullptr)
        target.y = Pixel(m_bound.editorVPosition->GetValue());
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
