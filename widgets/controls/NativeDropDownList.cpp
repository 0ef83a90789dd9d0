/*
 * Wraps a system combo box that can only be picked from and binds it to a parameter through
 * positions between 0 and 1. Changes of the parameter arrive as events that run the refill and
 * selection commands, which rewrite the items or move the selection. Choices of the user arrive as
 * reflected WM_COMMAND messages and go to the events handler, which opens a capture, writes the
 * chosen position and closes the capture. The handler's active flag silences that second path
 * while items are rebuilt. Items live in the window, so filling has to follow Create.
 */
#include "widgets/controls/NativeDropDownList.h"

#include "datamodel/CaptureParam.h"
#include "platform/win/Controls.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "widgets/controls/NativeControlSupport.h"

#include <cmath>

namespace Tessik::GUI::Widgets {

CDropDownListWidgetBase::CDropDownListWidgetBase()
{
    SetSize(Core::C2DSize(75, 23));
}

CDropDownListWidgetBase::~CDropDownListWidgetBase() = default;

bool CDropDownListWidgetBase::Create(IWidget* parent)
{
    Win::InitCommonControls();
    if (!CreateSystemWindow(Win::WS_EX_CLIENTEDGE, "ComboBox", "",
                            Win::WS_CHILD | Win::WS_VSCROLL | Win::WS_TABSTOP | Win::CBS_DROPDOWNLIST, parent))
        return false;
    // Carries over a visibility chosen before the window existed, when SetVisible had no window to
    // send this message to.
    if (!IsVisible())
        Win::SendMessageW(m_window, Win::WM_SETREDRAW, Win::FALSE, 0);
    m_font.ApplyToWindow(m_window);
    return m_window != nullptr;
}

void CDropDownListWidgetBase::SetVisible(bool visible)
{
    if (m_window) {
        Win::SendMessageW(m_window, Win::WM_SETREDRAW, visible ? Win::TRUE : Win::FALSE, 0);
        if (visible)
            Win::RedrawWindow(m_window, nullptr, nullptr,
                              Win::RDW_FRAME | Win::RDW_ALLCHILDREN | Win::RDW_ERASE | Win::RDW_INVALIDATE);
    }
    CWidget::SetVisible(visible);
}

int CDropDownListWidgetBase::AddItem(const char* text)
{
    if (!m_window)
        return static_cast<int>(Win::CB_ERR);
    return static_cast<int>(
        Win::SendMessageW(m_window, Win::CB_ADDSTRING, 0, reinterpret_cast<Win::LPARAM>(text ? text : "")));
}

int CDropDownListWidgetBase::GetItemCount() const
{
    return m_window ? static_cast<int>(Win::SendMessageW(m_window, Win::CB_GETCOUNT, 0, 0)) : 0;
}

int CDropDownListWidgetBase::GetSelectedIndex() const
{
    return m_window ? static_cast<int>(Win::SendMessageW(m_window, Win::CB_GETCURSEL, 0, 0)) : -1;
}

void CDropDownListWidgetBase::SetSelectedIndex(int index)
{
    // CB_SETCURSEL sends no CBN_SELCHANGE, so a selection set by the program does not come back as
    // a user's choice. An index of -1 clears the selection.
    if (m_window)
        Win::SendMessageW(m_window, Win::CB_SETCURSEL, static_cast<Win::WPARAM>(index), 0);
    // The qualified call matters: the parameter list overrides InvalidateAll to call
    // SetSelectedIndex, and a virtual call here would recurse without end.
    CWidget::InvalidateAll();
}

void CDropDownListWidgetBase::RemoveAllItems()
{
    if (m_window)
        Win::SendMessageW(m_window, Win::CB_RESETCONTENT, 0, 0);
    CWidget::InvalidateAll();
}

void CDropDownListWidgetBase::ReserveItems(int count, int bytesPerItem)
{
    // Only sets memory aside in advance; more or longer items can still be added.
    if (m_window)
        Win::SendMessageW(m_window, Win::CB_INITSTORAGE, static_cast<Win::WPARAM>(count),
                          static_cast<Win::LPARAM>(bytesPerItem));
}

void CDropDownListWidgetBase::HandleNativeEvent(CWin32NativeEvent& event)
{
    if (IsDpiChange(event.GetMessage()))
        m_font.ApplyToWindow(m_window);
    switch (event.GetMessage()) {
    case kReflectionBase + Win::WM_COMMAND: {
        IDropDownListEventsHandler* handler = GetEventsHandler();
        switch (NotificationCode(event)) {
        case Win::CBN_SELCHANGE:
            // The control has already moved its selection when this notification arrives, so the
            // index read here is the new one.
            if (handler)
                handler->OnSelectionChanged(GetSelectedIndex());
            break;
        case Win::CBN_SELENDOK:
            if (handler)
                handler->OnSelectionEndOk();
            break;
        case Win::CBN_SELENDCANCEL:
            if (handler)
                handler->OnSelectionEndCancel();
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    CWidget::HandleNativeEvent(event);
}

} // namespace Tessik::GUI::Widgets

namespace Tessik::DataModel::GUIWidgets {

namespace {

// No parameter counts as not discrete, which leaves the number format as it was.
bool IsDiscrete(const Objects::TICaptureParam* param)
{
    if (!param)
        return false;
    const int type = param->GetInfo().GetType();
    return type == 0 || type == 1 || type == 3;
}

} // namespace

CGUISysParamDropDownList::CGUISysParamDropDownList(Objects::TICaptureParam* param, bool fillItems)
    : m_control(param), m_fillItems(fillItems)
{
    // Whole numbers for a discrete parameter, as the viewer chooses for the parameter it is built on.
    if (IsDiscrete(param))
        m_entryText.GetNumberConverter().SetFormat("%.0f");
    // Without filling, the items belong to the owner and change events leave them alone; the
    // selection still follows the position through the listener below.
    if (m_fillItems) {
        m_control.GetChangedEvent().AddListener(m_refillCommand);
        m_entryText.GetChangedEvent().AddListener(m_refillCommand);
    }
    m_control.GetPositionChangedEvent().AddListener(m_selectionListener);
}

CGUISysParamDropDownList::~CGUISysParamDropDownList()
{
    m_control.GetPositionChangedEvent().RemoveListener(&m_selectionListener);
    if (m_fillItems) {
        m_control.GetChangedEvent().RemoveListener(&m_refillCommand);
        m_entryText.GetChangedEvent().RemoveListener(&m_refillCommand);
    }
    // The window goes while m_handler still exists and GetEventsHandler still returns it; by the
    // time the base destructor runs, that function is pure virtual again.
    Destroy();
}

// The capture is closed before m_control.Connect, while the control still refers to the old
// parameter. Connecting the same parameter again leaves a running capture open.
void CGUISysParamDropDownList::Connect(Objects::TICaptureParam* param)
{
    // A gesture never outlives its parameter.
    if (param != m_control.GetParam())
        m_control.EndCapture();
    m_control.Connect(param);
}

bool CGUISysParamDropDownList::Create(GUI::IWidget* parent)
{
    const bool created = CDropDownListWidgetBase::Create(parent);
    if (created && m_fillItems)
        RefillItems();
    return created;
}

int CGUISysParamDropDownList::IndexOfPosition(double position, int count) const
{
    // Adding 0.5 before the cut rounds to the nearest item: with 5 items, position 0.3 gives 0.3 *
    // 4 + 0.5 = 1.7, so index 1, and position 1 gives 4.5, so index 4. One item gives index 0 for
    // every position.
    return static_cast<int>(position * (count - 1) + 0.5);
}

void CGUISysParamDropDownList::RefillItems()
{
    if (!m_fillItems || !GetWindowHandle())
        return;
    // The former state is put back at the end instead of a plain true, so a refill nested in
    // another does not switch the handler on too early.
    const bool active = m_handler.active;
    m_handler.active = false;
    const int count = static_cast<int>(m_control.GetVisiblePositionsCount());
    if (count > 0) {
        RemoveAllItems();
        ReserveItems(count, 128);
        if (Objects::TICaptureParam* param = m_control.GetParam()) {
            // A copy of the description clamps and formats like the parameter itself.
            m_entry.GetWritableInfo().CopyFrom(param->GetInfo());
            // With 5 positions the loop visits 0, 0.25, 0.5, 0.75 and 1, so the item at index 3
            // shows the text of the value at 0.75.
            for (int i = 0; i < count; ++i) {
                // A single position is position 0.
                const double position = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
                m_entry.SetValue(m_control.PositionToValue(position));
                AddItem(m_entryText.GetValue());
            }
            // Emptying the list dropped the selection, so it is set again from the current
            // position.
            SetSelectedIndex(IndexOfPosition(m_control.GetPosition(), count));
        }
    }
    m_handler.active = active;
}

void CGUISysParamDropDownList::InvalidateAll()
{
    // Counts the items in the control, not the parameter's positions, so this also serves a list
    // its owner filled. An empty list or a missing window skips the selection.
    const int count = GetItemCount();
    if (count > 0)
        SetSelectedIndex(IndexOfPosition(m_control.GetPosition(), count));
    CDropDownListWidgetBase::InvalidateAll();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionEndOk()
{
    if (!active)
        return;
    m_owner->m_control.BeginCapture();
    // A selection change, when one follows, comes within the same notification sequence and ends the
    // gesture; a choice of the item that was selected already (or made with the keys while the list was
    // open) gives none, so the end is also queued behind the sequence.
    m_owner->GetThreadInvoker().InvokeAsync(&m_owner->m_endCaptureCommand, false);
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionChanged(int index)
{
    if (!active)
        return;
    const int count = m_owner->GetItemCount();
    // The reverse of IndexOfPosition: index 3 of 5 items writes 3 / 4 = 0.75, which maps back to
    // index 3.
    if (count > 0) {
        // No selection (-1) writes position 0, and so does the only item of a one-item list.
        const double position = count > 1 ? std::max(0.0, static_cast<double>(index) / (count - 1)) : 0.0;
        m_owner->m_control.SetPosition(position);
    }
    // Runs even when there was no item to write, so a capture begun by OnSelectionEndOk is closed
    // on this path too.
    m_owner->m_control.EndCapture();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionEndCancel()
{
    if (active)
        m_owner->m_control.EndCapture();
}

} // namespace Tessik::DataModel::GUIWidgets
