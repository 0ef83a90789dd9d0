#include "graphics/TextMeasure.h"
#include "graphics/Font.h"

#include "SurfaceFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessik::Graphics;
using Tessik::Core::C2DSize;

TEST(TextMeasure, AbbreviationTable)
{
    struct Case
    {
        const char* text;
        int maximum;
        const char* result;
    };
    const Case cases[] = {
        {"Frequency Range", 14, "FrequencyRange"},
        {"Frequency Range", 10, "FrequncRng"},
        {"Release Time", 8, "ReleasTm"},
        {"Low-Cut Freq.", 8, "LowCtFrq"},
        {"Bass (L)", 6, "Bss(L)"},
        {"Attack Time", 6, "AtckTm"},
        {"Master Output", 7, "MstrOtt"},
        {"ABCDEFGH", 5, "ABCDE"},
        {"Attack  Time", 11, "AttackTime"},
        // Shorter texts and texts of exactly the maximum with single spaces stay; a doubled space goes.
        {"Gain", 10, "Gain"},
        {"Low Cut", 7, "Low Cut"},
        {"Low  Cut", 8, "Low Cut"},
        // Capitals and digits are never taken by the letter passes: only the cut removes them.
        {"EQ 12 DB", 4, "EQ12"},
        {"", 0, ""},
        // The cut never splits a character: "é" is two bytes.
        {"ABCé", 4, "ABC"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(AbbreviateText(c.text, c.maximum).GetCString(), c.result) << c.text << " / " << c.maximum;
}

TEST(TextMeasure, TextBoxSizes)
{
    struct Case
    {
        double width, height, angle;
        C2DSize size;
    };
    const Case cases[] = {
        {10, 20, 0, {13, 23}},   {10, 20, 90, {23, 13}}, {10, 20, 180, {13, 23}},
        {10, 20, 270, {23, 13}}, {9.5, 0, 0, {13, 3}},   {10, 10, 45, {18, 18}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTextBoxSize(c.width, c.height, c.angle), c.size)
            << c.width << "x" << c.height << " at " << c.angle;
}

TEST(TextMeasure, MeasuresWithFontOnSharedOrOwnSurface)
{
    CFont small(CFontDescription{});
    small.GetFont().SetFaceName("DejaVu Sans");
    small.GetFont().SetSize(10, kFontCharacterHeight);
    CFont large(small.GetFont());
    large.GetFont().SetSize(20, kFontCharacterHeight);

    const CDoubleRectangle a = MeasureText("Frequency", &small, nullptr, 1.0);
    const CDoubleRectangle b = MeasureText("Frequency", &large, nullptr, 1.0);
    EXPECT_GT(a.width, 10);
    EXPECT_NEAR(b.width / a.width, 2.0, 0.15);
    EXPECT_NEAR(b.height / a.height, 2.0, 0.25) << "hinted line heights";
    EXPECT_LT(a.y, 0) << "the box starts at the ascent above the baseline";

    // Scale 2 measures in the same user units; a caller's surface gives what the shared one gives.
    const CDoubleRectangle scaled = MeasureText("Frequency", &small, nullptr, 2.0);
    EXPECT_NEAR(scaled.width, a.width, 1.0);
    Tessik::Tests::CImageSurface own(4, 4);
    const CDoubleRectangle onOwn = MeasureText("Frequency", &small, own.surface.get(), 1.0);
    EXPECT_DOUBLE_EQ(onOwn.width, a.width);

    // The line height of the font, whatever the letters; an empty text is as high and has no width.
    const CDoubleRectangle empty = MeasureText("", &small, nullptr, 1.0);
    EXPECT_DOUBLE_EQ(empty.width, 0);
    EXPECT_DOUBLE_EQ(empty.height, a.height);
    EXPECT_DOUBLE_EQ(MeasureText("xxx", &small, nullptr, 1.0).height, a.height);
}

TEST(TextMeasure, CaseMapping)
{
    struct Case
    {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"Gain 12 dB", "gain 12 db", "GAIN 12 DB"},
        {"Ärger École", "ärger école", "ÄRGER ÉCOLE"},
        {"Ωμέγα", "ωμέγα", "ΩΜΈΓΑ"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<char[]> lower(ToLowerCase(c.text));
        std::unique_ptr<char[]> upper(ToUpperCase(c.text));
        ASSERT_TRUE(lower && upper) << c.text;
        EXPECT_STREQ(lower.get(), c.lower);
        EXPECT_STREQ(upper.get(), c.upper);
    }
    EXPECT_EQ(ToLowerCase(nullptr), nullptr);
}
