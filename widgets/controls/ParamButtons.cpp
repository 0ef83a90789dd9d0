/*
 * Turns mouse and key input into parameter changes for two kinds of button. The user controls hold
 * the logic: a press opens a capture on the binding and sets the pushed state, and the release
 * changes the value where needed and closes the capture. The step button changes its value on
 * release, the toggle switch on both press and release. Each BeginCapture needs its EndCapture, so
 * presses and releases pass through checks that ignore a repeated state. The widgets at the end
 * add the images to this.
 */
#include "widgets/controls/ParamButtons.h"

namespace Tessik::DataModel::GUIWidgets {

namespace {

constexpr int kButtonImageSlots = 5;

// Enter, or a code from kArrowUp to kPageDown inclusive; the range test relies on the numeric
// order of the key constants.
bool IsStepKey(int code)
{
    return code == GUI::Keys::kEnter || (code >= GUI::Keys::kArrowUp && code <= GUI::Keys::kPageDown);
}

bool IsResetKey(const GUI::IKeyEvent& event)
{
    return event.GetKeyCode() == GUI::Keys::kCharacter && (event.GetCharacter() == 'd' || event.GetCharacter() == 'D');
}

} // namespace

// ---- CButtonUserControl ----

CButtonUserControl::CButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                                       GUI::ILightWidget& widget, Controls::IParamControl& binding,
                                       CPushableWidgetState& state)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeyboard), m_widget(widget), m_binding(binding), m_state(state)
{
}

// A complete capture of its own, so the reset counts as one finished change and leaves the pushed
// state alone.
void CButtonUserControl::Reset()
{
    m_binding.BeginCapture();
    m_binding.SetToDefault();
    m_binding.EndCapture();
}

// Opens or closes a press. A call that repeats the current state returns at once, which keeps the
// captures paired when a key repeats or a release comes without a press. The step is taken before
// the capture ends, so the change lies inside it.
void CButtonUserControl::SetButtonPressed(bool pressed, bool step)
{
    if (pressed == IsPushed())
        return;
    if (pressed) {
        m_binding.BeginCapture();
        m_state.SetPushed(true);
        return;
    }
    if (step) {
        // Positions are spread evenly from 0 to 1, and the nearest one is found by rounding. With
        // 4 positions, 1/3 gives k = 1 and the next value 2/3; 1.0 gives k = 3, the last, and goes
        // to 0.0 when looping or stays at 1.0. One position or none leaves the value alone.
        const float count = static_cast<float>(static_cast<int>(m_binding.GetVisiblePositionsCount()));
        if (count > 1) {
            const int k = static_cast<int>(m_binding.GetPosition() * (count - 1) + 0.5);
            if (k < count - 1)
                m_binding.SetPosition(static_cast<float>(k + 1) / (count - 1));
            else
                m_binding.SetPosition(m_loop ? 0.0 : 1.0);
        }
    }
    m_state.SetPushed(false);
    m_binding.EndCapture();
}

// With the reset modifier down the value is reset and nothing is pushed, so the release that
// follows finds no press and does not step. A press already standing, for instance from a key,
// opens no second capture.
void CButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    m_binding.SetFineMode(event.IsKeyDown(GUI::kKeyShift));
    if (event.IsKeyDown(m_resetModifier))
        Reset();
    else if (!IsPushed()) {
        m_binding.BeginCapture();
        m_state.SetPushed(true);
    }
    CMouseTarget::OnLeftButtonDown(event);
}

void CButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    // Fine mode first: a release with Shift steps through the refined positions.
    m_binding.SetFineMode(event.IsKeyDown(GUI::kKeyShift));
    // The step needs the mouse over the widget: letting go elsewhere cancels the click.
    SetButtonPressed(false, m_widget.IsMouseOver());
    // The button is up now, so a later hover must not press it again.
    m_repressOnEnter = false;
    CMouseTarget::OnLeftButtonUp(event);
}

// Plays a whole press and release, so a fast second click steps as well. A button-up arriving
// afterwards finds the button released and does not step again.
void CButtonUserControl::OnLeftButtonDoubleClick(const GUI::IMouseEvent& event)
{
    OnLeftButtonDown(event);
    OnLeftButtonUp(event);
    CMouseTarget::OnLeftButtonDoubleClick(event);
}

// The value goes to its default on the press, but the capture stays open until the release. Both
// ends depend on m_rightClick, whose answers decide whether the reset takes place.
void CButtonUserControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    if (m_rightClick.Press()) {
        m_binding.BeginCapture();
        m_binding.SetToDefault();
    }
    CMouseTarget::OnRightButtonDown(event);
}

void CButtonUserControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    if (m_rightClick.Release())
        m_binding.EndCapture();
    CMouseTarget::OnRightButtonUp(event);
}

// Returning with the button still held after dragging out restores the press, without a step.
void CButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    SetButtonPressed(m_repressOnEnter, false);
    CMouseTarget::OnMouseEnter(event);
}

void CButtonUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    // Must be read before the state is cleared below, since IsPushed is false from then on.
    m_repressOnEnter = IsPushed() && m_widget.HasMouseCapture();
    // Ends the press without a step, so dragging out leaves the value as it was.
    if (IsPushed()) {
        m_state.SetPushed(false);
        m_binding.EndCapture();
    }
    CMouseTarget::OnMouseLeave(event);
}

bool CButtonUserControl::IsOwnKey(const GUI::IKeyEvent& event) const
{
    return m_defaultKeys.IsEnabled() && (IsStepKey(event.GetKeyCode()) || IsResetKey(event));
}

