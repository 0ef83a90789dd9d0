/*
 * Takes a skin through two stages, loaded and open. Load parses a file into the skin data, and
 * Open, called from Load or from OnCreate once the native window exists, starts timers, posted
 * commands and change listeners. Close reverses this and saves the model's values into
 * m_keptState, which the next Load hands to the parser and Serialize writes out. LoadModel may run
 * first on the same path, and Load then builds on its result. Model changes made on other threads
 * reach listeners through a shared token that can outlive the widget.
 */
#include "skin/bindings/GUISkinWidget.h"

#include "core/DynamicObject.h"
#include "core/LoadScope.h"
#include "core/MessageLog.h"
#include "core/Ownership.h"
#include "datamodel/2DGraphics.h"
#include "datamodel/Action.h"
#include "gui/PlatformShims.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "skin/parser/AppScriptEngine.h"

namespace Tessik::AppEngine {

namespace {

constexpr const char* kWidgetInterface = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

// Publishes the hosting native widget to the skin's elements.
Runtime::IDynamicObject* MakeWidgetObject(GUI::IWidget* widget)
{
    auto* object = new Runtime::CDynamicObject();
    // The false flag leaves the widget unowned: Load passes this, so the published object must not
    // delete it.
    object->AddInterface(new Core::TOwnership<GUI::IWidget>(widget, false), kWidgetInterface);
    return object;
}

} // namespace

struct CGUISkinWidget::CRelayToken
{
    std::atomic<CGUISkinWidget*> widget;
};

class CGUISkinWidget::CRelayCommand : public virtual Core::ICommand
{
public:
    explicit CRelayCommand(std::shared_ptr<CRelayToken> token) : m_token(std::move(token)) {}
    void Execute() override
    {
        if (CGUISkinWidget* widget = m_token->widget.load())
            widget->m_modelEvent.Notify();
    }

private:
    std::shared_ptr<CRelayToken> m_token;
};

// The serialisers and the log are handed to m_skinData by address, so they have to stay declared
// before it: members are built in declaration order and destroyed in reverse.
CGUISkinWidget::CGUISkinWidget(SkinModelContext* context, const CSkinUIVocabulary& vocabulary)
    : CLightWidgetAdapter(&root, false), m_resources(&GUI::GetResourcesManager()),
      m_relayToken(std::make_shared<CRelayToken>()), m_threadedTimer(&GetThreadInvoker(), false),
      m_timerSerializer(&GetTimerProvider(), false), m_invokerSerializer(&GetThreadInvoker(), nullptr, 50),
      m_skinData(&m_timerSerializer, &m_invokerSerializer, nullptr, context, &m_log), m_parser(m_log),
      m_factory(&m_log, &m_parser, *this, &m_resources, nullptr, vocabulary),
      // A state restored from a host's project before any skin loads has its initialisers from the start.
      m_keptState(context)
{
    m_relayToken->widget.store(this);
    m_skinData.SetThreadInvoker(&GetThreadInvoker());
    // The start of a capture runs ResetChangeCount, so GetChangeCount then gives the changes since
    // the latest capture began.
    m_skinData.GetBeginCaptureEvent().AddListener(&m_captureBegin);
}

// On the invoker's own thread the listeners are notified at once; from another thread a command is
// queued that holds the token, not the widget, and looks the widget up when it runs.
void CGUISkinWidget::RelayModelEvent()
{
    if (!m_windowExists.load())
        return;
    System::IThreadInvoker& invoker = GetThreadInvoker();
    if (invoker.IsInvokerThread())
        m_modelEvent.Notify();
    else
        invoker.InvokeAsync(new CRelayCommand(m_relayToken), true);
}

// The token is cleared first, so a relay still queued finds null and does nothing. This calls
// UnloadSkin rather than Close, so the values of a skin still open are not saved into m_keptState
// here.
CGUISkinWidget::~CGUISkinWidget()
{
    m_relayToken->widget.store(nullptr);
    m_skinData.GetBeginCaptureEvent().RemoveListener(&m_captureBegin);
    UnloadSkin();
}

bool CGUISkinWidget::Load(const char* path, double scale)
{
    const Core::CLoadScope load;
    // The model pre-pass of this file is where the load continues from; anything else that a window already
    // shows is closed and cleared first, so that the new skin opens and its objects are not added to the old.
    const bool modelLoaded = path != nullptr && !m_modelPath.IsEmpty() && m_modelPath == path;
    if (!modelLoaded) {
        Close();
        UnloadSkin();
    }
    m_modelPath = "";
    m_loadedPath = "";
    m_loadedScale = 0.0;
    // These objects go in after the unloading above, which clears the skin data, and before the
    // main pass, so that the skin's elements can find them.
    if (auto* objects = dynamic_cast<Runtime::IDynamicObjectsDictionary*>(&m_skinData.GetModel().GetExposedObjects())) {
        auto* modelThread = new Runtime::CDynamicObject();
        modelThread->AddRefreshTime(&m_invokerSerializer, false);
        objects->AddObject("tessikUI.model_thread", modelThread, true);
        objects->AddObject("tessikUI.widget", MakeWidgetObject(this), true);
    }
    m_skinData.SetScale(scale);
    // A pre-pass of another file (or one that logged errors) must not stand for this file's.
    if (m_prePassPending && !modelLoaded)
        m_factory.PreParseSkinFile(path);
    m_prePassPending = false;
    // The kept state goes into the parse, so a reloaded skin starts with the values saved by the
    // last Close or read by DeSerialize.
    bool success = m_factory.ParseSkinFile(path, &m_keptState);
    // The parser can return true and still have logged errors; either one fails the load. The
    // count has to be read before the log is cleared below.
    success = success && m_log.GetMessagesCount(Core::IMessageLog::Error) == 0;
    m_skinData.GetModel().Enable(true);
    ReportLoading(m_log, reinterpret_cast<void*>(ParentWindow()), path);
    m_log.Clear();
    m_resources.ReleaseResources();
    m_parser.Reset();
    m_factory.Reset();
    if (success) {
        m_loadedScale = scale;
        m_loadedPath = path;
        // Without a window the skin stays loaded but closed, and OnCreate opens it later.
        if (IsCreated())
            Open();
    } else {
        UnloadSkin();
    }
    return success;
}

const ISkinModelExposure* CGUISkinWidget::LoadModel(const char* path)
{
    const Core::CLoadScope load;
    Close();
    UnloadSkin();
    m_modelPath = "";
    m_loadedPath = "";
    m_loadedScale = 0.0;
    // This records only that the pass ran. If it returned true but logged errors, the flag stays
    // set while m_modelPath stays empty, which makes Load run the pre-pass again.
    m_prePassPending = m_factory.PreParseSkinFile(path);
    const bool success = m_prePassPending && m_log.GetMessagesCount(Core::IMessageLog::Error) == 0;
    ReportLoading(m_log, reinterpret_cast<void*>(ParentWindow()), path);
    m_log.Clear();
    if (!success)
        return nullptr;
    m_modelPath = path;
    return &m_skinData.GetModel().GetUsedIdentifiers();
}

std::vector<std::string> CGUISkinWidget::GetElementTags()
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(log);
    // The factory looks unused, but constructing it on the local parser is what gives that parser
    // the tags returned below.
    const CSkinUIFactory factory(&log, &parser, *this, &m_resources, nullptr,
                                 m_factory.GetElementsHandler().GetVocabulary());
    return parser.GetElementTags();
}

