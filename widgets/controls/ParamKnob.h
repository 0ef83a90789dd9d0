// The image knob: a light widget showing a parameter as one frame of a film strip, and the mouse and
// keyboard controls that drag, scroll, reset and step it. The two controls also drive the text control and
// every other control that edits a parameter like a knob.
#pragma once

#include "core/TimerProvider.h"
#include "gui/LightWidget.h"
#include "gui/NativeTargets.h"
#include "widgets/FineEditDialog.h"
#include "widgets/MultiImageDrawer.h"
#include "widgets/ParamControl.h"
#include "widgets/PushableWidgetState.h"
#include "widgets/controls/UserControls.h"

namespace Tessik::DataModel::GUIWidgets {

// The opener of every skinned control that edits a parameter like a knob: its dialog types into the native
// edit box.
class CNativeParamFineEditOpener : public CParamFineEditOpener
{
public:
    CNativeParamFineEditOpener();
};

// Picks the film strip's frame from the binding's position and its state image from the pushable state.
class CParamKnobGraphics : public Graphics::C2DGraphicsBase
{
public:
    CParamKnobGraphics(Controls::IParamViewer& position, const Core::TIConstValue<PushableWidget::EStateValue>& state);
    ~CParamKnobGraphics() override;

    Graphics::CMultiFilmStripDrawer& GetFilmStrip() { return m_filmStrip; }
    // At least 1.
    void SetFramesCount(int count);
    int GetFramesCount() const { return m_frames; }
    void SetVertical(bool vertical);
    bool SetImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);
    // Takes the film strip's size.
    void UpdateSize();

    void Draw(Graphics::IDrawSurface& surface) override { m_filmStrip.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) const override { return m_filmStrip.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_filmStrip.SetOpacity(opacity); }
    bool IsTransparent() const override { return m_filmStrip.IsTransparent(); }
    // The inner drawer's areas are this drawer's.
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override
    {
        return m_filmStrip.GetRedrawEvent();
    }

private:
    void UpdateFrame();
    void TakeFilmStripSize() { UpdateSize(); }

    Controls::IParamViewer& m_position;
    const Core::TIConstValue<PushableWidget::EStateValue>& m_state;
    Graphics::CMultiFilmStripDrawer m_filmStrip;
    Core::TCommand<CParamKnobGraphics> m_updateCommand{this, &CParamKnobGraphics::UpdateFrame};
    Core::TCommand<CParamKnobGraphics> m_sizeCommand{this, &CParamKnobGraphics::TakeFilmStripSize};
    int m_frames = 2;
};

// Drags along one axis over a pixel range, wheel steps framed by one timed capture, resets by modifier
// click or right button. Each handler first passes the event on to the next target.
class CParamKnobMouseControl : public GUI::CMouseTarget
{
public:
    static constexpr int kDefaultWheelDelayMs = CWheelCapture::kDefaultDelayMs;

    CParamKnobMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget, CPushableWidgetState& state,
                           Controls::IParamControl& control, System::ITimerProvider* timers,
                           CParamFineEditOpener* fineEdit = nullptr);
    CParamKnobMouseControl(const CParamKnobMouseControl&) = delete;
    CParamKnobMouseControl& operator=(const CParamKnobMouseControl&) = delete;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftButtonDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    bool OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

    void SetPixelRange(int range) { m_pixelRange = range; }
    double GetPixelRange() const { return m_pixelRange; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    bool IsHorizontal() const { return m_horizontal; }
    // A framework modifier number: 0 Alt, 3 Control.
    void SetResetModifierKey(int key) { m_resetModifierKey = key; }
    int GetResetModifierKey() const { return m_resetModifierKey; }
    void SetReverseWheel(bool reverse) { m_reverseWheel = reverse; }
    // 0 ends the wheel capture with each notch.
    void SetWheelEndCaptureDelay(int milliseconds) { m_wheel.SetDelay(milliseconds); }
    void SetFineEditEnabled(bool enabled) { m_fineEditEnabled = enabled; }
    bool IsDragging() const { return m_dragging; }
    CRightClickAction& GetRightClick() { return m_rightClick; }

private:
    Core::C2DPoint HostPoint(const GUI::IMouseEvent& event) const;
    double FineFactor() const;

    bool m_fineEditEnabled = true;
    GUI::ILightWidget& m_widget;
    Controls::IParamControl& m_control;
    CPushableWidgetState& m_state;
    bool m_dragging = false;
    bool m_fineAtLastEvent = false;
    int m_resetModifierKey = GUI::kKeyAlt;
    bool m_reverseWheel = false;
    Core::C2DPoint m_dragStart;
    Core::C2DPoint m_lastPoint;
    double m_dragStartPosition = 0;
    double m_pixelRange = 60;
    bool m_horizontal = false;
    CWheelCapture m_wheel;
    CParamFineEditOpener* m_fineEdit;
    CRightClickAction m_rightClick;
};

