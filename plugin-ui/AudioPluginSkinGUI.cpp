#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/PluginModelObjects.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "core/MessageBoxProvider.h"
#include "core/TimerCommandAdapter.h"
#include "datamodel/ModelState.h"
#include "gui/FileDialog.h"
#include "platform/win/Window.h"
#include "plugin-ui/SkinModelPublisher.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/DataFolders.h"
#include "plugin/HistoryManager.h"
#include "plugin/PresetsManager.h"
#include "serialization/NamedAttributes.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Tessik::Audio::Plugin {

namespace {

constexpr const char* kFactorySkinsPlaceholder = "%FACTORY_SKINS_PATH%/";
constexpr const char* kUserSkinsPlaceholder = "%USER_SKINS_PATH%/";
constexpr int kPeriodicCommandMs = 100;

Core::CCharString AdoptText(char* text)
{
    Core::CCharString s;
    if (text != nullptr)
        s.Adopt(text);
    return s;
}

bool IsPresetContext(const Serialization::IReadDataStream& stream)
{
    const Containers::IConstNamedAttributes* attributes = stream.GetAttributes();
    return attributes != nullptr && attributes->IsValueEqual("ApplicativeContext", "Preset");
}

bool IsPresetContext(const Serialization::IWriteDataStream& stream)
{
    const Containers::IConstNamedAttributes* attributes = stream.GetAttributes();
    return attributes != nullptr && attributes->IsValueEqual("ApplicativeContext", "Preset");
}

std::string ContextOf(const Serialization::IWriteDataStream& stream)
{
    const Containers::IConstNamedAttributes* attributes = stream.GetAttributes();
    const char* context = attributes != nullptr ? attributes->GetValue("ApplicativeContext") : nullptr;
    return context != nullptr ? context : "";
}

// More contexts than the plug-in and its skins use are not kept.
constexpr std::size_t kMaxStateCopies = 8;

// Replaces the first occurrence of what at the start of text; false when text does not start with it.
bool ReplacePrefix(std::string& text, const char* what, const char* with)
{
    if (Core::StrIsEmpty(what) || text.compare(0, std::strlen(what), what) != 0)
        return false;
    text = std::string(with != nullptr ? with : "") + text.substr(std::strlen(what));
    return true;
}

// Whether the normalised path lies inside the folder.
bool IsInside(const char* path, const char* folder)
{
    if (Core::StrIsEmpty(path) || Core::StrIsEmpty(folder))
        return false;
    System::CFilePath candidate(path);
    candidate.Normalize();
    System::CFilePath base(folder);
    base.Normalize();
    return candidate.MakeRelativeTo(base.GetPath());
}

// The skin widget's own record ("version", "state"), captured from a stream of another thread.
class CSkinStateCapture : public virtual Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const bool version = stream.WriteInt("version", m_version);
        return stream.WriteObject("state", m_state) && version;
    }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        stream.ReadInt("version", &m_version);
        return stream.ReadObject("state", m_state);
    }

private:
    std::int32_t m_version = 2;
    AppEngine::CModelState m_state;
};

class CGUIStateWriter : public virtual Serialization::ISerialize
{
public:
    explicit CGUIStateWriter(const AppEngine::CGUISkinWidget* skin, const Serialization::CMemDataObject* pending)
        : m_skin(skin), m_pending(pending)
    {
    }
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        if (m_skin != nullptr)
            return m_skin->Serialize(stream);
        return m_pending != nullptr ? m_pending->WriteValuesTo(stream) : true;
    }

private:
    const AppEngine::CGUISkinWidget* m_skin;
    const Serialization::CMemDataObject* m_pending;
};

} // namespace

struct CAudioPluginSkinGUI::CAliveToken
{
    CAudioPluginSkinGUI* gui = nullptr;
};

// What a state read names, before anything of it is applied.
struct CAudioPluginSkinGUI::CStateSnapshot
{
    bool useGlobalSkin = true;
    Core::CCharString skinFile;
    double zoom = 1.0;
    bool setModified = false;
    bool modified = false;
    bool hasSkinState = false;
    CSkinStateCapture skinState;
};

class CAudioPluginSkinGUI::CApplyStateCommand : public virtual Core::ICommand
{
public:
    CApplyStateCommand(std::shared_ptr<CAliveToken> token, std::unique_ptr<CStateSnapshot> snapshot)
        : m_token(std::move(token)), m_snapshot(std::move(snapshot))
    {
    }
    void Execute() override
    {
        if (m_token->gui != nullptr)
            m_token->gui->ApplySnapshot(*m_snapshot);
    }

private:
    std::shared_ptr<CAliveToken> m_token;
    std::unique_ptr<CStateSnapshot> m_snapshot;
};

// A member call posted to the window's thread; nothing once the editor is gone.
class CAudioPluginSkinGUI::CPostedCall : public virtual Core::ICommand
{
public:
    CPostedCall(std::shared_ptr<CAliveToken> token, void (CAudioPluginSkinGUI::*call)())
        : m_token(std::move(token)), m_call(call)
    {
    }
    void Execute() override
    {
        if (m_token->gui != nullptr)
            (m_token->gui->*m_call)();
    }

private:
    std::shared_ptr<CAliveToken> m_token;
    void (CAudioPluginSkinGUI::*m_call)();
};

