/*
 * Turns clicks and the Enter key into runs of the left or right action, with the pushed state as
 * the gate: a press counts only while the button is up, a release only while it is pushed. This
 * pairs the begin and end of the captures. The mouse and key handlers then pass their event on to
 * the base target. The base widget puts the user control into its target chain, takes its enabled
 * state from the left action, and undoes the chaining and listening on destruction; the image
 * button adds the drawer.
 */
#include "widgets/controls/ActionButton.h"

namespace Tessik::DataModel::GUIWidgets {

// ---- CActionButtonUserControl ----

CActionButtonUserControl::CActionButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                                                   GUI::IWidgetBase& widget, Controls::CActionControl& left,
                                                   Controls::CActionControl* right, CPushableWidgetState& state)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeyboard), m_widget(widget), m_left(left), m_right(right),
      m_state(state)
{
}

void CActionButtonUserControl::Run(Controls::CActionControl* binding)
{
    if (binding != nullptr)
        binding->Execute();
}

void CActionButtonUserControl::BeginCaptures()
{
    m_left.BeginCapture();
    if (m_right != nullptr)
        m_right->BeginCapture();
}

void CActionButtonUserControl::EndCaptures()
{
    m_left.EndCapture();
    if (m_right != nullptr)
        m_right->EndCapture();
}

void CActionButtonUserControl::Press(Controls::CActionControl* binding)
{
    // Key repeats, or a second button pressed while the first is held, stop here, so the captures
    // are not begun twice.
    if (IsPushed())
        return;
    BeginCaptures();
    m_state.SetPushed(true);
    if (m_executeOnMouseDown)
        Run(binding);
}

void CActionButtonUserControl::Release(Controls::CActionControl* binding, bool requireMouseOver)
{
    // Read before the action runs, since the action may move or hide the widget. Keyboard releases
    // pass false and skip the test.
    const bool over = !requireMouseOver || m_widget.IsMouseOver();
    if (!IsPushed())
        return;
    // The action runs while the button still shows pushed.
    if (over && !m_executeOnMouseDown)
        Run(binding);
    m_state.SetPushed(false);
    EndCaptures();
}

// Sets the pushed state without a click; which is 0 for the left binding and 1 for the right. A
// call that would not change the state returns early, which keeps the captures paired.
void CActionButtonUserControl::SetButtonPressed(bool pushed, bool execute, int which)
{
    if (which > 1 || pushed == IsPushed())
        return;
    Controls::CActionControl* binding = which == 0 ? &m_left : m_right;
    if (pushed) {
        BeginCaptures();
        m_state.SetPushed(true);
        if (execute && m_executeOnMouseDown)
            Run(binding);
    } else {
        if (execute && !m_executeOnMouseDown)
            Run(binding);
        m_state.SetPushed(false);
        EndCaptures();
    }
}

void CActionButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    Press(&m_left);
    CMouseTarget::OnLeftButtonDown(event);
}

void CActionButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    Release(&m_left, true);
    // Clears the memory of an interrupted press: once the mouse button is up, moving back over the
    // widget must not push it again.
    m_pushedWhenLeft = false;
    CMouseTarget::OnLeftButtonUp(event);
}

void CActionButtonUserControl::OnLeftButtonDoubleClick(const GUI::IMouseEvent& event)
{
    // The second click is replayed as a full press and release, so two quick clicks count as two.
    // A further button-up finds nothing pushed and does nothing.
    OnLeftButtonDown(event);
    OnLeftButtonUp(event);
    CMouseTarget::OnLeftButtonDoubleClick(event);
}

void CActionButtonUserControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    Press(m_right);
    CMouseTarget::OnRightButtonDown(event);
}

void CActionButtonUserControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    Release(m_right, true);
    m_pushedWhenLeft = false;
    CMouseTarget::OnRightButtonUp(event);
}

void CActionButtonUserControl::OnRightButtonDoubleClick(const GUI::IMouseEvent& event)
{
    OnRightButtonDown(event);
    OnRightButtonUp(event);
    CMouseTarget::OnRightButtonDoubleClick(event);
}

void CActionButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    // Pushes the button again without running anything, even with execute on mouse down; the
    // release decides, or the action has already run at the first press.
    SetButtonPressed(m_pushedWhenLeft, false, 0);
    CMouseTarget::OnMouseEnter(event);
}

void CActionButtonUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    // Has to be read before the state is cleared below. Without mouse capture the press is simply
    // dropped. Leaving also ends the captures, so coming back starts a new pair.
    m_pushedWhenLeft = IsPushed() && m_widget.HasMouseCapture();
    if (IsPushed()) {
        m_state.SetPushed(false);
        EndCaptures();
    }
    CMouseTarget::OnMouseLeave(event);
}

bool CActionButtonUserControl::IsOwnKey(const GUI::IKeyEvent& event) const
{
    return m_defaultKeys.IsEnabled() && event.GetKeyCode() == GUI::Keys::kEnter;
}

bool CActionButtonUserControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    return IsOwnKey(event) || CKeyboardTarget::AcceptsKey(event);
}

void CActionButtonUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (IsOwnKey(event))
        Press(&m_left);
    CKeyboardTarget::OnKeyDown(event);
}

void CActionButtonUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    // Wherever the pointer is.
    if (IsOwnKey(event))
        Release(&m_left, false);
    CKeyboardTarget::OnKeyUp(event);
}

// ---- CActionButtonBase ----

CActionButtonBase::CActionButtonBase(Objects::IConstAction* left, Objects::IConstAction* right)
    : m_left(left), m_right(right), m_state(*this),
      m_userControl(NextMouseTarget(*this), NextKeyboardTarget(*this), *this, m_left, &m_right, m_state)
{
    // The user control already holds the next targets from its constructor; this makes it the
    // first to receive input.
    ChainUserControls(*this, &m_userControl, &m_userControl);
    SetAutoFocus(true);
    // The listener reports later changes only, so the call below sets the starting state.
    m_left.GetEnableChangedEvent().AddListener(m_enableCommand);
    // Without an action the button is disabled.
    OnActionEnableChanged();
}

CActionButtonBase::~CActionButtonBase()
{
    m_left.GetEnableChangedEvent().RemoveListener(&m_enableCommand);
    // Hands the chain the user control's delegates, so that it no longer leads to a member about
    // to be destroyed.
    ChainUserControls(*this, m_userControl.CMouseTarget::GetDelegate(), m_userControl.CKeyboardTarget::GetDelegate());
}

void CActionButtonBase::Connect(Objects::IConstAction* left, Objects::IConstAction* right)
{
    m_left.Connect(left);
    m_right.Connect(right);
    // The left binding alone decides; a disabled or absent right action leaves the widget enabled.
    OnActionEnableChanged();
}

void CActionButtonBase::SetFrontControls(GUI::CMouseTarget& mouse, GUI::CKeyboardTarget& keyboard)
{
    // Only the addresses are kept, so both controls must live as long as the widget can receive
    // input.
    m_frontMouse = &mouse;
    m_frontKeyboard = &keyboard;
    ChainUserControls(*this, &mouse, &keyboard);
}

// ---- CGUIImageActionButton ----

CGUIImageActionButton::CGUIImageActionButton(Objects::IConstAction* left, Objects::IConstAction* right)
    : CActionButtonBase(left, right), m_graphics(GetState())
{
    // Done here and not in the base, because m_graphics does not exist until the base constructor
    // has finished. The destructor disconnects while it still exists.
    ConnectGraphics();
}

CGUIImageActionButton::~CGUIImageActionButton()
{
    DisconnectGraphics();
}

bool CGUIImageActionButton::SetImage(int slot, Graphics::ISharedImageResource* image,
                                     Graphics::ISharedImageResource* mask)
{
    const bool stored = m_graphics.SetImage(slot, image, mask);
    // The size is updated even when the image was not stored.
    m_graphics.UpdateSize();
    return stored;
}

} // namespace Tessik::DataModel::GUIWidgets
