/*
 * Turns drags, wheel notches and keys into positions of one parameter, and shows that position as
 * a frame of a film strip. The mouse and keyboard controls write to the shared parameter control;
 * its position event then leads back to the graphics, which choose the frame, so input code never
 * touches the picture. Edits are framed by BeginCapture and EndCapture, and whoever began a
 * capture must end it. Fine mode lives in the parameter control too, so handlers set it from Shift
 * before they work out a step. The widget at the end owns all these parts and hooks the controls
 * into its base's targets.
 */
#include "widgets/controls/ParamKnob.h"
#include "widgets/controls/NativeEditBox.h"

#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

namespace {

// Image slots in the strip, one per state: UpdateFrame uses the state's value directly as the
// image index. This is not the number of frames.
constexpr int kAllStates = 5;

// Matches either case. The argument must be a lower-case letter, since the capital is found by
// offset: 'd' gives 3 + 'A', which is 'D'.
bool IsCharacter(const GUI::IKeyEvent& event, char lower)
{
    if (event.GetKeyCode() != GUI::Keys::kCharacter)
        return false;
    const char c = event.GetCharacter();
    return c == lower || c == static_cast<char>(lower - 'a' + 'A');
}

} // namespace

CNativeParamFineEditOpener::CNativeParamFineEditOpener()
{
    SetEditBoxMaker(&MakeNativeParamFineEditBox);
}

// Visible positions take precedence over the pixel range, and the fine factor plays no part in
// them: with 5 positions a step is 1/4, Shift or not. Without positions, a range of 60 and a
// factor of 0.1 give 0.1 / 60, about 0.0017.
double ParamStep(const Controls::IParamControl& control, double pixelRange, double fineFactor)
{
    const double visible = control.GetVisiblePositionsCount();
    if (visible > 0)
        // One position, or none at all: a single position has no neighbour (and 1 / 0 is no step).
        return visible > 1 ? 1.0 / (visible - 1) : 0.0;
    // A range of 0 means that a continuous parameter has no step; the drop-down control passes 0
    // for just that.
    if (pixelRange != 0)
        return fineFactor / pixelRange;
    return 0.0;
}

// Graphics

CParamKnobGraphics::CParamKnobGraphics(Controls::IParamViewer& position,
                                       const Core::TIConstValue<PushableWidget::EStateValue>& state)
    : m_position(position), m_state(state)
{
    // One command serves both events, because UpdateFrame reads position and state afresh
    // whichever of them changed.
    m_position.GetPositionChangedEvent().AddListener(m_updateCommand);
    m_state.GetValueChangedEvent().AddListener(m_updateCommand);
    m_filmStrip.GetSizeChangedEvent().AddListener(m_sizeCommand);
    m_filmStrip.SetFramesCount(m_frames);
    UpdateFrame();
}

CParamKnobGraphics::~CParamKnobGraphics()
{
    // The position and the state are only referenced here, so their events must let go of the
    // commands before these members are destroyed.
    m_filmStrip.GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
    m_state.GetValueChangedEvent().RemoveListener(&m_updateCommand);
    m_position.GetPositionChangedEvent().RemoveListener(&m_updateCommand);
}

void CParamKnobGraphics::SetFramesCount(int count)
{
    // A count below 1 would make the factor in UpdateFrame negative; with exactly 1 the factor is
    // 0 and frame 0 always shows.
    m_frames = count < 1 ? 1 : count;
    m_filmStrip.SetFramesCount(m_frames);
    // The same position can mean another frame now: 0.5 is frame 1 of 2 but frame 5 of 11.
    UpdateFrame();
}

void CParamKnobGraphics::SetVertical(bool vertical)
{
    m_filmStrip.SetVertical(vertical);
}

bool CParamKnobGraphics::SetImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask)
{
    const bool stored = m_filmStrip.SetImage(slot, image, mask);
    m_filmStrip.UpdateSize();
    m_filmStrip.Invalidate();
    return stored;
}

void CParamKnobGraphics::UpdateSize()
{
    Core::C2DSize size;
    SetSize(m_filmStrip.GetSize(size));
}