// The GUI state as written for one context.
struct CAudioPluginSkinGUI::CStateCopy
{
    explicit CStateCopy(const std::string& name) : context(name)
    {
        if (!context.empty())
            attributes.SetValue("ApplicativeContext", context.c_str());
    }
    std::string context;
    Containers::CNamedAttributes attributes;
    std::unique_ptr<Serialization::CMemDataObject> state = std::make_unique<Serialization::CMemDataObject>(&attributes);
};

CAudioPluginSkinGUI::CStateWrite::CStateWrite(CAudioPluginSkinGUI& gui) : m_lock(gui.m_lock), m_gui(gui)
{
    ++m_gui.m_writeDepth;
}

CAudioPluginSkinGUI::CStateWrite::~CStateWrite()
{
    if (--m_gui.m_writeDepth == 0)
        m_gui.RefreshStateCopies();
}

CAudioPluginSkinGUI::CAudioPluginSkinGUI() : m_alive(std::make_shared<CAliveToken>())
{
    m_alive->gui = this;
    char* dataFolder = nullptr;
    AppEngine::GetModuleDataPath(dataFolder);
    m_dataFolder = AdoptText(dataFolder);
    m_stateCopies.push_back(std::make_unique<CStateCopy>(""));
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
    m_alive->gui = nullptr;
    Connect(nullptr);
}

void CAudioPluginSkinGUI::EnsureSkinWidget()
{
    if (m_skin != nullptr)
        return;
    // The process's vocabulary with the plug-in's constants, action types, widget types and the editor's own
    // objects for every skin this widget parses.
    m_vocabulary = std::make_unique<AppEngine::CSkinUIVocabulary>(AppEngine::CSkinUIVocabulary::GetDefault());
    m_vocabulary->AddActionTypes([this](AppEngine::CSkinModelFactory& factory) { RegisterActionTypes(factory); });
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions != nullptr && extensions->addCustomWidgetFactory != nullptr) {
        for (const CCustomWidgetType& type : m_customWidgetTypes)
            extensions->addCustomWidgetFactory(*m_vocabulary, type.name.c_str(), type.factory, type.owned);
        m_customWidgetTypes.clear();
    }
    AddSkinModelPublisher(*m_vocabulary, "plug-in editor objects",
                          [this](AppEngine::ISkinModel& model, const AppEngine::ISkinModel::IdSet& used) {
                              PublishBuiltIns(model, used);
                          });
    m_skin = std::make_unique<AppEngine::CGUISkinWidget>(m_connections.GetModelContext(), *m_vocabulary);
    m_skin->GetModelEvent().AddListener(&m_modelChangedCommand);
    // A user gesture of the skin ends: the step the undo history records.
    m_skin->GetSkinData().GetEndCaptureEvent().AddListener(&m_undoStepCommand);
    // The plug-in's objects in each skin, for the identifiers it uses.
    m_skin->SetPreparedStep([this](AppEngine::ISkinModel& model) {
        PublishPluginObjectsInSkin(m_connections, model, &m_skin->GetModelChangeCommand(),
                                   &m_skin->GetChangeCountCommand());
    });
    CreateBuiltIns();
    if (m_pendingSkinState != nullptr) {
        m_skin->DeSerialize(*m_pendingSkinState);
        m_pendingSkinState.reset();
    }
}

// ---- connection ----

void CAudioPluginSkinGUI::Connect(IPluginGUIConnections* connections)
{
    CStateWrite write(*this);
    if (m_skin != nullptr) {
        DestroySkinWindow();
        // Also when the window went without us: the copies' timer runs on the skin widget.
        StopStateCopies();
        m_skin->GetModelEvent().RemoveListener(&m_modelChangedCommand);
        m_skin->GetSkinData().GetEndCaptureEvent().RemoveListener(&m_undoStepCommand);
        // The skin's state stays for the next skin widget.
        m_pendingSkinState = std::make_unique<Serialization::CMemDataObject>();
        m_skin->Serialize(*m_pendingSkinState);
        m_skin->Unload();
        DeleteSetupCommands();
        m_skin.reset();
        // The unloaded skin no longer reaches them.
        m_builtIns.reset();
    }
    m_connections.CopyFrom(connections);
    m_parentWindow = nullptr;
    m_heldReports.Clear();
    m_choiceDue = false;
    m_factoryFailed = false;
    // The skin widget comes with the first Open: a plug-in whose editor never opens loads no fonts.
    m_skinFile = GetDefaultSkinPath(m_skinFile);
}

Core::CCharString CAudioPluginSkinGUI::GetFactoryDefaultSkinPath(const Core::CCharString& current) const
{
    if (IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings()) {
        char* path = nullptr;
        settings->GetDefaultSkinFile(path);
        return AdoptText(path);
    }
    if (const IAudioPluginDataPath* paths = m_connections.GetFilePaths())
        return Core::CCharString(paths->GetDefaultSkinFilePath());
    return current;
}

