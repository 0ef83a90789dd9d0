#include "widgets/viewers/CurveGraphSpans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>

namespace Tessik::DataModel::GUIWidgets {

namespace {

struct CPixelRect
{
    int x0, y0, x1, y1;
};

// x * y / 255 rounded, for bytes.
inline std::uint32_t MulDiv255(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)); }

bool WholePixel(double v, int& out)
{
    const double r = std::round(v);
    if (std::fabs(v - r) > 1e-6 || std::fabs(r) > 1e9)
        return false;
    out = static_cast<int>(r);
    return true;
}

// The clip in target pixels, cut to the target's bounds; false when it is not a union of whole pixels.
bool ClipPixels(cairo_t* context, double scaleX, double scaleY, double offsetX, double offsetY, int width,
                int height, std::vector<CPixelRect>& rects)
{
    // Without a clip cairo answers no list: cut to the target, the clip always has one.
    cairo_save(context);
    cairo_identity_matrix(context);
    cairo_rectangle(context, -offsetX / scaleX, -offsetY / scaleY, width / scaleX, height / scaleY);
    cairo_clip(context);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(context);
    cairo_restore(context);
    bool ok = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; ok && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        CPixelRect p{};
        ok = WholePixel(r.x * scaleX + offsetX, p.x0) && WholePixel(r.y * scaleY + offsetY, p.y0) &&
             WholePixel((r.x + r.width) * scaleX + offsetX, p.x1) &&
             WholePixel((r.y + r.height) * scaleY + offsetY, p.y1);
        p.x0 = std::max(p.x0, 0);
        p.y0 = std::max(p.y0, 0);
        p.x1 = std::min(p.x1, width);
        p.y1 = std::min(p.y1, height);
        if (ok && p.x0 < p.x1 && p.y0 < p.y1)
            rects.push_back(p);
    }
    cairo_rectangle_list_destroy(list);
    return ok;
}

inline double HalfSquare(double u) { return u > 0 ? 0.5 * u * u : 0.0; }

// The source (premultiplied bytes) at each coverage step, two channels to a word (red and blue, alpha and
// green), and what the pixel keeps under it: blending is then a few whole-word steps a pixel, with the same
// rounding as a channel at a time.
struct CBlendTable
{
    std::uint32_t redBlue[256];
    std::uint32_t alphaGreen[256];
    std::uint32_t keep[256];

    void Fill(std::uint32_t sa, std::uint32_t sr, std::uint32_t sg, std::uint32_t sb)
    {
        for (std::uint32_t cover = 0; cover < 256; ++cover) {
            redBlue[cover] = MulDiv255(sr, cover) << 16 | MulDiv255(sb, cover);
            alphaGreen[cover] = MulDiv255(sa, cover) << 16 | MulDiv255(sg, cover);
            keep[cover] = 255 - MulDiv255(sa, cover);
        }
    }

    // x * y / 255 rounded, in both channels of the word.
    static std::uint32_t MulDiv255Pair(std::uint32_t pair, std::uint32_t y)
    {
        const std::uint32_t t = pair * y + 0x00800080u;
        return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    }

    // Both channels' sum, each held at 255.
    static std::uint32_t AddPair(std::uint32_t a, std::uint32_t b)
    {
        const std::uint32_t t = a + b;
        return (t | (0x01000100u - ((t >> 8) & 0x00010001u))) & 0x00FF00FFu;
    }

    // The source over the pixel at the coverage (0 to 1).
    void Blend(std::uint32_t& pixel, double coverage) const
    {
        const std::uint32_t cover = static_cast<std::uint32_t>(std::clamp(coverage, 0.0, 1.0) * 255 + 0.5);
        if (cover == 0)
            return;
        const std::uint32_t dst = pixel;
        const std::uint32_t rb = AddPair(redBlue[cover], MulDiv255Pair(dst & 0x00FF00FFu, keep[cover]));
        const std::uint32_t ag = AddPair(alphaGreen[cover], MulDiv255Pair((dst >> 8) & 0x00FF00FFu, keep[cover]));
        pixel = ag << 8 | rb;
    }
};

} // namespace

