#include "plugin-ui/AudioPluginSkinGUI.h"

#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/AudioPluginSkinGUIExtensions.h"
#include "plugin-ui/AudioPluginSkinGUIHelp.h"
#include "plugin-ui/AudioPluginSkinGUIMenus.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/AudioPluginSkinGUISettings.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "plugin-ui/AudioPluginSkinGUIState.h"
#include "plugin-ui/AudioPluginSkinGUIWindow.h"
#include "plugin-ui/PluginModelObjects.h"
#include "plugin-ui/SkinModelPublisher.h"
#include "plugin/HistoryManager.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"

#include <cstdio>

namespace Tessik::Audio::Plugin {

CAudioPluginSkinGUI::CAudioPluginSkinGUI()
    : m_tracking(std::make_unique<CModifiedTracking>(m_context)),
      m_presetCommands(std::make_unique<CPresetCommands>(m_context, *m_tracking)),
      m_stateFormat(std::make_unique<CStateFormat>(m_context, *m_tracking)),
      m_stateCopies(std::make_unique<CStateCopies>(m_context, *m_stateFormat)),
      m_window(std::make_unique<CSkinWindow>(m_context, m_presetCommands->GetState(), *m_stateCopies)),
      m_loader(std::make_unique<CSkinLoader>(m_context, *m_window,
                                             [this] {
                                                 if (m_builtIns != nullptr)
                                                     m_builtIns->DeleteSetupCommands();
                                             })),
      m_skinChoice(std::make_unique<CSkinChoice>(m_context, *m_tracking, *m_loader)),
      m_help(std::make_unique<CSkinGUIHelp>(m_context)),
      m_menus(std::make_unique<CSkinGUIMenus>(m_context, *m_presetCommands, *m_help, *m_skinChoice)),
      m_extensions(std::make_unique<CSkinGUIExtensions>(m_context, *m_tracking, *m_presetCommands))
{
    m_context.SetWriteListener(m_stateCopies.get());
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
    m_context.EndPosts();
    Connect(nullptr);
    m_context.SetWriteListener(nullptr);
}

// ---- connection ----

void CAudioPluginSkinGUI::Connect(IPluginGUIConnections* connections)
{
    CStateWrite write(m_context);
    DeleteSkinWidget();
    m_context.GetConnections().CopyFrom(connections);
    m_window->SetParent(nullptr);
    m_loader->ForgetReports();
    // The skin widget comes with the first Open: a plug-in whose editor never opens loads no fonts.
    m_context.SetSkinFile(m_context.GetSkinPaths().GetDefaultSkinPath(m_context.GetSkinFile()));
}

// ---- the skin widget ----

void CAudioPluginSkinGUI::MakeSkinWidget()
{
    if (m_context.GetSkin() != nullptr)
        return;
    // The process's vocabulary with the plug-in's constants, action types, widget types and the editor's own
    // objects for every skin this widget parses.
    auto vocabulary = std::make_unique<AppEngine::CSkinUIVocabulary>(AppEngine::CSkinUIVocabulary::GetDefault());
    vocabulary->AddActionTypes(
        [this](AppEngine::CSkinModelFactory& factory) { m_extensions->RegisterActionTypes(factory); });
    m_extensions->AddWidgetTypes(*vocabulary);
    AddSkinModelPublisher(*vocabulary, "plug-in editor objects",
                          [this](AppEngine::ISkinModel& model, const AppEngine::ISkinModel::IdSet& used) {
                              if (m_builtIns != nullptr)
                                  m_builtIns->Publish(model, used);
                          });
    AppEngine::CGUISkinWidget& skin = m_context.MakeSkin(std::move(vocabulary));
    skin.SetReportLog(m_skinReportLog);
    m_tracking->Follow(skin, true);
    // The plug-in's objects in each skin, for the identifiers it uses.
    skin.SetPreparedStep([this, &skin](AppEngine::ISkinModel& model) {
        PublishPluginObjectsInSkin(m_context.GetConnections(), model, &skin.GetModelChangeCommand(),
                                   &skin.GetChangeCountCommand());
    });
    m_settings = std::make_unique<CSkinGUISettings>(m_context, *m_tracking, *m_loader);
    m_menus->SetSettings(m_settings.get());
    m_builtIns = std::make_unique<CSkinGUIBuiltIns>(
        m_context, *m_tracking,
        CBuiltInTargets{*m_menus, *m_help, *m_settings, *m_presetCommands, *m_skinChoice, *m_loader});
    m_stateFormat->RestoreSkinState(skin);
}

void CAudioPluginSkinGUI::SetSkinReportLog(Core::IMessageLog* log)
{
    m_skinReportLog = log;
    if (AppEngine::CGUISkinWidget* skin = m_context.GetSkin())
        skin->SetReportLog(log);
}

void CAudioPluginSkinGUI::DeleteSkinWidget()
{
    AppEngine::CGUISkinWidget* skin = m_context.GetSkin();
    if (skin == nullptr)
        return;
    // Also when the window went without us: what runs on the skin widget's timers stops first.
    m_window->Destroy();
    m_tracking->Follow(*skin, false);
    m_stateFormat->KeepSkinState(*skin);
    skin->Unload();
    m_builtIns->DeleteSetupCommands();
    // Before the skin goes: an action still holding a level of the skin's capture ends it on the skin.
    m_builtIns.reset();
    m_menus->SetSettings(nullptr);
    m_settings.reset();
    m_context.DeleteSkin();
}

// ---- window ----

bool CAudioPluginSkinGUI::Open(void* parentWindow)
{
    CStateWrite write(m_context);
    if (parentWindow == nullptr)
        return false;
    // The user hears of what is refused while the editor is open, not of what came before.
    if (m_window->GetParent() == nullptr)
        m_presetCommands->ShowPluginReports(true);
    MakeSkinWidget();
    AppEngine::CGUISkinWidget& skin = *m_context.GetSkin();
    if (skin.IsCreated()) {
        if (parentWindow == m_window->GetParent())
            return true;
        // A window of the layer shows on the display it was made for: the loaded skin gets a new window in
        // the new parent instead of moving its old one.
        m_window->Destroy();
        m_window->SetParent(parentWindow);
        const bool created = m_window->Create(parentWindow);
        m_window->ReportSizeChange();
        return created;
    }
    m_window->SetParent(parentWindow);
    skin.SetPosition(Core::C2DPoint(0, 0));
    skin.SetVisible(true);
    m_loader->LoadSkinHeld();
    // Every load failed: an empty skin window all the same, of the size the host was told.
    if (!skin.IsCreated()) {
        Core::C2DSize size;
        skin.GetSize(size);
        if (size.width <= 0 || size.height <= 0)
            skin.SetSize(Core::C2DSize(kFallbackWidth, kFallbackHeight));
        if (!m_window->Create(parentWindow))
            return false;
    }
    m_presetCommands->GetState().RefreshPresetState();
    if (Serialization::IHistoryManager* history = m_context.GetConnections().GetHistoryManager())
        history->UpdateCurrentState();
    return true;
}

void CAudioPluginSkinGUI::Close()
{
    CStateWrite write(m_context);
    m_window->Destroy();
    m_window->SetParent(nullptr);
    m_loader->CancelReload();
}

void CAudioPluginSkinGUI::Show(bool visible)
{
    AppEngine::CGUISkinWidget* skin = m_context.GetSkin();
    if (skin != nullptr && skin->IsVisible() != visible)
        skin->SetVisible(visible);
}

void CAudioPluginSkinGUI::SetBounds(const Core::C2DRectangle& bounds)
{
    AppEngine::CGUISkinWidget* skin = m_context.GetSkin();
    if (skin == nullptr)
        return;
    // Sized first: a resized skin places its widget again.
    skin->SetSize(Core::C2DSize(bounds.width, bounds.height));
    skin->SetPosition(Core::C2DPoint(bounds.x, bounds.y));
}

Core::IEventProvider* CAudioPluginSkinGUI::GetSkinWidgetEvent()
{
    AppEngine::CGUISkinWidget* skin = m_context.GetSkin();
    return skin != nullptr ? &skin->GetLoadedChangedEvent() : nullptr;
}

void CAudioPluginSkinGUI::SuspendSkinModel()
{
    if (!m_context.IsSkinCreated() || m_context.IsWindowThread()) {
        m_window->DisableSkinModel();
        return;
    }
    // The model stops following other threads at once; the rest happens where the model lives.
    m_context.GetSkin()->GetSkinUI().GetModel().SetProxyUpdatesEnabled(false);
    m_context.Post([this] { m_window->DisableSkinModel(); });
}

void CAudioPluginSkinGUI::ResumeSkinModel()
{
    if (!m_context.IsSkinCreated() || m_context.IsWindowThread()) {
        m_window->UpdateSkinModelEnabled();
        return;
    }
    m_context.Post([this] { m_window->UpdateSkinModelEnabled(); });
}

Core::C2DSize CAudioPluginSkinGUI::GetSize() const
{
    Core::C2DSize size;
    if (AppEngine::CGUISkinWidget* skin = m_context.GetSkin())
        skin->GetSize(size);
    if (size.width <= 0 || size.height <= 0)
        return Core::C2DSize(kFallbackWidth, kFallbackHeight);
    return size;
}

void* CAudioPluginSkinGUI::GetWindow() const
{
    return m_context.GetWindow();
}

// ---- loading ----

bool CAudioPluginSkinGUI::SetScaleFactor(double factor)
{
    CStateWrite write(m_context);
    if (factor != m_context.GetScaleFactor()) {
        m_context.SetScaleFactor(factor);
        m_loader->RequestReload();
    }
    return true;
}

bool CAudioPluginSkinGUI::AddCustomWidgetFactory(const char* elementName,
                                                 const AppEngine::ICustomWidgetFactory* factory, bool owned)
{
    return m_extensions->AddCustomWidgetFactory(elementName, factory, owned);
}

bool CAudioPluginSkinGUI::AddCustomActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory,
                                                 bool owned)
{
    return m_extensions->AddCustomActionFactory(typeName, factory, owned);
}

