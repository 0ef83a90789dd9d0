/*
 * Turns a dragged band into zoom factors and zoom positions, and draws the band as an outline. A
 * press opens capture gestures on four bindings and starts a one-pixel band, drags stretch it, and
 * the release computes and writes the new view before closing the gestures. The current view is
 * read from the x and y bindings, while the results go to the separate zoom and offset parameters.
 * The graphics object holds the band that the mouse control sets, and the widget owns both along
 * with the bindings they use.
 */
#include "widgets/viewers/ZoomSelector.h"

#include "graphics/DrawFunctions.h"
#include "graphics/DrawSurface.h"
#include "widgets/viewers/PlotGeometry.h"

#include <algorithm>

namespace Tessik::Graphics {

void C2DRectangleGraphics::Draw(IDrawSurface& surface)
{
    Core::C2DSize size;
    GetSize(size);
    if (size.width < 1 || size.height < 1)
        return;
    SelectSourceColor(surface, m_color, m_opacity);
    // The stroke reaches half a unit to each side of its path: for a width of 10 the edges at 0.5
    // and 9.5 cover 0 to 10.
    surface.GetSettings().SetLineWidth(1.0);
    surface.GetPath().Clear();
    // On the pixel centres, so that the outline covers exactly the outer pixels.
    surface.GetPath().Rectangle(0.5, 0.5, size.width - 1, size.height - 1);
    surface.StrokePath();
}

bool C2DRectangleGraphics::SetOpacity(double opacity)
{
    // Raises no redraw, unlike SetColor; the new value shows at the next drawing.
    m_opacity = opacity;
    return true;
}

void C2DRectangleGraphics::SetColor(const Core::CColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    Invalidate();
}

} // namespace Tessik::Graphics

namespace Tessik::DataModel::GUIWidgets {

namespace {

// The pixels from one corner to the other, both included, whichever way the band was dragged.
Core::C2DRectangle Spanned(const Core::C2DPoint& a, const Core::C2DPoint& b)
{
    // Dragging from (30, 5) to (10, 20) gives the corners (10, 5) and (30, 20).
    return Core::C2DRectangle(Core::C2DPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                              Core::C2DPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
}

// The lower bound first; the upper one wins where they cross. The bounds grow with the zoom, far past
// what an int holds.
int Clamp(int value, double low, double high)
{
    const int lowest = TruncToInt(low);
    const int highest = TruncToInt(high);
    value = value < lowest ? lowest : value;
    return value > highest ? highest : value;
}

// The parameter's own range limits the value; answers what it kept.
double WriteValue(Objects::TICaptureParam& param, double value)
{
    param.SetValue(value);
    return param.GetValue();
}

} // namespace

// Selector graphics

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics()
{
    m_rectangle.GetRedrawEvent().AddListener(m_forward);
}

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics()
{
    // m_forward is declared after m_rectangle and so is destroyed before it; the rectangle must
    // not keep a listener that is gone.
    m_rectangle.GetRedrawEvent().RemoveListener(&m_forward);
}

Core::C2DRectangle CGUIXYZoomSelectorGraphics::GetSelection() const
{
    // The band is stored in two places: its corner in m_origin, its size in the rectangle drawer.
    Core::C2DSize size;
    m_rectangle.GetSize(size);
    return Core::C2DRectangle(m_origin, size);
}

void CGUIXYZoomSelectorGraphics::SetSelection(const Core::C2DRectangle& selection)
{
    // Taken before m_origin and the size change, since GetSelection reads both and the old area
    // has to be repainted to erase the band.
    const Core::C2DRectangle old = GetSelection();
    const Core::C2DPoint origin(selection.x, selection.y);
    const Core::C2DSize size(selection.width, selection.height);
    const bool moved = origin != m_origin;
    m_origin = origin;
    if (size != Core::C2DSize(old.width, old.height))
        m_rectangle.SetSize(size);
    else if (!moved)
        return;
    m_areas.Notify(old);
    m_areas.Notify(GetSelection());
}

void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface)
{
    surface.SaveState();
    // The rectangle draws from (0, 0), so the shift puts it at the band's corner.
    surface.GetTransform().Translate(m_origin.x, m_origin.y);
    m_rectangle.Draw(surface);
    surface.RestoreState();
}

// Mouse control

CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* next,
                                                               CGUIXYZoomSelectorGraphics& graphics,
                                                               const Bindings& bindings)
    : CMouseCoordinatesMouseControl(next, graphics, bindings.x, bindings.y), m_graphics(graphics), m_bindings(bindings)
{
}

