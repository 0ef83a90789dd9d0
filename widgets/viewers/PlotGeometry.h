// What the plots share: display positions made safe for pixel arithmetic, the caps that keep a skin's
// counts and rates from turning one paint into an unbounded loop or allocation, and the zoom's extra pixels.
#pragma once

#include "graphics/2DGraphicsBase.h"
#include "widgets/ParamViewerConfig.h"

#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

// Finite positions pass (within a far bound, so that times the largest image's extent the 2D library's
// fixed-point coordinates still hold); +infinity lands just above the area, -infinity and NaN just below it.
inline double SanitizePosition(double position)
{
    constexpr double kFar = 100.0;
    // The common case in one test, which NaN fails too: a curve's heights pass through here a sample each.
    if (position >= -kFar && position <= kFar)
        return position;
    if (std::isnan(position))
        return -1.0;
    if (position > kFar)
        return position == INFINITY ? 2.0 : kFar;
    if (position < -kFar)
        return position == -INFINITY ? -1.0 : -kFar;
    return position;
}

// Truncated toward zero, held where an int can take it; NaN gives 0.
inline int TruncToInt(double v)
{
    constexpr double kFar = 1e9;
    if (std::isnan(v))
        return 0;
    return static_cast<int>(v > kFar ? kFar : v < -kFar ? -kFar : v);
}

// More samples than this per pixel draw nothing new.
inline constexpr int kMaxSamplesPerPixel = 64;

// A count or extent from a skin, held to [low, limit]; NaN gives low. Safe to turn into an int.
inline int CapCount(double value, int low, int limit)
{
    if (!(value > low))
        return low;
    return value < limit ? static_cast<int>(value) : limit;
}

// The pixels that the whole axis range needs beyond the visible extent at the axis's zoom.
inline double ExtraPixels(const Controls::IParamViewerConfig& axis, int extent)
{
    return (axis.GetZoom() - 1.0) * extent;
}

// The drawers' setters: store and redraw only on a change.
template <class T>
void ChangeAndRedraw(T& field, const T& value, Graphics::C2DGraphicsBase& drawer)
{
    if (field == value)
        return;
    field = value;
    drawer.Invalidate();
}

} // namespace Tessik::DataModel::GUIWidgets
