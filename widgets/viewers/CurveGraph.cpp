#include "widgets/viewers/CurveGraph.h"

#include "graphics/DrawFunctions.h"
#include "widgets/viewers/PlotGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace Tessik::DataModel::GUIWidgets {

CCurveGraphics::CCurveGraphics(Controls::ICurveViewer& binding)
    : m_binding(binding), m_viewer(dynamic_cast<const Controls::CCurveViewer*>(&binding))
{
    m_binding.GetZoomChangedEvent().AddListener(m_notify);
    m_binding.GetChangedEvent().AddListener(m_redraw);
}

CCurveGraphics::~CCurveGraphics()
{
    m_binding.GetChangedEvent().RemoveListener(&m_redraw);
    m_binding.GetZoomChangedEvent().RemoveListener(&m_notify);
}

void CCurveGraphics::SetSampleRate(float rate)
{
    ChangeAndRedraw(m_sampleRate, rate, *this);
}

double CCurveGraphics::GetXExtraPixels() const
{
    Core::C2DSize size;
    return ExtraPixels(m_binding.GetXAxisConfig(), GetSize(size).width);
}

double CCurveGraphics::GetYExtraPixels() const
{
    Core::C2DSize size;
    return ExtraPixels(m_binding.GetYAxisConfig(), GetSize(size).height);
}

bool CCurveGraphics::GetSampling(CSampling& sampling) const
{
    Core::C2DSize size;
    GetSize(size);
    if (size.width < 1 || size.height < 1)
        return false;
    const bool vertical = m_binding.IsVertical();
    sampling.length = vertical ? size.height : size.width;
    sampling.breadth = vertical ? size.width : size.height;
    // One pixel along the axis has no span to put positions on (x / (L - 1) would divide by zero).
    if (sampling.length < 2)
        return false;
    const int limit = static_cast<int>(std::min<long long>(INT_MAX, 1LL * kMaxSamplesPerPixel * sampling.length));
    const double visible = std::trunc(m_binding.GetXAxisConfig().GetVisiblePositionsCount());
    if (visible == -1) {
        if (!(m_sampleRate > 0.0f))
            return false;
        const float rate = std::min(m_sampleRate, static_cast<float>(kMaxSamplesPerPixel));
        sampling.count = CapCount(std::trunc(static_cast<float>(sampling.length) * rate + 0.5f), 0, limit);
        sampling.step = 1.0f / rate;
    } else {
        if (size.width == 1 || size.height == 1)
            return false;
        sampling.count = CapCount(visible, 0, limit);
        sampling.step = sampling.count > 1 ? (sampling.length - 1) * (1.0 / (sampling.count - 1)) : 0.0;
    }
    return sampling.count > 1 && sampling.step > 0;
}

double CCurveGraphics::HeightAt(double distance, const CSampling& sampling) const
{
    const double position = m_binding.GetYPositionAt(distance / (sampling.length - 1), false);
    return SanitizePosition(position) * (sampling.breadth - 1);
}

double CCurveGraphics::OriginHeight(const CSampling& sampling) const
{
    return SanitizePosition(m_binding.GetYAxisConfig().GetDefaultValuePosition(false)) * (sampling.breadth - 1);
}

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface)
{
    CSampling sampling;
    if (!GetSampling(sampling))
        return;
    SelectLineStyle(surface);
    // Plot space: the X axis along the first coordinate from the area's start, values growing up (or right).
    Graphics::IDrawTransform& transform = surface.GetTransform();
    if (m_binding.IsVertical())
        transform.Rotate(90);
    else
        transform.Translate(0, sampling.breadth);
    transform.Scale(1, -1);
    transform.Translate(0.5, 0.5);
    // Only what the clip shows, plus one sample on each side and as far as a wide line's miters reach, is
    // evaluated.
    const Graphics::CDoubleRectangle clip = surface.GetClipping().GetClipExtents();
    const double reach = m_graphStyle == kCurve ? MiterReach() : 0.0;
    const double start = clip.x - sampling.step - reach;
    const double end = clip.x + clip.width + sampling.step + reach;
    m_paintedSinceChange = true;
    switch (m_graphStyle) {
    case kCurve:
        DrawCurve(surface, sampling, start, end, false);
        break;
    case kBarGraph:
        DrawBarGraph(surface, sampling, start, end);
        break;
    case kFilled:
        DrawCurve(surface, sampling, start, end, true);
        break;
    default:
        break;
    }
}

