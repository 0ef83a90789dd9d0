#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/AudioPluginSkinGUIExtensions.h"
#include "plugin-ui/AudioPluginSkinGUIHelp.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/AudioPluginSkinGUILoader.h"
#include "plugin-ui/AudioPluginSkinGUIMenus.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/AudioPluginSkinGUIReports.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "plugin-ui/AudioPluginSkinGUIWindow.h"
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

using SkinGUIDetail::AdoptText;
using SkinGUIDetail::IsInside;

namespace {

constexpr const char* kFactorySkinsPlaceholder = "%FACTORY_SKINS_PATH%/";
constexpr const char* kUserSkinsPlaceholder = "%USER_SKINS_PATH%/";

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

CAudioPluginSkinGUI::CAudioPluginSkinGUI()
    : m_presetState(std::make_unique<CPresetState>(*this)), m_presetCommands(std::make_unique<CPresetCommands>(*this)),
      m_presetClipboard(std::make_unique<CPresetClipboard>(*this)), m_help(std::make_unique<CHelp>(*this)),
      m_menus(std::make_unique<CMenus>(*this)), m_tracking(std::make_unique<CModifiedTracking>(*this)),
      m_skinPaths(std::make_unique<CSkinPaths>(m_connections)), m_loader(std::make_unique<CSkinLoader>(*this)),
      m_window(std::make_unique<CSkinWindow>(*this)), m_skinChoice(std::make_unique<CSkinChoice>(*this)),
      m_extensions(std::make_unique<CExtensions>(*this)), m_alive(std::make_shared<CAliveToken>())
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
    m_vocabulary->AddActionTypes(
        [this](AppEngine::CSkinModelFactory& factory) { m_extensions->RegisterActionTypes(factory); });
    m_extensions->AddWidgetTypes(*m_vocabulary);
    AddSkinModelPublisher(*m_vocabulary, "plug-in editor objects",
                          [this](AppEngine::ISkinModel& model, const AppEngine::ISkinModel::IdSet& used) {
                              PublishBuiltIns(model, used);
                          });
    m_skin = std::make_unique<AppEngine::CGUISkinWidget>(m_connections.GetModelContext(), *m_vocabulary);
    m_tracking->Follow(*m_skin, true);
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
        m_window->Destroy();
        // Also when the window went without us: the copies' timer runs on the skin widget.
        StopStateCopies();
        m_tracking->Follow(*m_skin, false);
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
    m_loader->ForgetReports();
    // The skin widget comes with the first Open: a plug-in whose editor never opens loads no fonts.
    m_skinFile = m_skinPaths->GetDefaultSkinPath(m_skinFile);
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
        m_window->Destroy();
        m_parentWindow = parentWindow;
        const bool created = m_window->Create(parentWindow);
        m_window->ReportSizeChange();
        return created;
    }
    m_parentWindow = parentWindow;
    m_skin->SetPosition(Core::C2DPoint(0, 0));
    m_skin->SetVisible(true);
    m_loader->LoadSkinHeld();
    // Every load failed: an empty skin window all the same.
    if (!m_skin->IsCreated() && !m_window->Create(parentWindow))
        return false;
    m_presetState->RefreshPresetState();
    if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
        history->UpdateCurrentState();
    return true;
}

void CAudioPluginSkinGUI::Close()
{
    CStateWrite write(*this);
    m_window->Destroy();
    m_parentWindow = nullptr;
    m_loader->CancelReload();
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

void CAudioPluginSkinGUI::SuspendSkinModel()
{
    if (m_skin == nullptr || !m_skin->IsCreated() || IsWindowThread()) {
        m_window->DisableSkinModel();
        return;
    }
    // The model stops following other threads at once; the rest happens where the model lives.
    m_skin->GetSkinUI().GetModel().SetProxyUpdatesEnabled(false);
    m_skin->GetThreadInvoker().InvokeAsync(
        new CPostedCall(m_alive, [](CAudioPluginSkinGUI& gui) { gui.m_window->DisableSkinModel(); }), true);
}

void CAudioPluginSkinGUI::ResumeSkinModel()
{
    if (m_skin == nullptr || !m_skin->IsCreated() || IsWindowThread()) {
        m_window->UpdateSkinModelEnabled();
        return;
    }
    m_skin->GetThreadInvoker().InvokeAsync(
        new CPostedCall(m_alive, [](CAudioPluginSkinGUI& gui) { gui.m_window->UpdateSkinModelEnabled(); }), true);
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

bool CAudioPluginSkinGUI::AskForFile(GUI::Dialogs::CFileDialog& dialog, Core::CCharString& path) const
{
    char* chosen = nullptr;
    if (!dialog.Show(static_cast<Win::HWND>(GetWindow()), &chosen))
        return false;
    path.Adopt(chosen);
    return true;
}

// ---- loading ----

bool CAudioPluginSkinGUI::SetScaleFactor(double factor)
{
    CStateWrite write(*this);
    if (factor != m_scaleFactor) {
        m_scaleFactor = factor;
        m_loader->RequestReload();
    }
    return true;
}

void CAudioPluginSkinGUI::SetSkinFile(const char* path)
{
    m_skinChoice->SetSkinForPreset(path);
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
}

Core::IEventProvider* CAudioPluginSkinGUI::GetSizeChangedEvent()
{
    return &m_window->GetSizeChangedEvent();
}

Core::IEventProvider& CAudioPluginSkinGUI::GetActionsChangedEvent()
{
    return m_presetState->GetActionsChangedEvent();
}

bool CAudioPluginSkinGUI::LoadPresetFile(const char* path, const char* context)
{
    return m_presetCommands->LoadPresetFile(path, context);
}

// ---- presets ----

int CAudioPluginSkinGUI::ShowPresetError(const char* text, const char* caption) const
{
    // The plug-in's own boxes log what they show.
    Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider();
    if (boxes != &GetPluginReportBoxes())
        std::fprintf(stderr, "%s\n", text);
    return boxes != nullptr ? boxes->ShowErrorMessageBox(GetWindow(), text, caption) : 0;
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
    stream.WriteBool("changedSincePresetLoaded", m_tracking->IsModified());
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
        if (m_skinPaths->IsTrustedSkinPath(resolved.GetPath())) {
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
        snapshot.skinFile = m_skinPaths->GetDefaultSkinPath(snapshot.skinFile);
    if (version > 0 || incremental) {
        snapshot.modified = m_tracking->IsModified();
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
        m_tracking->SetModified(snapshot.modified);
    // Inside the host's effSetChunk, or in a pump of another of its calls.
    if (reload)
        m_loader->LoadSkinHeld();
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