void CParamKnobGraphics::UpdateFrame()
{
    // Rounds to the nearest frame by adding 0.5 before the cast cuts off the fraction. With 5
    // frames, 0.6 gives 2.9 and so frame 2, and position 1 gives 4.5 and so frame 4, the last.
    m_filmStrip.SetFrameIndex(static_cast<int>(m_position.GetPosition() * (m_frames - 1) + 0.5));
    m_filmStrip.SetImageIndex(m_state.GetValue());
}

// Mouse control

CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
                                               CPushableWidgetState& state, Controls::IParamControl& control,
                                               System::ITimerProvider* timers, CParamFineEditOpener* fineEdit)
    : CMouseTarget(next), m_widget(widget), m_control(control), m_state(state), m_wheel(control, timers),
      m_fineEdit(fineEdit)
{
}

// Drag distances are taken between points with the widget's host position added, so they do not
// depend on where the widget itself stands at each event.
Core::C2DPoint CParamKnobMouseControl::HostPoint(const GUI::IMouseEvent& event) const
{
    Core::C2DPoint point;
    Core::C2DPoint host;
    event.GetPosition(point);
    m_widget.GetHostPosition(host);
    return Core::C2DPoint(point.x + host.x, point.y + host.y);
}

// The multiplier for continuous steps and drags: a ratio of 10 gives 0.1 in fine mode. A ratio of
// 0 or less counts as no refinement, which also avoids dividing by zero.
double CParamKnobMouseControl::FineFactor() const
{
    const int ratio = m_control.GetFineFactor();
    return m_control.IsFineMode() && ratio > 0 ? 1.0 / ratio : 1.0;
}

void CParamKnobMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDown(event);
    m_control.SetFineMode(event.IsKeyDown(GUI::kKeyShift));
    // The reset is a complete gesture of its own. As m_dragging stays false, the moves and the
    // release that follow neither change the value nor end a capture.
    if (event.IsKeyDown(m_resetModifierKey)) {
        m_control.BeginCapture();
        m_control.SetToDefault();
        m_control.EndCapture();
        return;
    }
    m_dragging = true;
    // The drag works from this fixed start, not from event to event, so rounding cannot add up
    // along the way.
    m_dragStartPosition = m_control.GetPosition();
    m_dragStart = m_lastPoint = HostPoint(event);
    m_fineAtLastEvent = m_control.IsFineMode();
    m_control.BeginCapture();
    m_state.SetPushed(true);
}

bool CParamKnobMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnMouseDrag(event);
    if (!m_dragging)
        return true;
    m_control.SetFineMode(event.IsKeyDown(GUI::kKeyShift));
    const bool fine = m_control.IsFineMode();
    if (fine != m_fineAtLastEvent) {
        // Re-anchored where the pointer is, so that pressing or releasing Shift never makes the value jump.
        m_dragStart = m_lastPoint;
        // m_lastPoint still holds the previous event's point here, so the movement since then
        // already counts with the new factor.
        m_dragStartPosition = m_control.GetPosition();
    }
    const double factor = FineFactor();
    const Core::C2DPoint point = HostPoint(event);
    // Upwards increases, as screen y grows downwards. From 0.5 with a range of 60, 15 pixels up
    // give 0.5 + 15 / 60 = 0.75, or 0.525 in fine mode with a ratio of 10. A range of 0 switches
    // dragging off.
    if (m_pixelRange != 0) {
        if (m_horizontal && point.x != m_dragStart.x)
            m_control.SetPosition(m_dragStartPosition + (point.x - m_dragStart.x) * factor / m_pixelRange);
        else if (!m_horizontal && point.y != m_dragStart.y)
            m_control.SetPosition(m_dragStartPosition + (m_dragStart.y - point.y) * factor / m_pixelRange);
    }
    m_fineAtLastEvent = fine;
    m_lastPoint = point;
    return true;
}

void CParamKnobMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonUp(event);
    m_control.SetFineMode(event.IsKeyDown(GUI::kKeyShift));
    // The flag is copied and cleared first, so anything that runs on EndCapture already finds
    // IsDragging() false and the state released.
    const bool dragged = m_dragging;
    m_dragging = false;
    m_state.SetPushed(false);
    // Only the gesture the press began: a release whose press went elsewhere would end the fine-edit window's.
    if (dragged)
        m_control.EndCapture();
}