void CCurveGraphics::DrawCurve(Graphics::IDrawSurface& surface, const CSampling& sampling, double start, double end,
                               bool filled)
{
    const double origin = filled ? OriginHeight(sampling) : 0.0;
    const double lastPixel = sampling.length - 1;
    try {
        if (m_haveHeights && m_heightsSampling == sampling) {
            // The kept distances of the samples, which grow along the axis: the first and the last sample of
            // the stretch are looked up, and the points are filled without a check a point (and without the
            // zeroing of a cleared vector grown again).
            const std::vector<double>& distances = SampleDistances(sampling);
            const auto from =
                std::partition_point(distances.begin(), distances.end(), [start](double x) { return x < start; });
            const auto to = std::partition_point(from, distances.end(), [end](double x) { return x < end; });
            const std::size_t first = static_cast<std::size_t>(from - distances.begin());
            const std::size_t count = static_cast<std::size_t>(to - from);
            const bool closes = count > 0 && to == distances.end() && m_heights.size() > distances.size();
            m_points.resize(count + (closes ? 1 : 0));
            const double* heights = m_heights.data() + first;
            for (std::size_t i = 0; i < count; ++i)
                m_points[i] = {from[static_cast<std::ptrdiff_t>(i)], heights[i]};
            if (closes)
                m_points[count] = {lastPixel, m_heights.back()};
        } else {
            m_points.clear();
            // Distances are accumulated, so the samples fall where a full drawing puts them.
            int k = 0;
            double x = 0;
            while (k < sampling.count && x < start) {
                x += sampling.step;
                ++k;
            }
            const Controls::CCurveViewer* binding = m_viewer;
            const double* values = binding != nullptr ? SampleValues(*binding, sampling) : nullptr;
            const int first = k;
            const double distance = x;
            for (; k < sampling.count && x < end; ++k, x += sampling.step)
                m_points.push_back({x, 0.0});
            m_runHeights.resize(m_points.size());
            SampleRun(binding, values != nullptr ? values + first : nullptr,
                      values != nullptr ? SampleEdges() + first : nullptr, static_cast<int>(m_points.size()), distance,
                      sampling, m_runHeights.data());
            for (std::size_t i = 0; i < m_points.size(); ++i)
                m_points[i].y = m_runHeights[i];
            // Samples that fall short of the last pixel: the curve's end closes the line.
            if (!m_points.empty() && k >= sampling.count && m_points.back().x < lastPixel)
                m_points.push_back({lastPixel, EndHeight(sampling)});
        }
        if (m_points.empty())
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!filled && m_spans.Stroke(surface, m_points))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    if (filled) {
        path.MoveTo(m_points.front().x, origin);
        for (const CPlotPoint& point : m_points)
            path.LineTo(point.x, point.y);
        path.LineTo(m_points.back().x, origin);
        path.Close();
        surface.FillPath();
    } else {
        path.MoveTo(m_points.front().x, m_points.front().y);
        for (std::size_t i = 1; i < m_points.size(); ++i)
            path.LineTo(m_points[i].x, m_points[i].y);
        surface.StrokePath();
    }
}

const std::vector<double>& CCurveGraphics::SampleDistances(const CSampling& sampling)
{
    if (m_distancesSampling == sampling && m_distances.size() == static_cast<std::size_t>(sampling.count))
        return m_distances;
    m_distances.clear();
    m_distancesSampling = CSampling();
    m_distances.resize(static_cast<std::size_t>(sampling.count));
    // Accumulated as a drawing walks them, so each is the very distance of its sample.
    double x = 0;
    for (double& distance : m_distances) {
        distance = x;
        x += sampling.step;
    }
    m_distancesSampling = sampling;
    return m_distances;
}

