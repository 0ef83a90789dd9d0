#include "graphics/Font.h"
#include "graphics/TextMeasure.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Tessik::Graphics;

// The shared measuring surface serves two threads at once; each gets the answer it would get alone.
TEST(TextMeasureThreads, TwoThreadsMeasureAtOnce)
{
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetSize(13, kFontCharacterHeight);
    CFont first(description);
    description.SetSize(29, kFontCharacterHeight);
    CFont second(description);
    // Handles are made before the threads start: a font belongs to one thread at a time.
    first.GetHandle();
    second.GetHandle();
    const CDoubleRectangle expectedFirst = MeasureText("Release Time", &first, nullptr, 1.0);
    const CDoubleRectangle expectedSecond = MeasureText("Master Output", &second, nullptr, 1.5);

    int mismatches[2] = {0, 0};
    auto run = [](IFont* font, const char* text, double scale, CDoubleRectangle expected, int* bad) {
        for (int i = 0; i < 300; ++i)
            if (!(MeasureText(text, font, nullptr, scale) == expected))
                ++*bad;
    };
    std::thread a(run, &first, "Release Time", 1.0, expectedFirst, &mismatches[0]);
    std::thread b(run, &second, "Master Output", 1.5, expectedSecond, &mismatches[1]);
    a.join();
    b.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}