// The image surface drawn into: user to target pixels (x' = a x + b, y' = c y + d), the clip's pixel
// rectangles, and the source in premultiplied bytes.
struct CColumnSpanStroker::CTarget
{
    double a, b, c, d;
    unsigned char* data;
    int stride;
    int width;
    int height;
    std::vector<CPixelRect> rects;
    int clipLeft;
    int clipRight;
    CBlendTable source;

    std::uint32_t& Pixel(int x, int y) const
    {
        return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
    }
};

bool CColumnSpanStroker::Stroke(cairo_t* context, const std::vector<CPlotPoint>& points)
{
    if (context == nullptr || cairo_status(context) != CAIRO_STATUS_SUCCESS)
        return false;
    const cairo_antialias_t antialias = cairo_get_antialias(context);
    if (antialias != CAIRO_ANTIALIAS_DEFAULT && antialias != CAIRO_ANTIALIAS_GRAY &&
        antialias != CAIRO_ANTIALIAS_GOOD && antialias != CAIRO_ANTIALIAS_BEST)
        return false;
    if (cairo_get_operator(context) != CAIRO_OPERATOR_OVER || cairo_get_dash_count(context) != 0)
        return false;
    double red = 0, green = 0, blue = 0, alpha = 0;
    cairo_pattern_t* source = cairo_get_source(context);
    if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SOLID ||
        cairo_pattern_get_rgba(source, &red, &green, &blue, &alpha) != CAIRO_STATUS_SUCCESS)
        return false;

    cairo_surface_t* surface = cairo_get_group_target(context);
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;

    // The same scale on both axes, X growing to the right.
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    if (m.xy != 0 || m.yx != 0)
        return false;
    CTarget target{};
    target.a = m.xx * scaleX;
    target.b = m.x0 * scaleX + offsetX;
    target.c = m.yy * scaleY;
    target.d = m.y0 * scaleY + offsetY;
    if (!(target.a > 0) || !Near(std::fabs(target.c), target.a))
        return false;
    const double width = cairo_get_line_width(context) * target.a;
    if (!(width > 0) || width > kMaxOutlineWidth)
        return false;
    const bool wide = width > kMaxLineWidth;
    const cairo_line_join_t join = cairo_get_line_join(context);
    if (wide && (cairo_get_line_cap(context) != CAIRO_LINE_CAP_BUTT || join == CAIRO_LINE_JOIN_ROUND))
        return false;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (!(points[i].x >= points[i - 1].x) || !std::isfinite(points[i].y))
            return false;
    if (points.size() < 2 || !std::isfinite(points.front().x) || !std::isfinite(points.back().x) ||
        !std::isfinite(points.front().y))
        return false;

    target.width = cairo_image_surface_get_width(surface);
    target.height = cairo_image_surface_get_height(surface);
    try {
        if (!ClipPixels(context, scaleX, scaleY, offsetX, offsetY, target.width, target.height, target.rects))
            return false;
        if (target.rects.empty())
            return true;
        target.clipLeft = target.width;
        target.clipRight = 0;
        for (const CPixelRect& r : target.rects) {
            target.clipLeft = std::min(target.clipLeft, r.x0);
            target.clipRight = std::max(target.clipRight, r.x1);
        }
        const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        target.source.Fill(byte(alpha), byte(red * alpha), byte(green * alpha), byte(blue * alpha));
        cairo_surface_flush(surface);
        target.data = cairo_image_surface_get_data(surface);
        target.stride = cairo_image_surface_get_stride(surface);
        if (target.data == nullptr)
            return false;
        const bool drawn = wide ? StrokeOutline(target, width, points, join == CAIRO_LINE_JOIN_MITER,
                                                cairo_get_miter_limit(context))
                                : StrokeThin(target, width, points);
        cairo_surface_mark_dirty(surface);
        return drawn;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CColumnSpanStroker::StrokeThin(const CTarget& target, double width, const std::vector<CPlotPoint>& points)
{
    const double a = target.a, b = target.b, c = target.c, d = target.d;
    // The columns that the line and the clip share.
    const double left = a * points.front().x + b;
    const double right = a * points.back().x + b;
    const int first = std::max(target.clipLeft, static_cast<int>(std::clamp(std::floor(left), -1.0, 1e9)));
    const int last = std::min(target.clipRight, static_cast<int>(std::clamp(std::ceil(right), -1.0, 1e9)));
    if (first >= last)
        return true;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    m_columns.assign(static_cast<std::size_t>(last - first), CColumn{kInf, -kInf, 0, 0});

    // Each column gathers the stretch of the line over it: its lowest and highest point, the ink that a
    // stroke of the width lays there (width times length) and how far along X it reaches.
    double x0 = left;
    double y0 = c * points.front().y + d;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double x1 = a * points[i].x + b;
        const double y1 = c * points[i].y + d;
        if (x1 >= first && x0 <= last) {
            const double dx = x1 - x0;
            if (dx <= 0) {
                const int k = static_cast<int>(std::floor(x0)) - first;
                if (k >= 0 && k < last - first) {
                    CColumn& column = m_columns[static_cast<std::size_t>(k)];
                    column.low = std::min({column.low, y0, y1});
                    column.high = std::max({column.high, y0, y1});
                    column.ink += width * std::fabs(y1 - y0);
                }
            } else {
                const double slope = (y1 - y0) / dx;
                const int from = static_cast<int>(std::max(std::floor(x0), static_cast<double>(first)));
                const int to = static_cast<int>(std::min(std::ceil(x1), static_cast<double>(last)));
                for (int k = from; k < to; ++k) {
                    const double xa = std::max(x0, static_cast<double>(k));
                    const double xb = std::min(x1, k + 1.0);
                    if (xb <= xa)
                        continue;
                    const double ya = y0 + slope * (xa - x0);
                    const double yb = y0 + slope * (xb - x0);
                    CColumn& column = m_columns[static_cast<std::size_t>(k - first)];
                    column.low = std::min({column.low, ya, yb});
                    column.high = std::max({column.high, ya, yb});
                    column.ink += width * std::hypot(xb - xa, yb - ya);
                    column.along += xb - xa;
                }
            }
        }
        x0 = x1;
        y0 = y1;
    }

    for (int k = first; k < last; ++k) {
        const CColumn& column = m_columns[static_cast<std::size_t>(k - first)];
        if (!(column.ink > 0))
            continue;
        // The column's ink spread as a flat line would lay it: the centre runs evenly from low to high,
        // with a band as thick as the line is across the X axis at that slope (up to that of 45 degrees,
        // so that a steep stretch does not bleed past its ends).
        double low = column.low;
        double span = column.high - low;
        if (span < 1e-4) {
            low -= 0.5e-4;
            span = 1e-4;
        }
        const double high = low + span;
        const double band = column.along > 0 ? std::clamp(column.ink / column.along, width, width * M_SQRT2) : width;
        const double scale = column.ink / (span * band);
        const double half = band / 2;
        const auto below = [&](double t) {
            return HalfSquare(t - low + half) - HalfSquare(t - high + half) - HalfSquare(t - low - half) +
                   HalfSquare(t - high - half);
        };
        const double top = std::max(std::floor(low - half), -1.0);
        const double bottom = std::min(std::ceil(high + half), static_cast<double>(target.height) + 1);
        for (const CPixelRect& r : target.rects) {
            if (k < r.x0 || k >= r.x1)
                continue;
            const int y0i = std::max(r.y0, static_cast<int>(top));
            const int y1i = std::min(r.y1, static_cast<int>(bottom));
            double under = below(y0i);
            for (int y = y0i; y < y1i; ++y) {
                const double next = below(y + 1.0);
                target.source.Blend(target.Pixel(k, y), scale * (next - under));
                under = next;
            }
        }
    }
    return true;
}

