// The HSV colour range: conversions, interpolation through the hues between the two ends, the bytes
// truncated and held inside their range when extrapolated, and the normalised components.
#include "widgets/viewers/HSVColorRange.h"

#include <gtest/gtest.h>

using namespace Tessik;
using Core::CColor;
using Graphics::CHSVColorRange;

TEST(HSVColorRangeTest, ColoursAlongTheRange)
{
    CHSVColorRange defaults;
    CHSVColorRange blueToRed;
    blueToRed.SetLowColor(CColor(0, 0, 255));
    blueToRed.SetHighColor(CColor(255, 0, 0));
    CHSVColorRange greyToRed;
    greyToRed.SetLowColor(CColor(128, 128, 128));
    greyToRed.SetHighColor(CColor(255, 0, 0));
    CHSVColorRange greenToBlue;
    greenToBlue.SetLowColor(CColor(0, 255, 0));
    greenToBlue.SetHighColor(CColor(0, 0, 255));

    // Hue runs from 0 to 6, with red at 0, green at 2 and blue at 4, and is interpolated as a
    // plain number: blue to red passes 2, green, halfway and 1, yellow, at 0.75, not the short way
    // through magenta. Grey to red halfway has saturation 0.5 and value 191.5, so 191.5 and 95.75
    // are cut to 191 and 95. At 2 and -1 the defaults would reach 510 and -255, held at 255 and 0.
    const struct
    {
        const CHSVColorRange* range;
        double x;
        CColor expected;
    } cases[] = {
        {&defaults, 0.5, CColor(127, 127, 127)}, {&defaults, 0, CColor(0, 0, 0)},
        {&defaults, 1, CColor(255, 255, 255)},   {&blueToRed, 0.5, CColor(0, 255, 0)},
        {&blueToRed, 0, CColor(0, 0, 255)},      {&blueToRed, 0.75, CColor(255, 255, 0)},
        {&greyToRed, 0, CColor(128, 128, 128)},  {&greyToRed, 1, CColor(255, 0, 0)},
        {&greyToRed, 0.5, CColor(191, 95, 95)},  {&greenToBlue, 0.5, CColor(0, 255, 255)},
        {&defaults, 2, CColor(255, 255, 255)},   {&defaults, -1, CColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        CColor colour;
        c.range->GetColorAt(c.x, colour);
        EXPECT_EQ(colour, c.expected) << c.x << " " << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
    }

    // The normalised components run to 1 where the bytes run to 255.
    double r = 0, g = 0, b = 0;
    defaults.GetColorAtNormalized(1, r, g, b);
    EXPECT_DOUBLE_EQ(r, 1);
    EXPECT_DOUBLE_EQ(g, 1);
    EXPECT_DOUBLE_EQ(b, 1);
    blueToRed.GetColorAtNormalized(0.5, r, g, b);
    EXPECT_DOUBLE_EQ(r, 0);
    EXPECT_DOUBLE_EQ(g, 1);
    EXPECT_DOUBLE_EQ(b, 0);
}

TEST(HSVColorRangeTest, Conversions)
{
    // Value stays on 0 to 255 while saturation is 0 to 1, and a grey, having no hue, gets 0. In
    // the last case red is largest and (0 - 128) / 255 is negative, so a whole turn of 6 brings
    // the hue back into the circle.
    const struct
    {
        CColor rgb;
        double h, s, v;
    } cases[] = {{CColor(0, 0, 0), 0, 0, 0},         {CColor(255, 0, 0), 0, 1, 255},
                 {CColor(0, 255, 0), 2, 1, 255},     {CColor(0, 0, 255), 4, 1, 255},
                 {CColor(255, 0, 255), 5, 1, 255},   {CColor(255, 255, 0), 1, 1, 255},
                 {CColor(100, 100, 100), 0, 0, 100}, {CColor(255, 0, 128), 6 - 128.0 / 255, 1, 255}};
    for (const auto& c : cases) {
        const Graphics::CHSVColor hsv = Graphics::RGBToHSV(c.rgb);
        EXPECT_DOUBLE_EQ(hsv.h, c.h) << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);
        EXPECT_DOUBLE_EQ(hsv.s, c.s);
        EXPECT_DOUBLE_EQ(hsv.v, c.v);
        // Starts outside the valid range, so a component left unwritten fails the comparisons
        // below.
        double r = -1, g = -1, b = -1;
        Graphics::HSVToRGB(hsv, r, g, b);
        EXPECT_NEAR(r, c.rgb.r, 1e-9);
        EXPECT_NEAR(g, c.rgb.g, 1e-9);
        EXPECT_NEAR(b, c.rgb.b, 1e-9);
    }
    // A hue outside the circle leaves the components alone.
    double r = 7, g = 8, b = 9;
    Graphics::HSVToRGB({6.5, 1, 255}, r, g, b);
    EXPECT_EQ(r + g + b, 24);
}
