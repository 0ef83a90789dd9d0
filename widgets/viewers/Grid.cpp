#include "widgets/viewers/Grid.h"

#include "graphics/DrawFunctions.h"
#include "widgets/viewers/PlotGeometry.h"

#include <algorithm>
#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

namespace {

int Nearest(double v)
{
    return TruncToInt(v + 0.5);
}

// One axis's lines in axis pixels: 0 at the low end of the scale, counting up with the position. The main
// lines step from the origin (the default value's position) both ways; subdivisions sit between them.
class CAxisLines
{
public:
    CAxisLines(int extent, double count, double origin, int subdivisions)
        : m_extent(extent), m_scale(extent - 1), m_origin(origin)
    {
        // Lines closer than a fraction of a pixel add nothing but strokes.
        const double lines = std::min<double>(count, 1.0 * kMaxSamplesPerPixel * extent);
        m_step = 1.0 / (lines - 1);
        const double perInterval = kMaxSamplesPerPixel * extent * m_step;
        m_subdivisions = std::max(0, std::min(subdivisions, CapCount(perInterval, 0, 1 << 30)));
    }

    int At(double position) const { return Nearest(position * m_scale); }
    int Offset(int i) const { return Nearest(i * m_step / (m_subdivisions + 1) * m_scale); }

    // line(a) draws at axis pixel a; style(main) selects the main or the subdivision style.
    // With stopAtEnd the interval beyond the high end stops at its first subdivision outside the view, as
    // the vertical lines have always been drawn; elsewhere every subdivision inside is drawn.
    template <class Line, class Style>
    void Draw(Line line, Style style, bool stopAtEnd) const
    {
        // One pixel holds every position; an origin too far out for the steps to be told apart places
        // no line anywhere near the view.
        if (m_scale <= 0 || !(std::fabs(m_origin) / m_step < 1e12))
            return;
        // Lines wholly outside the view are skipped in one jump; those near it are drawn (and clipped).
        long long i = std::max(1LL, static_cast<long long>(std::ceil((-2.0 / m_scale - m_origin) / m_step)));
        int a = 0;
        for (;; ++i) {
            a = At(m_origin + i * m_step);
            if (a >= m_extent)
                break;
            style(false);
            for (int k = 1; k <= m_subdivisions; ++k)
                line(a - Offset(k));
            style(true);
            line(a);
        }
        PartialInterval(a, -1, stopAtEnd, line, style);
        i = std::max(1LL, static_cast<long long>(std::floor((m_origin - (m_extent + 2.0) / m_scale) / m_step)));
        for (;; ++i) {
            a = At(m_origin - i * m_step);
            if (a < 0)
                break;
            style(false);
            for (int k = 1; k <= m_subdivisions; ++k)
                line(a + Offset(k));
            style(true);
            line(a);
        }
        PartialInterval(a, 1, false, line, style);
    }

private:
    // The subdivisions between the first main line beyond an edge and the last one inside.
    template <class Line, class Style>
    void PartialInterval(int beyond, int direction, bool stopOutside, Line line, Style style) const
    {
        style(false);
        for (int k = 1; k <= m_subdivisions; ++k) {
            const int a = beyond + direction * Offset(k);
            if (stopOutside && a >= m_extent)
                break;
            if (a >= 0 && a < m_extent)
                line(a);
        }
    }

    int m_extent;
    double m_scale;
    double m_origin;
    double m_step = 0;
    int m_subdivisions = 0;
};

} // namespace

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig& xAxis, Controls::IParamViewerConfig& yAxis)
    : m_xAxis(xAxis), m_yAxis(yAxis)
{
    GetSizeChangedEvent().AddListener(m_notify);
    m_xAxis.GetZoomChangedEvent().AddListener(m_notify);
    m_yAxis.GetZoomChangedEvent().AddListener(m_notify);
    m_xAxis.GetChangedEvent().AddListener(m_redraw);
    m_yAxis.GetChangedEvent().AddListener(m_redraw);
}

CGridGraphics::~CGridGraphics()
{
    m_yAxis.GetChangedEvent().RemoveListener(&m_redraw);
    m_xAxis.GetChangedEvent().RemoveListener(&m_redraw);
    m_yAxis.GetZoomChangedEvent().RemoveListener(&m_notify);
    m_xAxis.GetZoomChangedEvent().RemoveListener(&m_notify);
    GetSizeChangedEvent().RemoveListener(&m_notify);
}

