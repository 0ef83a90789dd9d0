/*
 * Exercises the hand-over of changing values to a filter block by block, as a start set, an end
 * set and per-sample steps between them. For a block, Collect writes and flags the new targets in
 * the end set, ComputeVariations turns the flagged changes into steps, shortening a change that
 * exceeds its limit, and Commit makes the end the next start and drops the steps. The order
 * matters: steps come from the flags, and Commit clears those of the end set. The last test reads
 * the same data through a windowed adapter.
 */
#include "TestFilter.h"

#include "dsp/FilterPropertiesVariations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Tessik::Audio::DSP;
using TestDSP::CTestFilter;

// The plug-in core's side of the hand-over for running blocks: every model parameter that differs from
// the end set is written and flagged; true when the block carries value changes.
bool Collect(CFilterPropertiesVariations& v, const std::vector<double>& model, int n,
             const CParamsValues* increase = nullptr, const CParamsValues* decrease = nullptr)
{
    CFilterProperties& end = v.GetEndSet();
    bool any = false;
    for (int i = 0; i < int(model.size()); ++i) {
        // Compared with the end set, not with the last model: where a limit held the end value
        // back, the entry still differs in the next block and the ramp goes on by itself.
        if (end.GetParamsValues().GetValue(i) == model[i])
            continue;
        end.GetParamsValues().SetValue(i, model[i]);
        end.GetDirty(kParamsKind).Get(i).SetDirty();
        any = true;
    }
    if (any) {
        // Flags on the start set, such as those kept by Commit(false), belong to the previous
        // hand-over and must not show up in this block.
        v.GetStartSet().ClearDirty();
        v.ComputeVariations(n, increase, decrease);
    }
    return any;
}

double Step(const CFilterPropertiesVariations& v, int kind, int index)
{
    // Entry 0 exists only when the kind has steps in this block; the list is empty otherwise, so
    // check its count first where that is in doubt.
    return v.GetVariations(kind).Get(0).GetValue(index);
}

double EndValue(const IConstFilterPropertiesVariations& v, int index)
{
    return v.GetEndValues()->GetParamsValues().GetValue(index);
}

// Prepared for a filter with the given parameter defaults, both sets holding them and no flag set.
struct CHandOver
{
    explicit CHandOver(std::vector<double> defaults, int strings = 0, int curves = 0)
        : filter(std::move(defaults), strings, curves)
    {
        v.Prepare(filter, 2);
        v.PrepareWithDefaults(filter, 2);
        // PrepareWithDefaults leaves the start set flagged; committing gives the tests a clean
        // state in which only their own changes are flagged.
        v.Commit(true);
    }

    CTestFilter filter;
    CFilterPropertiesVariations v;
};

TEST(FilterPropertiesVariationsTest, PreparedWithDefaults)
{
    CTestFilter filter({0.5, 2}, 1);
    CFilterPropertiesVariations v;
    v.Prepare(filter, 2);
    v.PrepareWithDefaults(filter, 2);
    EXPECT_EQ(v.GetStartValues()->GetParamsValues().GetValue(1), 2);
    EXPECT_EQ(EndValue(v, 0), 0.5);
    // The start set is flagged as a whole so that the filter takes up its defaults, while the end
    // set holds equal values without flags: there is nothing to ramp.
    EXPECT_TRUE(v.GetStartValues()->GetDirty(kParamsKind).Get(1).IsDirty());
    EXPECT_TRUE(v.GetStartValues()->GetDirty(kStringsKind).Get(0).IsDirty());
    EXPECT_FALSE(IsAnyDirty(*v.GetEndValues()));
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        EXPECT_EQ(v.GetVariations(kind).GetCount(), 0);
    EXPECT_EQ(v.GetVariations(9).GetCount(), 0);
    v.ReleaseItems();
    EXPECT_EQ(v.GetStartValues()->GetStringsValues().GetValue(0), nullptr);
}

