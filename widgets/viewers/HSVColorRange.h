// A range between two colours interpolated in hue, saturation and value, so a range from a cold hue to a
// warm one passes through the hues in between rather than through grey.
#pragma once

#include "core/Color.h"

namespace Tessik::Graphics {

// Hue from 0 to 6 (0 red, 2 green, 4 blue), saturation from 0 to 1, value from 0 to 255.
struct CHSVColor
{
    double h = 0;
    double s = 0;
    double v = 0;
};

CHSVColor RGBToHSV(const Core::CColor& color);
// A hue outside 0 to 6 leaves the components as they were.
void HSVToRGB(const CHSVColor& hsv, double& r, double& g, double& b);

class CHSVColorRange
{
public:
    void SetLowColor(const Core::CColor& color) { m_low = RGBToHSV(color); }
    void SetHighColor(const Core::CColor& color) { m_high = RGBToHSV(color); }
    // x from 0 (low) to 1 (high); beyond that the range extrapolates.
    void GetColorAt(double x, Core::CColor& color) const;
    // The components from 0 to 1.
    void GetColorAtNormalized(double x, double& r, double& g, double& b) const;

private:
    CHSVColor At(double x) const;

    CHSVColor m_low{0, 0, 0};
    CHSVColor m_high{0, 0, 255};
};

} // namespace Tessik::Graphics
