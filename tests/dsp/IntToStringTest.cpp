/*
 * Checks that IntToString writes plain decimal digits over whatever the string held, and that the
 * thread's locale has no say in them.
 */
#include "dsp/IntToString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

using Tessik::Core::CCharString;
using Tessik::Core::IntToString;

TEST(IntToString, DecimalTextWithoutGrouping)
{
    struct
    {
        std::int32_t value;
        const char* expected;
    } const cases[] = {
        {-42, "-42"},
        {0, "0"},
        {7, "7"},
        {1234567, "1234567"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
    };
    for (const auto& c : cases) {
        // Starts with text in it, so a conversion that appended would fail.
        CCharString text("previous text");
        IntToString(c.value, text, false);
        EXPECT_STREQ(text.GetCString(), c.expected);
    }
}

TEST(IntToString, IgnoresTheThreadLocale)
{
    locale_t grouping = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", locale_t(0));
    if (grouping == locale_t(0))
        GTEST_SKIP() << "no de_DE locale installed";
    const locale_t previous = uselocale(grouping);
    CCharString text;
    // Grouping is asked for, yet the German form 1.234.567 must not appear.
    IntToString(1234567, text, true);
    // The previous locale returns first, since a locale in use must not be freed.
    uselocale(previous);
    freelocale(grouping);
    EXPECT_STREQ(text.GetCString(), "1234567");
}
