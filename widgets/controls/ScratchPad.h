// Pads: controls that edit up to three parameters as one point. X follows horizontal travel, Y vertical
// travel (upwards increasing), Z the wheel and the '+' and '-' keys. The two user controls here do all
// the editing; the scratch pad, the joystick and the invisible click pad only own and configure them.
#pragma once

#include "core/TimerProvider.h"
#include "gui/LightWidget.h"
#include "gui/NativeTargets.h"
#include "widgets/FineEditDialog.h"
#include "widgets/ParamControl.h"
#include "widgets/PushableWidgetState.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/UserControls.h"

#include <array>

namespace Tessik::DataModel::GUIWidgets {

// The captures one gesture began, ended by that gesture alone: a key released during a drag, or a right
// click during a wheel burst, leaves the other gesture's capture open.
class CGestureCaptures
{
public:
    CGestureCaptures() = default;
    CGestureCaptures(const CGestureCaptures&) = delete;
    CGestureCaptures& operator=(const CGestureCaptures&) = delete;
    ~CGestureCaptures() { End(); }

    void Begin(Core::ICapture& capture);
    void End();
    bool IsOpen() const { return m_count > 0; }

private:
    std::array<Core::ICapture*, 3> m_begun{};
    int m_count = 0;
};

// Drag to move X and Y relative to the press, wheel to step Z in one timed capture per burst, right button
// or a press with the reset modifier to reset all three, double click to type Z. Each handler first passes
// the event on to the next target.
class CScratchPadMouseControl : public GUI::CMouseTarget
{
public:
    static constexpr double kDefaultPixelRange = 40.0;

    // state and timers may be null; without fineEdit no dialog opens.
    CScratchPadMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget, Controls::IParamControl& x,
                            Controls::IParamControl& y, Controls::IParamControl& z, CPushableWidgetState* state,
                            System::ITimerProvider* timers, CParamFineEditOpener* fineEdit = nullptr);
    // Ends the captures of a gesture still under way; the wheel's timer stops with it.
    ~CScratchPadMouseControl() override;
    CScratchPadMouseControl(const CScratchPadMouseControl&) = delete;
    CScratchPadMouseControl& operator=(const CScratchPadMouseControl&) = delete;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftButtonDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    // Always true: no drag and drop starts from a pad.
    bool OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

    // Pixels of travel (notches for Z) over the whole position range; 0 freezes a continuous axis.
    void SetXPixelRange(double pixels) { m_xRange = pixels; }
    void SetYPixelRange(double pixels) { m_yRange = pixels; }
    void SetZPixelRange(double pixels) { m_zRange = pixels; }
    double GetXPixelRange() const { return m_xRange; }
    double GetYPixelRange() const { return m_yRange; }
    double GetZPixelRange() const { return m_zRange; }
    // Off: the double click opens nothing.
    void SetZEnabled(bool enabled) { m_zEnabled = enabled; }
    bool IsZEnabled() const { return m_zEnabled; }
    void SetReverseMouseWheel(bool reverse) { m_reverseWheel = reverse; }
    // A framework modifier number: 0 Alt, 1 Shift, 3 Control.
    void SetResetModifierKey(int key) { m_resetModifierKey = key; }
    int GetResetModifierKey() const { return m_resetModifierKey; }
    // 0 ends the wheel capture with each notch.
    void SetWheelEndCaptureDelay(int milliseconds) { m_wheel.SetDelay(milliseconds); }
    int GetWheelEndCaptureDelay() const { return m_wheel.GetDelay(); }
    bool IsDragging() const { return m_pressed; }

protected:
    GUI::ILightWidget& GetWidget() const { return m_widget; }
    Controls::IParamControl& GetX() const { return m_x; }
    Controls::IParamControl& GetY() const { return m_y; }
    // The drag's captures of X and Y, for a press that writes before the drag starts; the press's own
    // begin then finds them open, and the release ends them.
    void BeginDragCaptures();

private:
    Core::C2DPoint HostPoint(const GUI::IMouseEvent& event) const;

    GUI::ILightWidget& m_widget;
    Controls::IParamControl& m_x;
    Controls::IParamControl& m_y;
    Controls::IParamControl& m_z;
    CPushableWidgetState* m_state;
    bool m_pressed = false;
    bool m_lastFine = false;
    int m_resetModifierKey = GUI::kKeyAlt;
    bool m_reverseWheel = false;
    Core::C2DPoint m_origin;
    Core::C2DPoint m_lastPoint;
    double m_xOrigin = 0;
    double m_yOrigin = 0;
    double m_xRange = kDefaultPixelRange;
    double m_yRange = kDefaultPixelRange;
    double m_zRange = kDefaultPixelRange;
    bool m_zEnabled = true;
    CParamFineEditOpener* m_fineEdit;
    CGestureCaptures m_drag;
    CGestureCaptures m_rightReset;
    CWheelCapture m_wheel;
};