Core::CCharString CAudioPluginSkinGUI::GetDefaultSkinPath(const Core::CCharString& current) const
{
    IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
    if (settings == nullptr)
        return GetFactoryDefaultSkinPath(current);
    char* path = nullptr;
    settings->GetSkinFile(path);
    Core::CCharString global = AdoptText(path);
    if (global.IsEmpty() || !System::FileExists(global.GetCString()))
        return GetFactoryDefaultSkinPath(current);
    return global;
}

void CAudioPluginSkinGUI::StoreGlobalSkin(const char* path)
{
    if (IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings()) {
        settings->SetSkinFile(path);
        if (!settings->Save())
            std::fprintf(stderr, "The global skin '%s' could not be saved in the settings\n", path);
    }
}

bool CAudioPluginSkinGUI::IsTrustedSkinPath(const char* path) const
{
    const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
    if (paths == nullptr)
        return true;
    return IsInside(path, paths->GetSkinsFolder()) || IsInside(path, paths->GetUserSkinsFolder()) ||
           IsInside(path, paths->GetDataFolder());
}

// ---- window ----

bool CAudioPluginSkinGUI::Open(void* parentWindow)
{
    CStateWrite write(*this);
    if (parentWindow == nullptr)
        return false;
    EnsureSkinWidget();
    if (m_skin->IsCreated()) {
        if (parentWindow == m_parentWindow)
            return true;
        // A window of the layer shows on the display it was made for: the loaded skin gets a new window in
        // the new parent instead of moving its old one.
        DestroySkinWindow();
        m_parentWindow = parentWindow;
        const bool created = CreateSkinWindow(parentWindow);
        ReportSizeChange();
        return created;
    }
    m_parentWindow = parentWindow;
    m_skin->SetPosition(Core::C2DPoint(0, 0));
    m_skin->SetVisible(true);
    LoadSkinHeld();
    // Every load failed: an empty skin window all the same.
    if (!m_skin->IsCreated() && !CreateSkinWindow(parentWindow))
        return false;
    RefreshPresetState();
    if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
        history->UpdateCurrentState();
    return true;
}

bool CAudioPluginSkinGUI::CreateSkinWindow(void* parent)
{
    if (!m_skin->CreateIn(static_cast<Win::HWND>(parent)))
        return false;
    m_skin->GetSizeChangedEvent().AddListener(&m_sizeCommand);
    if (Core::ICommand* periodic = m_connections.GetPeriodicCommand())
        m_periodicRunning = m_skin->GetTimerProvider().StartTimer(kPeriodicCommandMs, periodic);
    if (IPresetsManager* presets = m_connections.GetPresetsManager()) {
        m_refreshAdapter =
            std::make_unique<System::CTimerCommandAdapter>(&m_skin->GetTimerProvider(), &m_refreshCommand, false);
        presets->GetPresetChangedEvent().AddListener(&m_presetsChangedCommand);
    }
    if (IConnectNotify* notify = m_connections.GetConnectNotify())
        notify->SetGUIConnected(true);
    std::lock_guard<std::mutex> copies(m_copyLock);
    m_stateCopyAdapter =
        std::make_unique<System::CTimerCommandAdapter>(&m_skin->GetTimerProvider(), &m_stateCopyCommand, false);
    return true;
}

void CAudioPluginSkinGUI::DestroySkinWindow()
{
    if (m_skin == nullptr || !m_skin->IsCreated())
        return;
    StopStateCopies();
    m_skin->GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
    if (m_periodicRunning)
        m_skin->GetTimerProvider().StopTimer(m_connections.GetPeriodicCommand(), false);
    m_periodicRunning = false;
    if (IPresetsManager* presets = m_connections.GetPresetsManager())
        presets->GetPresetChangedEvent().RemoveListener(&m_presetsChangedCommand);
    m_refreshAdapter.reset();
    m_skin->Destroy();
    if (IConnectNotify* notify = m_connections.GetConnectNotify())
        notify->SetGUIConnected(false);
}

void CAudioPluginSkinGUI::Close()
{
    CStateWrite write(*this);
    DestroySkinWindow();
    m_parentWindow = nullptr;
    m_sizeChangePending = false;
    m_reloadPosted = false;
}

void CAudioPluginSkinGUI::Show(bool visible)
{
    if (m_skin != nullptr && m_skin->IsVisible() != visible)
        m_skin->SetVisible(visible);
}

void CAudioPluginSkinGUI::SetBounds(const Core::C2DRectangle& bounds)
{
    if (m_skin == nullptr)
        return;
    // Sized first: a resized skin places its widget again.
    m_skin->SetSize(Core::C2DSize(bounds.width, bounds.height));
    m_skin->SetPosition(Core::C2DPoint(bounds.x, bounds.y));
}

Core::IEventProvider* CAudioPluginSkinGUI::GetSkinWidgetEvent()
{
    return m_skin != nullptr ? &m_skin->GetLoadedChangedEvent() : nullptr;
}

void CAudioPluginSkinGUI::DisableSkinModel()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_skin == nullptr)
        return;
    AppEngine::ISkinModel& model = m_skin->GetSkinUI().GetModel();
    model.Enable(false);
    model.SetProxyUpdatesEnabled(true);
}

