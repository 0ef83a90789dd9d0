/*
 * Turns mouse and keyboard input into position changes of three parameters, X, Y and Z, and
 * brackets the edits with captures so that a gesture has a clear start and end. A left press
 * records the pointer and both positions, and each later drag event computes X and Y from that
 * anchor rather than from the event before it. Arrow keys, typed signs and the wheel instead add a
 * step to the current position. The mouse and keyboard controls act on the same axes but hold
 * separate capture sets, so ending one gesture leaves the other's captures open.
 */
#include "widgets/controls/ScratchPad.h"
#include "widgets/controls/ParamKnob.h"

#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

namespace {

// The travel scale of one axis: 1, or 1 / its fine factor in fine mode.
double FineScale(const Controls::IParamControl& axis, bool fine)
{
    // A factor below 1 counts as no fine mode, which also keeps 0 out of the division. A factor of
    // 10 gives 0.1 in fine mode and 1 otherwise.
    const int factor = axis.GetFineFactor();
    return fine && factor >= 1 ? 1.0 / factor : 1.0;
}

// Reads the mode the axis has now, so callers must set fine mode before asking, as the wheel and
// key handlers do.
double FineScale(const Controls::IParamControl& axis)
{
    return FineScale(axis, axis.IsFineMode());
}

// Each within its own capture, unless another gesture holds it.
void ResetToDefaults(Controls::IParamControl& x, Controls::IParamControl& y, Controls::IParamControl& z)
{
    // All three captures open before the first value changes, and the destructor closes them after
    // the last. An axis that Begin skips is still reset.
    CGestureCaptures reset;
    reset.Begin(x);
    reset.Begin(y);
    reset.Begin(z);
    x.SetToDefault();
    y.SetToDefault();
    z.SetToDefault();
}

bool IsLetter(const GUI::IKeyEvent& event, char lower)
{
    // The second test needs a lower-case ASCII letter: for 'd', 100 - 97 + 65 gives 68, which is
    // 'D'.
    const char c = event.GetCharacter();
    return c == lower || c == static_cast<char>(lower - 'a' + 'A');
}

} // namespace

void CGestureCaptures::Begin(Core::ICapture& capture)
{
    // Held by another gesture (or begun here already): that gesture ends it.
    if (capture.IsCaptured() || m_count == static_cast<int>(m_begun.size()))
        return;
    // Only captures begun here are stored, since End must close exactly those.
    capture.BeginCapture();
    m_begun[m_count++] = &capture;
}

void CGestureCaptures::End()
{
    // The count is cleared before the calls, so an End reached again from within EndCapture, or
    // later from the destructor, finds nothing to close twice.
    const int count = m_count;
    m_count = 0;
    for (int i = 0; i < count; ++i)
        m_begun[i]->EndCapture();
}

// Mouse control

CScratchPadMouseControl::CScratchPadMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
                                                 Controls::IParamControl& x, Controls::IParamControl& y,
                                                 Controls::IParamControl& z, CPushableWidgetState* state,
                                                 System::ITimerProvider* timers, CParamFineEditOpener* fineEdit)
    : CMouseTarget(next), m_widget(widget), m_x(x), m_y(y), m_z(z), m_state(state), m_fineEdit(fineEdit),
      m_wheel(z, timers)
{
}

CScratchPadMouseControl::~CScratchPadMouseControl() = default;

// Adds the widget's host position to the event's point, so the distance between two events also
// takes in a move of the widget itself. A point at 5 in a widget at 100 gives 105.
Core::C2DPoint CScratchPadMouseControl::HostPoint(const GUI::IMouseEvent& event) const
{
    Core::C2DPoint point;
    Core::C2DPoint host;
    event.GetPosition(point);
    m_widget.GetHostPosition(host);
    return Core::C2DPoint(point.x + host.x, point.y + host.y);
}

void CScratchPadMouseControl::BeginDragCaptures()
{
    m_drag.Begin(m_x);
    m_drag.Begin(m_y);
}

void CScratchPadMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDown(event);
    // Returns before m_pressed is set, so a drag after a reset press moves nothing and its release
    // has no drag to end.
    if (event.IsKeyDown(m_resetModifierKey)) {
        ResetToDefaults(m_x, m_y, m_z);
        return;
    }
    m_pressed = true;
    m_xOrigin = m_x.GetPosition();
    m_yOrigin = m_y.GetPosition();
    m_origin = m_lastPoint = HostPoint(event);
    const bool fine = event.IsKeyDown(GUI::kKeyShift);
    m_x.SetFineMode(fine);
    m_y.SetFineMode(fine);
    // Stores what the axes report, not the Shift key, because OnMouseDrag compares the same
    // expression to detect a change of mode.
    m_lastFine = m_x.IsFineMode() || m_y.IsFineMode();
    BeginDragCaptures();
    if (m_state != nullptr && !m_state->IsPushed())
        m_state->SetPushed(true);
}

