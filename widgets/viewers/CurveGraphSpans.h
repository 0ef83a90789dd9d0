// The curve graph's fast line: a thin polyline whose X only grows is, in every pixel column, a vertical
// span around the stretch of the curve that the column holds. Such spans are blended straight into the
// pixels of an image surface, which costs a fraction of stroking the same line with cairo.
#pragma once

#include <cairo.h>

#include <vector>

namespace Tessik::DataModel::GUIWidgets {

struct CPlotPoint
{
    double x;
    double y;
};

class CColumnSpanStroker
{
public:
    // Thinner than this (in device pixels) the spans hold the look of a stroke; wider lines spread
    // sideways into the neighbouring columns, which the spans do not follow.
    static constexpr double kMaxLineWidth = 1.25;

    // Strokes the points with the context's source, line width and clip, as cairo_stroke would. Answers
    // false, drawing nothing, when the context asks for what the spans cannot draw (a target other than an
    // ARGB32 or RGB24 image, a rotation or a mirrored X, a dash, a blend other than over, a source other
    // than a colour, a clip off the pixel grid, no antialiasing or the fast one, a wide line, an X that
    // goes back): the caller then strokes the path itself.
    bool Stroke(cairo_t* context, const std::vector<CPlotPoint>& points);

private:
    struct CColumn
    {
        double low;
        double high;
        double ink;
        double along;
    };
    std::vector<CColumn> m_columns;
};

} // namespace Tessik::DataModel::GUIWidgets