void CAudioPluginSkinGUI::UpdateSkinModelEnabled()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_skin != nullptr)
        m_skin->GetSkinUI().GetModel().Enable(m_skin->IsCreated());
}

void CAudioPluginSkinGUI::SuspendSkinModel()
{
    if (m_skin == nullptr || !m_skin->IsCreated() || IsWindowThread()) {
        DisableSkinModel();
        return;
    }
    // The model stops following other threads at once; the rest happens where the model lives.
    m_skin->GetSkinUI().GetModel().SetProxyUpdatesEnabled(false);
    m_skin->GetThreadInvoker().InvokeAsync(new CPostedCall(m_alive, &CAudioPluginSkinGUI::DisableSkinModel), true);
}

void CAudioPluginSkinGUI::ResumeSkinModel()
{
    if (m_skin == nullptr || !m_skin->IsCreated() || IsWindowThread()) {
        UpdateSkinModelEnabled();
        return;
    }
    m_skin->GetThreadInvoker().InvokeAsync(new CPostedCall(m_alive, &CAudioPluginSkinGUI::UpdateSkinModelEnabled),
                                           true);
}

Core::C2DSize CAudioPluginSkinGUI::GetSize() const
{
    Core::C2DSize size;
    if (m_skin != nullptr)
        m_skin->GetSize(size);
    return size;
}

void* CAudioPluginSkinGUI::GetWindow() const
{
    return m_skin != nullptr && m_skin->IsCreated() ? m_skin->GetWindowHandle() : nullptr;
}

bool CAudioPluginSkinGUI::IsWindowThread() const
{
    return m_skin != nullptr && m_skin->IsCreated() && m_skin->GetThreadInvoker().IsInvokerThread();
}

void CAudioPluginSkinGUI::StopStateCopies()
{
    // From now on other threads write the state under the editor's lock.
    std::lock_guard<std::mutex> copies(m_copyLock);
    m_stateCopyAdapter.reset();
    m_windowThread.store(std::thread::id());
}

bool CAudioPluginSkinGUI::IsForeignToWindow() const
{
    const std::thread::id owner = m_windowThread.load();
    return owner != std::thread::id() && owner != std::this_thread::get_id();
}

int CAudioPluginSkinGUI::ShowError(const char* text)
{
    return ShowPresetError(text, "Error");
}

bool CAudioPluginSkinGUI::AskForFile(GUI::Dialogs::CFileDialog& dialog, Core::CCharString& path) const
{
    char* chosen = nullptr;
    if (!dialog.Show(static_cast<Win::HWND>(GetWindow()), &chosen))
        return false;
    path.Adopt(chosen);
    return true;
}

// ---- loading ----

bool CAudioPluginSkinGUI::LoadSkin(void* parent)
{
    m_skinLoaded = false;
    bool result = true;
    const double scale = LoadScale();
    if (m_forceReload || !m_skin->IsLoaded(m_skinFile.GetCString(), scale)) {
        m_forceReload = false;
        m_skin->Unload();
        DeleteSetupCommands();
        result = System::FileExists(m_skinFile.GetCString()) && m_skin->Load(m_skinFile.GetCString(), scale);
    }
    if (result && !m_skin->IsCreated())
        result = parent != nullptr && CreateSkinWindow(parent);
    m_skinLoaded = true;
    ReportSizeChange();
    return result;
}

bool CAudioPluginSkinGUI::LoadSkinWithFallback(bool interactive)
{
    CStateWrite write(*this);
    // Nothing to load into before the first Open.
    if (m_skin == nullptr)
        return false;
    // A new load answers for the skin: a choice still due for an earlier one is no longer asked.
    m_choiceDue = false;
    m_factoryFailed = false;
    if (m_genericEditor) {
        m_useGlobalSkin = false;
        return LoadSkin(m_parentWindow);
    }
    const Core::CCharString global = GetDefaultSkinPath(m_skinFile);
    if (m_skinFile.IsEmpty() || m_useGlobalSkin || !System::FileExists(m_skinFile.GetCString())) {
        m_skinFile = global;
        m_useGlobalSkin = true;
    }
    bool loaded = LoadSkin(m_parentWindow);
    if (!loaded && interactive) {
        ShowError(kLoadErrorText);
        loaded = ChooseSkinFile();
    } else if (!loaded) {
        m_choiceDue = true;
        m_choiceGlobal = m_useGlobalSkin;
        m_failedSkinFile = m_skinFile;
    }
    if (!loaded && !LoadFallbackSkin()) {
        if (interactive)
            ShowError(kFactoryErrorText);
        else
            m_factoryFailed = true;
        return false;
    }
    StoreGlobalSkinIfChanged();
    return true;
}

bool CAudioPluginSkinGUI::LoadSkinHeld()
{
    // Opened by a hosting skin at the user's request: its reports show at once.
    if (m_genericEditor)
        return LoadSkinWithFallback();
    // A host asking for the rectangle, even one with no user at all, must not wait for a modal loop.
    CReportHold hold(m_heldReports);
    return LoadSkinWithFallback(false);
}