bool CScratchPadMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnMouseDrag(event);
    // Without a press that started a drag there is no valid anchor to measure from.
    if (!m_pressed)
        return true;
    const bool shift = event.IsKeyDown(GUI::kKeyShift);
    m_x.SetFineMode(shift);
    m_y.SetFineMode(shift);
    const bool fine = m_x.IsFineMode() || m_y.IsFineMode();
    if (fine != m_lastFine) {
        // Re-anchored where the pointer is, so that pressing or releasing Shift never makes the point jump.
        m_origin = m_lastPoint;
        // The positions are read back from the axes, so the new anchor starts from where they
        // really stand. The travel since the last point then counts at the new scale.
        m_xOrigin = m_x.GetPosition();
        m_yOrigin = m_y.GetPosition();
    }
    // With a range of 40, moving 10 pixels right adds 10 / 40 = 0.25 to X; a fine factor of 10
    // makes that 0.025. Both axes use the joint flag, so one axis in fine mode slows both.
    const double kx = FineScale(m_x, fine);
    const double ky = FineScale(m_y, fine);
    const Core::C2DPoint point = HostPoint(event);
    if (m_xRange != 0)
        m_x.SetPosition((point.x - m_origin.x) * kx / m_xRange + m_xOrigin);
    // The difference is taken the other way round from X, since pixel rows count downwards and
    // moving up must raise Y.
    if (m_yRange != 0)
        m_y.SetPosition((m_origin.y - point.y) * ky / m_yRange + m_yOrigin);
    m_lastFine = fine;
    m_lastPoint = point;
    return true;
}

void CScratchPadMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonUp(event);
    // The flag guards the pushed state and the captures; fine mode below follows Shift even when
    // no drag was under way.
    if (m_pressed) {
        m_pressed = false;
        if (m_state != nullptr && m_state->IsPushed())
            m_state->SetPushed(false);
        m_drag.End();
    }
    const bool shift = event.IsKeyDown(GUI::kKeyShift);
    m_x.SetFineMode(shift);
    m_y.SetFineMode(shift);
}

void CScratchPadMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonDown(event);
    // These captures stay open until the right button is released. An axis held by another gesture
    // is reset too, but its capture is left to that gesture.
    m_rightReset.Begin(m_x);
    m_x.SetToDefault();
    m_rightReset.Begin(m_y);
    m_y.SetToDefault();
    m_rightReset.Begin(m_z);
    m_z.SetToDefault();
}

void CScratchPadMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonUp(event);
    m_rightReset.End();
}

void CScratchPadMouseControl::OnLeftButtonDoubleClick(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDoubleClick(event);
    if (!m_zEnabled || m_fineEdit == nullptr)
        return;
    Core::C2DPoint point;
    event.GetPosition(point);
    m_fineEdit->Open(m_z, m_widget, point);
}

void CScratchPadMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
    CMouseTarget::OnMouseWheel(event);
    // Must come before FineScale(m_z), which reads the mode. It is switched off again after the
    // write, so the wheel leaves Z in normal mode.
    m_z.SetFineMode(event.IsKeyDown(GUI::kKeyShift));
    const int notches = m_reverseWheel ? -event.GetWheelDelta() : event.GetWheelDelta();
    const double step = notches * ParamStep(m_z, m_zRange, FineScale(m_z));
    m_wheel.BeginStep();
    m_z.SetPosition(m_z.GetPosition() + step);
    m_z.SetFineMode(false);
    m_wheel.EndStep();
}

// Keyboard control

CScratchPadKeyboardControl::CScratchPadKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget& widget,
                                                       Controls::IParamControl& x, Controls::IParamControl& y,
                                                       Controls::IParamControl& z, CParamFineEditOpener* fineEdit)
    : CKeyboardTarget(next), m_widget(widget), m_x(x), m_y(y), m_z(z), m_fineEdit(fineEdit)
{
}

// Also consulted by OnKeyUp to decide whether a release ends the key gesture, so widening the
// accepted set changes when captures close.
bool CScratchPadKeyboardControl::AcceptsKey(const GUI::IKeyEvent& event)
{
    if (IsEnabled()) {
        const int code = event.GetKeyCode();
        if (code >= GUI::Keys::kArrowUp && code <= GUI::Keys::kPageDown)
            return true;
        if (code == GUI::Keys::kCharacter) {
            const char c = event.GetCharacter();
            if (c == '+' || c == '-' || IsLetter(event, 'd') || IsLetter(event, 'e'))
                return true;
        }
    }
    return CKeyboardTarget::AcceptsKey(event);
}

