// The mouse coordinates pad: an invisible area that writes where the pointer is over it, as display
// positions from 0 at the left and bottom to 1 at the right and top, into an X and a Y parameter. No
// button is needed and no edit gesture begins.
#pragma once

#include "graphics/2DGraphicsBase.h"
#include "gui/LightWidget.h"
#include "gui/NativeTargets.h"
#include "widgets/ParamControl.h"

namespace Tessik::DataModel::GUIWidgets {

// What the widget's user mouse target passed events to before a mouse control was put in front of it.
GUI::IMouseTarget* OwnMouseTarget(GUI::CLightWidget& widget);

class CMouseCoordinatesMouseControl : public GUI::CMouseTarget
{
public:
    // The bindings must outlive the control.
    CMouseCoordinatesMouseControl(GUI::IMouseTarget* next, const Graphics::IConst2DSize& size,
                                  Controls::IParamControl& x, Controls::IParamControl& y);
    ~CMouseCoordinatesMouseControl() override;

    // A pointer outside the size (another widget holding the mouse) writes nothing.
    void OnMouseMove(const GUI::IMouseEvent& event) override;
    // The host delivers the first move over the widget as its entry.
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;

protected:
    const Graphics::IConst2DSize& GetSizeSource() const { return m_size; }

private:
    void WritePosition(const GUI::IMouseEvent& event);
    // The point under a pointer that stays where it is shows another value once a binding's view (zoom,
    // range, reversal) changes: written again, the parameters follow the view, not only the pointer.
    void WritePointer();

    const Graphics::IConst2DSize& m_size;
    Controls::IParamControl& m_x;
    Controls::IParamControl& m_y;
    Core::C2DPoint m_pointer;
    bool m_over = false;
    Core::TCommand<CMouseCoordinatesMouseControl> m_viewChanged{this, &CMouseCoordinatesMouseControl::WritePointer};
};

class CGUIParamMouseCoordinates : public GUI::CLightWidget
{
public:
    CGUIParamMouseCoordinates(Objects::TICaptureParam* x, Objects::TICaptureParam* y);
    ~CGUIParamMouseCoordinates() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return m_mouse; }

    Controls::CParamControl& GetXBinding() { return m_x; }
    Controls::CParamControl& GetYBinding() { return m_y; }

private:
    Controls::CParamControl m_x;
    Controls::CParamControl m_y;
    Graphics::C2DEmptyGraphics m_drawer{true, true};
    CMouseCoordinatesMouseControl m_mouse;
};

} // namespace Tessik::DataModel::GUIWidgets