bool CGridGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

void CGridGraphics::SetColor(const Core::CColor& color)
{
    ChangeAndRedraw(m_main.color, color, *this);
}
void CGridGraphics::SetOriginColor(const Core::CColor& color)
{
    ChangeAndRedraw(m_origin.color, color, *this);
}
void CGridGraphics::SetSubdivColor(const Core::CColor& color)
{
    ChangeAndRedraw(m_subdiv.color, color, *this);
}
void CGridGraphics::SetPenStyle(int style)
{
    ChangeAndRedraw(m_main.penStyle, style, *this);
}
void CGridGraphics::SetOriginPenStyle(int style)
{
    ChangeAndRedraw(m_origin.penStyle, style, *this);
}
void CGridGraphics::SetSubdivPenStyle(int style)
{
    ChangeAndRedraw(m_subdiv.penStyle, style, *this);
}
void CGridGraphics::SetLineWidth(double width)
{
    ChangeAndRedraw(m_main.width, width, *this);
}
void CGridGraphics::SetOriginLineWidth(double width)
{
    ChangeAndRedraw(m_origin.width, width, *this);
}
void CGridGraphics::SetSubdivLineWidth(double width)
{
    ChangeAndRedraw(m_subdiv.width, width, *this);
}
void CGridGraphics::SetXSubdivCount(int count)
{
    ChangeAndRedraw(m_xSubdivCount, count, *this);
}
void CGridGraphics::SetYSubdivCount(int count)
{
    ChangeAndRedraw(m_ySubdivCount, count, *this);
}
void CGridGraphics::SetXLinesVisible(bool visible)
{
    ChangeAndRedraw(m_xVisible, visible, *this);
}
void CGridGraphics::SetYLinesVisible(bool visible)
{
    ChangeAndRedraw(m_yVisible, visible, *this);
}

double CGridGraphics::GetXExtraPixels() const
{
    Core::C2DSize size;
    return ExtraPixels(m_xAxis, GetSize(size).width);
}

double CGridGraphics::GetYExtraPixels() const
{
    Core::C2DSize size;
    return ExtraPixels(m_yAxis, GetSize(size).height);
}

void CGridGraphics::Select(Graphics::IDrawSurface& surface, const CLineStyle& style) const
{
    Graphics::SelectSourceColor(surface, style.color, m_opacity);
    surface.GetSettings().SetLineWidth(style.width);
}

void CGridGraphics::Draw(Graphics::IDrawSurface& surface)
{
    Core::C2DSize size;
    GetSize(size);
    const int w = size.width;
    const int h = size.height;
    if (w < 1 || h < 1)
        return;
    surface.SaveState();
    surface.GetSettings().SetLineWidth(1);
    // A continuous axis counts one position per pixel.
    const double xCount = m_xAxis.GetVisiblePositionsCount();
    const double nx = xCount == -1 ? w : xCount;
    const double xOrigin = m_xAxis.GetDefaultValuePosition(false);
    const auto column = [&](int c) { Graphics::DrawPixelLine(surface, Core::C2DPoint(c, 0), Core::C2DPoint(c, h)); };
    const auto row = [&](int a) {
        const int r = h - 1 - a; // rows count down, values grow up
        Graphics::DrawPixelLine(surface, Core::C2DPoint(0, r), Core::C2DPoint(w, r));
    };
    const auto style = [&](bool main) { Select(surface, main ? m_main : m_subdiv); };
    if (nx > 1 && m_xVisible)
        CAxisLines(w, nx, xOrigin, m_xSubdivCount).Draw(column, style, true);
    const double yCount = m_yAxis.GetVisiblePositionsCount();
    const double ny = yCount == -1 ? h : yCount;
    if (ny > 1 && m_yVisible) {
        const CAxisLines lines(h, ny, m_yAxis.GetDefaultValuePosition(false), m_ySubdivCount);
        Select(surface, m_origin);
        row(lines.At(m_yAxis.GetDefaultValuePosition(false)));
        lines.Draw(row, style, false);
    }
    if (nx > 0 && m_xVisible) {
        Select(surface, m_origin);
        column(Nearest(xOrigin * (w - 1)));
    }
    surface.RestoreState();
}

CGUIGrid::CGUIGrid() : m_drawer(m_xAxis, m_yAxis)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIGrid::~CGUIGrid()
{
    DisconnectGraphics();
}

} // namespace Tessik::DataModel::GUIWidgets
