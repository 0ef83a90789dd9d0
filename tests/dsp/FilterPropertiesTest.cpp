/*
 * Exercises the value sets that carry a filter's parameters, strings, curves, surfaces and custom
 * properties, with a dirty flag beside each entry. Values and flags are separate: a test writes a
 * value, flags it by hand, and AssignChanged then moves the flagged entries into another set and
 * flags them there. Strings and curves are reference-counted items, so the tests follow the counts
 * as sets share and release them. The adapter tests read a source set through a window of indices,
 * and the last test covers the plain parameter vectors and their concatenation.
 */
#include "TestFilter.h"

#include "datamodel/CustomPropertyInfo.h"
#include "dsp/FilterProperties.h"
#include "math/Functions.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessik::Audio::DSP;
using Tessik::Core::CCharString;
using TestDSP::CTestFilter;

// The new item starts with one reference, which belongs to the caller; a set that stores the item
// adds its own.
IStringItem* NewText(const char* text)
{
    return new CStringItem(new CCharString(text));
}

// A set of 3 parameters, 2 strings and nothing else, with the given parameters and texts.
CFilterProperties Set(std::vector<double> params, std::vector<IStringItem*> strings = {})
{
    CFilterProperties set;
    // The entries must exist before the loops write them by index. Writing a value does not flag
    // it, so the returned set is clean.
    set.Resize(int(params.size()), int(strings.size()), 0, 0, 0);
    for (int i = 0; i < int(params.size()); ++i)
        set.GetParamsValues().SetValue(i, params[i]);
    for (int i = 0; i < int(strings.size()); ++i)
        set.GetStringsValues().SetValue(i, strings[i]);
    return set;
}

bool Flagged(const IConstFilterProperties& set, int kind, int index)
{
    return set.GetDirty(kind).Get(index).IsDirty();
}

TEST(FilterPropertiesTest, AssignChangedCopiesFlaggedCommonEntries)
{
    CFilterProperties source = Set({1, 2, 3, 4});
    CFilterProperties target = Set({0, 0});
    // Nothing is flagged yet, so the differing values 1 and 2 stay behind and the result is false.
    EXPECT_FALSE(target.AssignChanged(source));
    EXPECT_FALSE(IsAnyDirty(target));
    EXPECT_EQ(target.GetParamsValues().GetValue(0), 0);

    source.GetDirty(kParamsKind).Get(1).SetDirty();
    source.GetDirty(kParamsKind).Get(3).SetDirty(); // beyond the target: ignored
    // The sets have entries 0 and 1 in common. Of these only 1 is flagged, so the value 2 arrives
    // there while entry 0 keeps its 0.
    EXPECT_TRUE(target.AssignChanged(source));
    EXPECT_EQ(target.GetParamsValues().GetValue(0), 0);
    EXPECT_EQ(target.GetParamsValues().GetValue(1), 2);
    EXPECT_FALSE(Flagged(target, kParamsKind, 0));
    EXPECT_TRUE(Flagged(target, kParamsKind, 1));
    EXPECT_TRUE(IsKindDirty(target, kParamsKind));
    EXPECT_FALSE(IsKindDirty(target, kStringsKind));

    // Flagged entries are copied even when equal.
    target.ClearDirty();
    EXPECT_TRUE(target.AssignChanged(source));
    EXPECT_TRUE(Flagged(target, kParamsKind, 1));
    target.ClearDirty();
    EXPECT_FALSE(IsAnyDirty(target));
}