void CScratchPadKeyboardControl::Step(Controls::IParamControl& axis, double steps, double pixels,
                                      CGestureCaptures& gesture)
{
    // A held key calls this repeatedly; Begin does nothing while the axis is captured, so the
    // repeats share one capture.
    gesture.Begin(axis);
    axis.SetPosition(axis.GetPosition() + ParamStep(axis, pixels, FineScale(axis)) * steps);
}

void CScratchPadKeyboardControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    CKeyboardTarget::OnKeyDown(event);
    if (!IsEnabled())
        return;
    const bool shift = event.IsKeyDown(GUI::kKeyShift);
    m_x.SetFineMode(shift);
    m_y.SetFineMode(shift);
    m_z.SetFineMode(shift);
    // The repeat count multiplies the step: 3 repeats with a page factor of 10 move Y by 30 steps
    // in one write.
    const double n = event.GetRepeatCount();
    switch (event.GetKeyCode()) {
    case GUI::Keys::kArrowUp:
        Step(m_y, n, m_yRange, m_keys);
        break;
    case GUI::Keys::kArrowDown:
        Step(m_y, -n, m_yRange, m_keys);
        break;
    case GUI::Keys::kArrowLeft:
        Step(m_x, -n, m_xRange, m_keys);
        break;
    case GUI::Keys::kArrowRight:
        Step(m_x, n, m_xRange, m_keys);
        break;
    case GUI::Keys::kPageUp:
        Step(m_y, n * m_y.GetPageStepFactor(), m_yRange, m_keys);
        break;
    case GUI::Keys::kPageDown:
        Step(m_y, -n * m_y.GetPageStepFactor(), m_yRange, m_keys);
        break;
    case GUI::Keys::kCharacter: {
        // '+' and '-' follow the value, whichever way the position runs on screen. A character comes
        // without a release of its own, so each is a gesture by itself.
        const double up = m_z.IsReverse() ? -n : n;
        // Closed on leaving this block. 'D' and 'E' leave it empty: the reset brings its own
        // captures.
        CGestureCaptures typed;
        if (event.GetCharacter() == '+')
            Step(m_z, up, m_zRange, typed);
        else if (event.GetCharacter() == '-')
            Step(m_z, -up, m_zRange, typed);
        else if (IsLetter(event, 'd'))
            ResetToDefaults(m_x, m_y, m_z);
        else if (IsLetter(event, 'e') && m_zEnabled && m_fineEdit != nullptr) {
            // A key has no pointer position, so the dialog opens at the widget's middle: (40, 20)
            // for a size of 80 by 40.
            Core::C2DSize size;
            m_widget.GetSize(size);
            m_fineEdit->Open(m_z, m_widget, Core::C2DPoint(size.width / 2, size.height / 2));
        }
        break;
    }
    default:
        break;
    }
}

void CScratchPadKeyboardControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    CKeyboardTarget::OnKeyUp(event);
    if (!IsEnabled())
        return;
    // Any accepted key closes the whole set. With two arrows held, the first release ends both
    // captures, and the next repeat of the other opens a new one.
    if (AcceptsKey(event))
        m_keys.End();
    const bool shift = event.IsKeyDown(GUI::kKeyShift);
    m_x.SetFineMode(shift);
    m_y.SetFineMode(shift);
    m_z.SetFineMode(shift);
}

void CScratchPadKeyboardControl::OnLostFocus(const GUI::IEvent& event)
{
    // A key whose release goes elsewhere must not leave its gesture open.
    m_keys.End();
    CKeyboardTarget::OnLostFocus(event);
}

// The pad

CParamScratchPad::CParamScratchPad(Objects::TICaptureParam* x, Objects::TICaptureParam* y, Objects::TICaptureParam* z,
                                   System::ITimerProvider* timers)
    : TParamPadBase(x, y, z, timers)
{
    // Done here and not in the base, because m_drawer does not exist yet while the base
    // constructor runs.
    ConnectGraphics();
}

CParamScratchPad::~CParamScratchPad()
{
    // The drawer is destroyed right after this body, so it must be disconnected first.
    DisconnectGraphics();
}

int CParamScratchPad::GetXPixelRange() const
{
    // Adding 0.5 before the truncating cast rounds ranges of zero or more: 40.4 gives 40, 40.5
    // gives 41.
    return static_cast<int>(GetMouseControl().GetXPixelRange() + 0.5);
}

int CParamScratchPad::GetYPixelRange() const
{
    return static_cast<int>(GetMouseControl().GetYPixelRange() + 0.5);
}

int CParamScratchPad::GetZPixelRange() const
{
    return static_cast<int>(GetMouseControl().GetZPixelRange() + 0.5);
}

} // namespace Tessik::DataModel::GUIWidgets