void CParamKnobMouseControl::OnLeftButtonDoubleClick(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDoubleClick(event);
    if (!m_fineEditEnabled || m_fineEdit == nullptr)
        return;
    Core::C2DPoint point;
    event.GetPosition(point);
    m_fineEdit->Open(m_control, m_widget, point);
}

// The reset happens on the press, but its capture stays open until the release. Press() and
// Release() decide together whether this pair counts, which keeps begin and end matched.
void CParamKnobMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonDown(event);
    if (!m_rightClick.Press())
        return;
    m_control.BeginCapture();
    m_control.SetToDefault();
}

void CParamKnobMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonUp(event);
    if (m_rightClick.Release())
        m_control.EndCapture();
}

void CParamKnobMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
    CMouseTarget::OnMouseWheel(event);
    m_control.SetFineMode(event.IsKeyDown(GUI::kKeyShift));
    const int notches = m_reverseWheel ? -event.GetWheelDelta() : event.GetWheelDelta();
    // Must follow SetFineMode, which FineFactor reads. Two notches over 5 visible positions move
    // by 0.5; one notch over a continuous range of 60 moves by 1/60.
    const double step = notches * ParamStep(m_control, m_pixelRange, FineFactor());
    m_wheel.BeginStep();
    m_control.SetPosition(m_control.GetPosition() + step);
    // A wheel has no release event that could leave fine mode later, so it is left within the same
    // notch.
    m_control.SetFineMode(false);
    m_wheel.EndStep();
}

// Keyboard control

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget& widget,
                                                     Controls::IParamControl& control, CParamFineEditOpener* fineEdit)
    : CKeyboardTarget(next), m_control(control), m_widget(widget), m_fineEdit(fineEdit)
{
}

bool CParamKnobKeyboardControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    if (!IsEnabled())
        return CKeyboardTarget::AcceptsKey(event);
    switch (event.GetKeyCode()) {
    // Shift steps nothing, but its press and release must arrive here to switch fine mode.
    case GUI::Keys::kShift:
    case GUI::Keys::kArrowUp:
    case GUI::Keys::kArrowDown:
    case GUI::Keys::kArrowLeft:
    case GUI::Keys::kArrowRight:
    case GUI::Keys::kPageUp:
    case GUI::Keys::kPageDown:
        return true;
    case GUI::Keys::kCharacter: {
        const char c = event.GetCharacter();
        if (c == '+' || c == '-' || IsCharacter(event, 'd') || IsCharacter(event, 'e'))
            return true;
        break;
    }
    default:
        break;
    }
    return CKeyboardTarget::AcceptsKey(event);
}

double CParamKnobKeyboardControl::KeyStep() const
{
    const int ratio = m_control.GetFineFactor();
    const double factor = m_control.IsFineMode() && ratio > 0 ? 1.0 / ratio : 1.0;
    return ParamStep(m_control, m_pixelRange, factor);
}

void CParamKnobKeyboardControl::EndKeyCapture()
{
    // Makes a second call harmless, as when the focus goes after the key was already released.
    if (!m_keyCapture)
        return;
    m_keyCapture = false;
    m_control.EndCapture();
}

void CParamKnobKeyboardControl::Step(double steps)
{
    // Key repeats find the capture already open and do not nest another. If a drag holds it,
    // m_keyCapture stays false and the key's release leaves it alone.
    if (!m_control.IsCaptured()) {
        m_control.BeginCapture();
        m_keyCapture = true;
    }
    m_control.SetPosition(m_control.GetPosition() + KeyStep() * steps);
}

void CParamKnobKeyboardControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    CKeyboardTarget::OnKeyDown(event);
    if (!IsEnabled())
        return;
    // Set before any step, because KeyStep reads the mode.
    m_control.SetFineMode(event.IsKeyDown(GUI::kKeyShift));
    // One event can stand for several repeats: 3 repeats over 5 visible positions move by 0.75.
    // Page keys multiply this further by the page factor.
    const double repeat = event.GetRepeatCount();
    switch (event.GetKeyCode()) {
    case GUI::Keys::kArrowUp:
    case GUI::Keys::kArrowRight:
        Step(repeat);
        break;
    case GUI::Keys::kArrowDown:
    case GUI::Keys::kArrowLeft:
        Step(-repeat);
        break;
    case GUI::Keys::kPageUp:
        Step(repeat * m_control.GetPageStepFactor());
        break;
    case GUI::Keys::kPageDown:
        Step(-repeat * m_control.GetPageStepFactor());
        break;
    case GUI::Keys::kCharacter:
        if (event.GetCharacter() == '+')
            Step(m_control.IsReverse() ? -repeat : repeat);
        else if (event.GetCharacter() == '-')
            Step(m_control.IsReverse() ? repeat : -repeat);
        else if (IsCharacter(event, 'e') && m_fineEditEnabled && m_fineEdit != nullptr)
            m_fineEdit->Open(m_control, m_widget, Core::C2DPoint());
        else if (IsCharacter(event, 'd')) {
            // Does not go through Step, so no key capture is left for the release to end.
            m_control.BeginCapture();
            m_control.SetToDefault();
            m_control.EndCapture();
        }
        break;
    default:
        break;
    }
}

void CParamKnobKeyboardControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    CKeyboardTarget::OnKeyUp(event);
    if (!IsEnabled())
        return;
    m_control.SetFineMode(event.IsKeyDown(GUI::kKeyShift));
    // The release of any accepted key ends the capture, even while another is held; the next
    // repeat of that one begins a new capture.
    if (AcceptsKey(event))
        EndKeyCapture();
}

void CParamKnobKeyboardControl::OnLostFocus(const GUI::IEvent& event)
{
    CKeyboardTarget::OnLostFocus(event);
    // Not tied to IsEnabled(), so a capture begun before the control was disabled still ends here.
    EndKeyCapture();
}

// The widget

CGUIImageParamKnob::CGUIImageParamKnob(Objects::TICaptureParam* param, System::ITimerProvider* timers)
    : m_binding(param), m_state(*this), m_graphics(m_binding, m_state),
      m_mouseControl(CLightWidget::GetUserMouseTarget().GetDelegate(), *this, m_state, m_binding, timers, &m_fineEdit),
      m_keyboardControl(CLightWidget::GetUserKeyboardTarget().GetDelegate(), *this, m_binding, &m_fineEdit)
{
    // The base's user targets call these controls, which pass every event on to what was there before.
    CLightWidget::GetUserMouseTarget().SetDelegate(&m_mouseControl);
    // The qualified call is essential: this class overrides the getter to return its own control,
    // which would otherwise become its own delegate.
    CLightWidget::GetUserKeyboardTarget().SetDelegate(&m_keyboardControl);
    ConnectGraphics();
    SetAutoFocus(true);
    m_graphics.GetFilmStrip().SetCount(kAllStates);
    m_binding.SetPositionsCount(2);
    m_graphics.SetFramesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob()
{
    DisconnectGraphics();
    // The base's targets outlive these members, so they get back the delegates that the controls
    // were passing events to.
    CLightWidget::GetUserKeyboardTarget().SetDelegate(m_keyboardControl.GetDelegate());
    CLightWidget::GetUserMouseTarget().SetDelegate(m_mouseControl.GetDelegate());
}

void CGUIImageParamKnob::SetImagesCount(int count)
{
    m_graphics.GetFilmStrip().SetCount(kAllStates);
    // Positions and frames share one count, so each position has its own frame: with 5, position
    // 0.25 shows frame 1.
    m_binding.SetPositionsCount(count);
    m_graphics.SetFramesCount(count);
}

bool CGUIImageParamKnob::SetImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask)
{
    return m_graphics.SetImage(slot, image, mask);
}

void CGUIImageParamKnob::SetPixelRange(int range)
{
    // Each control keeps its own copy of the range; setting both keeps drag, wheel and key steps
    // in proportion.
    m_mouseControl.SetPixelRange(range);
    m_keyboardControl.SetPixelRange(range);
}

void CGUIImageParamKnob::SetFineEditEnabled(bool enabled)
{
    m_mouseControl.SetFineEditEnabled(enabled);
    m_keyboardControl.SetFineEditEnabled(enabled);
}

} // namespace Tessik::DataModel::GUIWidgets
