/*
 * Puts a system push button on the widget layer and ties it to an action. A mouse click, Return
 * and Click() meet in the control's BN_CLICKED, which comes back as a reflected command and runs
 * OnClicked, then the click event. Text and default state are kept in members, so they can be set
 * before the window exists, and Create applies them. The action button follows its action's
 * enabled state and name through two listeners.
 */
#include "widgets/controls/NativePushButton.h"

#include "gui/Win32Helpers.h"
#include "platform/win/Controls.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "widgets/controls/NativeControlSupport.h"

namespace Tessik::GUI::Widgets {

CButton::CButton()
{
    SetSize(Core::C2DSize(75, 23));
}

CButton::~CButton()
{
    // The windows' managers hold buttons across a remade window: this one lets go of them while its focus
    // event still exists.
    GUI::CDefaultButtonManager::ButtonGone(this);
}

bool CButton::Create(IWidget* parent)
{
    Win::INITCOMMONCONTROLSEX init;
    // The size of the structure in bytes: two fields of 4 bytes each.
    init.dwSize = 8;
    init.dwICC = Win::ICC_WIN95_CLASSES;
    Win::InitCommonControlsEx(&init);
    if (!CreateSystemWindow(0, "Button", nullptr, Win::WS_CHILD | Win::WS_TABSTOP, parent))
        return false;
    m_font.ApplyToWindow(m_window);
    SetWindowTextUtf8(m_window, m_text.c_str());
    if (m_default)
        SetDefault(true);
    return m_window != nullptr;
}

void CButton::SetText(const char* text)
{
    m_text = text ? text : "";
    if (m_window)
        SetWindowTextUtf8(m_window, m_text.c_str());
}

void CButton::SetDefault(bool isDefault)
{
    // Without a window only m_default is recorded, and Create calls this again when it is true.
    if (m_window) {
        SetWindowStyleBits(m_window, Win::BS_DEFPUSHBUTTON, isDefault);
        InvalidateAll();
    }
    m_default = isDefault;
}

void CButton::Click()
{
    // Goes through the control instead of calling OnClicked, so a click made by the program takes
    // the same path as one made with the mouse.
    if (m_window)
        Win::SendMessageW(m_window, Win::BM_CLICK, 0, 0);
}

void CButton::HandleNativeEvent(CWin32NativeEvent& event)
{
    if (IsDpiChange(event.GetMessage()))
        m_font.ApplyToWindow(m_window);
    switch (event.GetMessage()) {
    case Win::WM_SETFOCUS:
        // The default style follows the focus, so m_default changes here as well as through the
        // owner's calls.
        SetDefault(true);
        break;
    case Win::WM_KILLFOCUS:
        SetDefault(false);
        break;
    case Win::WM_KEYDOWN:
        // The control would click on Enter by itself as well: one click per key.
        if (event.GetWParam() == static_cast<Win::WPARAM>(Win::VK_RETURN)) {
            Click();
            event.SetResult(0);
            return;
        }
        break;
    case Win::WM_PAINT:
        PaintOverHostBackground(*this, [&] { CWidget::HandleNativeEvent(event); });
        return;
    case kReflectionBase + Win::WM_COMMAND:
        switch (NotificationCode(event)) {
        case Win::BN_CLICKED:
            // The button's own action runs first, so listeners of the click event see its result.
            OnClicked();
            m_clickEvent.Notify();
            return;
        case Win::BN_DBLCLK:
            return;
        default:
            break;
        }
        break;
    default:
        break;
    }
    CWidget::HandleNativeEvent(event);
}

} // namespace Tessik::GUI::Widgets

namespace Tessik::DataModel::GUIWidgets {

CGUISysActionButton::CGUISysActionButton(Objects::IConstAction* action) : m_control(action)
{
    m_control.GetEnableChangedEvent().AddListener(m_enableCommand);
    m_control.GetInfoChangedEvent().AddListener(m_textCommand);
    // The two events report later changes only, so the starting state and text are fetched here.
    Enable(m_control.IsEnabled());
    UpdateText();
}

CGUISysActionButton::~CGUISysActionButton()
{
    // With the listeners gone first, no event of the action reaches the button while its window is
    // being destroyed.
    m_control.GetEnableChangedEvent().RemoveListener(&m_enableCommand);
    m_control.GetInfoChangedEvent().RemoveListener(&m_textCommand);
    Destroy();
}

void CGUISysActionButton::UpdateText()
{
    // Without an action the button keeps the text it has.
    if (Objects::IConstAction* action = m_control.GetAction())
        SetText(action->GetInfo().GetName());
}

void CGUISysActionButton::UpdateEnabled()
{
    Enable(m_control.IsEnabled());
}

void CGUISysActionButton::OnClicked()
{
    // Asked again at the click: the action may have been disabled since the button last heard.
    if (!m_control.IsEnabled())
        return;
    // The capture frames the execution as one gesture. It opens only after the check above, so the
    // early return leaves none open.
    m_control.BeginCapture();
    m_control.Execute();
    m_control.EndCapture();
}

} // namespace Tessik::DataModel::GUIWidgets
