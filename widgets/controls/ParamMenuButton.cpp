/*
 * Lets the user pick a parameter's position from a popup menu, or change it by wheel, keys and
 * right click. The button action fills a menu with one entry per visible position, shows it over
 * the middle of its widget and turns the chosen index back into a position. Filling and choosing
 * must use the same count, since entry i stands for position i / (count - 1). The user control
 * works on a binding it is given and passes its events on to the next mouse and keyboard targets.
 */
#include "widgets/controls/ParamMenuButton.h"

#include "platform/win/Window.h"
#include "widgets/controls/ParamKnob.h"

#include <memory>

namespace Tessik::DataModel::GUIWidgets {

CDropDownListButtonAction::CDropDownListButtonAction(Objects::TICaptureParam* param) : m_binding(param)
{
}

// Returns the number of entries, which the caller needs to translate the chosen index. At 0 the
// menu stays empty and is not shown.
int CDropDownListButtonAction::FillMenu(GUI::IMenu& menu)
{
    const int count = static_cast<int>(m_binding.GetVisiblePositionsCount());
    if (count <= 0)
        return 0;
    // The entries are worded through m_entry, a separate parameter, so running through the values
    // does not move the bound one. Without a description, m_entry keeps the one it has.
    if (const Objects::IConstParamInfo* info = m_binding.GetParamInfo())
        m_entry.GetWritableInfo().CopyFrom(*info);
    for (int i = 0; i < count; ++i) {
        // A single entry stands at position 0 (its position would otherwise be 0 / 0).
        const double position = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
        m_entry.SetValue(m_binding.PositionToValue(position));
        auto* item = new Objects::CAction(nullptr);
        item->GetWritableInfo().SetName(m_entryText.GetValue());
        menu.AddItem(item, true, nullptr);
    }
    // A value that is out of range or hidden has no entry of its own, so nothing is ticked.
    // Otherwise the nearest entry is: position 0.5 of 5 entries gives 2.5 and so index 2.
    if (!m_binding.IsValueOutOfRange() && m_binding.IsValueVisible())
        menu.CheckItem(static_cast<int>(m_binding.GetPosition() * (count - 1) + 0.5), true);
    return count;
}

void CDropDownListButtonAction::Execute()
{
    // A counter rather than a flag: with nested calls, listeners hear only of the first start and
    // the last end.
    if (m_executing++ == 0)
        m_executingChanged.Notify();
    GUI::IWidget* root = m_widget != nullptr ? m_widget->GetRootWidget() : nullptr;
    if (root != nullptr) {
        // Built afresh each time: the entries always show the current description and value.
        GUI::CPopupMenu menu;
        const int count = FillMenu(menu);
        if (count > 0) {
            // The capture spans the whole time the menu is open and is closed even when nothing is
            // chosen.
            m_binding.BeginCapture();
            Core::C2DPoint position;
            m_widget->GetAbsolutePosition(position);
            const Core::C2DSize size = GUI::SizeOfLight(*m_widget);
            // The widget's centre, first in the root window's client coordinates: a widget at
            // (100, 40) of size 80 by 20 gives (140, 50). The menu needs it in screen coordinates.
            Win::POINT point{position.x + size.width / 2, position.y + size.height / 2};
            Win::ClientToScreen(root->GetWindowHandle(), &point);
            const int chosen = menu.ShowAt(*root, Core::C2DPoint(point.x, point.y));
            // -1 means that no entry was chosen, and the value stays. Index 3 of 5 entries becomes
            // 3 / 4 = 0.75.
            if (chosen != -1)
                m_binding.SetPosition(count > 1 ? static_cast<double>(chosen) / (count - 1) : 0.0);
            m_binding.EndCapture();
        }
    }
    if (--m_executing == 0)
        m_executingChanged.Notify();
}

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(GUI::IMouseTarget* nextMouse,
                                                             GUI::IKeyboardTarget* nextKeyboard,
                                                             Controls::IParamControl& binding,
                                                             System::ITimerProvider* timers)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeyboard), m_binding(binding), m_wheel(binding, timers)
{
}

void CSkinParamDropDownUserControl::OnRightButtonClick(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonClick(event);
    m_binding.BeginCapture();
    m_binding.SetToDefault();
    m_binding.EndCapture();
}

void CSkinParamDropDownUserControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
    CMouseTarget::OnMouseWheel(event);
    m_binding.SetFineMode(event.IsKeyDown(GUI::kKeyShift));
    const int notches = m_reverseWheel ? -event.GetWheelDelta() : event.GetWheelDelta();
    // A continuous parameter without positions does not move.
    const double step = notches * ParamStep(m_binding, 0, 1);
    m_wheel.BeginStep();
    m_binding.SetPosition(m_binding.GetPosition() + step);
    m_wheel.EndStep();
    m_binding.SetFineMode(false);
}

bool CSkinParamDropDownUserControl::IsOwnKey(const GUI::IKeyEvent& event) const
{
    if (!m_defaultKeys.IsEnabled())
        return false;
    const int code = event.GetKeyCode();
    // Relies on the arrow codes forming one unbroken run from kArrowUp to kArrowRight.
    if (code >= GUI::Keys::kArrowUp && code <= GUI::Keys::kArrowRight)
        return true;
    const char c = event.GetCharacter();
    return code == GUI::Keys::kCharacter && (c == '+' || c == '-' || c == 'd' || c == 'D');
}

bool CSkinParamDropDownUserControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    return IsOwnKey(event) || CKeyboardTarget::AcceptsKey(event);
}

void CSkinParamDropDownUserControl::StepPosition(double steps)
{
    m_binding.BeginCapture();
    // Below 2 positions there is nowhere to step, and a count of 1 would divide by zero. With 5
    // positions, 2 steps move by 0.5.
    const int count = m_binding.GetPositionsCount();
    if (count >= 2)
        m_binding.SetPosition(m_binding.GetPosition() + steps / (count - 1));
}

void CSkinParamDropDownUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (IsOwnKey(event)) {
        const double n = event.GetRepeatCount();
        const bool reverse = m_binding.IsReverse();
        switch (event.GetKeyCode()) {
        // Up goes back and Down goes forward, following the menu, whose first entry is position 0.
        // The knob's keys do the opposite with Up and Down.
        case GUI::Keys::kArrowUp:
        case GUI::Keys::kArrowLeft:
            StepPosition(-n);
            break;
        case GUI::Keys::kArrowDown:
        case GUI::Keys::kArrowRight:
            StepPosition(n);
            break;
        // IsOwnKey lets only '+', '-' and 'd' in either case get this far, so the last branch can
        // only be the reset.
        default:
            if (event.GetCharacter() == '+')
                StepPosition(reverse ? -n : n);
            else if (event.GetCharacter() == '-')
                StepPosition(reverse ? n : -n);
            else {
                m_binding.BeginCapture();
                m_binding.SetToDefault();
                m_binding.EndCapture();
            }
            break;
        }
    }
    CKeyboardTarget::OnKeyDown(event);
}

void CSkinParamDropDownUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (IsOwnKey(event))
        m_binding.EndCapture();
    CKeyboardTarget::OnKeyUp(event);
}

void CSkinParamDropDownUserControl::OnLostFocus(const GUI::IEvent& event)
{
    m_binding.EndCapture();
    CKeyboardTarget::OnLostFocus(event);
}

} // namespace Tessik::DataModel::GUIWidgets