// The kept state gets the same context as the model, so that values restored later use the same
// initialisers; only the model's previous context is returned.
SkinModelContext* CGUISkinWidget::SetContext(SkinModelContext* context)
{
    SkinModelContext* previous = m_skinData.GetModel().SetContext(context);
    m_keptState.SetContext(context);
    return previous;
}

// The scale is compared exactly: a skin loaded at 1.0 is not loaded for 1.25. Load and LoadModel
// empty the stored path first, so a failed load does not leave the old one behind.
bool CGUISkinWidget::IsLoaded(const char* path, double scale) const
{
    return path != nullptr && scale == m_loadedScale && m_loadedPath == path;
}

void CGUISkinWidget::Open()
{
    if (m_skinData.IsOpen())
        return;
    ISkinModel& model = m_skinData.GetModel();
    // The skin runs on this thread from here on, whichever thread loaded it.
    if (IAppScriptEngine* engine = model.GetScriptEngine())
        engine->AdoptCallingThread();
    model.Enable(true);
    // The open commands run before the listeners are attached, so the state changes they make
    // directly are not counted.
    m_skinData.GetOpenList().SetEnabled(true);
    m_skinData.GetOpenList().Execute();
    if (!m_listening) {
        model.GetTrackedStateChangedEvent().AddListener(&m_changeCounter);
        model.GetStateChangedEvent().AddListener(&m_modelEventRelay);
        m_listening = true;
    }
    m_invokerSerializer.Enable();
    m_threadedTimer.Enable(m_skinData.GetRefreshPriority() != 0);
    m_timerSerializer.Enable(true);
    // Runs what was posted before the serialiser was enabled, so that this work is done before
    // SetOpen marks the skin as open.
    m_invokerSerializer.FlushNow();
    m_skinData.SetOpen(true);
}

