/*
 * Holds what a loaded skin created and takes it down again in a fixed order. The Add methods fill
 * the lists; Clear runs the close commands, disconnects the skin from its surroundings and only
 * then destroys the objects, so the earlier steps still find them alive. A nested skin hangs on
 * its parent through a listener and a close command: the parent's open state and closing reach it
 * that way, and the parent must outlive it. Capture is a shared count, fed by direct calls and by
 * the registered sources.
 */
#include "skin/bindings/GUISkinData.h"

#include "core/WideStringBuffer.h"
#include "gui/LightWidget.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "gui/layout/LayoutCell.h"
#include "gui/layout/TableLayoutCell.h"
#include "platform/win/FontResources.h"

#include <algorithm>

namespace Tessik::AppEngine {

namespace {

// Taken over at once, so that a failed append destroys the object instead of losing it.
template <class T>
void Adopt(std::vector<std::unique_ptr<T>>& owned, T* object)
{
    std::unique_ptr<T> held(object);
    owned.push_back(std::move(held));
}

// Each one leaves the list before it is destroyed, so that nothing reaches it there while it goes.
template <class T>
void DestroyNewestFirst(std::vector<std::unique_ptr<T>>& owned)
{
    while (!owned.empty()) {
        const std::unique_ptr<T> last = std::move(owned.back());
        owned.pop_back();
    }
}

} // namespace

CGUISkinData::CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* invoker, ISkinUI* parent,
                           SkinModelContext* context, Core::IMessageLog* log)
    : m_model(timerProvider, invoker, context, log), m_log(log), m_parent(parent)
{
    m_model.SetUserInterfaceScripts(log);
    if (m_parent != nullptr) {
        m_parent->GetOpenChangedEvent().AddListener(&m_parentOpenRelay);
        // The parent's RunCloseCommands thus runs this skin's own, and so on down through deeper
        // nesting.
        m_parent->AddCloseCommand(&m_runCloseCommands);
        m_threadInvoker = m_parent->GetThreadInvoker();
    }
}

CGUISkinData::~CGUISkinData()
{
    // Unhooked first, so that the parent cannot call into a skin being taken apart. Clear still
    // asks the parent for its open state.
    if (m_parent != nullptr) {
        m_parent->GetOpenChangedEvent().RemoveListener(&m_parentOpenRelay);
        m_parent->RemoveCloseCommand(&m_runCloseCommands);
    }
    Clear();
}

// The child is not kept here, only linked through the listener and close command its constructor
// registers; scales are copied once and later changes here do not reach it.
ISkinUI* CGUISkinData::CreateChildSkinUI(const char* name)
{
    auto* child =
        new CGUISkinData(m_model.GetTimerProvider(), m_model.GetThreadInvoker(), this, m_model.GetContext(), m_log);
    child->GetModel().SetName(name);
    child->SetScale(m_scale);
    child->SetSystemScale(m_systemScale);
    return child;
}

void CGUISkinData::AddWindow(GUI::IWindow* window)
{
    Adopt(m_windows, window);
}
void CGUISkinData::AddWidget(GUI::IWidget* widget)
{
    Adopt(m_widgets, widget);
}
void CGUISkinData::AddLightWidget(GUI::ILightWidget* widget)
{
    Adopt(m_lightWidgets, widget);
}
void CGUISkinData::AddRootCell(Layout::ILayoutCell* cell)
{
    Adopt(m_cells, cell);
}
// Rows are not owned, unlike the cells: Clear calls Remove on them and forgets the pointers.
void CGUISkinData::AddTableRow(Layout::ITableLayoutRow* row)
{
    m_tableRows.push_back(row);
}
// Takes ownership; the command runs once, in Disconnect, and is destroyed right after.
void CGUISkinData::AddCommand(Core::ICommand* command)
{
    m_connections.emplace_back(command);
}

// Only records the path, one entry per call, for Clear to release.
void CGUISkinData::AddFontFile(const char* path)
{
    if (path != nullptr)
        m_fontFiles.emplace_back(path);
}

void CGUISkinData::AddCaptureSource(Core::IConstCapture* source)
{
    m_captures.push_back(source);
    source->GetBeginCaptureEvent().AddListener(&m_childBeginCapture);
    source->GetEndCaptureEvent().AddListener(&m_childEndCapture);
}

void CGUISkinData::RemoveCaptureSource(Core::IConstCapture* source)
{
    // The pointer is only compared here, so a source that Disconnect has already dropped is not
    // called.
    if (std::find(m_captures.begin(), m_captures.end(), source) == m_captures.end())
        return;
    std::erase(m_captures, source);
    source->GetBeginCaptureEvent().RemoveListener(&m_childBeginCapture);
    source->GetEndCaptureEvent().RemoveListener(&m_childEndCapture);
}

void CGUISkinData::AddCloseCommand(Core::ICommand* command)
{
    m_closeCommands.push_back(command);
}

void CGUISkinData::RemoveCloseCommand(Core::ICommand* command)
{
    std::erase(m_closeCommands, command);
}

bool CGUISkinData::IsOpen() const
{
    return m_open && (m_parent == nullptr || m_parent->IsOpen());
}