void CAudioPluginSkinGUI::SetVariable(const char* name, const char* value)
{
    m_extensions->SetVariable(name, value);
}

void CAudioPluginSkinGUI::BeginStateLoad()
{
    m_tracking->BeginStateLoad();
}

void CAudioPluginSkinGUI::EndStateLoad()
{
    m_tracking->EndStateLoad();
}

void CAudioPluginSkinGUI::OnEditorIdle()
{
    m_loader->ShowHeldReports();
    m_presetCommands->ShowPluginReports();
}

Core::IEventProvider* CAudioPluginSkinGUI::GetSizeChangedEvent()
{
    return &m_window->GetSizeChangedEvent();
}

// ---- the GUI state ----

bool CAudioPluginSkinGUI::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The skin widget and the members belong to the window's thread while it lives: another thread gets
    // the copy and never waits for that thread, which may be in a dialog or waiting for the caller.
    if (!m_stateCopies->IsForeignToWindow()) {
        std::lock_guard<std::recursive_mutex> lock(m_context.GetLock());
        if (!m_stateCopies->IsForeignToWindow()) {
            m_stateFormat->WriteState(stream);
            return true;
        }
    }
    return m_stateCopies->Write(stream);
}

bool CAudioPluginSkinGUI::DeSerialize(Serialization::IReadDataStream& stream)
{
    CStateWrite write(m_context);
    std::shared_ptr<CStateSnapshot> snapshot = m_stateFormat->ReadState(stream);
    if (!m_context.IsSkinCreated() || m_context.IsWindowThread()) {
        ApplySnapshot(*snapshot);
        return true;
    }
    // The window's members and the skin change on the window's thread only.
    if (!m_context.Post([this, snapshot] { ApplySnapshot(*snapshot); }))
        std::fprintf(stderr, "The editor's state could not be handed to its window\n");
    return true;
}

void CAudioPluginSkinGUI::ApplySnapshot(const CStateSnapshot& snapshot)
{
    CStateWrite write(m_context);
    // Inside the host's effSetChunk, or in a pump of another of its calls.
    if (m_stateFormat->ApplyChoice(snapshot))
        m_loader->LoadSkinHeld();
    m_stateFormat->ApplySkinState(snapshot);
}

} // namespace Tessik::Audio::Plugin