void CCurveGraphics::SampleHeights(const CSampling& sampling, std::vector<double>& heights)
{
    const Controls::CCurveViewer* binding = m_viewer;
    const double* values = binding != nullptr ? SampleValues(*binding, sampling) : nullptr;
    heights.resize(static_cast<std::size_t>(sampling.count));
    SampleRun(binding, values, values != nullptr ? SampleEdges() : nullptr, sampling.count, 0.0, sampling,
              heights.data());
    // Whether the accumulated samples stop short of the last pixel is the sampling's alone: it is worked out
    // once for each sampling.
    if (!(sampling == m_endSampling)) {
        double lastX = 0;
        for (int k = 1; k < sampling.count; ++k)
            lastX += sampling.step;
        m_endShort = lastX < sampling.length - 1;
        m_endSampling = sampling;
    }
    if (m_endShort)
        heights.push_back(EndHeight(sampling));
}

namespace {

// The X value at each edge of count columns of a step from the one at distance: halfway between samples,
// held within the axis.
void ColumnEdges(const Controls::IParamViewerConfig& axis, double distance, double step, int length, int count,
                 double* edges)
{
    const double last = length - 1;
    for (int k = 0; k <= count; ++k, distance += step)
        edges[k] = axis.PositionToValue(std::clamp(distance - step / 2, 0.0, last) / last);
}

} // namespace

void CCurveGraphics::SampleRun(const Controls::CCurveViewer* binding, const double* values, const double* edges,
                               int count, double distance, const CSampling& sampling, double* heights)
{
    if (binding == nullptr) {
        for (int i = 0; i < count; ++i, distance += sampling.step)
            heights[i] = HeightAt(distance, sampling);
        return;
    }
    // Without kept axis values, those of this run: the curve is still asked once.
    if (values == nullptr) {
        m_runValues.resize(static_cast<std::size_t>(count));
        m_runEdges.resize(static_cast<std::size_t>(count) + 1);
        const Controls::IParamViewerConfig& axis = binding->GetXAxisConfig();
        ColumnEdges(axis, distance, sampling.step, sampling.length, count, m_runEdges.data());
        for (int i = 0; i < count; ++i, distance += sampling.step)
            m_runValues[static_cast<std::size_t>(i)] = axis.PositionToValue(distance / (sampling.length - 1));
        values = m_runValues.data();
        edges = m_runEdges.data();
    }
    const Objects::TIConstCaptureCurve* curve = binding->GetCurve();
    const auto* yAxis = dynamic_cast<const Controls::CParamViewerConfig*>(&binding->GetYAxisConfig());
    if (curve != nullptr && yAxis != nullptr) {
        curve->GetValue().EvaluatePeaks(values, edges, heights, count);
        yAxis->ValuesToPositions(heights, heights, count, false);
    } else {
        binding->GetYPositionsOfValues(values, heights, count, false);
    }
    const double scale = sampling.breadth - 1;
    for (int i = 0; i < count; ++i)
        heights[i] = SanitizePosition(heights[i]) * scale;
}

double CCurveGraphics::EndHeight(const CSampling& sampling) const
{
    return SanitizePosition(m_binding.GetYPositionAt(1.0, false)) * (sampling.breadth - 1);
}

double CCurveGraphics::MiterReach() const
{
    // The point of a miter within cairo's default limit of ten half widths; a line of a pixel stays within
    // the columns of its samples.
    return m_lineWidth <= 1.0 ? 0.0 : 5 * m_lineWidth;
}

void CCurveGraphics::OnCurveChanged()
{
    // Not shown since the last change (hidden, or changing faster than it is painted): nothing is sampled.
    if (!m_paintedSinceChange) {
        m_haveHeights = false;
        m_inkKnown = false;
        Invalidate();
        return;
    }
    m_paintedSinceChange = false;
    CSampling sampling;
    bool sampled = false;
    try {
        m_lastHeights.swap(m_heights);
        sampled = m_graphStyle == kCurve && GetSampling(sampling);
        if (sampled)
            SampleHeights(sampling, m_heights);
    } catch (const std::bad_alloc&) {
        sampled = false;
    }
    const bool compared =
        sampled && m_haveHeights && sampling == m_heightsSampling && m_lastHeights.size() == m_heights.size();
    m_haveHeights = sampled;
    m_heightsSampling = sampling;
    if (compared) {
        InvalidateChanges(sampling);
    } else {
        m_inkKnown = false;
        Invalidate();
    }
}

