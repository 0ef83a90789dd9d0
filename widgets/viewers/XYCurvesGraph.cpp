/*
 * Samples two curve bindings at the same parameter t and draws the pairs as points, one binding
 * giving x and the other y. Changes in either binding reach the drawer through its listeners, and
 * each paint evaluates the curves again into a reused point buffer. The viewer owns bindings and
 * drawer, declared in that order because the drawer refers to the bindings.
 */
#include "widgets/viewers/XYCurvesGraph.h"

#include "graphics/DrawFunctions.h"
#include "widgets/viewers/PlotGeometry.h"

#include <algorithm>
#include <climits>
#include <new>

namespace Tessik::DataModel::GUIWidgets {

CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer& xBinding, Controls::ICurveViewer& yBinding)
    : m_xBinding(xBinding), m_yBinding(yBinding)
{
    m_xBinding.GetZoomChangedEvent().AddListener(m_notify);
    m_yBinding.GetZoomChangedEvent().AddListener(m_notify);
    m_xBinding.GetChangedEvent().AddListener(m_redraw);
    m_yBinding.GetChangedEvent().AddListener(m_redraw);
}

CXYCurvesGraphics::~CXYCurvesGraphics()
{
    // The listeners are members of this drawer, so they must leave both bindings before it goes.
    m_yBinding.GetChangedEvent().RemoveListener(&m_redraw);
    m_xBinding.GetChangedEvent().RemoveListener(&m_redraw);
    m_yBinding.GetZoomChangedEvent().RemoveListener(&m_notify);
    m_xBinding.GetZoomChangedEvent().RemoveListener(&m_notify);
}

void CXYCurvesGraphics::SetPositionsCount(int count)
{
    ChangeAndRedraw(m_positionsCount, count, *this);
}

double CXYCurvesGraphics::GetXExtraPixels() const
{
    Core::C2DSize size;
    return ExtraPixels(m_xBinding.GetYAxisConfig(), GetSize(size).width);
}

double CXYCurvesGraphics::GetYExtraPixels() const
{
    Core::C2DSize size;
    return ExtraPixels(m_yBinding.GetYAxisConfig(), GetSize(size).height);
}

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface)
{
    Core::C2DSize size;
    GetSize(size);
    if (m_positionsCount <= 1 || size.width < 1 || size.height < 1)
        return;
    // A count from a skin or script: more points than a few per pixel of the area add nothing.
    const long long area = std::max(size.width, size.height);
    // Multiplied as long long, so a large area cannot overflow before the cap brings the count
    // back into int range.
    const int n = static_cast<int>(std::min<long long>({m_positionsCount, kMaxSamplesPerPixel * area, INT_MAX}));
    try {
        // The buffer never shrinks here, so entries from n onwards may be left from an earlier
        // paint; the loops below must stop at n, not at size().
        if (static_cast<int>(m_points.size()) < n)
            m_points.resize(n);
    } catch (const std::bad_alloc&) {
        // Skips this paint before SaveState, so no saved state is left open; the next paint tries
        // again.
        m_points.clear();
        return;
    }
    surface.SaveState();
    SelectLineStyle(surface);
    // Both ends are sampled: 5 points give a step of 0.25 and t = 0, 0.25, 0.5, 0.75, 1.
    const double step = 1.0 / (n - 1);
    // Positions 0 to 1 map to the first and last pixel: in a width of 101, 0.5 lands at x = 50. Y
    // is turned over, so 1 is the top row.
    const double right = size.width - 1;
    const double bottom = size.height - 1;
    double t = 0;
    for (int i = 0; i < n; ++i, t += step) {
        // Positions that are not finite land just outside the area, as on the curve graph.
        m_points[i].x = static_cast<float>(SanitizePosition(m_xBinding.GetYPositionAt(t, m_clamp)) * right);
        m_points[i].y = static_cast<float>(bottom - SanitizePosition(m_yBinding.GetYPositionAt(t, m_clamp)) * bottom);
    }
    Graphics::IDrawPath& path = surface.GetPath();
    if (m_graphStyle == kCurve) {
        // Each segment is its own stroke: translucent ends overlap.
        for (int j = 1; j < n; ++j) {
            path.Clear();
            path.MoveTo(m_points[j - 1].x, m_points[j - 1].y);
            path.LineTo(m_points[j].x, m_points[j].y);
            surface.StrokePath();
        }
    } else {
        path.Clear();
        // Centres each dot on its point: a width of 3 at x = 10 covers 8.5 to 11.5.
        const double half = m_lineWidth * 0.5;
        for (int i = 0; i < n; ++i)
            path.Rectangle(m_points[i].x - half, m_points[i].y - half, m_lineWidth, m_lineWidth);
        surface.FillPath();
    }
    surface.RestoreState();
}

CXYCurvesViewer::CXYCurvesViewer(const Objects::TIConstCaptureCurve* xCurve, const Objects::TIConstCaptureCurve* yCurve)
    : m_xBinding(xCurve), m_yBinding(yCurve), m_drawer(m_xBinding, m_yBinding)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CXYCurvesViewer::~CXYCurvesViewer()
{
    // Done while the drawer still exists and GetWidgetGraphics still resolves to this class.
    DisconnectGraphics();
}

} // namespace Tessik::DataModel::GUIWidgets