CGUIXYZoomSelectorMouseControl::~CGUIXYZoomSelectorMouseControl()
{
    // Closes what the press opened; after a release m_pressed is false, so nothing is ended twice.
    if (m_pressed)
        EndCaptures();
}

void CGUIXYZoomSelectorMouseControl::BeginCaptures()
{
    m_bindings.xZoom.BeginCapture();
    m_bindings.yZoom.BeginCapture();
    m_bindings.xOffset.BeginCapture();
    m_bindings.yOffset.BeginCapture();
}

void CGUIXYZoomSelectorMouseControl::EndCaptures()
{
    m_bindings.xZoom.EndCapture();
    m_bindings.yZoom.EndCapture();
    m_bindings.xOffset.EndCapture();
    m_bindings.yOffset.EndCapture();
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    // A reset is a complete gesture within the press. m_pressed stays false, so the release that
    // follows neither applies a selection nor ends captures again.
    if (event.IsKeyDown(m_resetModifierKey)) {
        BeginCaptures();
        m_bindings.xZoom.SetToDefault();
        m_bindings.yZoom.SetToDefault();
        m_bindings.xOffset.SetToDefault();
        m_bindings.yOffset.SetToDefault();
        EndCaptures();
    } else {
        m_pressed = true;
        event.GetPosition(m_origin);
        m_graphics.SetSelection(Spanned(m_origin, m_origin));
        BeginCaptures();
    }
    CMouseTarget::OnLeftButtonDown(event);
}

bool CGUIXYZoomSelectorMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    if (m_pressed) {
        Core::C2DPoint point;
        event.GetPosition(point);
        m_graphics.SetSelection(Spanned(m_origin, point));
    }
    // A drag also counts as a move, whether or not a band is being drawn.
    OnMouseMove(event);
    return true;
}

