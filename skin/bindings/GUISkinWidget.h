// The native widget that loads a skin file and shows it: it owns the skin's parser, factory, data and model,
// opens the skin when its window exists and closes it when the window goes, applies the SKIN element's
// settings, counts model changes for its owner and saves and restores the skin's state.
#pragma once

#include "core/CharString.h"
#include "core/EventProvider.h"
#include "core/MemMessageLog.h"
#include "core/ThreadInvokerSerializer.h"
#include "core/ThreadedTimer.h"
#include "core/TimerSerializer.h"
#include "datamodel/ModelState.h"
#include "graphics/ResourcesManager.h"
#include "gui/LightWidget.h"
#include "gui/LightWidgetAdapter.h"
#include "serialization/DataStream.h"
#include "skin/bindings/GUISkinData.h"
#include "skin/bindings/SkinRootWidget.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/SkinUIFactory.h"
#include "skin/ui/SkinWidgetInfo.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine {

// Constructed before the adapter that hosts it.
struct CSkinRootHolder
{
    CSkinRootWidget root;
};

class CGUISkinWidget : private CSkinRootHolder,
                       public GUI::CLightWidgetAdapter,
                       public CSkinWidgetInfo,
                       public virtual Serialization::ISerializable
{
public:
    explicit CGUISkinWidget(SkinModelContext* context = nullptr,
                            const CSkinUIVocabulary& vocabulary = CSkinUIVocabulary::GetDefault());
    CGUISkinWidget(const CGUISkinWidget&) = delete;
    CGUISkinWidget& operator=(const CGUISkinWidget&) = delete;
    ~CGUISkinWidget() override;

    // The native window inside the parent window (the host's).
    using CLightWidgetAdapter::Create;
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, true, true, 0); }
    // Loads the file at the scale; a load that logged an error fails and leaves the widget empty.
    bool Load(const char* path, double scale);
    // The model-only pre-pass of a skin file: the identifiers the skin uses, so that the owner publishes only
    // those before the skin is loaded from the same file; null when the pass failed or logged an error.
    const ISkinModelExposure* LoadModel(const char* path);
    const char* GetModelPath() const { return m_modelPath.GetCString(); }
    // The tags this widget's vocabulary gives a skin's main pass, sorted; from a parser of their own, so that
    // a skin loaded or loading is left alone.
    std::vector<std::string> GetElementTags();
    bool IsLoaded(const char* path, double scale) const;
    void Unload();
    int GetChangeCount() const { return m_changeCount.load(); }
    // The model's state changes, on this widget's thread whatever thread the model changed on; only while the
    // native window exists.
    Core::IEventProvider& GetModelEvent() { return m_modelEvent; }
    void SetSystemScale(double scale) { m_skinData.SetSystemScale(scale); }
    // The custom properties' initialisers of the model and of the kept state; answers the previous context.
    SkinModelContext* SetContext(SkinModelContext* context);
    // For the owner's gesture bookkeeping; nothing in this widget fires it.
    Core::IEventProvider& GetGestureChangedEvent() { return m_gestureChanged; }
    // Loads a state into the live model without counting it as a change.
    bool ApplyState(CModelState& state);
    CGUISkinData& GetSkinData() { return m_skinData; }
    // What the next open (or a save without a window) restores.
    const CModelState& GetKeptState() const { return m_keptState; }
    Core::IEventProvider& GetOpacityChangedEvent() { return m_opacityChanged; }

    // The model's change relay and change counter, for objects the owner publishes in the skin.
    Core::ICommand& GetModelChangeCommand() { return m_modelEventRelay; }
    Core::ICommand& GetChangeCountCommand() { return m_changeCounter; }

    // ISkinWidget
    GUI::IWidget* GetWidget() override { return this; }
    GUI::ILightWidget* GetLightWidget() override { return &root; }
    ISkinUI& GetSkinUI() override { return m_skinData; }
    void SetRefreshPriority(int priority) override;
    bool IsLoaded() const override { return m_skinData.IsOpen(); }
    Core::IEventProvider& GetLoadedChangedEvent() override { return m_skinData.GetOpenChangedEvent(); }
    void SetBackground(Graphics::I2DGraphics* drawer) override;
    void SetWindowOpacity(double opacity) override;
    double GetWindowOpacity() const override;
    void SetRightClickAction(DataModel::Objects::IConstAction* action, bool owned) override;
    void ConnectRightClickAction(DataModel::Objects::IConstAction* action) override
    {
        SetRightClickAction(action, false);
    }
    DataModel::Objects::IConstAction* GetRightClickAction() const override
    {
        return root.GetRightClickTarget().GetAction();
    }
    // An action of the owner's, run when the skin has none.
    void SetFallbackRightClickAction(DataModel::Objects::IConstAction* action, bool owned)
    {
        root.GetRightClickTarget().SetFallbackAction(action, owned);
    }

    // The state record: "version" 2, then the kept model state as "state".
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // Window events.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const GUI::IEvent& event) override;
    void OnTopLevelChanged(const GUI::IEvent& event) override;

private:
    void Open();
    void Close();
    void UnloadSkin();
    void CountChange() { m_changeCount.fetch_add(1); }
    void RelayModelEvent();
    struct CRelayToken;
    class CRelayCommand;
    void ResetChangeCount() { m_changeCount.exchange(0); }
    Win::HWND ParentWindow() const;

    GUI::CResourcesManagerProxy m_resources;
    CoreUtilities::CMemMessageLog m_log;
    Core::TCommand<CGUISkinWidget> m_modelEventRelay{this, &CGUISkinWidget::RelayModelEvent};
    Core::CEventProvider m_modelEvent;
    // Read from the model's threads.
    std::atomic<bool> m_windowExists{false};
    // Shared with relays queued on the invoker, which owns them: cleared when this widget goes.
    std::shared_ptr<CRelayToken> m_relayToken;
    Core::TCommand<CGUISkinWidget> m_changeCounter{this, &CGUISkinWidget::CountChange};
    Core::TCommand<CGUISkinWidget> m_captureBegin{this, &CGUISkinWidget::ResetChangeCount};
    std::atomic<int> m_changeCount{0};
    Core::CEventProvider m_opacityChanged;
    // The model's timers: this widget's own, or at refresh priority 1 and 2 a timer thread serialised with
    // this widget's thread; the model's posted commands are flushed in batches while the skin is open.
    System::CThreadedTimer m_threadedTimer;
    System::CTimerSerializer m_timerSerializer;
    System::CThreadInvokerSerializer m_invokerSerializer;
    CGUISkinData m_skinData;
    CSkinParser m_parser;
    CSkinUIFactory m_factory;
    Core::CCharString m_modelPath;
    // A model pre-pass ran that the next main pass would take as its own.
    bool m_prePassPending = false;
    Core::CCharString m_loadedPath;
    double m_loadedScale = 0.0;
    double m_opacity = 1.0;
    bool m_parentWasLayered = false;
    bool m_listening = false;
    Core::CEventProvider m_gestureChanged;
    CModelState m_keptState;
};

} // namespace Tessik::AppEngine