TEST(FilterPropertiesTest, ItemsAreSharedNotCopied)
{
    IStringItem* text = NewText("hello");
    CFilterProperties source = Set({0}, {text, nullptr});
    // The count goes from 1 at creation to 2 in the set, and back to 1 here. From now on the raw
    // pointer is valid only as long as a set holds the item.
    text->Release(); // the set's reference is the only one left
    EXPECT_EQ(text->GetRefCount(), 1);
    CFilterProperties target = Set({0}, {nullptr, nullptr});
    source.GetDirty(kStringsKind).Get(0).SetDirty();
    ASSERT_TRUE(target.AssignChanged(source));
    EXPECT_EQ(target.GetStringsValues().GetValue(0), text);
    // One reference for each set: the target stores the same object, not a copy of the text.
    EXPECT_EQ(text->GetRefCount(), 2);
    EXPECT_STREQ(target.GetStringsValues().GetValue(0)->GetItem(), "hello");

    // Storing the held item again keeps it alive.
    target.GetStringsValues().SetValue(0, target.GetStringsValues().GetValue(0));
    EXPECT_EQ(text->GetRefCount(), 2);

    source.GetParamsValues().SetValue(0, 7);
    // Only the item references are dropped. The string list keeps its two entries, now null, the
    // parameter stays 7, and the count of the shared text falls from 2 to 1.
    source.ReleaseItems();
    EXPECT_EQ(source.GetStringsValues().GetValue(0), nullptr);
    EXPECT_EQ(source.GetStringsValues().GetCount(), 2);
    EXPECT_EQ(source.GetParamsValues().GetValue(0), 7);
    EXPECT_EQ(text->GetRefCount(), 1);
    EXPECT_STREQ(target.GetStringsValues().GetValue(0)->GetItem(), "hello");
    target.ReleaseItems(); // the last reference: the item deletes itself (the sanitizer checks)
}

TEST(FilterPropertiesTest, ResizeKeepsEntriesAndFlags)
{
    CFilterProperties set = Set({1, 2});
    set.GetDirty(kParamsKind).Get(1).SetDirty();
    set.Resize(4, 1, 2, 3, 4);
    EXPECT_EQ(set.GetParamsValues().GetValue(1), 2);
    EXPECT_TRUE(Flagged(set, kParamsKind, 1));
    EXPECT_FALSE(Flagged(set, kParamsKind, 3));
    // Indexed by value kind, in the order of Resize's arguments: parameters, strings, curves,
    // surfaces, custom properties.
    const int counts[] = {4, 1, 2, 3, 4};
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        EXPECT_EQ(set.GetDirty(kind).GetCount(), counts[kind]);
    EXPECT_EQ(set.GetCurvesValues().GetCount(), 2);
    EXPECT_EQ(set.GetSurfacesValues().GetCount(), 3);
    EXPECT_EQ(set.GetCustomPropertiesValues().GetCount(), 4);
    // A kind out of range answers with an empty flag list, so a loop over its count simply does
    // nothing.
    EXPECT_EQ(set.GetDirty(7).GetCount(), 0);
}

TEST(FilterPropertiesTest, DefaultsFromTheFilterDescriptions)
{
    CTestFilter filter({0.25, 3}, 1, 1);
    filter.GetInputStrings().GetElement(0).SetDefault("text");
    filter.GetInputCustomProperties().Resize(1);
    CFilterProperties set;
    set.LoadDefaults(filter);
    EXPECT_EQ(set.GetParamsValues().GetValue(0), 0.25);
    EXPECT_EQ(set.GetParamsValues().GetValue(1), 3);
    EXPECT_STREQ(set.GetStringsValues().GetValue(0)->GetItem(), "text");
    ASSERT_NE(set.GetCurvesValues().GetValue(0), nullptr);
    EXPECT_EQ(set.GetCurvesValues().GetValue(0)->GetItem()(5.0), 0.0); // the flat default of a new curve
    EXPECT_EQ(set.GetCurvesValues().GetValue(0)->GetRefCount(), 1);
    // The set holds a curve object of its own, with itself as the only owner, not a reference to
    // the default inside the filter's description.
    EXPECT_NE(&set.GetCurvesValues().GetValue(0)->GetItem(), &filter.GetInputCurvesInfo().Get(0).GetDefault());
    ASSERT_NE(set.GetCustomPropertiesValues().GetValue(0), nullptr);
    EXPECT_EQ(set.GetSurfacesValues().GetCount(), 0);
    // Loading defaults flags every entry, so a following AssignChanged would pass on the whole
    // set.
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        for (int i = 0; i < set.GetDirty(kind).GetCount(); ++i)
            EXPECT_TRUE(Flagged(set, kind, i)) << kind << " " << i;

    CFilterProperties sized;
    // Takes only the counts from the filter: the curve entry exists but is null, and no flag is
    // set.
    sized.ResizeToFilter(filter);
    EXPECT_EQ(sized.GetParamsValues().GetCount(), 2);
    EXPECT_EQ(sized.GetCurvesValues().GetValue(0), nullptr);
    EXPECT_FALSE(IsAnyDirty(sized));
}

