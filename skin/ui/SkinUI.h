// What the interpreter needs of the widget that hosts a skin and of the data of one loaded skin: the skin
// widget takes the SKIN element's settings; the skin UI owns what the elements create for as long as the
// skin stays loaded.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/Capture.h"

namespace Tessik::Graphics {
class I2DGraphics;
} // namespace Tessik::Graphics

namespace Tessik::GUI {
class ILightWidget;
class IWidget;
class IWindow;
} // namespace Tessik::GUI

namespace Tessik::Layout {
class ILayoutCell;
class ITableLayoutRow;
} // namespace Tessik::Layout

namespace Tessik::DataModel::Objects {
class IConstAction;
} // namespace Tessik::DataModel::Objects

namespace Tessik::System {
class IThreadInvoker;
} // namespace Tessik::System

namespace Tessik::AppEngine {

class ISkinModel;
class ISkinWidgetOpenList;

class ISkinUI : public virtual Core::ICapture
{
public:
    // Each keeps the object (owns it) until the skin is cleared.
    virtual void AddWindow(GUI::IWindow* window) = 0;
    virtual void AddWidget(GUI::IWidget* widget) = 0;
    virtual void AddLightWidget(GUI::ILightWidget* widget) = 0;
    virtual void AddRootCell(Layout::ILayoutCell* cell) = 0;
    virtual void AddTableRow(Layout::ITableLayoutRow* row) = 0;
    // Disconnect commands of bindings: run when the skin is cleared, then destroyed.
    virtual void AddCommand(Core::ICommand* command) = 0;
    // A font file registered with the process for this skin: unregistered when the skin is cleared.
    virtual void AddFontFile(const char* path) = 0;
    // Not owned; its begin and end of capture count as the skin's.
    virtual void AddCaptureSource(Core::IConstCapture* source) = 0;
    // Every entry of the source goes, with the skin's listeners on it; an unknown source is no error.
    virtual void RemoveCaptureSource(Core::IConstCapture* source) = 0;
    virtual ISkinWidgetOpenList& GetOpenList() = 0;
    // With a list: joins it (taking its enabled flag); with none: runs its own list.
    virtual void SetParentOpenList(ISkinWidgetOpenList* list) = 0;
    virtual int GetRefreshPriority() const = 0;
    virtual void SetRefreshPriority(int priority) = 0;
    virtual double GetScaleFactor() const = 0;
    // The display scale of the hosting window.
    virtual double GetSystemScale() const = 0;
    virtual ISkinModel& GetModel() = 0;
    // The invoker of the thread that hosts the skin's widgets; may be null.
    virtual System::IThreadInvoker* GetThreadInvoker() const = 0;
    // Not owned; run when the skin closes.
    virtual void AddCloseCommand(Core::ICommand* command) = 0;
    virtual void RemoveCloseCommand(Core::ICommand* command) = 0;
    // Open while shown; a nested skin only while its parent is too.
    virtual bool IsOpen() const = 0;
    // The loaded state: what nests a skin sets it once the nested skin is built.
    virtual void SetOpen(bool open) = 0;
    virtual Core::IEventProvider& GetOpenChangedEvent() = 0;
    // A new skin UI nested in this one, owned by the caller: what one item of a collection creates lives
    // there. Its model is named after the item.
    virtual ISkinUI* CreateChildSkinUI(const char* name) = 0;
    virtual ~ISkinUI() = default;
};

class ISkinWidget
{
public:
    // The native widget hosting the skin (none for a windowless host) and the light root (none when the skin
    // is built straight into the native widget).
    virtual GUI::IWidget* GetWidget() = 0;
    virtual GUI::ILightWidget* GetLightWidget() = 0;
    virtual void SetAuthor(const char* text) = 0;
    virtual void SetComment(const char* text) = 0;
    virtual void SetName(const char* text) = 0;
    virtual void SetLanguageVersion(const char* text) = 0;
    virtual void SetEngineVersion(const char* text) = 0;
    virtual void SetShowInfo(bool show) = 0;
    virtual void SetShowWarnings(bool show) = 0;
    virtual void SetShowMessages(bool show) = 0;
    virtual void SetLogFilePath(const char* path) = 0;
    virtual ISkinUI& GetSkinUI() = 0;
    // 0 default, 1 normal, 2 high.
    virtual void SetRefreshPriority(int priority) = 0;
    virtual bool IsLoaded() const = 0;
    virtual Core::IEventProvider& GetLoadedChangedEvent() = 0;
    // Owned from the call on; replaces and destroys the previous background.
    virtual void SetBackground(Graphics::I2DGraphics* drawer) = 0;
    // 0 to 1; the native window follows it. (Named apart from the widgets' own opacity, which a skin
    // widget also has.)
    virtual void SetWindowOpacity(double opacity) = 0;
    virtual double GetWindowOpacity() const = 0;
    // Replaces (and destroys, when owned) the previous action.
    virtual void SetRightClickAction(DataModel::Objects::IConstAction* action, bool owned) = 0;
    virtual void ConnectRightClickAction(DataModel::Objects::IConstAction* action) = 0;
    virtual DataModel::Objects::IConstAction* GetRightClickAction() const = 0;
    // Between the pre-pass and the main pass of a skin loaded into this widget: the model holds the identifiers
    // the skin uses and nothing of the main pass yet.
    virtual void OnSkinPrepared(ISkinModel& model) = 0;
    virtual ~ISkinWidget() = default;
};

} // namespace Tessik::AppEngine
