/*
 * Converts RGB colours to hue, saturation and value and back, and blends two such colours
 * linearly. The range keeps its ends in HSV; a lookup interpolates them in At and converts the
 * result to RGB. The RGB components come out in the unit of the value, so the normalized lookup
 * divides only that by 255.
 */
#include "widgets/viewers/HSVColorRange.h"

#include <algorithm>

namespace Tessik::Graphics {

CHSVColor RGBToHSV(const Core::CColor& color)
{
    const double r = color.r, g = color.g, b = color.b;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    CHSVColor hsv;
    if (max == 0)
        return hsv;
    hsv.v = max;
    hsv.s = (max - min) / max;
    if (max == min)
        return hsv;
    const double d = max - min;
    // The largest component picks the sector and the other two shift the hue around it: for (255,
    // 0, 255) the red branch gives -1, which wraps to 5.
    if (max == r)
        hsv.h = (g - b) / d;
    else if (max == g)
        hsv.h = (b - r) / d + 2;
    else
        hsv.h = (r - g) / d + 4;
    if (hsv.h < 0)
        hsv.h += 6;
    return hsv;
}

void HSVToRGB(const CHSVColor& hsv, double& r, double& g, double& b)
{
    const double h = hsv.h, v = hsv.v;
    if (hsv.s == 0) {
        r = g = b = v;
        return;
    }
    const double m = (1 - hsv.s) * v;
    const double d = v - m;
    if (!(h >= 0 && h < 6))
        return;
    switch (static_cast<int>(h)) {
    case 0:
        r = v, g = m + d * h, b = m;
        break;
    case 1:
        r = m + d * (2 - h), g = v, b = m;
        break;
    case 2:
        r = m, g = v, b = m + d * (h - 2);
        break;
    case 3:
        r = m, g = m + d * (4 - h), b = v;
        break;
    case 4:
        r = m + d * (h - 4), g = m, b = v;
        break;
    default:
        r = v, g = m, b = m + d * (6 - h);
        break;
    }
}

CHSVColor CHSVColorRange::At(double x) const
{
    return {m_low.h + (m_high.h - m_low.h) * x, m_low.s + (m_high.s - m_low.s) * x, m_low.v + (m_high.v - m_low.v) * x};
}

void CHSVColorRange::GetColorAt(double x, Core::CColor& color) const
{
    // Starts from the caller's colour, which therefore stays when extrapolation takes the hue out
    // of range.
    double r = color.r, g = color.g, b = color.b;
    HSVToRGB(At(x), r, g, b);
    // Extrapolated values past a byte's range are held at its ends before truncating.
    const auto byte = [](double c) { return static_cast<unsigned char>(std::clamp(c, 0.0, 255.0)); };
    color = Core::CColor(byte(r), byte(g), byte(b));
}

void CHSVColorRange::GetColorAtNormalized(double x, double& r, double& g, double& b) const
{
    CHSVColor hsv = At(x);
    hsv.v /= 255;
    HSVToRGB(hsv, r, g, b);
}

} // namespace Tessik::Graphics