TEST(FilterPropertiesVariationsTest, LimitedRampReachesTheTargetOverBlocks)
{
    // Limits from skin metadata in either sign ramp the same way.
    for (double limit : {0.001, -0.001}) {
        CHandOver h({0});
        const CParamsValues increase(1, &limit);
        std::vector<double> ends;
        std::vector<double> steps;
        // Going from 0 to 1 in 100 samples needs 0.01 per sample; the limit of 0.001 allows 0.1
        // per block, hence ten blocks. The bound of 20 ends the loop if the target is never
        // reached.
        for (int block = 0; block < 20 && Collect(h.v, {1}, 100, &increase); ++block) {
            steps.push_back(Step(h.v, kParamsKind, 0));
            ends.push_back(EndValue(h.v, 0));
            h.v.Commit(true);
        }
        // Ten limited blocks; rounding may leave a last, tiny one.
        ASSERT_GE(ends.size(), 10u) << limit;
        ASSERT_LE(ends.size(), 11u) << limit;
        for (int i = 0; i < 10; ++i) {
            EXPECT_NEAR(steps[i], 0.001, 1e-12) << limit << " block " << i;
            EXPECT_NEAR(ends[i], 0.1 * (i + 1), 1e-9) << limit << " block " << i;
        }
        // Exact, not near: Collect compares with ==, so the ramp only stops once the end value is
        // the target itself.
        EXPECT_EQ(ends.back(), 1.0);
        EXPECT_EQ(h.v.GetStartValues()->GetParamsValues().GetValue(0), 1.0);
    }
}

TEST(FilterPropertiesVariationsTest, LimitsThatMeanNoLimit)
{
    const double limits[] = {0.0, -0.0, std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double limit : limits) {
        CHandOver h({0});
        const CParamsValues increase(1, &limit);
        ASSERT_TRUE(Collect(h.v, {1}, 100, &increase));
        // Unlimited, the whole change fits in one block: (1 - 0) / 100 = 0.01 per sample.
        EXPECT_DOUBLE_EQ(Step(h.v, kParamsKind, 0), 0.01) << limit;
        EXPECT_EQ(EndValue(h.v, 0), 1.0) << limit;
    }
}

TEST(FilterPropertiesVariationsTest, DecreaseAndShortLimitVectors)
{
    CHandOver h({0.5, 0.5, 0});
    const double limits[] = {0.001, -0.001};
    const CParamsValues decrease(2, limits);
    const CParamsValues increase(2, limits);
    // Parameter 2 lies beyond both limit vectors: unlimited.
    ASSERT_TRUE(Collect(h.v, {0, 0, 1}, 100, &increase, &decrease));
    EXPECT_NEAR(Step(h.v, kParamsKind, 0), -0.001, 1e-15);
    EXPECT_NEAR(EndValue(h.v, 0), 0.4, 1e-12);
    EXPECT_NEAR(Step(h.v, kParamsKind, 1), -0.001, 1e-15);
    EXPECT_DOUBLE_EQ(Step(h.v, kParamsKind, 2), 0.01);
    EXPECT_EQ(EndValue(h.v, 2), 1.0);

    // The increase limit does not brake a decrease.
    CHandOver only({0.5});
    ASSERT_TRUE(Collect(only.v, {0}, 100, &increase, nullptr));
    EXPECT_DOUBLE_EQ(Step(only.v, kParamsKind, 0), -0.005);
    EXPECT_EQ(EndValue(only.v, 0), 0.0);
}

TEST(FilterPropertiesVariationsTest, StepsPerKind)
{
    CHandOver h({0, 0}, 0, 3);
    CFilterProperties& end = h.v.GetEndSet();
    // A curve has no numeric difference to divide, so a flagged one gets the rate 1 / n and its
    // unflagged neighbours get 0. A kind without any flag has no step list at all.
    end.GetDirty(kCurvesKind).Get(1).SetDirty();
    h.v.ComputeVariations(50, nullptr, nullptr);
    EXPECT_EQ(h.v.GetVariations(kParamsKind).GetCount(), 0);
    ASSERT_EQ(h.v.GetVariations(kCurvesKind).GetCount(), 1);
    EXPECT_EQ(Step(h.v, kCurvesKind, 0), 0);
    EXPECT_EQ(Step(h.v, kCurvesKind, 1), 1.0 / 50);
    EXPECT_EQ(Step(h.v, kCurvesKind, 2), 0);
    EXPECT_EQ(h.v.GetVariations(kStringsKind).GetCount(), 0);

    // No samples: rate 0 and all-zero steps.
    end.GetParamsValues().SetValue(0, 3);
    end.GetDirty(kParamsKind).Get(0).SetDirty();
    // The curve flag from above is still set, so both kinds have a step list; with no samples to
    // spread the change over, the steps are 0 instead of a division by zero.
    h.v.ComputeVariations(0, nullptr, nullptr);
    ASSERT_EQ(h.v.GetVariations(kParamsKind).GetCount(), 1);
    EXPECT_EQ(Step(h.v, kParamsKind, 0), 0);
    EXPECT_EQ(Step(h.v, kCurvesKind, 1), 0);
}