bool CAudioPluginSkinGUI::LoadFallbackSkin()
{
    if (!m_useGlobalSkin) {
        m_useGlobalSkin = true;
        m_skinFile = GetDefaultSkinPath(m_skinFile);
        if (LoadSkin(m_parentWindow))
            return true;
    }
    const Core::CCharString factory = GetFactoryDefaultSkinPath(m_skinFile);
    // The file that just failed fails again, and its report would show twice.
    if (factory == m_skinFile)
        return false;
    m_skinFile = factory;
    return LoadSkin(m_parentWindow);
}

void CAudioPluginSkinGUI::StoreGlobalSkinIfChanged()
{
    if (m_useGlobalSkin && m_skinFile != GetDefaultSkinPath(m_skinFile))
        StoreGlobalSkin(m_skinFile.GetCString());
}

void CAudioPluginSkinGUI::OnEditorIdle()
{
    CStateWrite write(*this);
    if (m_skin == nullptr || !m_skin->IsCreated())
        return;
    m_heldReports.ShowAll(GetWindow());
    if (!m_choiceDue)
        return;
    m_choiceDue = false;
    // What the fallback left loaded (or the factory default skin that failed too) stays on a cancel.
    const Core::CCharString fallback = m_skinFile;
    const bool factoryFailed = m_factoryFailed;
    m_factoryFailed = false;
    m_useGlobalSkin = m_choiceGlobal;
    // The dialog starts at the skin that failed, as it would have inside the load.
    m_skinFile = m_failedSkinFile;
    ShowError(kLoadErrorText);
    if (ChooseSkinFile()) {
        StoreGlobalSkinIfChanged();
        return;
    }
    m_skinFile = fallback;
    m_useGlobalSkin = true;
    // A failed choice unloaded the fallback: it loads again (unchanged otherwise).
    if (factoryFailed || !LoadSkin(m_parentWindow))
        ShowError(kFactoryErrorText);
}

bool CAudioPluginSkinGUI::ChooseSkinFile()
{
    for (;;) {
        GUI::Dialogs::CFileOpenDialog dialog;
        dialog.SetTitle(m_useGlobalSkin ? "Choose global skin" : "Choose skin for current preset");
        dialog.AddFilter("Skin Files (*.xml)", "*.xml");
        if (System::FileExists(m_skinFile.GetCString()))
            dialog.SetFileName(m_skinFile.GetCString());
        Core::CCharString path;
        if (!AskForFile(dialog, path))
            return false;
        m_skinFile = path;
        if (LoadSkin(m_parentWindow))
            return true;
        ShowError(kRetryErrorText);
    }
}

void CAudioPluginSkinGUI::ReportSizeChange()
{
    m_sizeChangePending = true;
    if (m_skin == nullptr || !m_skin->IsCreated() || !m_skinLoaded)
        return;
    m_sizeChangePending = false;
    m_sizeChangedEvent.Notify();
}

void CAudioPluginSkinGUI::OnSkinSizeChanged()
{
    ReportSizeChange();
}

bool CAudioPluginSkinGUI::SetScaleFactor(double factor)
{
    CStateWrite write(*this);
    if (factor != m_scaleFactor) {
        m_scaleFactor = factor;
        RequestReload();
    }
    return true;
}

void CAudioPluginSkinGUI::SetSkinForPreset(const char* path)
{
    CStateWrite write(*this);
    System::CFilePath normalised(path != nullptr ? path : "");
    normalised.Normalize();
    if (m_skinFile == Core::CCharString(normalised.GetPath()))
        return;
    m_skinFile = normalised.GetPath();
    m_useGlobalSkin = false;
    NotifyStateEdited();
    RecordUndoState();
    RequestReload();
}

void CAudioPluginSkinGUI::RequestReload()
{
    if (m_reloadPosted || m_skin == nullptr || !m_skin->IsCreated())
        return;
    m_reloadPosted =
        m_skin->GetThreadInvoker().InvokeAsync(new CPostedCall(m_alive, &CAudioPluginSkinGUI::OnReloadPosted), true);
}

void CAudioPluginSkinGUI::OnReloadPosted()
{
    CStateWrite write(*this);
    if (!m_reloadPosted)
        return;
    m_reloadPosted = false;
    // Any call of the host that pumps the window's thread may run it.
    LoadSkinHeld();
}

// ---- modified tracking ----

void CAudioPluginSkinGUI::SetModified(bool modified)
{
    // Only a change writes the state copies again: every edit of the skin sets the flag.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (modified == m_modified)
        return;
    CStateWrite write(*this);
    m_modified = modified;
    m_modifiedChangedEvent.Notify();
    m_actionsChangedEvent.Notify();
}

void CAudioPluginSkinGUI::OnPresetsChanged()
{
    if (m_refreshAdapter != nullptr)
        m_refreshAdapter->Execute();
}

