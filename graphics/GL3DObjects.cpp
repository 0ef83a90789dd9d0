/*
 * Implements a tree of drawable objects and three kinds that turn position sources into
 * immediate-mode OpenGL vertices. A redraw request climbs the tree: a child's event runs its
 * parent's m_redrawCommand, which passes it on only while that parent is visible. Drawing goes the
 * other way, each Draw moving the matrix, issuing its own content and then its visible children.
 * The surface, the grid and the curves subscribe the same command to their sources, which they do
 * not own and which must outlive them, since the destructors unsubscribe.
 */
#include "graphics/GL3DObjects.h"

#include "graphics/GlFunctions.h"

#include <algorithm>
#include <cmath>

namespace Tessik::GUI::OpenGL {

C3DObjectBase::C3DObjectBase() : m_redrawCommand(this, &C3DObjectBase::NotifyRedrawIfVisible)
{
}

C3DObjectBase::~C3DObjectBase()
{
    for (const auto& child : m_children)
        child->GetRedrawEvent().RemoveListener(&m_redrawCommand);
    m_children.clear();
}

void C3DObjectBase::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Fires directly rather than through NotifyRedrawIfVisible, which would swallow the change to
    // hidden and leave the object on screen.
    m_redrawEvent.Notify();
}

void C3DObjectBase::SetOpacity(float opacity)
{
    // Clamped before the comparison, so 1.5 on an object already at 1 counts as no change. The
    // value applies to this object alone: Draw does not multiply it into the children.
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    NotifyRedrawIfVisible();
}

void C3DObjectBase::SetPosition(float x, float y, float z)
{
    m_position = {x, y, z};
    // Also when hidden: the parent may show it again at the new place.
    m_redrawEvent.Notify();
}

void C3DObjectBase::AddChild(I3DObject* child, I3DObject* before)
{
    if (!child)
        return;
    auto at = before == nullptr ? m_children.end()
                                : std::find_if(m_children.begin(), m_children.end(),
                                               [before](const auto& held) { return held.get() == before; });
    child->GetRedrawEvent().AddListener(&m_redrawCommand);
    m_children.emplace(at, child);
    m_redrawEvent.Notify();
}

void C3DObjectBase::NotifyRedrawIfVisible()
{
    if (m_visible)
        m_redrawEvent.Notify();
}

// Does not look at the object's own visibility; the caller must, as the loop below does for
// children. The translation is made inside the pushed matrix, so it carries over to the children
// and is undone for siblings.
void C3DObjectBase::Draw()
{
    const GlFunctions& gl = Gl();
    gl.PushMatrix();
    gl.Translatef(m_position[0], m_position[1], m_position[2]);
    DrawContent();
    for (const auto& child : m_children)
        if (child->IsVisible())
            child->Draw();
    gl.PopMatrix();
}

} // namespace Tessik::GUI::OpenGL

namespace Tessik::Graphics {

CHSVGradient::CHSVGradient()
{
    m_high.v = 255.0;
}

// Hue counts sixths of the colour circle: red 0, green 2, blue 4. For (255, 0, 51), high and delta
// are 255, so the hue is -51 / 255 = -0.2, moved up to 5.8. Grey has no delta and keeps hue 0;
// black also skips the division by high.
CHSVGradient::HSV CHSVGradient::ToHSV(const Core::CColor& color)
{
    const double r = color.r, g = color.g, b = color.b;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double delta = high - low;
    HSV hsv;
    hsv.v = high;
    hsv.s = high > 0.0 ? delta / high : 0.0;
    if (delta > 0.0) {
        if (high == r)
            hsv.h = (g - b) / delta;
        else if (high == g)
            hsv.h = 2.0 + (b - r) / delta;
        else
            hsv.h = 4.0 + (r - g) / delta;
        if (hsv.h < 0.0)
            hsv.h += 6.0;
    }
    return hsv;
}

void CHSVGradient::SetLowColor(const Core::CColor& color)
{
    m_low = ToHSV(color);
}

void CHSVGradient::SetHighColor(const Core::CColor& color)
{
    m_high = ToHSV(color);
}

// Hue is interpolated as a plain number, not along the shorter way round: from pure red (0) to
// pure blue (4) the middle is 2. There f is 0, so p and u are 0 and case 2 gives (0, 1, 0), green.
// A t outside 0 to 1 extrapolates.
CHSVGradient::RGB CHSVGradient::GetColorAt(double t) const
{
    const double h = m_low.h + (m_high.h - m_low.h) * t;
    const double s = m_low.s + (m_high.s - m_low.s) * t;
    const double v = (m_low.v + (m_high.v - m_low.v) * t) / 255.0;
    const double sector = std::floor(h);
    const double f = h - sector;
    const double p = v * (1.0 - s), q = v * (1.0 - s * f), u = v * (1.0 - s * (1.0 - f));
    switch (static_cast<int>(sector) % 6) {
    case 0:
        return {v, u, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, u};
    case 3:
        return {p, q, v};
    case 4:
        return {u, p, v};
    default:
        return {v, p, q};
    }
}

} // namespace Tessik::Graphics

