// The data of one loaded skin: its model, everything the elements created (owned until the skin is cleared),
// the skin-wide capture, the open state and the link to the skin it is nested in.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "skin/parser/SkinModel.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/WidgetOpenList.h"

#include <memory>
#include <vector>

namespace Tessik::GUI {
class ISystemObjectDestroy;
} // namespace Tessik::GUI

namespace Tessik::AppEngine {

class CGUISkinData : public virtual ISkinUI
{
public:
    // The timer provider, invoker, context and log are the model's; the parent is the skin this one is nested
    // in, or null.
    CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* invoker, ISkinUI* parent,
                 SkinModelContext* context, Core::IMessageLog* log);
    CGUISkinData(const CGUISkinData&) = delete;
    CGUISkinData& operator=(const CGUISkinData&) = delete;
    ~CGUISkinData() override;

    // ISkinUI
    void AddWindow(GUI::IWindow* window) override;
    void AddWidget(GUI::IWidget* widget) override;
    void AddLightWidget(GUI::ILightWidget* widget) override;
    void AddRootCell(Layout::ILayoutCell* cell) override;
    void AddTableRow(Layout::ITableLayoutRow* row) override;
    void AddCommand(Core::ICommand* command) override;
    void AddFontFile(const char* path) override;
    void AddCaptureSource(Core::IConstCapture* source) override;
    void RemoveCaptureSource(Core::IConstCapture* source) override;
    ISkinWidgetOpenList& GetOpenList() override { return m_openList; }
    void SetParentOpenList(ISkinWidgetOpenList* list) override;
    int GetRefreshPriority() const override { return m_refreshPriority; }
    void SetRefreshPriority(int priority) override { m_refreshPriority = priority; }
    double GetScaleFactor() const override { return m_scale; }
    double GetSystemScale() const override { return m_systemScale; }
    ISkinModel& GetModel() override { return m_model; }
    System::IThreadInvoker* GetThreadInvoker() const override { return m_threadInvoker; }
    void AddCloseCommand(Core::ICommand* command) override;
    void RemoveCloseCommand(Core::ICommand* command) override;
    bool IsOpen() const override;
    Core::IEventProvider& GetOpenChangedEvent() override { return m_openChanged; }
    ISkinUI* CreateChildSkinUI(const char* name) override;

    // ICapture: nested; the skin is captured while it or any capture source is.
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCapture; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCapture; }
    bool IsCaptured() const override { return m_captureCount > 0; }
    void BeginCapture() override;
    void EndCapture() override;

    CSkinModel& GetSkinModel() { return m_model; }
    void SetScale(double scale) { m_scale = scale; }
    void SetSystemScale(double scale) { m_systemScale = scale; }
    // The invoker of the thread hosting the skin's widgets (a nested skin starts with its parent's).
    void SetThreadInvoker(System::IThreadInvoker* invoker) { m_threadInvoker = invoker; }
    // Where to defer work for the skin: the hosting thread's invoker while the skin is open and has one,
    // else the model's.
    System::IThreadInvoker* GetInvoker() const;
    Core::IMessageLog* GetMessageLog() const { return m_log; }
    const std::vector<std::unique_ptr<GUI::IWindow>>& GetWindows() const { return m_windows; }
    void SetOpen(bool open) override;
    // Destroys the native windows (the objects stay), then runs the close commands; may run twice.
    void RunCloseCommands();
    // Lets go of the model's observers, the cells' parents and the widgets' hosts.
    void Disconnect();
    // Back to empty: everything created is destroyed, the last registered first.
    void Clear();

private:
    void OnParentOpenChanged();

    CSkinModel m_model;
    Core::IMessageLog* m_log;
    int m_refreshPriority = 0;
    double m_scale = 1.0;
    double m_systemScale = 1.0;
    Core::TCommand<CGUISkinData> m_parentOpenRelay{this, &CGUISkinData::OnParentOpenChanged};
    std::vector<std::unique_ptr<GUI::IWindow>> m_windows;
    std::vector<std::unique_ptr<GUI::IWidget>> m_widgets;
    std::vector<std::unique_ptr<GUI::ILightWidget>> m_lightWidgets;
    std::vector<std::unique_ptr<Layout::ILayoutCell>> m_cells;
    std::vector<Layout::ITableLayoutRow*> m_tableRows;
    std::vector<Core::CCharString> m_fontFiles;
    std::vector<Core::IConstCapture*> m_captures;
    std::vector<Core::ICommand*> m_closeCommands;
    std::vector<std::unique_ptr<Core::ICommand>> m_connections;
    System::IThreadInvoker* m_threadInvoker = nullptr;
    CWidgetOpenList m_openList;
    ISkinWidgetOpenList* m_openListOwner = nullptr;
    int m_captureCount = 0;
    mutable Core::CEventProvider m_beginCapture;
    mutable Core::CEventProvider m_endCapture;
    Core::TCommand<CGUISkinData> m_childBeginCapture{this, &CGUISkinData::BeginCapture};
    Core::TCommand<CGUISkinData> m_childEndCapture{this, &CGUISkinData::EndCapture};
    Core::TCommand<CGUISkinData> m_runCloseCommands{this, &CGUISkinData::RunCloseCommands};
    ISkinUI* m_parent;
    bool m_open = false;
    Core::CEventProvider m_openChanged;
};

} // namespace Tessik::AppEngine