void CAudioPluginSkinGUI::OnSkinModelChanged()
{
    // Only an edit of the user's (the skin data in a capture) changes the preset; a restore or an undo step
    // does not.
    Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    if (m_skin != nullptr && m_skin->GetSkinData().IsCaptured() && !m_stateLoading && !m_presetLoading &&
        (history == nullptr || !history->IsApplyingState()))
        SetModified(true);
    {
        // The skin's own values are in the state too.
        std::lock_guard<std::mutex> copies(m_copyLock);
        if (m_stateCopyAdapter != nullptr)
            m_stateCopyAdapter->Execute();
    }
    m_changedEvent.Notify();
}

void CAudioPluginSkinGUI::OnUndoStep()
{
    // The count restarts with each gesture: above the count a preset load left, the gesture changed the model.
    if (m_skin != nullptr && !m_presetLoading && !m_stateLoading &&
        m_skin->GetChangeCount() > m_changeCountAtPresetLoad)
        SetModified(true);
    m_changeCountAtPresetLoad = 0;
}

void CAudioPluginSkinGUI::OnStateChanged()
{
    if (m_skin == nullptr)
        return;
    m_skin->GetModelChangeCommand().Execute();
    m_skin->GetChangeCountCommand().Execute();
}

void CAudioPluginSkinGUI::NotifyStateEdited()
{
    Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    if (m_presetLoading || m_stateLoading || (history != nullptr && history->IsApplyingState()))
        return;
    SetModified(true);
    m_changedEvent.Notify();
}

void CAudioPluginSkinGUI::BeginStateLoad()
{
    m_stateLoading = true;
}

void CAudioPluginSkinGUI::EndStateLoad()
{
    m_stateLoading = false;
}

// ---- presets ----

void CAudioPluginSkinGUI::RefreshPresetState()
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr)
        return;
    m_savablePresetPath = "";
    m_relativePresetPath = "";
    m_presetFile = AdoptText(presets->GetCurrentPresetFilePath());
    if (!m_presetFile.IsEmpty()) {
        const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
        const char* factory = paths != nullptr ? paths->GetFactoryPresetsFolder() : nullptr;
        const char* user = paths != nullptr ? paths->GetUserPresetsFolder() : nullptr;
        System::CFilePath relative(m_presetFile);
        const bool inFactory = !Core::StrIsEmpty(factory) && relative.MakeRelativeTo(factory);
        if (!inFactory && !Core::StrIsEmpty(user))
            relative.MakeRelativeTo(user);
        if (inFactory || IsInside(m_presetFile.GetCString(), user))
            m_relativePresetPath = relative.GetPath();
        if (!inFactory)
            m_savablePresetPath = m_presetFile;
    }
    m_revertEnabled = !m_presetFile.IsEmpty() && System::FileExists(m_presetFile.GetCString());
    const Core::CCharString name = AdoptText(presets->GetCurrentPresetName());
    if (!(name == m_presetName)) {
        m_presetName = name;
        m_presetNameChangedEvent.Notify();
    }
    m_presetPathChangedEvent.Notify();
    m_actionsChangedEvent.Notify();
}

bool CAudioPluginSkinGUI::IsSaveEnabled() const
{
    CAudioPluginOptions options;
    return m_connections.GetOptions(options).stateSerialization && !m_savablePresetPath.IsEmpty();
}

int CAudioPluginSkinGUI::ShowPresetError(const char* text, const char* caption) const
{
    // The plug-in's own boxes log what they show.
    Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider();
    if (boxes != &GetPluginReportBoxes())
        std::fprintf(stderr, "%s\n", text);
    return boxes != nullptr ? boxes->ShowErrorMessageBox(GetWindow(), text, caption) : 0;
}

void CAudioPluginSkinGUI::BeginPresetLoad()
{
    m_modifiedBeforeLoad = m_modified;
    m_presetLoading = true;
    if (m_skin != nullptr)
        m_skin->GetSkinData().BeginCapture();
}

void CAudioPluginSkinGUI::EndPresetLoad(bool loaded)
{
    if (m_skin != nullptr) {
        OnStateChanged();
        m_changeCountAtPresetLoad = m_skin->GetChangeCount();
        m_skin->GetSkinData().EndCapture();
    }
    m_presetLoading = false;
    SetModified(loaded ? false : m_modifiedBeforeLoad);
    RefreshPresetState();
}

bool CAudioPluginSkinGUI::LoadPresetFile(const char* path, const char* context)
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr)
        return false;
    BeginPresetLoad();
    const bool loaded = presets->LoadPresetFile(path, context);
    EndPresetLoad(loaded);
    return loaded;
}

bool CAudioPluginSkinGUI::RevertPreset()
{
    if (m_connections.GetPresetsManager() == nullptr || m_presetFile.IsEmpty())
        return false;
    const Core::CCharString file = m_presetFile;
    if (LoadPresetFile(file.GetCString(), nullptr))
        return true;
    ShowPresetError("Could not load preset file.", "Load Preset Error");
    return false;
}

bool CAudioPluginSkinGUI::SavePresetTo(const char* path)
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr || !presets->SavePreset(path, nullptr)) {
        ShowPresetError("Could not save preset file.", "Save Preset Error");
        return false;
    }
    SetModified(false);
    RefreshPresetState();
    return true;
}

