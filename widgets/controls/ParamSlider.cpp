/*
 * Turns a press beside the thumb into a jump of the parameter, then hands the same press to the
 * knob's control for dragging. The jump and the drag have to share one scale, so the widget
 * listens to the track's size and passes its usable length on as the pixel range. The mouse and
 * keyboard controls sit in front of the widget's previous targets for the widget's lifetime, and
 * the destructor puts those targets back.
 */
#include "widgets/controls/ParamSlider.h"

#include "widgets/controls/UserControls.h"

namespace Tessik::DataModel::GUIWidgets {

CSkinParamLinearSliderGraphics::CSkinParamLinearSliderGraphics(
    Controls::CBaseParamViewer& position, const Core::TIConstValue<GUI::ILightWidget::EWidgetState>& state)
    : TGUISkinParamLinearMeterGraphics(position, state)
{
    // Called here because a virtual call made in the base constructor cannot reach this class's
    // StateToImageIndex.
    UpdateState();
    UpdateValue();
}

CParamSliderMouseTarget::CParamSliderMouseTarget(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
                                                 Controls::IParamControl& control, CPushableWidgetState& state,
                                                 CSkinParamLinearSliderGraphics* graphics,
                                                 System::ITimerProvider* timers, CParamFineEditOpener* fineEdit)
    : CParamKnobMouseControl(next, widget, state, control, timers, fineEdit), m_widget(widget), m_binding(control),
      m_graphics(graphics)
{
}

void CParamSliderMouseTarget::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    Core::C2DPoint point;
    event.GetPosition(point);
    // The knob's own key: a reset press never jumps first.
    const bool reset = event.IsKeyDown(GetResetModifierKey());
    if (m_graphics != nullptr) {
        const Core::C2DPoint thumb = m_graphics->GetThumbPosition();
        // The thumb tests points in its own coordinates: with the thumb at (50, 0), a press at
        // (58, 6) is tested as (8, 6).
        const bool onThumb = m_graphics->GetThumb().HitTest(Core::C2DPoint(point.x - thumb.x, point.y - thumb.y));
        if (!onThumb && !reset) {
            m_binding.BeginCapture();
            const CMultiBitmapLinearDrawer& track = m_graphics->GetTrack();
            Core::C2DSize size;
            track.GetSize(size);
            const Core::C2DPoint offset = m_graphics->GetTrackOffset();
            const int before = track.GetMarginBefore();
            const int after = track.GetMarginAfter();
            // Stays 0 when the margins leave no usable length, which also avoids dividing by zero.
            double position = 0;
            if (track.IsHorizontal()) {
                // With a width of 220, margins of 10 each and no offset, the length is 200, and a
                // press at x = 60 gives (60 - 10) / 200 = 0.25.
                const int length = size.width - after - before;
                if (length >= 1)
                    position = static_cast<double>(point.x - before - offset.x) / length;
            } else {
                // Vertically, position 1 is at the top, so the after margin is the one subtracted
                // from y. With a height of 220 and margins of 10, y = 60 gives 1 - 50 / 200 =
                // 0.75.
                const int length = size.height - before - after;
                if (length >= 1)
                    position = 1.0 - static_cast<double>(point.y - after - offset.y) / length;
            }
            m_binding.SetPosition(position);
        }
    } else if (!reset) {
        m_binding.BeginCapture();
        Core::C2DSize size;
        m_widget.GetSize(size);
        double position = 0;
        if (IsHorizontal()) {
            if (size.width >= 1)
                position = static_cast<double>(point.x) / size.width;
        } else if (size.height >= 1) {
            position = 1.0 - static_cast<double>(point.y) / size.height;
        }
        m_binding.SetPosition(position);
    }
    // Runs last so that the knob's press handling starts from the position just set; presses on
    // the thumb and reset presses reach it with the parameter untouched.
    CParamKnobMouseControl::OnLeftButtonDown(event);
}

CSkinLinearParamSlider::CSkinLinearParamSlider(Objects::TICaptureParam* param, System::ITimerProvider* timers)
    : m_binding(param), m_state(*this), m_graphics(m_binding, GetWidgetState()),
      m_mouseTarget(NextMouseTarget(*this), *this, m_binding, m_state, &m_graphics, timers, &m_fineEdit),
      m_keyboardControl(NextKeyboardTarget(*this), *this, m_binding, &m_fineEdit)
{
    ChainUserControls(*this, &m_mouseTarget, &m_keyboardControl);
    SetAutoFocus(true);
    ConnectGraphics();
    m_graphics.GetTrack().GetSizeChangedEvent().AddListener(m_trackSizeCommand);
}

CSkinLinearParamSlider::~CSkinLinearParamSlider()
{
    // The listener goes first, then the graphics, then the controls are unchained, so that nothing
    // in the base widget still points at members about to be destroyed.
    m_graphics.GetTrack().GetSizeChangedEvent().RemoveListener(&m_trackSizeCommand);
    DisconnectGraphics();
    ChainUserControls(*this, m_mouseTarget.GetDelegate(), m_keyboardControl.GetDelegate());
}

void CSkinLinearParamSlider::SetOrientation(bool horizontal)
{
    // The track uses the direction for layout and the mouse target for its gestures, so both must
    // agree.
    m_graphics.GetTrack().SetHorizontal(horizontal);
    m_mouseTarget.SetHorizontal(horizontal);
}

void CSkinLinearParamSlider::SetPixelRange(int pixels)
{
    m_mouseTarget.SetPixelRange(pixels);
    m_keyboardControl.SetPixelRange(pixels);
}

void CSkinLinearParamSlider::FitToImages()
{
    // Track and thumb are fitted before the natural size is read, because the widget takes its
    // size from the result.
    m_graphics.GetTrack().FitToImages();
    m_graphics.GetThumb().UpdateSize();
    SetSize(m_graphics.GetNaturalSize());
}

void CSkinLinearParamSlider::OnTrackSizeChanged()
{
    const CMultiBitmapLinearDrawer& track = m_graphics.GetTrack();
    Core::C2DSize size;
    track.GetSize(size);
    // A horizontal track 220 wide with margins of 10 gives a range of 200, the same length the
    // jump divides by.
    SetPixelRange((track.IsHorizontal() ? size.width : size.height) - track.GetMarginBefore() - track.GetMarginAfter());
}

} // namespace Tessik::DataModel::GUIWidgets
