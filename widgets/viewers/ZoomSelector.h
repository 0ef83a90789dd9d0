// The zoom selector: a rubber band dragged over a graph's area. On release it writes the zoom factors and
// zoom positions that make the selected area fill the view; a click keeps the zoom and centres the view on
// the clicked point; the right button, or a press with the reset modifier, restores the defaults. Like the
// mouse coordinates pad it also writes the pointer position into an X and a Y parameter.
#pragma once

#include "core/Color.h"
#include "widgets/viewers/MouseCoordinates.h"

namespace Tessik::Graphics {

// A one-pixel outline over exactly the outer pixels of its size; never takes the mouse.
class C2DRectangleGraphics : public C2DGraphicsBase
{
public:
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return false; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

    // Redraws only on a change.
    void SetColor(const Core::CColor& color);
    const Core::CColor& GetColor() const { return m_color; }

private:
    Core::CColor m_color{255, 255, 255};
    double m_opacity = 1.0;
};

} // namespace Tessik::Graphics

namespace Tessik::DataModel::GUIWidgets {

// The band inside the selector's area; the whole area takes the mouse.
class CGUIXYZoomSelectorGraphics : public Graphics::C2DGraphicsBase
{
public:
    CGUIXYZoomSelectorGraphics();
    ~CGUIXYZoomSelectorGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override { return m_rectangle.SetOpacity(opacity); }
    bool IsTransparent() const override { return true; }
    // Areas of the band's own choosing, not only the whole size.
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return m_areas; }

    // Redraws the old band's area and the new one's, unless nothing changed.
    void SetSelection(const Core::C2DRectangle& selection);
    Core::C2DRectangle GetSelection() const;
    Graphics::C2DRectangleGraphics& GetRectangle() { return m_rectangle; }

private:
    void OnRectangleRedraw(const Core::C2DRectangle& area) { m_areas.Notify(area); }

    Graphics::C2DRectangleGraphics m_rectangle;
    Core::TArgCommand<CGUIXYZoomSelectorGraphics, const Core::C2DRectangle&> m_forward{
        this, &CGUIXYZoomSelectorGraphics::OnRectangleRedraw};
    Core::C2DPoint m_origin;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_areas;
};

class CGUIXYZoomSelector;

class CGUIXYZoomSelectorMouseControl : public CMouseCoordinatesMouseControl
{
public:
    struct Bindings
    {
        Controls::IParamControl& x;
        Controls::IParamControl& y;
        Controls::IParamControl& xZoom;
        Controls::IParamControl& yZoom;
        Controls::IParamControl& xOffset;
        Controls::IParamControl& yOffset;
    };

    CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* next, CGUIXYZoomSelectorGraphics& graphics,
                                   const Bindings& bindings);
    // Ends the captures of a band still being dragged.
    ~CGUIXYZoomSelectorMouseControl() override;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    bool OnMouseDrag(const GUI::IMouseEvent& event) override;

    // A framework modifier number: 0 Alt, 3 Control.
    void SetResetModifierKey(int key) { m_resetModifierKey = key; }
    bool IsSelecting() const { return m_pressed; }

private:
    void BeginCaptures();
    void EndCaptures();
    void ApplySelection(const Core::C2DPoint& release);

    CGUIXYZoomSelectorGraphics& m_graphics;
    Bindings m_bindings;
    Core::C2DPoint m_origin;
    bool m_pressed = false;
    int m_resetModifierKey = GUI::kKeyAlt;
};

class CGUIXYZoomSelector : public GUI::CLightWidget
{
public:
    // Any parameter may be null.
    CGUIXYZoomSelector(Objects::TICaptureParam* x, Objects::TICaptureParam* y, Objects::TICaptureParam* xZoom,
                       Objects::TICaptureParam* xOffset, Objects::TICaptureParam* yZoom,
                       Objects::TICaptureParam* yOffset);
    ~CGUIXYZoomSelector() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return m_mouse; }

    // The zoom shown is these two bindings' zoom and zoom position.
    Controls::CParamControl& GetXBinding() { return m_x; }
    Controls::CParamControl& GetYBinding() { return m_y; }
    Controls::CParamControl& GetXZoomBinding() { return m_xZoom; }
    Controls::CParamControl& GetYZoomBinding() { return m_yZoom; }
    Controls::CParamControl& GetXOffsetBinding() { return m_xOffset; }
    Controls::CParamControl& GetYOffsetBinding() { return m_yOffset; }
    CGUIXYZoomSelectorGraphics& GetSelectorGraphics() { return m_graphics; }
    CGUIXYZoomSelectorMouseControl& GetMouseControl() { return m_mouse; }
    void SetColor(const Core::CColor& color) { m_graphics.GetRectangle().SetColor(color); }

private:
    Controls::CParamControl m_x;
    Controls::CParamControl m_y;
    Controls::CParamControl m_xZoom;
    Controls::CParamControl m_yZoom;
    Controls::CParamControl m_xOffset;
    Controls::CParamControl m_yOffset;
    CGUIXYZoomSelectorGraphics m_graphics;
    CGUIXYZoomSelectorMouseControl m_mouse;
};

} // namespace Tessik::DataModel::GUIWidgets