// The order matters: values are saved while the model is still enabled, timers stop before the
// last flush so they add nothing new, and the listeners stay until after the flush so that changes
// made by it still count. The close commands run last, with the skin marked closed. A skin that is
// not open is left alone.
void CGUISkinWidget::Close()
{
    if (!m_skinData.IsOpen())
        return;
    ISkinModel& model = m_skinData.GetModel();
    if (IsCreated()) {
        model.SaveState(m_keptState, nullptr, false);
        // The values kept are applied again to a new model: their initialisers start afresh from the context.
        m_keptState.ResetContext();
        m_resources.ReleaseResources();
    }
    m_threadedTimer.Enable(false);
    m_timerSerializer.Enable(false);
    m_invokerSerializer.FlushNow();
    m_invokerSerializer.Disable();
    if (m_listening) {
        model.GetTrackedStateChangedEvent().RemoveListener(&m_changeCounter);
        model.GetStateChangedEvent().RemoveListener(&m_modelEventRelay);
        m_listening = false;
    }
    m_skinData.GetOpenList().SetEnabled(false);
    m_skinData.GetOpenList().Close();
    m_skinData.SetOpen(false);
    model.Enable(false);
    m_skinData.RunCloseCommands();
}

// Unlike Close, this also works on a skin that never opened, such as one whose load failed. Posted
// commands are cleared rather than flushed, because the elements they may refer to are about to
// go.
void CGUISkinWidget::UnloadSkin()
{
    m_threadedTimer.Enable(false);
    m_timerSerializer.Enable(false);
    m_invokerSerializer.Disable();
    m_invokerSerializer.Clear();
    if (m_listening) {
        m_skinData.GetModel().GetTrackedStateChangedEvent().RemoveListener(&m_changeCounter);
        m_skinData.GetModel().GetStateChangedEvent().RemoveListener(&m_modelEventRelay);
        m_listening = false;
    }
    ClearTree();
    m_skinData.Clear();
    // What the skin posted while it was taken down.
    m_invokerSerializer.Clear();
}

void CGUISkinWidget::Unload()
{
    Close();
    UnloadSkin();
    m_modelPath = "";
    m_loadedPath = "";
    m_loadedScale = 0.0;
}

void CGUISkinWidget::SetRefreshPriority(int priority)
{
    if (priority == m_skinData.GetRefreshPriority())
        return;
    m_skinData.SetRefreshPriority(priority);
    const bool threaded = priority == 1 || priority == 2;
    // Going from 0 to 1 moves the model's timers from the shared provider to m_threadedTimer,
    // which runs only while the skin is open; while it is closed, Open enables the timer later.
    m_timerSerializer.SetTimerProvider(threaded ? static_cast<System::ITimerProvider*>(&m_threadedTimer)
                                                : &GetTimerProvider());
    if (m_skinData.IsOpen())
        m_threadedTimer.Enable(priority != 0);
}

void CGUISkinWidget::SetBackground(Graphics::I2DGraphics* drawer)
{
    Core::C2DSize size;
    GetSize(size);
    root.SetBackground(drawer);
    // The size is read before the change and given to the root again, so the new background is
    // laid out at the widget's current size.
    root.SetSize(size);
}

Win::HWND CGUISkinWidget::ParentWindow() const
{
    return GetParent();
}

