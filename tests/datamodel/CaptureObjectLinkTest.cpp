/*
 * Tests links that write a source object's value into a target. A parameter link maps the value on
 * the way (reverse, normalized, relative, response curve) and can pass the source's gestures on,
 * while the string and curve links simply copy. In the plain modes the target is aligned as soon
 * as the link is enabled, resumed, given a new source or given a new option, and then follows each
 * source change. Relative and modify-only modes hold back that first alignment. The last test
 * covers the parsers that read mapping kinds and parameter types from attributes.
 */
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/CaptureParamLink.h"

#include "datamodel/LinearPositionMapper.h"
#include "datamodel/Listeners.h"
#include "datamodel/ParamFixture.h"
#include "math/StatelessFunctions.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

using namespace Tessik::DataModel::Objects;
using Tessik::Containers::CNamedAttributes;
using Tessik::Tests::CScopedListener;
using Tessik::Tests::CValueRecorder;
using Tessik::Tests::MakeParam;

TEST(ParamLink, WritesNothingUntilEnabledThenCopiesOnceClampedByTheTarget)
{
    auto source = MakeParam(0, 20, 15);
    auto target = MakeParam(0, 10, 0);
    // Attached before the link exists, so that a write from the link's constructor would be
    // recorded too.
    CValueRecorder writes(*target);
    CCaptureParamLink link(source.get(), target.get());
    EXPECT_TRUE(writes.values.empty());
    CScopedListener enableChanged(link.GetEnableChangedEvent());
    link.Enable(true);
    // The source's 15 is cut to the target's maximum of 10, and it arrives in exactly one write.
    EXPECT_EQ(writes.values, std::vector<double>{10});
    EXPECT_EQ(enableChanged.count, 1);
    source->SetValue(4);
    EXPECT_EQ(target->GetValue(), 4);
}

TEST(ParamLink, MapsThroughReverseNormalizedAndRelativeModes)
{
    // Raw mode passes the number itself: 3 mirrored in 0..10 is 7, and 50 is cut to 10. Normalized
    // mode passes the position in the range: 1 in 0..4 is 0.25, which gives 10 + 0.25 * 10 = 12.5,
    // or 17.5 when reversed to 0.75.
    struct
    {
        const char* name;
        double sourceMin, sourceMax, targetMin, targetMax;
        bool reverse, normalized;
        double sourceValue, expected;
    } const cases[] = {
        {"reversed raw", 0, 10, 0, 10, true, false, 3, 7},
        {"reversed positions", 0, 4, 10, 20, true, true, 1, 17.5},
        {"normalized positions", 0, 4, 10, 20, false, true, 1, 12.5},
        {"raw, clamped", 0, 100, 0, 10, false, false, 50, 10},
    };
    for (const auto& c : cases) {
        auto source = MakeParam(c.sourceMin, c.sourceMax, c.sourceValue);
        // Starts at the target's minimum, which differs from the expected value in each case, so a
        // link that writes nothing would fail.
        auto target = MakeParam(c.targetMin, c.targetMax, c.targetMin);
        CCaptureParamLink link(source.get(), target.get());
        link.SetReverse(c.reverse);
        link.SetNormalized(c.normalized);
        link.Enable(true);
        EXPECT_DOUBLE_EQ(target->GetValue(), c.expected) << c.name;
    }
}

TEST(ParamLink, RelativeModeMovesTheTargetByTheSourcesChangesWithinItsRange)
{
    auto source = MakeParam(0, 10, 2);
    auto target = MakeParam(0, 10, 5);
    CCaptureParamLink link(source.get(), target.get());
    link.SetRelative(true);
    link.Enable(true);
    // Enabling only takes 2 as the starting point of the source; the target keeps its 5.
    EXPECT_EQ(target->GetValue(), 5);
    source->SetValue(3);
    EXPECT_EQ(target->GetValue(), 6);
    source->SetValue(10);
    // The source moved by 7, and 6 + 7 = 13 is cut to 10. The next move of -10 starts from that
    // cut value and ends at 0.
    EXPECT_EQ(target->GetValue(), 10);
    source->SetValue(0);
    EXPECT_EQ(target->GetValue(), 0);
    // Switching relative mode off re-aligns the target at once.
    source->SetValue(4);
    link.SetRelative(false);
    EXPECT_EQ(target->GetValue(), 4);
}