// Arrows step X and Y, page keys step Y by a page, '+' and '-' step Z along its value, 'D' resets all
// three, 'E' types Z, Shift selects fine steps. An arrow or page key's gesture lasts from the first step
// to the release of an accepted key, or to the loss of the focus.
class CScratchPadKeyboardControl : public GUI::CKeyboardTarget, public virtual Core::IEnable
{
public:
    CScratchPadKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget& widget, Controls::IParamControl& x,
                               Controls::IParamControl& y, Controls::IParamControl& z,
                               CParamFineEditOpener* fineEdit = nullptr);

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;
    void OnLostFocus(const GUI::IEvent& event) override;

    bool IsEnabled() const override { return m_enabled.IsEnabled(); }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enabled.GetEnableChangedEvent(); }
    void Enable(bool enable) override { m_enabled.Enable(enable); }

    void SetXPixelRange(double pixels) { m_xRange = pixels; }
    void SetYPixelRange(double pixels) { m_yRange = pixels; }
    void SetZPixelRange(double pixels) { m_zRange = pixels; }
    double GetXPixelRange() const { return m_xRange; }
    double GetYPixelRange() const { return m_yRange; }
    // Off: 'E' opens nothing.
    void SetZEnabled(bool enabled) { m_zEnabled = enabled; }

private:
    void Step(Controls::IParamControl& axis, double steps, double pixels, CGestureCaptures& gesture);

    Core::CEnable m_enabled;
    GUI::ILightWidget& m_widget;
    Controls::IParamControl& m_x;
    Controls::IParamControl& m_y;
    Controls::IParamControl& m_z;
    double m_xRange = CScratchPadMouseControl::kDefaultPixelRange;
    double m_yRange = CScratchPadMouseControl::kDefaultPixelRange;
    double m_zRange = CScratchPadMouseControl::kDefaultPixelRange;
    bool m_zEnabled = true;
    CParamFineEditOpener* m_fineEdit;
    CGestureCaptures m_keys;
};

// What every pad widget holds: the three bindings, the pushable state (pushed while a drag lasts), the
// fine-edit dialog of Z, and the two user controls in front of the widget's own targets. It takes the
// keyboard focus from the mouse. A derived widget adds and connects its graphics.
template <class TMouseControl>
class TParamPadBase : public GUI::CLightWidget
{
public:
    TParamPadBase(Objects::TICaptureParam* x, Objects::TICaptureParam* y, Objects::TICaptureParam* z,
                  System::ITimerProvider* timers)
        : m_x(x), m_y(y), m_z(z), m_state(*this),
          m_mouse(NextMouseTarget(*this), *this, m_x, m_y, m_z, &m_state, timers, &m_fineEdit),
          m_keyboard(NextKeyboardTarget(*this), *this, m_x, m_y, m_z, &m_fineEdit)
    {
        ChainUserControls(*this, &m_mouse, &m_keyboard);
        m_fineEdit.SetEditBoxMaker(&MakeNativeParamFineEditBox);
        SetAutoFocus(true);
    }
    ~TParamPadBase() override { ChainUserControls(*this, m_mouse.GetDelegate(), m_keyboard.GetDelegate()); }

    GUI::CMouseTarget& GetUserMouseTarget() override { return m_mouse; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboard; }

    Controls::CParamControl& GetXBinding() { return m_x; }
    Controls::CParamControl& GetYBinding() { return m_y; }
    Controls::CParamControl& GetZBinding() { return m_z; }
    CPushableWidgetState& GetState() { return m_state; }
    TMouseControl& GetMouseControl() { return m_mouse; }
    const TMouseControl& GetMouseControl() const { return m_mouse; }
    CScratchPadKeyboardControl& GetKeyboardControl() { return m_keyboard; }
    CParamFineEditOpener& GetFineEditOpener() { return m_fineEdit; }

    // Both controls.
    void SetXPixelRange(double pixels)
    {
        m_mouse.SetXPixelRange(pixels);
        m_keyboard.SetXPixelRange(pixels);
    }
    void SetYPixelRange(double pixels)
    {
        m_mouse.SetYPixelRange(pixels);
        m_keyboard.SetYPixelRange(pixels);
    }
    void SetZPixelRange(double pixels)
    {
        m_mouse.SetZPixelRange(pixels);
        m_keyboard.SetZPixelRange(pixels);
    }
    // The fine-edit dialog edits Z: off where there is none.
    void SetZEnabled(bool enabled)
    {
        m_mouse.SetZEnabled(enabled);
        m_keyboard.SetZEnabled(enabled);
    }
    void SetFineEditDialogEnabled(bool enabled) { SetZEnabled(enabled); }

private:
    Controls::CParamControl m_x;
    Controls::CParamControl m_y;
    Controls::CParamControl m_z;
    CPushableWidgetState m_state;
    CParamFineEditOpener m_fineEdit;
    TMouseControl m_mouse;
    CScratchPadKeyboardControl m_keyboard;
};

// An invisible area over which the user drags X and Y as a point and turns the wheel for Z.
class CParamScratchPad : public TParamPadBase<CScratchPadMouseControl>
{
public:
    CParamScratchPad(Objects::TICaptureParam* x, Objects::TICaptureParam* y, Objects::TICaptureParam* z,
                     System::ITimerProvider* timers);
    ~CParamScratchPad() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }

    // The mouse control's ranges, rounded to the nearest integer.
    int GetXPixelRange() const;
    int GetYPixelRange() const;
    int GetZPixelRange() const;

private:
    Graphics::C2DEmptyGraphics m_drawer{true, true};
};

} // namespace Tessik::DataModel::GUIWidgets
