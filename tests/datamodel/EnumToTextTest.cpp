/*
 * Checks CEnumToText in both directions, from a number to an item text and from a text back to a
 * number. Forward checks go through the local Text helper, so they compare plain strings, while
 * reverse checks call TextToValue directly because its answer also says whether the text was
 * understood. The last test changes an original after cloning it and then reads only the clone.
 */
#include "datamodel/EnumToText.h"

#include "datamodel/ConverterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using Tessik::DataModel::Objects::CEnumToText;

namespace {

std::string Text(const CEnumToText& converter, double value)
{
    return Tessik::Tests::ConverterText(converter, value);
}

} // namespace

TEST(EnumToText, ValueToTextRoundsHalfAwayFromZeroAndOffsetsByTheFirstValue)
{
    // The value is rounded before the item is looked up: 0.5 becomes 1 and gives On, while -0.5
    // becomes -1 and falls before the first item.
    const CEnumToText onOff("Off;On", 0);
    const double inf = std::numeric_limits<double>::infinity();
    struct
    {
        double value;
        const char* expected;
    } const cases[] = {
        {0, "Off"},
        {0.4, "Off"},
        {0.5, "On"},
        {1.49, "On"},
        {-0.4, "Off"},
        {-0.5, "Out Of Bounds"},
        {2, "Out Of Bounds"},
        {inf, "Out Of Bounds"},
        {-inf, "Out Of Bounds"},
        {std::nan(""), "Out Of Bounds"},
        {1e300, "Out Of Bounds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(onOff, c.value), c.expected) << c.value;

    // The empty middle item still takes up a value, so the three items stand for 10, 11 and 12.
    CEnumToText offset("a;;c", 10);
    EXPECT_EQ(offset.GetItemsCount(), 3);
    EXPECT_EQ(Text(offset, 10), "a");
    EXPECT_EQ(Text(offset, 11), "");
    EXPECT_EQ(Text(offset, 12), "c");
    offset.SetOutOfBoundsText("?");
    EXPECT_EQ(Text(offset, 9), "?");

    // Replacing the items leaves the out-of-bounds text alone, so 1, one past y at 0, still gives
    // the question mark.
    offset.SetItems("x;y", -1);
    EXPECT_EQ(offset.GetFirstValue(), -1);
    EXPECT_EQ(Text(offset, -1), "x");
    EXPECT_EQ(Text(offset, 0), "y");
    EXPECT_EQ(Text(offset, 1), "?");
}

TEST(EnumToText, TextToValueMatchesItemsThenFallsBackToAnInteger)
{
    // Without a matching item a leading integer is enough: -7x gives -7, and 2 is accepted
    // although the items end at 1.
    CEnumToText modes("L-R;M-S", 0);
    struct
    {
        bool caseSensitive;
        const char* text;
        bool ok;
        double expected;
    } const cases[] = {
        {false, "m-s", true, 1},     {false, "L-R", true, 0}, {false, "2", true, 2},   {false, "-7x", true, -7},
        {false, "stereo", false, 0}, {true, "M-S", true, 1},  {true, "m-s", false, 0}, {false, nullptr, false, 0},
    };
    for (const auto& c : cases) {
        modes.SetCaseSensitive(c.caseSensitive);
        double value = 0;
        EXPECT_EQ(modes.TextToValue(c.text, &value), c.ok) << (c.text ? c.text : "(null)");
        if (c.ok) {
            EXPECT_EQ(value, c.expected) << c.text;
        }
    }

    // The first value 5 is not added to a number read from text, so 12 stays 12.
    CEnumToText empty("", 5);
    EXPECT_EQ(empty.GetItemsCount(), 0);
    double value = 0;
    EXPECT_TRUE(empty.TextToValue("12", &value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(empty.TextToValue("twelve", &value));
}

TEST(EnumToText, CloneIsIndependent)
{
    CEnumToText original("Off;On", 0);
    original.SetOutOfBoundsText("none");
    original.SetCaseSensitive(true);
    std::unique_ptr<Tessik::DataModel::Objects::IParamValueToText> clone(original.Clone());
    original.SetItems("A;B;C", 1);
    original.SetOutOfBoundsText("gone");
    const auto& copy = dynamic_cast<const CEnumToText&>(*clone);
    EXPECT_EQ(Text(copy, 1), "On");
    EXPECT_EQ(Text(copy, 5), "none");
    double value = 0;
    // The text differs from On only in case, so the failure shows that case sensitivity was cloned
    // too.
    EXPECT_FALSE(copy.TextToValue("on", &value));
}