void CGUISkinWidget::SetWindowOpacity(double opacity)
{
    const bool changed = opacity != m_opacity;
    m_opacity = opacity;
    Win::HWND parent = ParentWindow();
    if (parent == nullptr)
        return;
    // Never fully transparent: 0 still shows the window at alpha 35.
    const float applied = static_cast<float>(opacity * 220 + 35.5) * (1.0f / 255.0f);
    GUI::SetLayeredWindowOpacity(parent, applied);
    // Setting the same value again still reapplies it to the parent, as OnTopLevelChanged needs,
    // but does not notify.
    if (changed)
        m_opacityChanged.Notify();
}

// A parent window that is opaque answers 1.0 whatever value was last stored.
double CGUISkinWidget::GetWindowOpacity() const
{
    Win::HWND parent = ParentWindow();
    if (parent != nullptr && GUI::IsWindowOpaque(parent))
        return 1.0;
    return m_opacity;
}

void CGUISkinWidget::SetRightClickAction(DataModel::Objects::IConstAction* action, bool owned)
{
    root.GetRightClickTarget().SetAction(action, owned);
}

// Only the change counter is detached during the load; the model event relay stays, so listeners
// still hear of the new values.
bool CGUISkinWidget::ApplyState(CModelState& state)
{
    ISkinModel& model = m_skinData.GetModel();
    if (m_listening)
        model.GetTrackedStateChangedEvent().RemoveListener(&m_changeCounter);
    const bool result = model.LoadState(state);
    if (m_listening)
        model.GetTrackedStateChangedEvent().AddListener(&m_changeCounter);
    return result;
}

bool CGUISkinWidget::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Saving refreshes m_keptState from the live model, hence the cast. Without a window, the
    // values from the last Close or DeSerialize are written as they are.
    auto& self = const_cast<CGUISkinWidget&>(*this);
    if (IsCreated())
        self.m_skinData.GetModel().SaveState(self.m_keptState, stream.GetAttributes(), false);
    // A failed write is reported: the host must not believe the state was kept.
    const bool version = stream.WriteInt("version", 2);
    const bool state = stream.WriteObject("state", m_keptState);
    return version && state;
}

bool CGUISkinWidget::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    // An incremental stream may hold only some of the values, so the live ones are saved first and
    // the read is laid over them. If a full stream has no state, the kept values are cleared
    // instead.
    if (incremental && IsCreated())
        m_skinData.GetModel().SaveState(m_keptState, stream.GetAttributes(), true);
    if (!stream.ReadObject("state", m_keptState) && !incremental)
        m_keptState.Clear();
    // LoadState takes a state it may modify, so it gets a copy and m_keptState stays whole for the
    // next load.
    CModelState copy(m_keptState);
    ApplyState(copy);
    return true;
}

bool CGUISkinWidget::OnCreate(const GUI::IWindowCreateEvent& event)
{
    Win::HWND parent = ParentWindow();
    // Recorded before the skin opens, since the skin can change the parent's opacity; OnDestroy
    // uses it to decide whether to make the parent opaque again.
    m_parentWasLayered = parent != nullptr && !GUI::IsWindowOpaque(parent);
    m_windowExists.store(true);
    m_opacity = 1.0;
    const bool accepted = CLightWidgetAdapter::OnCreate(event);
    if (accepted) {
        SetAutoFocus(false);
        Open();
    }
    return accepted;
}

void CGUISkinWidget::OnDestroy(const GUI::IEvent& event)
{
    m_windowExists.store(false);
    // Close checks IsCreated before it saves the values, so it runs before the base class handles
    // the destruction.
    Close();
    Win::HWND parent = ParentWindow();
    if (parent != nullptr && !m_parentWasLayered)
        GUI::SetLayeredWindowOpacity(parent, 1.0f);
    CLightWidgetAdapter::OnDestroy(event);
}

void CGUISkinWidget::OnTopLevelChanged(const GUI::IEvent& event)
{
    CLightWidgetAdapter::OnTopLevelChanged(event);
    if (ParentWindow() != nullptr) {
        // The parent may now be another window, so the stored opacity is applied to it and the
        // open commands run again.
        SetWindowOpacity(m_opacity);
        m_skinData.GetOpenList().Execute();
    }
}

} // namespace Tessik::AppEngine