TEST(ParamLink, ModifyOnlyWritesOnlyOnRealChangesOfTheSource)
{
    auto source = MakeParam(0, 10, 3);
    auto target = MakeParam(0, 10, 0);
    CCaptureParamLink link;
    // Set before the ends are attached, so that neither attaching nor enabling can align the
    // target.
    link.SetModifyOnly(true);
    link.SetSource(source.get());
    link.SetTarget(target.get());
    link.Enable(true);
    EXPECT_EQ(target->GetValue(), 0);
    link.SetReverse(true);
    EXPECT_EQ(target->GetValue(), 0);
    source->SetValue(6);
    // The first real change of the source writes, and it uses the reverse option set earlier: 10 -
    // 6 = 4.
    EXPECT_EQ(target->GetValue(), 4);
}

TEST(ParamLink, ForwardsGesturesAndEndsThemWhenDisabled)
{
    auto source = MakeParam(0, 1);
    auto target = MakeParam(0, 1);
    CCaptureParamLink link(source.get(), target.get());
    CScopedListener begins(target->GetBeginCaptureEvent());
    link.Enable(true);
    source->BeginCapture();
    EXPECT_TRUE(target->IsCaptured());
    source->EndCapture();
    EXPECT_FALSE(target->IsCaptured());

    // Enabling during a gesture joins it; disabling ends it.
    link.Enable(false);
    source->BeginCapture();
    link.Enable(true);
    EXPECT_TRUE(target->IsCaptured());
    link.Enable(false);
    EXPECT_FALSE(target->IsCaptured());
    // The link is off, so this end goes nowhere; the target's gesture was already closed by
    // disabling.
    source->EndCapture();
    // One begin was forwarded from the first gesture, the other came from enabling the link while
    // the source was already captured.
    EXPECT_EQ(begins.count, 2);
}

TEST(ParamLink, WithoutForwardingTheTargetIsNotCapturedButDisablingStillEndsIt)
{
    auto source = MakeParam(0, 1);
    auto target = MakeParam(0, 1);
    CCaptureParamLink link;
    link.SetCaptureForwarding(false);
    link.SetSource(source.get());
    link.SetTarget(target.get());
    link.Enable(true);
    CScopedListener ends(target->GetEndCaptureEvent());
    source->BeginCapture();
    EXPECT_FALSE(target->IsCaptured());
    // This gesture is opened on the target itself and not by the link. Disabling ends it all the
    // same, so other users of the target can lose their gesture that way.
    target->BeginCapture();
    link.Enable(false);
    EXPECT_FALSE(target->IsCaptured());
    EXPECT_EQ(ends.count, 1);
}

TEST(ParamLink, PausingIgnoresTheSourceAndResumingRealignsWithoutEnableEvents)
{
    auto source = MakeParam(0, 10, 1);
    auto target = MakeParam(0, 10);
    CCaptureParamLink link(source.get(), target.get());
    link.Enable(true);
    CScopedListener enableChanged(link.GetEnableChangedEvent());
    link.Pause(true);
    source->SetValue(7);
    source->BeginCapture();
    // Still the value from enabling: neither the new 7 nor the gesture passed while paused.
    // Resuming delivers both, although the source sends no further event.
    EXPECT_EQ(target->GetValue(), 1);
    EXPECT_FALSE(target->IsCaptured());
    link.Pause(false);
    EXPECT_EQ(target->GetValue(), 7);
    EXPECT_TRUE(target->IsCaptured());
    EXPECT_EQ(enableChanged.count, 0);
}

TEST(ParamLink, ReattachingTheSourceNotifiesTwiceAndFollowsTheNewSource)
{
    auto first = MakeParam(0, 10, 1);
    auto second = MakeParam(0, 10, 8);
    auto target = MakeParam(0, 10);
    CCaptureParamLink link(first.get(), target.get());
    link.Enable(true);
    CScopedListener enableChanged(link.GetEnableChangedEvent());
    link.SetSource(second.get());
    // Swapping the source of an enabled link is reported like switching it off and on again, so
    // listeners see two events although it ends up enabled.
    EXPECT_EQ(enableChanged.count, 2);
    EXPECT_EQ(target->GetValue(), 8);
    first->SetValue(3);
    EXPECT_EQ(target->GetValue(), 8);
}