TEST(FilterPropertiesTest, AdapterShowsAWindowWithItsFlags)
{
    CFilterProperties source = Set({0, 1, 2, 3, 4});
    source.GetDirty(kParamsKind).Get(2).SetDirty();
    CFilterPropertiesAdapter adapter(&source);
    EXPECT_EQ(adapter.GetParamsValues().GetCount(), 5);
    // The arguments are the kind, the first index and the count. Window entry i is source entry i
    // + 1, so the flag on source entry 2 shows at index 1.
    adapter.SetWindow(kParamsKind, 1, 4);
    ASSERT_EQ(adapter.GetParamsValues().GetCount(), 4);
    ASSERT_EQ(adapter.GetDirty(kParamsKind).GetCount(), 4);
    EXPECT_EQ(adapter.GetParamsValues().GetValue(0), 1);
    EXPECT_EQ(adapter.GetParamsValues().GetValue(3), 4);
    EXPECT_TRUE(adapter.GetDirty(kParamsKind).Get(1).IsDirty());
    EXPECT_FALSE(adapter.GetDirty(kParamsKind).Get(0).IsDirty());
    EXPECT_TRUE(IsKindDirty(adapter, kParamsKind));
    // A count of -1 runs to the end of the source: entries 3 and 4 of five. The flagged entry 2
    // lies outside, so the window looks clean.
    adapter.SetWindow(kParamsKind, 3, -1);
    EXPECT_EQ(adapter.GetParamsValues().GetCount(), 2);
    EXPECT_FALSE(IsAnyDirty(adapter));

    // A copy into a smaller set through the window.
    CFilterProperties target = Set({9, 9});
    // Shows source entries 2 and 3 as 0 and 1. The flagged value 2 therefore lands in target entry
    // 0, and the 9 in entry 1 survives.
    adapter.SetWindow(kParamsKind, 2, 2);
    EXPECT_TRUE(target.AssignChanged(adapter));
    EXPECT_EQ(target.GetParamsValues().GetValue(0), 2);
    EXPECT_EQ(target.GetParamsValues().GetValue(1), 9);

    adapter.Bind(nullptr);
    EXPECT_EQ(adapter.GetParamsValues().GetCount(), 0);
    EXPECT_FALSE(IsAnyDirty(adapter));
}

TEST(ParamsValuesTest, FixedDynamicAndConcatenated)
{
    const double initial[] = {1, 2, 3};
    CParamsValues fixed(3, initial);
    EXPECT_EQ(fixed.GetValue(2), 3);
    EXPECT_EQ(fixed.GetValue(3), 0.0);
    EXPECT_EQ(fixed.GetValue(-1), 0.0);
    // Writes outside the range are ignored, as reads there give 0; the sum 1 + 2 + 3 = 6 below
    // shows that no entry was touched.
    fixed.SetValue(-1, 5);
    fixed.SetValue(3, 5);
    EXPECT_EQ(fixed.GetValue(0) + fixed.GetValue(1) + fixed.GetValue(2), 6);
    EXPECT_EQ(CParamsValues(2).GetValue(1), 0.0);

    CDynamicParamsValues dynamic(2);
    dynamic.SetValue(0, 10);
    dynamic.SetValue(1, 11);
    // The first source takes the low indices: 0 and 1 come from dynamic, and index 2 is entry 0 of
    // fixed. A null source adds no entries.
    CConstParamsValuesMux mux(&dynamic, &fixed);
    EXPECT_EQ(mux.GetCount(), 5);
    EXPECT_EQ(mux.GetValue(1), 11);
    EXPECT_EQ(mux.GetValue(2), 1);
    mux.SetSources(&fixed, nullptr);
    EXPECT_EQ(mux.GetCount(), 3);
    EXPECT_EQ(CConstParamsValuesMux().GetCount(), 0);

    dynamic.Resize(3);
    EXPECT_EQ(dynamic.GetValue(1), 11);
    const CDynamicParamsValues copy(dynamic);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetValue(0), 10);
}

} // namespace
