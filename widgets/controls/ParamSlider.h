// The image slider: a thumb moved along a track, horizontally or vertically. A press on the track beside
// the thumb first jumps the parameter to the point under the mouse; the knob's drag then continues from
// there with a pixel range equal to the track's usable length, so the thumb follows the mouse.
#pragma once

#include "widgets/controls/LinearMeter.h"
#include "widgets/controls/ParamKnob.h"

namespace Tessik::DataModel::GUIWidgets {

// The widget's own four states: disabled, normal, focused, mouse over.
class CSkinParamLinearSliderGraphics
    : public TGUISkinParamLinearMeterGraphics<GUI::ILightWidget::EWidgetState, 4, GUI::ILightWidget::EWidgetState>
{
public:
    CSkinParamLinearSliderGraphics(Controls::CBaseParamViewer& position,
                                   const Core::TIConstValue<GUI::ILightWidget::EWidgetState>& state);

protected:
    int StateToImageIndex(GUI::ILightWidget::EWidgetState state) const override { return state; }
};

// Without graphics (the invisible slider) the jump is measured over the whole widget.
class CParamSliderMouseTarget : public CParamKnobMouseControl
{
public:
    CParamSliderMouseTarget(GUI::IMouseTarget* next, GUI::ILightWidget& widget, Controls::IParamControl& control,
                            CPushableWidgetState& state, CSkinParamLinearSliderGraphics* graphics,
                            System::ITimerProvider* timers, CParamFineEditOpener* fineEdit = nullptr);

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;

private:
    GUI::ILightWidget& m_widget;
    Controls::IParamControl& m_binding;
    CSkinParamLinearSliderGraphics* m_graphics;
};

class CSkinLinearParamSlider : public GUI::CLightWidget
{
public:
    CSkinLinearParamSlider(Objects::TICaptureParam* param, System::ITimerProvider* timers);
    ~CSkinLinearParamSlider() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return m_mouseTarget; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboardControl; }

    Controls::CParamControl& GetBinding() { return m_binding; }
    CPushableWidgetState& GetState() { return m_state; }
    CSkinParamLinearSliderGraphics& GetSliderGraphics() { return m_graphics; }
    CParamSliderMouseTarget& GetSliderMouseTarget() { return m_mouseTarget; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }
    // Double-click and 'E' open the fine-edit dialog when it is enabled.
    CParamFineEditOpener& GetFineEditOpener() { return m_fineEdit; }

    void SetOrientation(bool horizontal);
    // Lasts until the track's size changes next.
    void SetPixelRange(int pixels);
    // The track and thumb fitted to their images, and the widget to both.
    void FitToImages();

protected:
    virtual void OnTrackSizeChanged();

private:
    void TrackSizeChanged() { OnTrackSizeChanged(); }

    Controls::CParamControl m_binding;
    CPushableWidgetState m_state;
    CSkinParamLinearSliderGraphics m_graphics;
    CNativeParamFineEditOpener m_fineEdit;
    CParamSliderMouseTarget m_mouseTarget;
    CParamKnobKeyboardControl m_keyboardControl;
    Core::TCommand<CSkinLinearParamSlider> m_trackSizeCommand{this, &CSkinLinearParamSlider::TrackSizeChanged};
};

} // namespace Tessik::DataModel::GUIWidgets