bool CAudioPluginSkinGUI::SavePreset()
{
    if (m_connections.GetPresetsManager() == nullptr || !IsSaveEnabled())
        return false;
    const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
    const char* path = m_savablePresetPath.GetCString();
    const bool inUserFolder = paths != nullptr && IsInside(path, paths->GetUserPresetsFolder());
    // A path that came with a project or a preset may name any file of the user's: it is not overwritten
    // unasked.
    if (!inUserFolder && m_userChosenPresetPath != m_savablePresetPath)
        return SavePresetAs();
    return SavePresetTo(path);
}

bool CAudioPluginSkinGUI::SavePresetAs()
{
    if (m_connections.GetPresetsManager() == nullptr)
        return false;
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset As");
    dialog.AddFilter("Presets Files (*.preset)", "*.preset");
    dialog.SetDefaultExtension("preset");
    dialog.SetFileMustExist(false);
    if (const IAudioPluginDataPath* paths = m_connections.GetFilePaths()) {
        const Core::CCharString initial =
            !m_savablePresetPath.IsEmpty()
                ? m_savablePresetPath
                : System::JoinPath(paths->GetUserPresetsFolder(),
                                   m_presetName.IsEmpty() ? "Preset File" : m_presetName.GetCString());
        dialog.SetFileName(initial.GetCString());
    }
    Core::CCharString path;
    if (!AskForFile(dialog, path))
        return false;
    m_userChosenPresetPath = path;
    const bool saved = SavePresetTo(path.GetCString());
    PostUndoState();
    return saved;
}

// ---- state ----

bool CAudioPluginSkinGUI::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The skin widget and the members belong to the window's thread while it lives: another thread gets
    // the copy and never waits for that thread, which may be in a dialog or waiting for the caller.
    if (!IsForeignToWindow()) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!IsForeignToWindow()) {
            WriteState(stream);
            return true;
        }
    }
    return WriteStateCopy(stream);
}

bool CAudioPluginSkinGUI::WriteStateCopy(Serialization::IWriteDataStream& stream) const
{
    const std::string context = ContextOf(stream);
    std::lock_guard<std::mutex> copies(m_copyLock);
    const CStateCopy* copy = m_stateCopies.front().get();
    bool kept = false;
    for (const auto& candidate : m_stateCopies) {
        if (candidate->context == context) {
            copy = candidate.get();
            kept = true;
        }
    }
    if (!kept && m_stateCopies.size() + m_wantedContexts.size() < kMaxStateCopies &&
        std::find(m_wantedContexts.begin(), m_wantedContexts.end(), context) == m_wantedContexts.end()) {
        m_wantedContexts.push_back(context);
        if (m_stateCopyAdapter != nullptr)
            m_stateCopyAdapter->Execute();
    }
    return copy->state->WriteValuesTo(stream);
}

void CAudioPluginSkinGUI::OnStateCopyDue()
{
    CStateWrite write(*this);
}

void CAudioPluginSkinGUI::RefreshStateCopies()
{
    if (m_skin == nullptr || !m_skin->IsCreated())
        return;
    if (!m_skin->GetThreadInvoker().IsInvokerThread()) {
        m_skin->GetThreadInvoker().InvokeAsync(new CPostedCall(m_alive, &CAudioPluginSkinGUI::OnStateCopyDue), true);
        return;
    }
    std::vector<std::string> wanted;
    {
        std::lock_guard<std::mutex> copies(m_copyLock);
        wanted.swap(m_wantedContexts);
    }
    // Only this thread adds copies, so they are read here without the copies' lock.
    std::vector<std::unique_ptr<CStateCopy>> added;
    for (const std::string& context : wanted)
        added.push_back(std::make_unique<CStateCopy>(context));
    std::vector<std::unique_ptr<Serialization::CMemDataObject>> written;
    const auto write = [&](const CStateCopy& copy) {
        auto state = std::make_unique<Serialization::CMemDataObject>(&copy.attributes);
        WriteState(*state);
        written.push_back(std::move(state));
    };
    // The context-free copy last: the skin keeps the values of the last state written for its next load.
    for (const auto& copy : added)
        write(*copy);
    for (std::size_t i = m_stateCopies.size(); i-- > 0;)
        write(*m_stateCopies[i]);
    std::lock_guard<std::mutex> copies(m_copyLock);
    for (std::size_t i = 0; i < added.size(); ++i)
        added[i]->state = std::move(written[i]);
    for (std::size_t i = m_stateCopies.size(); i-- > 0;)
        m_stateCopies[i]->state = std::move(written[added.size() + (m_stateCopies.size() - 1 - i)]);
    for (auto& copy : added)
        m_stateCopies.push_back(std::move(copy));
    m_windowThread.store(std::this_thread::get_id());
}