bool CButtonUserControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    return IsOwnKey(event) || CKeyboardTarget::AcceptsKey(event);
}

// The reset acts on key down; a step key only presses here and steps in OnKeyUp. Repeated key
// downs find the button pushed, so holding the key gives a single step.
void CButtonUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (m_defaultKeys.IsEnabled()) {
        if (IsResetKey(event))
            Reset();
        else if (IsStepKey(event.GetKeyCode()))
            SetButtonPressed(true, true);
    }
    CKeyboardTarget::OnKeyDown(event);
}

void CButtonUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (m_defaultKeys.IsEnabled() && IsStepKey(event.GetKeyCode()))
        SetButtonPressed(false, true);
    CKeyboardTarget::OnKeyUp(event);
}

// ---- CToggleSwitchUserControl ----

CToggleSwitchUserControl::CToggleSwitchUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                                                   GUI::ILightWidget& widget, Controls::IParamControl& binding,
                                                   CPushableWidgetState& state)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeyboard), m_widget(widget), m_binding(binding), m_state(state)
{
}

// Guarded by m_held so that key repeats and doubled releases change nothing. Both value changes
// lie inside the capture: it opens before 1.0 is set and closes after 0.0.
void CToggleSwitchUserControl::SetSwitchHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    if (held) {
        m_binding.BeginCapture();
        m_state.SetPushed(true);
        m_binding.SetPosition(1.0);
    } else {
        m_binding.SetPosition(0.0);
        m_state.SetPushed(false);
        m_binding.EndCapture();
    }
}

void CToggleSwitchUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDown(event);
    SetSwitchHeld(true);
}

void CToggleSwitchUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonUp(event);
    SetSwitchHeld(false);
    m_repressOnEnter = false;
}

// A brief pulse: the value goes to 1.0 and straight back to 0.0.
void CToggleSwitchUserControl::OnLeftButtonDoubleClick(const GUI::IMouseEvent& event)
{
    OnLeftButtonDown(event);
    OnLeftButtonUp(event);
    CMouseTarget::OnLeftButtonDoubleClick(event);
}

void CToggleSwitchUserControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    m_rightClick.Press();
    CMouseTarget::OnRightButtonDown(event);
}

// The switch has no right-button handling of its own: only a bound action answers.
void CToggleSwitchUserControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    m_rightClick.Release();
    CMouseTarget::OnRightButtonUp(event);
}

void CToggleSwitchUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnMouseEnter(event);
    // Goes back to 1.0 if the mouse was dragged out with the button held; a plain hover passes
    // false.
    SetSwitchHeld(m_repressOnEnter);
}

void CToggleSwitchUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    CMouseTarget::OnMouseLeave(event);
    // Taken before SetSwitchHeld clears m_held, or the press could not be resumed on return.
    m_repressOnEnter = m_held && m_widget.HasMouseCapture();
    SetSwitchHeld(false);
}

// Unlike the step button, this claims no reset key, so the letter d goes to the base class.
bool CToggleSwitchUserControl::IsOwnKey(const GUI::IKeyEvent& event) const
{
    return m_defaultKeys.IsEnabled() && IsStepKey(event.GetKeyCode());
}

bool CToggleSwitchUserControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    return IsOwnKey(event) || CKeyboardTarget::AcceptsKey(event);
}

void CToggleSwitchUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (IsOwnKey(event))
        SetSwitchHeld(true);
    CKeyboardTarget::OnKeyDown(event);
}

void CToggleSwitchUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (IsOwnKey(event))
        SetSwitchHeld(false);
    CKeyboardTarget::OnKeyUp(event);
}

// ---- The widgets ----

CGUIImageParamButton::CGUIImageParamButton(Objects::TICaptureParam* param)
    : TParamButtonBase(param), m_graphics(GetBinding(), GetState())
{
    ConnectGraphics();
    // Image slots and frames are separate counts: the strip gets its slots here, and
    // SetImagesCount sets the frames.
    m_graphics.GetFilmStrip().SetCount(kButtonImageSlots);
    SetImagesCount(2);
}

// m_graphics is destroyed before the base class, so the widget must drop it first.
CGUIImageParamButton::~CGUIImageParamButton()
{
    DisconnectGraphics();
}

void CGUIImageParamButton::SetImagesCount(int count)
{
    // Frames only: the positions stepped through are the parameter's own, or the element's count.
    m_graphics.SetFramesCount(count);
}

bool CGUIImageParamButton::SetImage(int slot, Graphics::ISharedImageResource* image,
                                    Graphics::ISharedImageResource* mask)
{
    const bool stored = m_graphics.SetImage(slot, image, mask);
    // The size is recomputed whether or not the image was stored; the result reports only the
    // storing.
    m_graphics.UpdateSize();
    return stored;
}

CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(Objects::TICaptureParam* param)
    : TParamButtonBase(param), m_graphics(GetState())
{
    // The switch sets nothing but 0.0 and 1.0, which are the two positions.
    GetBinding().SetPositionsCount(2);
    ConnectGraphics();
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch()
{
    DisconnectGraphics();
}

bool CGUIImageParamToggleSwitch::SetImage(int slot, Graphics::ISharedImageResource* image,
                                          Graphics::ISharedImageResource* mask)
{
    const bool stored = m_graphics.SetImage(slot, image, mask);
    m_graphics.UpdateSize();
    return stored;
}

} // namespace Tessik::DataModel::GUIWidgets