// Arrow and page keys step the position, '+' and '-' the value whatever the reversal, 'd' resets; one
// capture from an accepted key's press to its release. Only a capture the keys began is ended by them, so
// Shift pressed and released during a drag leaves the drag's capture open.
class CParamKnobKeyboardControl : public GUI::CKeyboardTarget, public virtual Core::IEnable
{
public:
    CParamKnobKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget& widget, Controls::IParamControl& control,
                              CParamFineEditOpener* fineEdit = nullptr);

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool AcceptsKey(const GUI::IKeyEvent& event) override;
    void OnLostFocus(const GUI::IEvent& event) override;

    bool IsEnabled() const override { return m_enabled.IsEnabled(); }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enabled.GetEnableChangedEvent(); }
    void Enable(bool enable) override { m_enabled.Enable(enable); }

    void SetPixelRange(int range) { m_pixelRange = range; }
    void SetFineEditEnabled(bool enabled) { m_fineEditEnabled = enabled; }

private:
    double KeyStep() const;
    void Step(double steps);

    void EndKeyCapture();

    Core::CEnable m_enabled;
    bool m_fineEditEnabled = true;
    Controls::IParamControl& m_control;
    bool m_keyCapture = false;
    double m_pixelRange = 60;
    GUI::ILightWidget& m_widget;
    CParamFineEditOpener* m_fineEdit;
};

// One step of the wheel or the keys: one visible position, or with a continuous count a pixel's worth of
// the range; 0 when neither gives a step.
double ParamStep(const Controls::IParamControl& control, double pixelRange, double fineFactor);

class CGUIImageParamKnob : public GUI::CLightWidget
{
public:
    CGUIImageParamKnob(Objects::TICaptureParam* param, System::ITimerProvider* timers);
    ~CGUIImageParamKnob() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return m_mouseControl; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboardControl; }

    Controls::CParamControl& GetBinding() { return m_binding; }
    CPushableWidgetState& GetState() { return m_state; }
    CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
    CParamKnobMouseControl& GetMouseControl() { return m_mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }
    // Double-click and 'E' open the fine-edit dialog when it is enabled.
    CParamFineEditOpener& GetFineEditOpener() { return m_fineEdit; }

    // Frames of the strip and positions of the binding.
    void SetImagesCount(int count);
    bool SetImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);
    // Frames stacked top to bottom (the default) or left to right.
    void SetImageVertical(bool vertical) { m_graphics.SetVertical(vertical); }
    void SetPixelRange(int range);
    void SetHorizontal(bool horizontal) { m_mouseControl.SetHorizontal(horizontal); }
    void SetFineEditEnabled(bool enabled);

private:
    Controls::CParamControl m_binding;
    CPushableWidgetState m_state;
    CParamKnobGraphics m_graphics;
    CNativeParamFineEditOpener m_fineEdit;
    CParamKnobMouseControl m_mouseControl;
    CParamKnobKeyboardControl m_keyboardControl;
};

} // namespace Tessik::DataModel::GUIWidgets