void CAudioPluginSkinGUI::WriteState(Serialization::IWriteDataStream& stream) const
{
    stream.WriteInt("version", 1);
    stream.WriteBool("useDefault", m_useGlobalSkin);
    if (!m_useGlobalSkin) {
        System::CFilePath normalised(m_skinFile);
        normalised.Normalize();
        std::string path = normalised.GetPath();
        if (const IAudioPluginDataPath* paths = m_connections.GetFilePaths()) {
            if (!ReplacePrefix(path, paths->GetSkinsFolder(), kFactorySkinsPlaceholder))
                ReplacePrefix(path, paths->GetUserSkinsFolder(), kUserSkinsPlaceholder);
        } else if (!m_dataFolder.IsEmpty()) {
            // Without data paths a state still moves with the plug-in's folder.
            System::CFilePath relative(path.c_str());
            if (relative.MakeRelativeTo(m_dataFolder.GetCString()))
                path = relative.GetPath();
        }
        stream.WriteString("skinFile", path.c_str());
    }
    if (!IsPresetContext(stream))
        stream.WriteDouble("skinZoom", m_zoom);
    stream.WriteBool("changedSincePresetLoaded", m_modified);
    stream.WriteObject("skin", CGUIStateWriter(m_skin.get(), m_pendingSkinState.get()));
}

void CAudioPluginSkinGUI::ReadState(Serialization::IReadDataStream& stream, CStateSnapshot& snapshot) const
{
    const bool incremental = stream.IsIncremental();
    snapshot.useGlobalSkin = m_useGlobalSkin;
    snapshot.skinFile = m_skinFile;
    snapshot.zoom = m_zoom;
    std::int32_t version = 0;
    stream.ReadInt("version", &version);
    const bool choiceRead = stream.ReadBool("useDefault", &snapshot.useGlobalSkin);
    char* text = nullptr;
    if ((choiceRead || incremental) && !snapshot.useGlobalSkin && stream.ReadString("skinFile", text)) {
        std::string path = AdoptText(text).GetCString();
        bool placed = false;
        if (const IAudioPluginDataPath* paths = m_connections.GetFilePaths()) {
            placed = ReplacePrefix(path, kFactorySkinsPlaceholder, paths->GetSkinsFolder()) ||
                     ReplacePrefix(path, kUserSkinsPlaceholder, paths->GetUserSkinsFolder());
        }
        System::CFilePath resolved(path.c_str());
        if (!placed) {
            const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
            const char* base = paths != nullptr ? paths->GetDataFolder() : m_dataFolder.GetCString();
            if (!Core::StrIsEmpty(base))
                resolved.MakeAbsolute(base);
        }
        resolved.Normalize();
        // A skin runs its scripts: one named by a project or a preset is taken only from the plug-in's own
        // folders. The user picks any other in the skins menu.
        if (IsTrustedSkinPath(resolved.GetPath())) {
            snapshot.skinFile = resolved.GetPath();
        } else {
            std::fprintf(stderr,
                         "The skin '%s' of the restored state lies outside the skins folders: the global "
                         "skin is used\n",
                         resolved.GetPath());
            snapshot.useGlobalSkin = true;
        }
    }
    if (!IsPresetContext(stream))
        stream.ReadDouble("skinZoom", &snapshot.zoom);
    if (snapshot.useGlobalSkin)
        snapshot.skinFile = GetDefaultSkinPath(snapshot.skinFile);
    if (version > 0 || incremental) {
        snapshot.modified = m_modified;
        stream.ReadBool("changedSincePresetLoaded", &snapshot.modified);
        snapshot.setModified = true;
    }
    snapshot.hasSkinState = stream.ReadObject("skin", snapshot.skinState);
}

bool CAudioPluginSkinGUI::DeSerialize(Serialization::IReadDataStream& stream)
{
    CStateWrite write(*this);
    auto snapshot = std::make_unique<CStateSnapshot>();
    ReadState(stream, *snapshot);
    if (m_skin == nullptr || !m_skin->IsCreated() || IsWindowThread()) {
        ApplySnapshot(*snapshot);
        return true;
    }
    // The window's members and the skin change on the window's thread only.
    if (!m_skin->GetThreadInvoker().InvokeAsync(new CApplyStateCommand(m_alive, std::move(snapshot)), true))
        std::fprintf(stderr, "The editor's state could not be handed to its window\n");
    return true;
}

void CAudioPluginSkinGUI::ApplySnapshot(CStateSnapshot& snapshot)
{
    CStateWrite write(*this);
    const bool reload =
        m_skin != nullptr && m_skin->IsCreated() &&
        (snapshot.useGlobalSkin != m_useGlobalSkin || snapshot.skinFile != m_skinFile || snapshot.zoom != m_zoom);
    m_useGlobalSkin = snapshot.useGlobalSkin;
    m_skinFile = snapshot.skinFile;
    m_zoom = snapshot.zoom;
    if (snapshot.setModified)
        SetModified(snapshot.modified);
    // Inside the host's effSetChunk, or in a pump of another of its calls.
    if (reload)
        LoadSkinHeld();
    if (!snapshot.hasSkinState)
        return;
    Serialization::CMemDataObject skinState;
    snapshot.skinState.Serialize(skinState);
    if (m_skin != nullptr) {
        m_skin->DeSerialize(skinState);
    } else {
        m_pendingSkinState = std::make_unique<Serialization::CMemDataObject>();
        snapshot.skinState.Serialize(*m_pendingSkinState);
    }
}

} // namespace Tessik::Audio::Plugin