namespace Tessik::DataModel::GUIWidgets {

using GUI::OpenGL::Gl;
using GUI::OpenGL::GlFunctions;
using GUI::OpenGL::IAxisPositions;

namespace {

// An absent axis runs from 0 to 1 with its default at 0 and no count.
int EffectiveCount(const IAxisPositions* axis, int fallback)
{
    const int count = axis ? axis->GetEffectivePositionsCount() : -1;
    return count != -1 ? count : fallback;
}

int VisibleCount(const IAxisPositions* axis)
{
    return axis ? axis->GetVisiblePositionsCount() : -1;
}

double Start(const IAxisPositions* axis)
{
    return axis ? axis->GetRangeStartPosition(false) : 0.0;
}

double End(const IAxisPositions* axis)
{
    return axis ? axis->GetRangeEndPosition(false) : 1.0;
}

double Origin(const IAxisPositions* axis)
{
    return axis ? axis->GetDefaultValuePosition(false) : 0.0;
}

void Subscribe(Core::IEventProvider* event, Core::INotify* listener, bool add)
{
    if (!event)
        return;
    if (add)
        event->AddListener(listener);
    else
        event->RemoveListener(listener);
}

} // namespace

C3DColorSurface::C3DColorSurface(GUI::OpenGL::ISurfacePositions* source) : m_source(source)
{
    m_gradient.SetLowColor(m_lowColor);
    m_gradient.SetHighColor(m_highColor);
    Subscribe(m_source ? &m_source->GetChangedEvent() : nullptr, &m_redrawCommand, true);
}

C3DColorSurface::~C3DColorSurface()
{
    Subscribe(m_source ? &m_source->GetChangedEvent() : nullptr, &m_redrawCommand, false);
}

void C3DColorSurface::SetLowColor(const Core::CColor& color)
{
    if (color == m_lowColor)
        return;
    m_lowColor = color;
    m_gradient.SetLowColor(color);
    NotifyRedrawIfVisible();
}

void C3DColorSurface::SetHighColor(const Core::CColor& color)
{
    if (color == m_highColor)
        return;
    m_highColor = color;
    m_gradient.SetHighColor(color);
    NotifyRedrawIfVisible();
}

void C3DColorSurface::SetDrawStyle(int style)
{
    if (style != m_drawStyle)
        m_drawStyle = style;
    NotifyRedrawIfVisible();
}

// Sweeps the surface in strips along y. m_rowValues and m_rowColors hold the strip's left edge and
// only its right edge is sampled, so the source is asked nx * ny times: 16384 for 128 by 128,
// against 64516 with four samples a quad.
void C3DColorSurface::DrawContent()
{
    IAxisPositions* xAxis = m_source ? m_source->GetXAxisConfig() : nullptr;
    IAxisPositions* yAxis = m_source ? m_source->GetYAxisConfig() : nullptr;
    const int nx = EffectiveCount(xAxis, 128);
    const int ny = EffectiveCount(yAxis, 128);
    // One position makes no quad and would divide by zero in the step below.
    if (nx < 2 || ny < 2)
        return;
    const int vx = VisibleCount(xAxis), vy = VisibleCount(yAxis);
    // The visible count sets the spacing, the effective count how many positions are drawn. With
    // 21 effective and 11 visible the step is 0.1 and the surface runs 2.0 from its start, past
    // the unit range.
    const double sx = 1.0 / (vx > 1 ? vx - 1 : nx - 1);
    const double sy = 1.0 / (vy > 1 ? vy - 1 : ny - 1);
    const GlFunctions& gl = Gl();
    // Must be set before Begin, as OpenGL rejects it between Begin and End. A style other than
    // points or wireframe fills.
    gl.PolygonMode(GL_FRONT_AND_BACK, m_drawStyle == k3DDrawPoints      ? GL_POINT
                                      : m_drawStyle == k3DDrawWireframe ? GL_LINE
                                                                        : GL_FILL);
    gl.Begin(GL_QUADS);
    const auto count = static_cast<std::size_t>(ny);
    m_rowValues.resize(count);
    m_rowColors.resize(count);
    const double x0 = Start(xAxis), y0 = Start(yAxis);
    const double opacity = GetOpacity();
    auto value = [&](double x, double y) { return m_source ? m_source->GetZPositionAt(x, y, false) : 0.0; };
    // Only the colour is clamped; a height of 1.3 is drawn at 1.3 in the high colour.
    auto color = [&](double z) { return m_gradient.GetColorAt(std::clamp(z, 0.0, 1.0)); };
    auto vertex = [&](double x, double y, double z, const Graphics::CHSVGradient::RGB& c) {
        gl.Color4d(c.r, c.g, c.b, opacity);
        gl.Vertex3d(x, y, z);
    };
    for (std::size_t k = 0; k < count; ++k) {
        m_rowValues[k] = value(x0, y0 + static_cast<double>(k) * sy);
        m_rowColors[k] = color(m_rowValues[k]);
    }
    double x = x0;
    for (int column = 0; column + 1 < nx; ++column) {
        const double right = x + sx;
        double zLow = value(right, y0);
        Graphics::CHSVGradient::RGB cLow = color(zLow);
        for (std::size_t k = 0; k + 1 < count; ++k) {
            const double yk = y0 + static_cast<double>(k) * sy;
            const double yNext = y0 + static_cast<double>(k + 1) * sy;
            const double zHigh = value(right, yNext);
            const Graphics::CHSVGradient::RGB cHigh = color(zHigh);
            vertex(x, yk, m_rowValues[k], m_rowColors[k]);
            vertex(right, yk, zLow, cLow);
            vertex(right, yNext, zHigh, cHigh);
            vertex(x, yNext, m_rowValues[k + 1], m_rowColors[k + 1]);
            // The left edge at k is done with: it becomes the next column's.
            m_rowValues[k] = zLow;
            m_rowColors[k] = cLow;
            zLow = zHigh;
            cLow = cHigh;
        }
        // The loop above stops at count - 2, so the last entry is moved on here; otherwise the
        // next strip would start from a stale corner.
        m_rowValues[count - 1] = zLow;
        m_rowColors[count - 1] = cLow;
        x = right;
    }
    gl.End();
}

C3DGrid::C3DGrid(IAxisPositions* x, IAxisPositions* y, IAxisPositions* z) : m_axes{x, y, z}
{
    for (IAxisPositions* axis : m_axes)
        Subscribe(axis ? &axis->GetChangedEvent() : nullptr, &m_redrawCommand, true);
}

C3DGrid::~C3DGrid()
{
    for (IAxisPositions* axis : m_axes)
        Subscribe(axis ? &axis->GetChangedEvent() : nullptr, &m_redrawCommand, false);
}

void C3DGrid::DrawContent()
{
    std::array<float, 3> step{}, origin{}, start{}, end{};
    // One axis with fewer than two positions suppresses the whole grid. This is settled before
    // Begin, so the return leaves no primitive open.
    for (std::size_t i = 0; i < 3; ++i) {
        const int n = EffectiveCount(m_axes[i], 11);
        if (n <= 1)
            return;
        const int visible = VisibleCount(m_axes[i]);
        step[i] = 1.0f / static_cast<float>(visible > 1 ? visible - 1 : n - 1);
        origin[i] = static_cast<float>(Origin(m_axes[i]));
        start[i] = static_cast<float>(Start(m_axes[i]));
        end[i] = static_cast<float>(End(m_axes[i]));
    }
    const GlFunctions& gl = Gl();
    constexpr float kByte = 0.003921569f;
    gl.Color4f(225 * kByte, 225 * kByte, 225 * kByte, GetOpacity());
    gl.Begin(GL_LINES);
    // From the origin outwards, so that a line passes through it; the quarter step keeps a line that
    // falls on a range end despite rounding.
    auto walk = [&](std::size_t axis, auto&& lines) {
        // With step 0.1 and a range of 0 to 1 from origin 0, i = 10 is below 1.025 and is drawn, i
        // = 11 is not. Multiplying by i avoids the rounding drift of repeated addition. The
        // negated test also ends the loop on NaN.
        const float s = step[axis];
        for (int i = 0;; ++i) {
            const float v = origin[axis] + static_cast<float>(i) * s;
            if (!(v < end[axis] + s / 4))
                break;
            lines(v);
        }
        for (int i = 1;; ++i) {
            const float v = origin[axis] - static_cast<float>(i) * s;
            if (!(v > start[axis] - s / 4))
                break;
            lines(v);
        }
    };
    auto line = [&](float x0, float y0, float z0, float x1, float y1, float z1) {
        gl.Vertex3f(x0, y0, z0);
        gl.Vertex3f(x1, y1, z1);
    };
    const float ox = origin[0], oy = origin[1], oz = origin[2];
    // Each position on an axis gives two lines, one in each plane through the origins that the
    // axis lies in. The three calls together cover the xy, xz and yz planes in both directions.
    walk(0, [&](float x) {
        line(x, start[1], oz, x, end[1], oz);
        line(x, oy, start[2], x, oy, end[2]);
    });
    walk(1, [&](float y) {
        line(start[0], y, oz, end[0], y, oz);
        line(ox, y, start[2], ox, y, end[2]);
    });
    walk(2, [&](float z) {
        line(ox, start[1], z, ox, end[1], z);
        line(start[0], oy, z, end[0], oy, z);
    });
    gl.End();
}

C3DXYZCurves::C3DXYZCurves(GUI::OpenGL::ICurvePositions* xCurve, GUI::OpenGL::ICurvePositions* yCurve)
    : m_xCurve(xCurve), m_yCurve(yCurve)
{
    for (auto* curve : {m_xCurve, m_yCurve})
        Subscribe(curve ? &curve->GetChangedEvent() : nullptr, &m_redrawCommand, true);
}

C3DXYZCurves::~C3DXYZCurves()
{
    for (auto* curve : {m_xCurve, m_yCurve})
        Subscribe(curve ? &curve->GetChangedEvent() : nullptr, &m_redrawCommand, false);
}

void C3DXYZCurves::SetColor(const Core::CColor& color)
{
    if (color != m_color)
        m_color = color;
    NotifyRedrawIfVisible();
}

void C3DXYZCurves::SetPositionsCount(int count)
{
    if (count != m_positionsCount)
        m_positionsCount = count;
    NotifyRedrawIfVisible();
}

void C3DXYZCurves::DrawContent()
{
    const int n = m_positionsCount;
    if (n < 2)
        return;
    IAxisPositions* xAxis = m_xCurve ? m_xCurve->GetXAxisConfig() : nullptr;
    IAxisPositions* yAxis = m_yCurve ? m_yCurve->GetXAxisConfig() : nullptr;
    const double a = Start(xAxis), dA = (End(xAxis) - a) / (n - 1);
    const double b = Start(yAxis), dB = (End(yAxis) - b) / (n - 1);
    struct Point
    {
        double x, y, z;
    };
    // The curves' results become x and y, and z is the mean of their parameters. With ranges 0 to
    // 1 and 0 to 0.5 and n = 5, i = 2 gives A = 0.5, B = 0.25 and z = 0.375.
    auto point = [&](int i) {
        const double A = a + i * dA, B = b + i * dB;
        return Point{m_xCurve ? m_xCurve->GetYPositionAt(A, false) : 0.0,
                     m_yCurve ? m_yCurve->GetYPositionAt(B, false) : 0.0, (A + B) / 2};
    };
    const GlFunctions& gl = Gl();
    const float opacity = GetOpacity();
    const float r = m_color.r / 255.0f, g = m_color.g / 255.0f, bl = m_color.b / 255.0f;
    gl.Begin(GL_LINES);
    gl.Color4f(r, g, bl, opacity);
    for (int i = 0; i < n; ++i) {
        const Point p = point(i);
        gl.Vertex3d(p.x, p.y, p.z);
        // GL_LINES takes vertices in pairs, so an inner point ends one segment and begins the
        // next. Four points give 1 + 2 + 2 + 1 = 6 vertices, three segments.
        if (i != 0 && i != n - 1)
            gl.Vertex3d(p.x, p.y, p.z);
    }
    gl.End();
    // A translucent ribbon from the curve down to the line through the axes' origins.
    const double ex = m_xCurve ? Origin(m_xCurve->GetYAxisConfig()) : 0.0;
    const double ey = m_yCurve ? Origin(m_yCurve->GetYAxisConfig()) : 0.0;
    gl.Begin(GL_QUADS);
    gl.Color4f(r, g, bl, opacity * 0.5f);
    gl.Vertex3d(ex, ey, point(0).z);
    for (int i = 0; i < n; ++i) {
        const Point p = point(i);
        gl.Vertex3d(p.x, p.y, p.z);
        // Each later point closes one quad (point, base) and opens the next (base, point). After
        // the last point two vertices remain, which OpenGL ignores as an incomplete quad.
        if (i > 0) {
            gl.Vertex3d(ex, ey, p.z);
            gl.Vertex3d(ex, ey, p.z);
            gl.Vertex3d(p.x, p.y, p.z);
        }
    }
    gl.End();
}

} // namespace Tessik::DataModel::GUIWidgets