void CCurveGraphics::InvalidateChanges(const CSampling& sampling)
{
    // How far a line's drawing reaches past its points.
    const double reach = std::max(5 * m_lineWidth, 2.0);
    const std::size_t n = m_heights.size();
    const auto position = [&](std::size_t k) {
        return k >= static_cast<std::size_t>(sampling.count) ? sampling.length - 1.0 : k * sampling.step;
    };
    // The ink around a point reaches half the line's width from it (a square cap, or a thin line's band, up
    // to the square root of two times that), or as far as the miter that joins its two segments while the
    // miter stays within cairo's default limit of ten half widths.
    const double half = m_lineWidth / 2;
    const double plain = half * M_SQRT2;
    const double longest = std::max(10 * half, plain);
    const auto inkReach = [&](const std::vector<double>& h, std::size_t j) {
        if (j == 0 || j + 1 >= n)
            return plain;
        const double ux = position(j) - position(j - 1), uy = h[j] - h[j - 1];
        const double vx = position(j + 1) - position(j), vy = h[j + 1] - h[j];
        // Segments that turn by a right angle or less join within the plain reach: the ratio below stays
        // at 2 or under, and no root need be taken.
        const double dot = ux * vx + uy * vy;
        if (dot >= 0)
            return plain;
        const double lengths = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
        if (!(lengths > 0))
            return plain;
        // The square of 1 / sin(a / 2) for the angle a between the segments; a little slack, so that a
        // miter just within the limit is never taken for a bevel.
        const double ratio2 = 2 / (1 + dot / lengths);
        return ratio2 <= 100 * (1 + 1e-6) ? std::max(plain, half * std::sqrt(ratio2)) : plain;
    };
    // Whether the line around sample k can reach into the area's rows (heights from -0.5 to breadth - 0.5,
    // with a pixel to spare): the segments on either side of it and the joins at its neighbours, whose
    // angles it changes. Lines beyond an edge before and after show no change.
    const double low = -1.5, high = sampling.breadth + 0.5;
    // Whether the ink around point j enters the rows, and whether the line around sample k shows, worked out
    // once a point and line; for the earlier heights, those worked out when they were the last ones serve.
    const bool carried = m_inkKnown && m_inkLineWidth == m_lineWidth && m_inkSampling == sampling &&
                         m_inkEnters[0].size() == n && m_lineShows[0].size() == n;
    m_inkKnown = false;
    m_inkEnters[1].swap(m_inkEnters[0]);
    m_lineShows[1].swap(m_lineShows[0]);
    if (!carried) {
        m_inkEnters[1].assign(n, -1);
        m_lineShows[1].assign(n, -1);
    }
    m_inkEnters[0].assign(n, -1);
    m_lineShows[0].assign(n, -1);
    m_inkLineWidth = m_lineWidth;
    m_inkSampling = sampling;
    m_inkKnown = true;
    const auto enters = [&](const std::vector<double>& h, std::size_t j) {
        signed char& known = m_inkEnters[&h == &m_heights ? 0 : 1][j];
        if (known < 0) {
            const double r = inkReach(h, j);
            known = h[j] + r > low && h[j] - r < high;
        }
        return known != 0;
    };
    const auto reaches = [&](const std::vector<double>& h, std::size_t k) {
        const std::size_t from = k > 0 ? k - 1 : 0, to = std::min(k + 1, n - 1);
        double lo = h[from], hi = h[from];
        for (std::size_t j = from + 1; j <= to; ++j) {
            lo = std::min(lo, h[j]);
            hi = std::max(hi, h[j]);
        }
        if (hi + plain > low && lo - plain < high)
            return true;
        if (!(hi + longest > low && lo - longest < high))
            return false;
        for (std::size_t j = from; j <= to; ++j)
            if (enters(h, j))
                return true;
        return false;
    };
    const auto shows = [&](const std::vector<double>& h, std::size_t k) {
        signed char& known = m_lineShows[&h == &m_heights ? 0 : 1][k];
        if (known < 0)
            known = reaches(h, k);
        return known != 0;
    };
    const auto moved = [&](std::size_t k) {
        return m_heights[k] != m_lastHeights[k] && (n == 1 || shows(m_heights, k) || shows(m_lastHeights, k));
    };
    // Only the first and the last change bound the repaint: they are looked for from either end.
    std::size_t first = 0;
    while (first < n && !moved(first))
        ++first;
    if (first == n)
        return;
    std::size_t last = n - 1;
    while (last > first && !moved(last))
        --last;
    // From the sample before the first change to the one after the last, plus the reach and the half pixel
    // the drawing is offset by.
    const double from = position(first > 0 ? first - 1 : 0) - reach - 1;
    const double to = position(std::min(last + 1, n - 1)) + reach + 2;
    const int x0 = static_cast<int>(std::clamp(std::floor(from), 0.0, static_cast<double>(sampling.length)));
    const int x1 = static_cast<int>(std::clamp(std::ceil(to), 0.0, static_cast<double>(sampling.length)));
    if (x1 <= x0)
        return;
    if (m_binding.IsVertical())
        Invalidate(Core::C2DRectangle(0, x0, sampling.breadth, x1 - x0));
    else
        Invalidate(Core::C2DRectangle(x0, 0, x1 - x0, sampling.breadth));
}

