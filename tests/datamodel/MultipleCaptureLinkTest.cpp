/*
 * Checks links that combine several sources into one value and write it to their targets, for
 * numbers, texts and curves. A link is given its sources and targets, then enabled, which writes
 * the first result. After that a change of a source or of a setting updates the targets. Links
 * take plain pointers to objects owned by the test, and an object may be source and target at
 * once.
 */
#include "datamodel/MultipleCaptureCurveLink.h"
#include "datamodel/MultipleCaptureParamLink.h"
#include "datamodel/MultipleCaptureStringLink.h"

#include "datamodel/Listeners.h"
#include "datamodel/ParamFixture.h"
#include "math/Constants.h"
#include "math/StatelessFunctions.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik::DataModel::Objects;
using Tessik::Tests::CScopedListener;
using Tessik::Tests::CValueRecorder;
using Tessik::Tests::MakeParam;

TEST(MuxFunctions, CombineTheValuesInOrder)
{
    // Comparisons give 1 or 0 and test neighbours in the order of the sources. For ">=" with 3, 3,
    // 4 the first pair holds and the second fails, so the result is 0. A single value has no
    // neighbour to fail against and gives 1.
    struct
    {
        const char* name;
        MuxFunction mux;
        std::vector<double> values;
        double expected;
    } const cases[] = {
        {"max", &MuxMax, {1, 5, 3}, 5},       {"min", &MuxMin, {4, 2, 3}, 2},
        {"mean", &MuxMean, {1, 2, 6}, 3},     {"-max", &MuxNegatedMax, {1, 5}, -5},
        {"-min", &MuxNegatedMin, {1, 5}, -1}, {"-mean", &MuxNegatedMean, {1, 3}, -2},
        {"max of none", &MuxMax, {}, 0},      {"mean of none", &MuxMean, {}, 0},
        {"<", &MuxLess, {1, 2, 2}, 0},        {"<=", &MuxLessOrEqual, {1, 2, 2}, 1},
        {">", &MuxGreater, {3, 2, 1}, 1},     {">=", &MuxGreaterOrEqual, {3, 3, 4}, 0},
        {"=", &MuxEqual, {2, 2, 2}, 1},       {"= unequal", &MuxEqual, {2, 2, 1}, 0},
        {"< single", &MuxLess, {7}, 1},       {"> single", &MuxGreater, {7}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<CCaptureParam>> sources;
        auto target = MakeParam(-100, 100);
        CMultipleCaptureParamLink link;
        for (double v : c.values) {
            sources.push_back(MakeParam(-100, 100, v));
            // The link gets a plain pointer. It stays valid when the vector grows, since just the
            // smart pointers are moved and not the parameters.
            link.AddSource(sources.back().get());
        }
        link.AddTarget(target.get());
        link.SetMuxFunction(c.mux);
        // A mark to tell whether the link wrote at all. With no sources the target has to keep 42.
        target->SetValue(42);
        link.Enable(true);
        EXPECT_EQ(target->GetValue(), c.values.empty() ? 42 : c.expected) << c.name;
    }
}

TEST(MultipleParamLink, ExclusiveSwitchesThroughReverseAndATriggerMinimum)
{
    std::unique_ptr<CCaptureParam> switches[] = {MakeParam(0, 1, 0, 0), MakeParam(0, 1, 0, 0), MakeParam(0, 1, 1, 0)};
    CMultipleCaptureParamLink link;
    link.SetReverse(true);
    // Switching on gives 1, which reaches the minimum and passes. Switching off gives 0, which
    // lies below it.
    link.SetTriggerMin(1);
    link.UseTriggerMin(true);
    for (auto& s : switches) {
        // Each switch is source and target, so turning one on reaches the others, while the one
        // that was set keeps its own value.
        link.AddSource(s.get());
        link.AddTarget(s.get());
    }
    link.Enable(true);
    switches[0]->SetValue(1);
    EXPECT_EQ(switches[0]->GetValue(), 1);
    EXPECT_EQ(switches[1]->GetValue(), 0);
    EXPECT_EQ(switches[2]->GetValue(), 0);
    // Switching off lies outside the trigger range: nothing is written.
    CValueRecorder others(*switches[1]);
    switches[0]->SetValue(0);
    EXPECT_TRUE(others.values.empty());
}

TEST(MultipleParamLink, MapsInPositionsAndReversesTheCombinedValue)
{
    auto a = MakeParam(0, 10, 2);
    auto b = MakeParam(0, 100, 70);
    auto target = MakeParam(10, 20);
    auto raw = MakeParam(-10, 10);
    CMultipleCaptureParamLink link;
    link.AddSource(a.get());
    link.AddSource(b.get());
    link.AddTarget(target.get());
    link.SetNormalized(true);
    link.Enable(true);
    // The sources stand at 2/10 = 0.2 and 70/100 = 0.7. The larger position, 0.7, falls on 17 in
    // the range 10 to 20. Reversed it is 0.3, which falls on 13.
    EXPECT_DOUBLE_EQ(target->GetValue(), 17);
    link.SetReverse(true);
    EXPECT_DOUBLE_EQ(target->GetValue(), 13);

    auto one = MakeParam(0, 10, 1), two = MakeParam(0, 10, 2), six = MakeParam(0, 10, 6);
    CMultipleCaptureParamLink mean;
    mean.SetMuxFunction(&MuxMean);
    mean.AddSource(one.get());
    mean.AddSource(two.get());
    mean.AddSource(six.get());
    mean.SetReverse(true);
    mean.AddTarget(raw.get());
    mean.Enable(true);
    EXPECT_EQ(raw->GetValue(), -2);
}

TEST(MultipleParamLink, AddingTargetsWritesAtOnceAndPauseResumeNotifiesTwice)
{
    auto source = MakeParam(0, 10, 4);
    auto target = MakeParam(0, 10);
    CMultipleCaptureParamLink link;
    link.AddSource(source.get());
    link.Enable(true);
    // Attached before the target is added, so that the write made by AddTarget itself is recorded.
    // It must happen once.
    CValueRecorder writes(*target);
    link.AddTarget(target.get());
    EXPECT_EQ(writes.values, std::vector<double>{4});

    CScopedListener enableChanged(link.GetEnableChangedEvent());
    link.Pause(true);
    source->SetValue(6);
    EXPECT_EQ(target->GetValue(), 4);
    // The change to 6 was held back during the pause, and resuming catches up without a new change
    // of the source. Pausing and resuming notify once each, hence the count of 2.
    link.Pause(false);
    EXPECT_EQ(enableChanged.count, 2);
    EXPECT_EQ(target->GetValue(), 6);
}

TEST(MultipleParamLink, GesturesReachEveryOtherTargetAndEndWhenDisabled)
{
    auto a = MakeParam(0, 1), b = MakeParam(0, 1), c = MakeParam(0, 1);
    CMultipleCaptureParamLink link;
    link.AddSource(a.get());
    link.AddTarget(a.get());
    link.AddTarget(b.get());
    link.AddTarget(c.get());
    link.Enable(true);
    a->BeginCapture();
    EXPECT_TRUE(b->IsCaptured());
    EXPECT_TRUE(c->IsCaptured());
    // Nobody ends the gesture on the source here, so the link itself has to release the targets it
    // captured. Otherwise they would stay captured.
    link.Enable(false);
    EXPECT_FALSE(b->IsCaptured());
    EXPECT_FALSE(c->IsCaptured());
}

TEST(MultipleStringLink, JoinsEveryTextWithTheSeparator)
{
    CCaptureString a("a"), empty(""), b("b"), target;
    CMultipleCaptureStringLink link;
    link.AddSource(&a);
    link.AddSource(&empty);
    link.AddSource(&b);
    link.AddTarget(&target);
    link.SetSeparator(", ");
    link.Enable(true);
    // An empty text keeps its place, so two separators follow each other between "a" and "b".
    EXPECT_STREQ(target.GetValue(), "a, , b");
    b.SetValue("c");
    EXPECT_STREQ(target.GetValue(), "a, , c");
    link.Disconnect();
    a.SetValue("z");
    EXPECT_STREQ(target.GetValue(), "a, , c");
}

TEST(MultipleCurveLink, CombinesTheSourcesPointByPoint)
{
    // The curve takes over the function it is given, so the shared square function is cloned
    // first.
    CCaptureCurve f(Tessik::Math::GetSquareFunction().Clone());
    CCaptureCurve g(new Tessik::Math::CConstantFunction(3));
    CCaptureCurve target, other;
    CMultipleCaptureCurveLink link;
    link.AddSource(&f);
    link.AddSource(&g);
    link.AddTarget(&target);
    link.AddTarget(&other);
    link.Enable(true);
    // The sources are added unless another operation is set: at 2, 4 + 3 = 7, in both targets.
    EXPECT_EQ(target.GetValue()(2), 7);
    EXPECT_EQ(other.GetValue()(2), 7);
    link.SetOperation(TFunctionsOperationFactory<Tessik::Math::CFunctionsProduct>());
    // Changing the operation recalculates at once: 4 * 3 = 12. With the second source at -1 the
    // product becomes -4.
    EXPECT_EQ(target.GetValue()(2), 12);
    g.SetValue(Tessik::Math::CConstantFunction(-1));
    EXPECT_EQ(target.GetValue()(2), -4);
}
