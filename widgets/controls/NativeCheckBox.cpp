/*
 * Wraps the system check box window and ties its check mark to a parameter's position. A click
 * arrives as a notification that HandleNativeEvent passes to the events handler, which writes to
 * the parameter; a position change calls InvalidateAll, which sets the check mark. BM_SETCHECK
 * sends no click notification, so the second path does not start the first. Text and push-like
 * style are kept in members until Create makes the window; the check mark is not.
 */
#include "widgets/controls/NativeCheckBox.h"

#include "gui/Win32Helpers.h"
#include "platform/win/Controls.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "widgets/controls/NativeControlSupport.h"

namespace Tessik::GUI::Widgets {

CCheckBoxBase::CCheckBoxBase()
{
    SetSize(Core::C2DSize(13, 13));
}

CCheckBoxBase::~CCheckBoxBase() = default;

bool CCheckBoxBase::Create(IWidget* parent)
{
    Win::InitCommonControls();
    // With BS_AUTOCHECKBOX the system flips the check mark itself before it sends BN_CLICKED, so
    // no code here toggles it.
    if (!CreateSystemWindow(0, "Button", nullptr, Win::WS_CHILD | Win::WS_TABSTOP | Win::BS_AUTOCHECKBOX, parent))
        return false;
    m_font.ApplyToWindow(m_window);
    SetWindowStyleBits(m_window, Win::BS_PUSHLIKE, m_pushLike);
    // A text given before the control existed shows too, as the push button's does.
    if (!m_text.empty())
        SetWindowTextUtf8(m_window, m_text.c_str());
    // A virtual call: in the parameter check box it brings the first check mark, since SetChecked
    // does nothing before the window exists.
    InvalidateAll();
    return m_window != nullptr;
}

bool CCheckBoxBase::IsChecked() const
{
    return m_window && Win::SendMessageW(m_window, Win::BM_GETCHECK, 0, 0) == Win::BST_CHECKED;
}

void CCheckBoxBase::SetChecked(bool checked)
{
    if (m_window)
        Win::SendMessageW(m_window, Win::BM_SETCHECK,
                          static_cast<Win::WPARAM>(checked ? Win::BST_CHECKED : Win::BST_UNCHECKED), 0);
}

void CCheckBoxBase::SetPushLike(bool pushLike)
{
    m_pushLike = pushLike;
    if (m_window)
        SetWindowStyleBits(m_window, Win::BS_PUSHLIKE, pushLike);
}

void CCheckBoxBase::SetText(const char* text)
{
    m_text = text ? text : "";
    if (m_window)
        SetWindowTextUtf8(m_window, m_text.c_str());
}

void CCheckBoxBase::HandleNativeEvent(CWin32NativeEvent& event)
{
    if (IsDpiChange(event.GetMessage()))
        m_font.ApplyToWindow(m_window);
    switch (event.GetMessage()) {
    case Win::WM_PAINT:
        // The control's background is what its host draws behind it.
        PaintOverHostBackground(*this, [&] { CWidget::HandleNativeEvent(event); });
        return;
    case kReflectionBase + Win::WM_COMMAND:
        if (NotificationCode(event) == Win::BN_CLICKED) {
            // The base class sees the click before the handler does, and the return keeps it from
            // getting the same event twice.
            CWidget::HandleNativeEvent(event);
            if (IButtonEventsHandler* handler = GetEventsHandler())
                handler->OnClick();
            return;
        }
        break;
    default:
        break;
    }
    CWidget::HandleNativeEvent(event);
}

} // namespace Tessik::GUI::Widgets

namespace Tessik::DataModel::GUIWidgets {

CGUISysParamCheckBox::CGUISysParamCheckBox(Objects::TICaptureParam* param) : m_control(param)
{
    m_control.GetPositionChangedEvent().AddListener(m_invalidateCommand);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox()
{
    m_control.GetPositionChangedEvent().RemoveListener(&m_invalidateCommand);
    // Done here rather than left to the base destructor, while GetEventsHandler and m_control
    // still exist for messages that arrive during the teardown.
    Destroy();
}

void CGUISysParamCheckBox::InvalidateAll()
{
    // Exactly 0.5 counts as unchecked.
    const bool checked = m_control.GetPosition() > 0.5;
    if (checked != IsChecked())
        SetChecked(checked);
    CCheckBoxBase::InvalidateAll();
}

void CGUISysParamCheckBox::CGUISysParamCheckBoxEventsHandler::OnClick()
{
    Controls::CParamControl& control = m_owner->m_control;
    control.BeginCapture();
    // Writing the current position back first snaps a value that lies between two positions.
    control.SetPosition(control.GetPosition());
    control.SetPosition(m_owner->IsChecked() ? 1.0 : 0.0);
    control.EndCapture();
}

} // namespace Tessik::DataModel::GUIWidgets