const double* CCurveGraphics::SampleValues(const Controls::CCurveViewer& binding, const CSampling& sampling)
{
    Controls::CPositionMappingKey key;
    if (!binding.GetXMappingKey(key))
        return nullptr;
    if (key == m_sampleKey && sampling.count == m_sampleCount && sampling.step == m_sampleStep &&
        sampling.length == m_sampleLength && m_sampleValues.size() == static_cast<std::size_t>(sampling.count))
        return m_sampleValues.data();
    m_sampleValues.resize(static_cast<std::size_t>(sampling.count));
    m_sampleEdges.resize(static_cast<std::size_t>(sampling.count) + 1);
    // Accumulated as the drawing accumulates them, so each value is the one its sample would ask for.
    const Controls::IParamViewerConfig& axis = binding.GetXAxisConfig();
    ColumnEdges(axis, 0.0, sampling.step, sampling.length, sampling.count, m_sampleEdges.data());
    double x = 0;
    for (int k = 0; k < sampling.count; ++k, x += sampling.step)
        m_sampleValues[static_cast<std::size_t>(k)] = axis.PositionToValue(x / (sampling.length - 1));
    m_sampleKey = key;
    m_sampleCount = sampling.count;
    m_sampleStep = sampling.step;
    m_sampleLength = sampling.length;
    return m_sampleValues.data();
}

void CCurveGraphics::DrawBarGraph(Graphics::IDrawSurface& surface, const CSampling& sampling, double start, double end)
{
    Graphics::IDrawPath& path = surface.GetPath();
    int k = 0;
    double x = 0;
    while (k < sampling.count && x < start) {
        x += sampling.step;
        ++k;
    }
    const double origin = OriginHeight(sampling);
    const double stop = std::min<double>(sampling.length, end);
    for (; x < stop; x += sampling.step) {
        const double y = HeightAt(x, sampling);
        if (y == origin)
            continue;
        path.Clear();
        path.MoveTo(x, origin);
        path.LineTo(x, y);
        surface.StrokePath();
    }
}

bool CCurveGraphics::HitTest(const Core::C2DPoint& point) const
{
    Core::C2DSize size;
    GetSize(size);
    // A vertical graph runs its X axis down the height and its values to the right: the axes exchange.
    const bool vertical = m_binding.IsVertical();
    const int length = vertical ? size.height : size.width;
    const int breadth = vertical ? size.width : size.height;
    const int along = vertical ? point.y : point.x;
    // The row as a horizontal graph counts it: from the top, values growing upwards.
    const int p = vertical ? breadth - 1 - point.x : point.y;
    const double x = length > 1 ? static_cast<double>(along) / (length - 1) : 0.0;
    const double a = SanitizePosition(m_binding.GetYPositionAt(x, false));
    const auto row = [breadth](double position) { return TruncToInt((breadth - 1) * (1.0 - position) + 0.5); };
    const int curve = row(a);
    if (m_graphStyle == kCurve)
        return curve - 2 <= p && p < curve + 2;
    if (m_graphStyle != kBarGraph && m_graphStyle != kFilled)
        return false;
    const int origin = row(m_binding.GetYAxisConfig().GetDefaultValuePosition(false));
    return p < origin ? p >= curve : p <= curve;
}

CGUICurveViewer::CGUICurveViewer(const Objects::TIConstCaptureCurve* curve) : m_binding(curve), m_drawer(m_binding)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUICurveViewer::~CGUICurveViewer()
{
    DisconnectGraphics();
}

} // namespace Tessik::DataModel::GUIWidgets