System::IThreadInvoker* CGUISkinData::GetInvoker() const
{
    return IsOpen() && m_threadInvoker != nullptr ? m_threadInvoker : m_model.GetThreadInvoker();
}

// Listeners hear of the effective state, not of the flag. Opening a skin under a closed parent
// sets m_open but notifies nobody; the notice comes through OnParentOpenChanged once the parent
// opens.
void CGUISkinData::SetOpen(bool open)
{
    if (open == m_open)
        return;
    const bool was = IsOpen();
    m_open = open;
    if (IsOpen() != was)
        m_openChanged.Notify();
}

void CGUISkinData::OnParentOpenChanged()
{
    // With its own flag off the skin is closed whatever the parent does, so nothing changed for
    // its listeners.
    if (m_open)
        m_openChanged.Notify();
}

void CGUISkinData::BeginCapture()
{
    // Only the outermost pair is announced: with two overlapping captures the count goes 1, 2, 1,
    // 0, with one begin at the first step and one end at the last.
    if (m_captureCount++ == 0)
        m_beginCapture.Notify();
}

void CGUISkinData::EndCapture()
{
    // An end without a begin is ignored, such as one arriving after Disconnect has reset the
    // count; the count never drops below zero.
    if (m_captureCount == 0)
        return;
    if (--m_captureCount == 0)
        m_endCapture.Notify();
}

void CGUISkinData::SetParentOpenList(ISkinWidgetOpenList* list)
{
    // The enabled state is taken over before the list joins its owner. Without an owner the list
    // is executed at once.
    if (list != nullptr)
        m_openList.SetEnabled(list->IsEnabled());
    m_openListOwner = list;
    if (list != nullptr)
        list->AddList(&m_openList);
    else
        m_openList.Execute();
}

void CGUISkinData::RunCloseCommands()
{
    for (const auto& window : m_windows)
        window->Destroy();
    for (const auto& widget : m_widgets)
        widget->Destroy();
    // A close command may remove itself (a nested skin going away).
    const std::vector<Core::ICommand*> commands = m_closeCommands;
    for (Core::ICommand* command : commands)
        command->Execute();
}

void CGUISkinData::Disconnect()
{
    for (Core::IConstCapture* capture : m_captures) {
        capture->GetBeginCaptureEvent().RemoveListener(&m_childBeginCapture);
        capture->GetEndCaptureEvent().RemoveListener(&m_childEndCapture);
    }
    m_captures.clear();
    // A control held while the skin goes never ends its capture: the gesture ends with the skin, so that the
    // next skin's changes are not all taken for one long user edit.
    if (m_captureCount > 0) {
        m_captureCount = 0;
        m_endCapture.Notify();
    }
    if (m_openListOwner != nullptr) {
        m_openListOwner->RemoveList(&m_openList);
        m_openListOwner = nullptr;
    }
    m_openList.Clear();
    m_model.Disconnect();
    // Announced while the skin's objects still exist and before the commands in m_connections run.
    SetOpen(false);

    // Cells: layout off from the last one, then out of the enclosing layout, which relays out once.
    for (auto cell = m_cells.rbegin(); cell != m_cells.rend(); ++cell)
        (*cell)->SetAutoLayout(false, false);
    if (!m_cells.empty()) {
        // Fetched before the cells are detached. Its layout comes back on only if it was on
        // before.
        Layout::ILayoutCell* parent = m_cells.front()->GetParentCell();
        const bool parentLayout = parent != nullptr && parent->IsAutoLayout();
        if (parent != nullptr)
            parent->SetAutoLayout(false, false);
        for (const auto& cell : m_cells)
            cell->DetachFromParent();
        if (parentLayout)
            parent->SetAutoLayout(true, true);
    }

    // The host is reached through the widget, so every widget is forgotten there before the next
    // loop takes the parents away.
    for (const auto& widget : m_lightWidgets)
        if (GUI::IInputManager* host = widget->GetHost())
            host->ForgetWidget(widget.get());
    for (const auto& widget : m_lightWidgets)
        widget->SetParent(nullptr, true, nullptr);

    for (auto& connection : m_connections)
        connection->Execute();
    m_connections.clear();
}

// The lists end up empty, so a second call, as from the destructor, finds nothing left to destroy.
// The close commands stay registered, since they belong to others who withdraw them through
// RemoveCloseCommand.
void CGUISkinData::Clear()
{
    RunCloseCommands();
    Disconnect();
    m_model.Clear();
    DestroyNewestFirst(m_cells);
    for (auto row = m_tableRows.rbegin(); row != m_tableRows.rend(); ++row)
        (*row)->Remove();
    m_tableRows.clear();
    DestroyNewestFirst(m_windows);
    DestroyNewestFirst(m_widgets);
    DestroyNewestFirst(m_lightWidgets);
    // The skin's private fonts leave the process with it, so a reload registers them afresh.
    System::CWideStringBuffer wide;
    // Windows removes a font only when the flags match those it was added with, hence FR_PRIVATE.
    for (const Core::CCharString& file : m_fontFiles)
        Win::RemoveFontResourceExW(wide.ToWide(file.GetCString()), Win::FR_PRIVATE, nullptr);
    m_fontFiles.clear();
}

} // namespace Tessik::AppEngine