// Works in two steps: the band's centre is converted to a position in the full range using the old
// zoom, then the new zoom is written and the offset derived from it. It must run between
// BeginCaptures and EndCaptures, so that the writes belong to the gesture.
void CGUIXYZoomSelectorMouseControl::ApplySelection(const Core::C2DPoint& release)
{
    Core::C2DSize size;
    m_graphics.GetSize(size);
    const double w = size.width;
    const double h = size.height;
    // The formulas below divide by w - 1 and h - 1.
    if (w <= 1 || h <= 1)
        return;
    // The old view is read in full before any write below. ax is the part of the range hidden on
    // the left, in view widths: zoom 2 at position 0.5 hides 0.5, so in a width of 101 the release
    // is held between -49 and 150, which may lie outside the view.
    const double zx = m_bindings.x.GetZoom();
    const double px = m_bindings.x.GetZoomPosition();
    const double ax = (zx - 1) * px;
    const double zy = m_bindings.y.GetZoom();
    const double py = m_bindings.y.GetZoomPosition();
    const double ay = (zy - 1) * (1 - py); // Y runs upwards

    // The band never reaches past the pixels that show the ends of the full ranges.
    const Core::C2DPoint end(Clamp(release.x, 0.5 - (w - 1) * ax, (zx - ax) * (w - 1) + 0.5),
                             Clamp(release.y, 0.5 - (h - 1) * ay, (zy - ay) * (h - 1) + 0.5));
    const Core::C2DRectangle r = Spanned(m_origin, end);
    m_graphics.SetSelection(r);

    // The band's centre as a position in the full ranges.
    const double cx = ((2.0 * r.x + r.width) * 0.5 / (w - 1) + (zx - 1) * px) / zx;
    // Pixel rows count downwards and positions upwards, hence the 1 minus: at zoom 1 and a height
    // of 201, a band centred on row 50 gives 0.75.
    const double cy = (1 - (2.0 * r.y + r.height) * 0.5 / (h - 1) + (zy - 1) * py) / zy;
    // The narrower the band, the larger the zoom: 67 pixels of 201 multiply it by 3. A one-pixel
    // band, as a click leaves, keeps the zoom. The parameter may limit the result, so the offset
    // below uses the value it kept. From zoom 1 with that band starting at x = 20, cx is 53.5 /
    // 200 = 0.2675 and the offset (3 * 0.2675 - 0.5) / 2 = 0.15125.
    double nzx = zx * (r.width > 1 ? w / r.width : 1.0);
    double nzy = zy * (r.height > 1 ? h / r.height : 1.0);
    if (auto* param = m_bindings.xZoom.GetControlledParam())
        nzx = WriteValue(*param, nzx);
    if (auto* param = m_bindings.yZoom.GetControlledParam())
        nzy = WriteValue(*param, nzy);
    // The zoom position that puts the centre in the middle of the view; a zoom of 1 has none.
    if (nzx != 1)
        if (auto* param = m_bindings.xOffset.GetControlledParam())
            param->SetValue((nzx * cx - 0.5) / (nzx - 1));
    // At a zoom of 1 the divisor would be zero, so the offset is left as it was.
    if (nzy != 1)
        if (auto* param = m_bindings.yOffset.GetControlledParam())
            param->SetValue((nzy * cy - 0.5) / (nzy - 1));
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    if (m_pressed) {
        m_pressed = false;
        Core::C2DPoint release;
        event.GetPosition(release);
        ApplySelection(release);
        // Whatever the size: the press began these gestures.
        EndCaptures();
        // An empty band draws nothing, as the rectangle drawer returns for sizes below one pixel.
        m_graphics.SetSelection(Core::C2DRectangle(release, Core::C2DSize()));
    }
    CMouseTarget::OnLeftButtonUp(event);
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonDown(const GUI::IMouseEvent&)
{
    // The gestures stay open until the button comes up, where the defaults are written.
    BeginCaptures();
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonUp(const GUI::IMouseEvent&)
{
    m_bindings.xZoom.SetToDefault();
    m_bindings.yZoom.SetToDefault();
    m_bindings.xOffset.SetToDefault();
    m_bindings.yOffset.SetToDefault();
    EndCaptures();
}

// The widget

CGUIXYZoomSelector::CGUIXYZoomSelector(Objects::TICaptureParam* x, Objects::TICaptureParam* y,
                                       Objects::TICaptureParam* xZoom, Objects::TICaptureParam* xOffset,
                                       Objects::TICaptureParam* yZoom, Objects::TICaptureParam* yOffset)
    : m_x(x), m_y(y), m_xZoom(xZoom), m_yZoom(yZoom), m_xOffset(xOffset), m_yOffset(yOffset),
      m_mouse(OwnMouseTarget(*this), m_graphics, {m_x, m_y, m_xZoom, m_yZoom, m_xOffset, m_yOffset})
{
    // The qualified call reaches the base's own target. Unqualified, it would return m_mouse,
    // which would then become its own delegate.
    GUI::CLightWidget::GetUserMouseTarget().SetDelegate(&m_mouse);
    ConnectGraphics();
}

CGUIXYZoomSelector::~CGUIXYZoomSelector()
{
    DisconnectGraphics();
    // Puts back the delegate that the handler passes events to, before m_mouse is destroyed.
    GUI::CLightWidget::GetUserMouseTarget().SetDelegate(m_mouse.GetDelegate());
}

} // namespace Tessik::DataModel::GUIWidgets
