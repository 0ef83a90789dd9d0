#include "widgets/viewers/CurveGraphSpans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

} // namespace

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

    cairo_surface_t* target = cairo_get_group_target(context);
    if (target == nullptr || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;

    // User to target pixels: x' = a x + b, y' = c y + d, with the same scale on both axes.
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (m.xy != 0 || m.yx != 0)
        return false;
    const double a = m.xx * scaleX;
    const double b = m.x0 * scaleX + offsetX;
    const double c = m.yy * scaleY;
    const double d = m.y0 * scaleY + offsetY;
    if (!(a > 0) || !Near(std::fabs(c), a))
        return false;
    const double width = cairo_get_line_width(context) * a;
    if (!(width > 0) || width > kMaxLineWidth)
        return false;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (!(points[i].x >= points[i - 1].x) || !std::isfinite(points[i].y))
            return false;
    if (points.size() < 2 || !std::isfinite(points.front().x) || !std::isfinite(points.back().x) ||
        !std::isfinite(points.front().y))
        return false;

    const int imageWidth = cairo_image_surface_get_width(target);
    const int imageHeight = cairo_image_surface_get_height(target);
    std::vector<CPixelRect> rects;
    try {
        if (!ClipPixels(context, scaleX, scaleY, offsetX, offsetY, imageWidth, imageHeight, rects))
            return false;
        if (rects.empty())
            return true;

        // The columns that the line and the clip share.
        int clipLeft = imageWidth, clipRight = 0;
        for (const CPixelRect& r : rects) {
            clipLeft = std::min(clipLeft, r.x0);
            clipRight = std::max(clipRight, r.x1);
        }
        const double left = a * points.front().x + b;
        const double right = a * points.back().x + b;
        const int first = std::max(clipLeft, static_cast<int>(std::clamp(std::floor(left), -1.0, 1e9)));
        const int last = std::min(clipRight, static_cast<int>(std::clamp(std::ceil(right), -1.0, 1e9)));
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

        // The source, premultiplied, in bytes.
        const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        const std::uint32_t sa = byte(alpha), sr = byte(red * alpha), sg = byte(green * alpha),
                            sb = byte(blue * alpha);
        cairo_surface_flush(target);
        unsigned char* data = cairo_image_surface_get_data(target);
        const int stride = cairo_image_surface_get_stride(target);
        if (data == nullptr)
            return false;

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
            const double bottom = std::min(std::ceil(high + half), static_cast<double>(imageHeight) + 1);
            for (const CPixelRect& r : rects) {
                if (k < r.x0 || k >= r.x1)
                    continue;
                const int y0i = std::max(r.y0, static_cast<int>(top));
                const int y1i = std::min(r.y1, static_cast<int>(bottom));
                double under = below(y0i);
                for (int y = y0i; y < y1i; ++y) {
                    const double next = below(y + 1.0);
                    const double coverage = std::min(1.0, scale * (next - under));
                    under = next;
                    const std::uint32_t cover = static_cast<std::uint32_t>(coverage * 255 + 0.5);
                    if (cover == 0)
                        continue;
                    auto* pixel = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + k;
                    const std::uint32_t dst = *pixel;
                    const std::uint32_t keep = 255 - MulDiv255(sa, cover);
                    const std::uint32_t outA = MulDiv255(sa, cover) + MulDiv255(dst >> 24, keep);
                    const std::uint32_t outR = MulDiv255(sr, cover) + MulDiv255((dst >> 16) & 0xFF, keep);
                    const std::uint32_t outG = MulDiv255(sg, cover) + MulDiv255((dst >> 8) & 0xFF, keep);
                    const std::uint32_t outB = MulDiv255(sb, cover) + MulDiv255(dst & 0xFF, keep);
                    *pixel = std::min(outA, 255u) << 24 | std::min(outR, 255u) << 16 | std::min(outG, 255u) << 8 |
                             std::min(outB, 255u);
                }
            }
        }
        cairo_surface_mark_dirty(target);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace Tessik::DataModel::GUIWidgets