TEST(ParamLink, OptionSettersWriteEvenWhenDisabledAndReverseNotifies)
{
    auto source = MakeParam(0, 10, 3);
    auto target = MakeParam(0, 10);
    CCaptureParamLink link(source.get(), target.get());
    CScopedListener reverseChanged(link.GetReverseChangedEvent());
    link.SetReverse(true);
    // The link was never enabled, yet the option setter writes the mapped value at once: 10 - 3 =
    // 7.
    EXPECT_EQ(target->GetValue(), 7);
    link.SetReverse(true);
    EXPECT_EQ(reverseChanged.count, 1);
}

TEST(ParamLink, ResponseCurvesAndTargetRangeChangesAreApplied)
{
    auto source = MakeParam(0, 1, 0.25);
    auto target = MakeParam(0, 1);
    CCaptureParamLink link(source.get(), target.get());
    link.Enable(true);
    link.SetResponseCurve(8);
    // Kind 8 is "square" in the table of the last test, so 0.25 becomes 0.0625; kind 6, "linear",
    // brings back 0.25.
    EXPECT_DOUBLE_EQ(target->GetValue(), 0.0625);
    link.SetResponseCurve(6);
    EXPECT_DOUBLE_EQ(target->GetValue(), 0.25);
    // A new target range is mapped again (here in positions).
    link.SetNormalized(true);
    target->GetWritableInfo().SetMax(4);
    // The position 0.25 in the new range 0..4 gives 1. After Disconnect the range 0..8 would give
    // 2, but the target is no longer written.
    EXPECT_DOUBLE_EQ(target->GetValue(), 1.0);
    link.Disconnect();
    target->GetWritableInfo().SetMax(8);
    EXPECT_DOUBLE_EQ(target->GetValue(), 1.0);
}

TEST(CopyLinks, CopyTextsAndCurves)
{
    CCaptureString source("a"), target;
    CCaptureStringLink link(&source, &target);
    link.Enable(true);
    EXPECT_STREQ(target.GetValue(), "a");
    source.SetValue("b");
    EXPECT_STREQ(target.GetValue(), "b");

    CCaptureCurve curveSource(Tessik::Math::GetSquareFunction().Clone()), curveTarget;
    CCaptureCurveLink curveLink(&curveSource, &curveTarget);
    curveLink.Enable(true);
    EXPECT_EQ(curveTarget.GetValue()(3), 9);
    // Different addresses show that the target holds its own copy and does not share the source's
    // function.
    EXPECT_NE(&curveTarget.GetValue(), &curveSource.GetValue());
}

TEST(LinkAttributes, MappingKindsAndParameterTypesAreReadExactly)
{
    // Matching respects case: "log" gives 5, while "LOG" falls back to 6, the result for "linear"
    // and for an absent attribute. A null text means that the attribute is not set at all.
    struct
    {
        const char* text;
        int kind;
    } const kinds[] = {{"log3", 0}, {"log2", 1},   {"log1", 2},  {"square_root", 4}, {"log", 5},
                       {"exp", 7},  {"square", 8}, {"exp1", 10}, {"exp2", 11},       {"exp3", 12},
                       {"LOG", 6},  {"linear", 6}, {nullptr, 6}};
    for (const auto& c : kinds) {
        CNamedAttributes attributes;
        if (c.text != nullptr)
            attributes.SetValue("mapping", c.text);
        EXPECT_EQ(ParseValueMapping(attributes, "mapping"), c.kind) << (c.text ? c.text : "absent");
    }
    struct
    {
        const char* text;
        int type;
    } const types[] = {{"boolean", 0}, {"integer", 1}, {"enumeration", 1}, {"Boolean", 9}, {"float", 9}, {nullptr, 9}};
    for (const auto& c : types) {
        CNamedAttributes attributes;
        if (c.text != nullptr)
            attributes.SetValue("type", c.text);
        // The 9 passed in is the fallback. It differs from the results 0 and 1, so it shows which
        // texts were not recognised, "Boolean" with its capital among them.
        EXPECT_EQ(ParseParamType(attributes, "type", 9), c.type) << (c.text ? c.text : "absent");
    }
}
