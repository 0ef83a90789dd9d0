/*
 * Checks a list of item names, given as one string split at semicolons, that drives a parameter
 * description. Setting the string numbers the items from the rounded minimum, moves the maximum to
 * the last item and makes the description's converter print the names. The tests set the string on
 * the list, then read the result back from the description, also after the list is emptied,
 * disconnected or destroyed.
 */
#include "datamodel/ParamTextEnumValueBuilderString.h"

#include "datamodel/ConverterText.h"
#include "datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessik::DataModel::Objects;
using Tessik::Tests::ConverterText;
using Tessik::Tests::CScopedListener;

TEST(EnumListString, ItemsNameTheValuesFromTheRoundedMinimum)
{
    CParamInfo info(1, 1, 1, 1);
    CParamTextEnumValueBuilderString list(&info);
    // The maximum, 1 + 3 items - 1 = 3, must already be in place when listeners of the list are
    // called.
    CScopedListener changed(list.GetValueChangedEvent(), [&] { EXPECT_EQ(info.GetMax(), 3); });
    list.SetValue("A;B;C");
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(ConverterText(*info.GetValueToText(), 1), "A");
    EXPECT_EQ(ConverterText(*info.GetValueToText(), 3), "C");
    EXPECT_EQ(ConverterText(*info.GetValueToText(), 4), "Out Of Bounds");
    double value = 0;
    EXPECT_TRUE(info.GetValueToText()->TextToValue("b", &value));
    EXPECT_EQ(value, 2);
    list.SetCaseSensitive(true);
    EXPECT_FALSE(info.GetValueToText()->TextToValue("b", &value));
    list.SetValue("A;B;C");
    // Neither the case setting nor an equal string raises the list's event again.
    EXPECT_EQ(changed.count, 1);
    list.SetOutOfBoundsText("?");
    EXPECT_EQ(ConverterText(*info.GetValueToText(), 9), "?");
}

TEST(EnumListString, SeparatorsCountAndMinimaRoundHalfAwayFromZero)
{
    struct
    {
        double min;
        const char* text;
        double max;
        const char* firstItemAt;
    } const cases[] = {{0, "A;B;", 2, "A"}, {-0.5, "X;Y", 0, "X"}, {0.5, "X;Y", 2, "X"}, {3, "", 3, nullptr}};
    // The trailing separator in "A;B;" makes a third, empty item, so the maximum is 0 + 3 - 1 = 2.
    // A minimum of -0.5 rounds to -1, and two items then end at 0; 0.5 rounds to 1, and they end
    // at 2.
    for (const auto& c : cases) {
        CParamInfo info(1, c.min, c.min, c.min);
        CParamTextEnumValueBuilderString list(&info);
        list.SetValue("first;list;of;items");
        list.SetValue(c.text);
        EXPECT_EQ(info.GetMax(), c.max) << c.text << " from " << c.min;
        const double first = c.min < 0 ? -1 : (c.min > 0 ? (c.min < 1 ? 1 : c.min) : 0);
        EXPECT_EQ(ConverterText(*info.GetValueToText(), first), c.firstItemAt ? c.firstItemAt : "Out Of Bounds");
    }
}

TEST(EnumListString, EmptyingRestoresTheFallbackAndKeepsTheMaximum)
{
    CParamInfo info(1, 0, 0, 0);
    CParamTextEnumValueBuilderString list(&info, new CParamValueToText("%.0f", false, "#{value}"));
    EXPECT_EQ(ConverterText(*info.GetValueToText(), 1), "#1");
    list.SetValue("Off;On;Auto");
    EXPECT_EQ(ConverterText(*info.GetValueToText(), 1), "On");
    list.SetValue("");
    EXPECT_EQ(ConverterText(*info.GetValueToText(), 1), "#1");
    // Still 0 + 3 - 1 from the three items that were removed.
    EXPECT_EQ(info.GetMax(), 2);
}

TEST(EnumListString, ARaisedMinimumRenumbersTheItemsButKeepsTheMaximum)
{
    CParamInfo info(1, 0, 0, 0);
    CParamTextEnumValueBuilderString list(&info);
    list.SetValue("Off;On");
    info.SetMin(10);
    // The name is looked up by distance from the current minimum: 11 - 10 = 1 is the second item.
    EXPECT_EQ(ConverterText(*info.GetValueToText(), 11), "On");
    EXPECT_EQ(info.GetMax(), 1);
}

TEST(EnumListString, TheDescriptionKeepsAWorkingConverterAfterTheStringIsGone)
{
    CParamInfo info(1, 0, 0, 0);
    {
        CParamTextEnumValueBuilderString list(&info);
        list.SetValue("Off;On");
    }
    EXPECT_EQ(ConverterText(*info.GetValueToText(), 1), "On");

    CParamInfo withFallback(1, 0, 0, 0);
    {
        CParamTextEnumValueBuilderString list(&withFallback, new CParamValueToText("%.0f", false, "#{value}"));
        list.Disconnect();
        list.SetValue("A;B");
        // Once disconnected, the list no longer writes to the description; two items would have
        // raised the maximum to 1.
        EXPECT_EQ(withFallback.GetMax(), 0);
    }
    EXPECT_EQ(ConverterText(*withFallback.GetValueToText(), 1), "#1");
}