bool CColumnSpanStroker::StrokeOutline(const CTarget& target, double width, const std::vector<CPlotPoint>& points,
                                       bool miter, double miterLimit)
{
    // The outline as cairo's stroker lays it with butt caps: a band for each segment, and on the outer side
    // of each bend the join's wedge (the miter's point while it stays within the limit, else the bevel).
    const double half = width / 2;
    m_pieces.clear();
    const auto add = [this](std::initializer_list<CPlotPoint> corners) {
        CPiece piece{};
        piece.left = std::numeric_limits<double>::infinity();
        piece.right = -piece.left;
        for (const CPlotPoint& p : corners) {
            piece.x[piece.corners] = p.x;
            piece.y[piece.corners] = p.y;
            piece.left = std::min(piece.left, p.x);
            piece.right = std::max(piece.right, p.x);
            ++piece.corners;
        }
        m_pieces.push_back(piece);
    };
    bool haveLast = false;
    double lastUx = 0, lastUy = 0;
    CPlotPoint p0{target.a * points.front().x + target.b, target.c * points.front().y + target.d};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const CPlotPoint p1{target.a * points[i].x + target.b, target.c * points[i].y + target.d};
        // The points are finite and far from overflow: the plain root serves.
        const double length = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) + (p1.y - p0.y) * (p1.y - p0.y));
        // A segment without length draws nothing and does not turn the line.
        if (!(length > 1e-9))
            continue;
        const double ux = (p1.x - p0.x) / length, uy = (p1.y - p0.y) / length;
        const double nx = -uy * half, ny = ux * half;
        if (haveLast) {
            const double cross = lastUx * uy - lastUy * ux;
            if (cross != 0) {
                // The outer side is away from the turn.
                const double side = cross > 0 ? -1.0 : 1.0;
                const CPlotPoint before{p0.x - lastUy * half * side, p0.y + lastUx * half * side};
                const CPlotPoint after{p0.x + nx * side, p0.y + ny * side};
                const double inDotOut = -(lastUx * ux + lastUy * uy);
                if (miter && 2 <= miterLimit * miterLimit * (1 - inDotOut)) {
                    // Where the two outer edges meet.
                    const double bx = before.x - p0.x + after.x - p0.x, by = before.y - p0.y + after.y - p0.y;
                    const double k = 1 / (1 + (lastUx * ux + lastUy * uy));
                    add({p0, before, {p0.x + bx * k, p0.y + by * k}, after});
                } else {
                    add({p0, before, after});
                }
            }
        }
        add({{p0.x + nx, p0.y + ny}, {p1.x + nx, p1.y + ny}, {p1.x - nx, p1.y - ny}, {p0.x - nx, p0.y - ny}});
        haveLast = true;
        lastUx = ux;
        lastUy = uy;
        p0 = p1;
    }
    if (m_pieces.empty())
        return true;

    // The columns that the outline and the clip share, swept left to right with the pieces over each.
    double left = std::numeric_limits<double>::infinity(), right = -left;
    for (const CPiece& piece : m_pieces) {
        left = std::min(left, piece.left);
        right = std::max(right, piece.right);
    }
    const int first = std::max(target.clipLeft, static_cast<int>(std::clamp(std::floor(left), -1.0, 1e9)));
    const int last = std::min(target.clipRight, static_cast<int>(std::clamp(std::ceil(right), -1.0, 1e9)));
    if (first >= last)
        return true;
    // The outline's lowest and highest edge on lines kSteps to a pixel apart: between two lines each edge
    // runs straight, and a pixel's share is the area between them that falls in it.
    constexpr int kSteps = 4;
    const int firstLine = first * kSteps;
    const std::size_t lines = static_cast<std::size_t>(last - first) * kSteps + 1;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    m_low.assign(lines, kInf);
    m_high.assign(lines, -kInf);
    const int lastLine = firstLine + static_cast<int>(lines) - 1;
    for (const CPiece& piece : m_pieces)
        for (int e = 0; e < piece.corners; ++e) {
            // Each edge marks the lines it crosses; a convex piece's lowest and highest mark bound it there.
            const int f = (e + 1) % piece.corners;
            const bool forward = piece.x[e] < piece.x[f];
            const double xa = forward ? piece.x[e] : piece.x[f], xb = forward ? piece.x[f] : piece.x[e];
            const double ya = forward ? piece.y[e] : piece.y[f], yb = forward ? piece.y[f] : piece.y[e];
            if (!(xb > xa))
                continue;
            const int from = static_cast<int>(std::clamp(std::ceil(xa * kSteps), firstLine - 1.0, lastLine + 1.0));
            const int to = static_cast<int>(std::clamp(std::floor(xb * kSteps), firstLine - 1.0, lastLine + 1.0));
            const double slope = (yb - ya) / (xb - xa);
            for (int j = std::max(from, firstLine); j <= std::min(to, lastLine); ++j) {
                const double y = ya + (static_cast<double>(j) / kSteps - xa) * slope;
                const std::size_t line = static_cast<std::size_t>(j - firstLine);
                m_low[line] = std::min(m_low[line], y);
                m_high[line] = std::max(m_high[line], y);
            }
        }
    // An edge over one step, running from h0 to h1: the mean over the step of how far it is past y, within
    // one pixel. Its bounds are worked out once for the rows it crosses.
    struct CEdge {
        double h0, h1, lowest, highest;
        CEdge(double a, double b) : h0(a), h1(b), lowest(std::min(a, b)), highest(std::max(a, b)) {}
        double Past(double y) const
        {
            if (highest <= y)
                return 0.0;
            if (lowest >= y + 1)
                return 1.0;
            // Within the pixel all along: the mean of its ends.
            if ((lowest >= y && highest <= y + 1) || highest - lowest < 1e-9)
                return std::clamp(0.5 * (h0 + h1) - y, 0.0, 1.0);
            const auto area = [](double t) { return HalfSquare(t) - HalfSquare(t - 1); };
            return (area(h1 - y) - area(h0 - y)) / (h1 - h0);
        }
    };
    m_cover.assign(static_cast<std::size_t>(target.height), 0.0);
    for (int k = first; k < last; ++k) {
        bool inClip = false;
        for (const CPixelRect& r : target.rects)
            inClip = inClip || (k >= r.x0 && k < r.x1);
        if (!inClip)
            continue;
        int top = target.height, bottom = 0;
        for (int step = 0; step < kSteps; ++step) {
            const std::size_t j = static_cast<std::size_t>(k - first) * kSteps + static_cast<std::size_t>(step);
            const double lo0 = m_low[j], lo1 = m_low[j + 1], hi0 = m_high[j], hi1 = m_high[j + 1];
            // A step that the outline leaves (a butt end) is left out whole.
            if (!(hi0 >= lo0) || !(hi1 >= lo1))
                continue;
            const CEdge low(lo0, lo1), high(hi0, hi1);
            const int from = std::max(0, static_cast<int>(std::floor(low.lowest)));
            const int to = std::min(target.height, static_cast<int>(std::ceil(high.highest)));
            // The rows wholly between the edges, and on each side those that an edge crosses.
            const int fullFrom = std::clamp(static_cast<int>(std::ceil(low.highest)), from, to);
            const int fullTo = std::clamp(static_cast<int>(std::floor(high.lowest)), fullFrom, to);
            double* cover = m_cover.data();
            for (int y = from; y < fullFrom; ++y)
                cover[y] += (high.Past(y) - low.Past(y)) / kSteps;
            for (int y = fullFrom; y < fullTo; ++y)
                cover[y] += 1.0 / kSteps;
            for (int y = fullTo; y < to; ++y)
                cover[y] += (high.Past(y) - low.Past(y)) / kSteps;
            top = std::min(top, from);
            bottom = std::max(bottom, to);
        }
        for (const CPixelRect& r : target.rects) {
            if (k < r.x0 || k >= r.x1)
                continue;
            for (int y = std::max(top, r.y0); y < std::min(bottom, r.y1); ++y)
                target.source.Blend(target.Pixel(k, y), m_cover[static_cast<std::size_t>(y)]);
        }
        for (int y = top; y < bottom; ++y)
            m_cover[static_cast<std::size_t>(y)] = 0;
    }
    return true;
}

} // namespace Tessik::DataModel::GUIWidgets
