// The image joystick: a handle image inside an area, its horizontal place showing X and its vertical
// place Y (upwards increasing); Z has no place and follows the wheel and the '+' and '-' keys. Only the
// handle takes the mouse, and it moves with the mouse pixel for pixel: the pad controls' pixel ranges
// are kept equal to the handle's travel.
#pragma once

#include "widgets/ImageCatalog.h"
#include "widgets/controls/LinearMeter.h"
#include "widgets/controls/ScratchPad.h"

namespace Tessik::DataModel::GUIWidgets {

class CImageJoystickGraphics : public CAreaRedrawGraphics
{
public:
    CImageJoystickGraphics(const Core::TIConstValue<PushableWidget::EStateValue>& state, Controls::IParamViewer& x,
                           Controls::IParamViewer& y);
    ~CImageJoystickGraphics() override;

    // Slots follow the state values; takes image and mask.
    bool SetHandleImage(int state, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);
    // Kept between the handle's centre and the edges.
    void SetHorizontalMargin(int pixels);
    void SetVerticalMargin(int pixels);
    int GetHorizontalMargin() const { return m_hMargin; }
    int GetVerticalMargin() const { return m_vMargin; }
    Core::IEventProvider& GetMarginsChangedEvent() { return m_marginsChanged; }
    // The box that stands for the handle; a component of -1 takes the normal image's.
    void SetHandleSize(const Core::C2DSize& size) { m_handleSize = size; }
    Core::C2DSize GetHandleBoxSize() const;
    // The box's top-left corner for the current positions.
    Core::C2DPoint GetHandlePosition() const;

    void Draw(Graphics::IDrawSurface& surface) override;
    // Only the handle: its box, or the image's own hit test when the box is the image's.
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override { return m_images.SetOpacity(m_state.GetValue(), opacity); }
    bool IsTransparent() const override { return true; }

private:
    // The image's corner: a box of another size meets the image at the bottom-right corners.
    Core::C2DPoint ImagePosition(const Core::C2DPoint& handle) const;
    // The box and the image around it.
    Core::C2DRectangle HandleArea(const Core::C2DPoint& handle) const;
    void OnHandleMoved();
    void OnStateChanged() { RedrawAll(); }

    Core::C2DPoint m_lastHandle;
    Graphics::CDynamicImageCatalog m_images{5};
    const Core::TIConstValue<PushableWidget::EStateValue>& m_state;
    Controls::IParamViewer& m_x;
    Controls::IParamViewer& m_y;
    int m_hMargin = 0;
    int m_vMargin = 0;
    Core::TCommand<CImageJoystickGraphics> m_moveCommand{this, &CImageJoystickGraphics::OnHandleMoved};
    Core::TCommand<CImageJoystickGraphics> m_redrawCommand{this, &CImageJoystickGraphics::OnStateChanged};
    Core::CEventProvider m_marginsChanged;
    Core::C2DSize m_handleSize{-1, -1};
};

class CGUIImageParamJoystick : public TParamPadBase<CScratchPadMouseControl>
{
public:
    // Any parameter may be null.
    CGUIImageParamJoystick(Objects::TICaptureParam* x, Objects::TICaptureParam* y, Objects::TICaptureParam* z,
                           System::ITimerProvider* timers);
    ~CGUIImageParamJoystick() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    CImageJoystickGraphics& GetJoystickGraphics() { return m_graphics; }

private:
    // The pixel ranges are the travel of the handle's centre.
    void OnHandleAreaChanged();

    CImageJoystickGraphics m_graphics;
    Core::TCommand<CGUIImageParamJoystick> m_areaCommand{this, &CGUIImageParamJoystick::OnHandleAreaChanged};
};

} // namespace Tessik::DataModel::GUIWidgets