TEST(FilterPropertiesVariationsTest, CommitMakesTheEndTheNextStart)
{
    CHandOver h({0, 0});
    ASSERT_TRUE(Collect(h.v, {0, 4}, 10));
    // Commit exchanges the roles of the sets rather than copying the end into the start, so a
    // pointer fetched before it refers to the other role afterwards. Fetch the sets anew for each
    // block.
    const IConstFilterProperties* oldEnd = h.v.GetEndValues();
    h.v.Commit(true);
    EXPECT_EQ(h.v.GetStartValues(), oldEnd);
    EXPECT_EQ(h.v.GetStartValues()->GetParamsValues().GetValue(1), 4);
    EXPECT_EQ(EndValue(h.v, 1), 4);
    EXPECT_FALSE(IsAnyDirty(*h.v.GetStartValues()));
    EXPECT_FALSE(IsAnyDirty(*h.v.GetEndValues()));
    EXPECT_EQ(h.v.GetVariations(kParamsKind).GetCount(), 0);

    // The first block of all commits without steps and keeps the start flags for the filter.
    ASSERT_TRUE(Collect(h.v, {5, 4}, 10));
    h.v.Commit(false);
    EXPECT_TRUE(h.v.GetStartValues()->GetDirty(kParamsKind).Get(0).IsDirty());
    EXPECT_EQ(h.v.GetStartValues()->GetParamsValues().GetValue(0), 5);
    EXPECT_FALSE(IsAnyDirty(*h.v.GetEndValues()));
}

TEST(FilterPropertiesVariationsTest, AdapterWindowDropsStepsWithoutChangeInside)
{
    CHandOver h({0, 0, 0, 0, 0});
    // One flagged parameter gives a step list for all five: 1 / 10 = 0.1 for the first and 0 for
    // the rest.
    ASSERT_TRUE(Collect(h.v, {1, 0, 0, 0, 0}, 10));
    CFilterPropertiesVariationsAdapter adapter;
    adapter.Bind(&h.v);
    ASSERT_EQ(adapter.GetVariations(kParamsKind).GetCount(), 1);
    EXPECT_EQ(adapter.GetVariations(kParamsKind).Get(0).GetCount(), 5);
    EXPECT_EQ(adapter.GetEndValues()->GetParamsValues().GetValue(0), 1);

    // Entries 1 to 4 hold no flagged change, so the adapter reports no steps, although the source
    // still has its list.
    adapter.SetWindow(kParamsKind, 1, 4);
    EXPECT_EQ(adapter.GetVariations(kParamsKind).GetCount(), 0);
    EXPECT_EQ(adapter.GetEndValues()->GetParamsValues().GetCount(), 4);
    EXPECT_FALSE(IsKindDirty(*adapter.GetEndValues(), kParamsKind));

    // The window takes in parameter 0 again, so the steps return, cut to the two visible entries.
    adapter.SetWindow(kParamsKind, 0, 2);
    ASSERT_EQ(adapter.GetVariations(kParamsKind).GetCount(), 1);
    EXPECT_EQ(adapter.GetVariations(kParamsKind).Get(0).GetCount(), 2);
    EXPECT_DOUBLE_EQ(adapter.GetVariations(kParamsKind).Get(0).GetValue(0), 0.1);
    EXPECT_TRUE(IsKindDirty(*adapter.GetStartValues(), kParamsKind) == false);

    adapter.Bind(nullptr);
    // Unbound, the adapter answers null for both sets, not empty ones, so a reader has to check
    // before using them.
    EXPECT_EQ(adapter.GetStartValues(), nullptr);
    EXPECT_EQ(adapter.GetEndValues(), nullptr);
    EXPECT_EQ(adapter.GetVariations(kParamsKind).GetCount(), 0);
}

} // namespace
