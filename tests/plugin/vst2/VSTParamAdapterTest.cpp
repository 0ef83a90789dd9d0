/*
 * Checks how parameter adapters carry values between the host, the model and its listeners. The
 * fixture fills a description list and a setting list, and the adapters built from them call a
 * plug-in object that records what it hears. A test drives one side and reads the effect from the
 * recorded calls, the listener counts and the value. The queue invoker keeps posted commands until
 * RunAll, so one thread can look at the state between a post and its execution. Which way a value
 * takes to the plug-in depends on the open gesture, the notification switch and the invoker's
 * answers.
 */
#include "plugin/vst2/VSTParamAdapter.h"

#include "TestPlug.h"
#include "core/Collections.h"
#include "datamodel/Listeners.h"
#include "datamodel/QueueInvoker.h"
#include "math/ScaleFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace TessikExt::VSTPlugin;
using namespace TessikExt::VSTPlugin::Testing;
using Tessik::Audio::Plugin::CMIDICCSetting;
using Tessik::DataModel::Objects::CParamInfo;
using Tessik::Tests::CScopedListener;

namespace {

using CParamList =
    Tessik::CoreUtilities::TCollection<CParamInfo, IConstParamInfo, Tessik::Containers::IConstVector<IConstParamInfo>>;
using CSettingList = Tessik::CoreUtilities::TCollection<CMIDICCSetting, IMIDICCSetting,
                                                        Tessik::Containers::IConstVector<IMIDICCSetting>>;

// Posts land in the queue; the test says whether it runs on the invoker's thread.
class CTestInvoker : public CQueueInvoker
{
public:
    bool IsInvokerThread() const override { return onInvokerThread; }
    bool onInvokerThread = false;
};

// Two parameters, 0 to 10 dB: the first's setting spans 0 to 10, the second's is pinned at 5.
class VSTParamAdapterTest : public ::testing::Test
{
protected:
    VSTParamAdapterTest()
    {
        parameters.Resize(2);
        settings.Resize(2);
        for (int j = 0; j < 2; ++j)
            parameters.SetAt(j, CParamInfo(2, 0.0, 10.0, 0.0, j == 0 ? "Gain" : "Pinned", "dB"));
        SetRange(0, 0.0, 10.0);
        SetRange(1, 5.0, 5.0);
    }

    void SetRange(int j, double min, double max)
    {
        settings.GetElement(j).SetMin(min);
        settings.GetElement(j).SetMax(max);
    }

    // The base is the host index of the first parameter, and the others count up from it. With a
    // null invoker there is no queue to post to, so calls to the plug-in come at once on the
    // caller's thread.
    std::unique_ptr<CVSTParamsAdapter> Make(Tessik::System::IThreadInvoker* withInvoker, int base = 0)
    {
        return std::make_unique<CVSTParamsAdapter>(&plug, parameters, settings, base, withInvoker);
    }

    // The adapters are locals of each test, so they are gone before the plug-in and the invoker
    // they point to are destroyed with the fixture.
    CParamList parameters;
    CSettingList settings;
    CTestPlug plug;
    CTestInvoker invoker;
};

// The thread id stays empty because comparing two RecordedCalls looks at kind, index and value
// only.
RecordedCall Call(PlugCall kind, int index, float value = 0.0f)
{
    return {kind, index, value, {}};
}

} // namespace

TEST_F(VSTParamAdapterTest, EachAdapterTakesItsDescriptionSettingAndHostIndex)
{
    settings.Resize(1); // the second parameter has no setting: the whole range, linearly
    CConstVSTParamsAdapter outputs(&plug, parameters, settings, 7, &invoker);
    const Tessik::Containers::IConstVector<TIConstCaptureParam>& view = outputs;
    ASSERT_EQ(view.GetCount(), 2);
    EXPECT_STREQ(view.Get(1).GetInfo().GetName(), "Pinned");
    EXPECT_STREQ(view.Get(1).GetInfo().GetUnit(), "dB");
    EXPECT_EQ(outputs.GetElement(0).GetHostIndex(), 7);
    EXPECT_EQ(outputs.GetElement(1).GetHostIndex(), 8);
    EXPECT_DOUBLE_EQ(outputs.GetElement(1).FromNormalised(0.3), 3.0);
    // 12 over a range of 0 to 10 would be 1.2, so the result is limited to 1.
    EXPECT_DOUBLE_EQ(outputs.GetElement(1).ToNormalised(12.0), 1.0);

    // The copy is the adapter's own.
    parameters.GetElement(1).SetName("Renamed");
    EXPECT_STREQ(view.Get(1).GetInfo().GetName(), "Pinned");
}

TEST_F(VSTParamAdapterTest, HostValueChangesTheValueOnceAndIgnoresItsEcho)
{
    auto inputs = Make(&invoker);
    CVSTParamAdapter& gain = inputs->GetElement(0);
    CScopedListener changed(gain.GetValueChangedEvent());

    // 0.25 of 0 to 10 is 2.5. The second call brings the value already held and must not raise
    // another event.
    gain.SetFromHost(0.25f);
    gain.SetFromHost(0.25f);
    EXPECT_DOUBLE_EQ(gain.GetValue(), 2.5);
    EXPECT_FLOAT_EQ(gain.GetNormalised(), 0.25f);
    EXPECT_EQ(changed.count, 1);

    // Out of range and NaN are host faults: clamp the one, ignore the other.
    gain.SetFromHost(1.5f);
    EXPECT_DOUBLE_EQ(gain.GetValue(), 10.0);
    gain.SetFromHost(std::nanf(""));
    EXPECT_DOUBLE_EQ(gain.GetValue(), 10.0);
    // One event came from 0.25 and one from the clamped 1.5; the NaN added none.
    EXPECT_EQ(changed.count, 2);
    // The host set it: nothing goes back.
    EXPECT_TRUE(plug.Calls().empty());
}

TEST_F(VSTParamAdapterTest, PinnedRangeNeitherDividesNorMovesAndKeepsTheCurve)
{
    for (int curve : {CMIDICCSetting::kLinearCurve, 0, 12}) {
        SCOPED_TRACE(curve);
        settings.GetElement(1).SetCurve(curve);
        auto inputs = Make(nullptr);
        const CVSTParamAdapter& pinned = inputs->GetElement(1);
        const Tessik::Math::IFunction* forward = nullptr;
        const Tessik::Math::IFunction* inverse = nullptr;
        Tessik::Math::GetScaleFunctions(curve, forward, inverse);
        // With both ends at 5 the span is zero, so whatever the curve makes of x, the result stays
        // 5.
        for (double x : {0.0, 0.3, 1.0})
            EXPECT_DOUBLE_EQ(pinned.FromNormalised(x), 5.0);
        // Offsets from the pinned position, clamped to 0 to 1, then the inverse curve.
        EXPECT_DOUBLE_EQ(pinned.ToNormalised(8.0), (*inverse)(0.8 - 0.5));
        // 2 lies at 0.2 of the parameter's own range, which is 0.3 below the pinned 0.5, and that
        // negative offset becomes 0 before the curve sees it.
        EXPECT_DOUBLE_EQ(pinned.ToNormalised(2.0), (*inverse)(0.0));
        // The pinned value itself is the case where a plain division by the span would be 0/0.
        EXPECT_FALSE(std::isnan(pinned.ToNormalised(5.0)));
    }
}

TEST_F(VSTParamAdapterTest, ModelChangeReachesTheHostAsAutomationOnlyInsideANotifiedGesture)
{
    enum class Invoker
    {
        None,
        OnItsThread,
        Refusing
    };
    struct Case
    {
        const char* name;
        bool gesture;
        bool notification;
        Invoker invokerState;
        PlugCall expected;
    };
    // Every row must deliver its values at once. Without a gesture or with notification off the
    // plug-in gets a plain setParameter; inside a notified gesture a missing or refusing invoker
    // leads to a direct automation call, so the value is not lost.
    const Case cases[] = {
        {"no gesture", false, true, Invoker::OnItsThread, PlugCall::SetParameter},
        {"notification off", true, false, Invoker::Refusing, PlugCall::SetParameter},
        {"no invoker", true, true, Invoker::None, PlugCall::SetParameterAutomated},
        {"on the invoker's thread", true, true, Invoker::OnItsThread, PlugCall::SetParameterAutomated},
        {"post refused", true, true, Invoker::Refusing, PlugCall::SetParameterAutomated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestInvoker local;
        local.onInvokerThread = c.invokerState == Invoker::OnItsThread;
        local.accepting = c.invokerState != Invoker::Refusing;
        auto inputs = Make(c.invokerState == Invoker::None ? nullptr : &local);
        inputs->SetHostNotification(c.notification);
        CVSTParamAdapter& gain = inputs->GetElement(0);
        if (c.gesture)
            gain.BeginCapture();
        // Beginning the gesture may itself have reached the plug-in, so the record is emptied to
        // leave only the value calls.
        plug.ClearCalls();
        CScopedListener changed(gain.GetValueChangedEvent());

        gain.SetValue(4.0);
        gain.SetValue(4.0);
        // Setting 4 twice reaches the host twice as 0.4, although listeners hear of one change:
        // the equal value is held back from them but not from the host.
        EXPECT_EQ(plug.Calls(), (std::vector<RecordedCall>{Call(c.expected, 0, 0.4f), Call(c.expected, 0, 0.4f)}));
        EXPECT_EQ(changed.count, 1);
        EXPECT_EQ(local.Pending(), 0);
    }
}

// A state load brackets its values as a gesture with notification off: the host hears none of it; a user's
// gesture begun before the load still gets its end.
TEST_F(VSTParamAdapterTest, GesturesReachTheHostOnlyWithNotificationOnAndAlwaysEnd)
{
    CTestInvoker local;
    local.onInvokerThread = true;
    auto inputs = Make(&local);
    CVSTParamAdapter& gain = inputs->GetElement(0);
    inputs->SetHostNotification(false);
    plug.ClearCalls();
    gain.BeginCapture();
    gain.EndCapture();
    EXPECT_TRUE(plug.Calls().empty()) << "a load's bracket";
    inputs->SetHostNotification(true);
    gain.BeginCapture();
    inputs->SetHostNotification(false);
    gain.EndCapture();
    inputs->SetHostNotification(true);
    EXPECT_EQ(plug.Calls(), (std::vector<RecordedCall>{Call(PlugCall::BeginEdit, 0), Call(PlugCall::EndEdit, 0)}));
}

TEST_F(VSTParamAdapterTest, GestureOffTheInvokerThreadIsPostedInOrderWithTheLatestValue)
{
    auto inputs = Make(&invoker, 3);
    CVSTParamAdapter& gain = inputs->GetElement(0);
    CScopedListener begun(gain.GetBeginCaptureEvent());
    CScopedListener ended(gain.GetEndCaptureEvent());

    // Two begins and two ends make up one gesture, with one event and one posted command for each
    // side.
    gain.BeginCapture();
    gain.BeginCapture();
    gain.SetValue(2.0);
    gain.SetValue(6.0);
    gain.EndCapture();
    gain.EndCapture();
    // Events fire on the calling thread at once; the host hears nothing yet.
    EXPECT_EQ(begun.count, 1);
    EXPECT_EQ(ended.count, 1);
    EXPECT_FALSE(gain.IsCaptured());
    EXPECT_TRUE(plug.Calls().empty());
    // One automation post for both values: begin, automation, end.
    EXPECT_EQ(invoker.Pending(), 3);

    // The queued command delivers the latest value, not the one it was posted for: 6 arrives as
    // 0.6 and 2 is not sent.
    invoker.RunAll();
    EXPECT_EQ(plug.Calls(),
              (std::vector<RecordedCall>{Call(PlugCall::BeginEdit, 3), Call(PlugCall::SetParameterAutomated, 3, 0.6f),
                                         Call(PlugCall::EndEdit, 3)}));

    // Once the queued command ran, the next value posts again.
    plug.ClearCalls();
    gain.BeginCapture();
    gain.SetValue(1.0);
    // These are the new begin and a new automation post. Were the earlier command still taken as
    // waiting, only the begin would be here and the value 1 would not be sent.
    EXPECT_EQ(invoker.Pending(), 2);
    invoker.RunAll();
    EXPECT_EQ(plug.Calls().back(), Call(PlugCall::SetParameterAutomated, 3, 0.1f));
}

TEST_F(VSTParamAdapterTest, RefusedAutomationPostLeavesNothingQueuedBehind)
{
    auto inputs = Make(&invoker);
    CVSTParamAdapter& gain = inputs->GetElement(0);
    invoker.accepting = false;
    // With posts refused, the begin and the value 3 go to the plug-in directly.
    gain.BeginCapture();
    gain.SetValue(3.0);
    invoker.accepting = true;
    gain.SetValue(5.0);
    EXPECT_EQ(plug.Calls(), (std::vector<RecordedCall>{Call(PlugCall::BeginEdit, 0),
                                                       Call(PlugCall::SetParameterAutomated, 0, 0.3f)}));
    // The value 5 must get a post of its own. A refused post that still counted as waiting would
    // hold back this value and those after it.
    ASSERT_EQ(invoker.Pending(), 1);
    invoker.RunAll();
    EXPECT_EQ(plug.Calls().back(), Call(PlugCall::SetParameterAutomated, 0, 0.5f));
}

TEST_F(VSTParamAdapterTest, AfterDetachTheModelSideWorksAndNothingReachesThePlugIn)
{
    auto inputs = Make(&invoker);
    CVSTParamAdapter& gain = inputs->GetElement(0);
    gain.BeginCapture();
    gain.SetValue(2.0);
    // The begin and one automation command wait here, so the detach below happens with work still
    // queued.
    ASSERT_EQ(invoker.Pending(), 2);
    inputs->Detach();

    CScopedListener changed(gain.GetValueChangedEvent());
    CScopedListener ended(gain.GetEndCaptureEvent());
    CScopedListener begun(gain.GetBeginCaptureEvent());
    gain.SetValue(7.0);
    gain.EndCapture();
    gain.BeginCapture();
    gain.SetPlainValue(8.0);
    gain.SetFromHost(0.5f);
    invoker.RunAll(); // commands posted before the detach
    EXPECT_TRUE(plug.Calls().empty());
    // The last write was 0.5 from the host, which is 5. The three changes counted are 7, 8 and
    // that 5.
    EXPECT_DOUBLE_EQ(gain.GetValue(), 5.0);
    EXPECT_EQ(changed.count, 3);
    EXPECT_EQ(ended.count, 1);
    EXPECT_EQ(begun.count, 1);
}

TEST_F(VSTParamAdapterTest, PlainValueTellsTheHostWithoutAutomationAndNotifiesOnlyChanges)
{
    auto inputs = Make(&invoker);
    CVSTParamAdapter& gain = inputs->GetElement(0);
    // The gesture stays open on purpose: a plain value must go out as setParameter even where
    // SetValue would automate.
    gain.BeginCapture();
    plug.ClearCalls();
    CScopedListener changed(gain.GetValueChangedEvent());

    gain.SetPlainValue(7.5);
    gain.SetPlainValue(7.5);
    EXPECT_EQ(plug.Calls(), (std::vector<RecordedCall>{Call(PlugCall::SetParameter, 0, 0.75f),
                                                       Call(PlugCall::SetParameter, 0, 0.75f)}));
    EXPECT_EQ(changed.count, 1);
    // What the plug-in's setParameter passes back is an echo.
    gain.SetFromHost(0.75f);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(invoker.Pending(), 1); // only the begin of the gesture
}

TEST_F(VSTParamAdapterTest, PublishedValueIsStoredCountedAndAnnouncedOnlyOnChangeWithoutCallingThePlugIn)
{
    CConstVSTParamsAdapter outputs(&plug, parameters, settings, 3, nullptr);
    CVSTParamAdapter& peak = outputs.GetElement(0);
    plug.ClearCalls();
    CScopedListener changed(peak.GetValueChangedEvent());
    // Taking the count before the writes makes the test rest on the difference alone, which is one
    // for two equal publishes.
    const std::uint32_t start = outputs.GetChangeCount().load();

    peak.SetPublishedValue(4.0);
    peak.SetPublishedValue(4.0);
    EXPECT_DOUBLE_EQ(peak.GetValue(), 4.0);
    EXPECT_NEAR(peak.GetNormalised(), 0.4f, 1e-6);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(outputs.GetChangeCount().load(), start + 1);
    EXPECT_TRUE(plug.Calls().empty());
}

TEST_F(VSTParamAdapterTest, EveryChangeOfAnInputRaisesTheSharedCountAndNothingElseDoes)
{
    auto inputs = Make(nullptr);
    CVSTParamAdapter& gain = inputs->GetElement(0);
    CVSTParamAdapter& pinned = inputs->GetElement(1);
    const auto count = [&] { return inputs->GetChangeCount().load(); };
    const std::uint32_t start = count();
    // Three different ways of writing, spread over two adapters, each change a value, so the one
    // count they share rises by 3.
    gain.SetFromHost(0.5f);
    pinned.SetValue(2.0);
    gain.SetPlainValue(7.0);
    EXPECT_EQ(count(), start + 3);
    // As a double, 0.7f times 10 is about 6.9999999 and not 7, so an echo cannot be recognised by
    // comparing the plain values exactly.
    gain.SetFromHost(0.7f); // 7 dB already
    pinned.SetValue(2.0);
    gain.SetPlainValue(7.0);
    gain.SetFromHost(std::nanf(""));
    EXPECT_EQ(count(), start + 3);
}

TEST_F(VSTParamAdapterTest, TextShowsTheUnitAndSetsAClampedValue)
{
    auto inputs = Make(nullptr);
    CVSTParamAdapter& gain = inputs->GetElement(0);
    EXPECT_TRUE(gain.SetValueAsText("12.5"));
    EXPECT_DOUBLE_EQ(gain.GetValue(), 10.0);
    EXPECT_EQ(plug.Calls().back(), Call(PlugCall::SetParameter, 0, 1.0f));
    // Text that is no number, or is NaN, is refused with false and leaves the value of 10 as it
    // was.
    EXPECT_FALSE(gain.SetValueAsText("loud"));
    EXPECT_FALSE(gain.SetValueAsText("nan"));
    EXPECT_DOUBLE_EQ(gain.GetValue(), 10.0);

    gain.SetValue(2.5);
    // The text comes as an array the caller must free, hence the unique_ptr.
    std::unique_ptr<char[]> text(gain.GetValueAsText());
    EXPECT_STREQ(text.get(), "2.50 dB");
}

// A description whose ends are the wrong way round keeps the range between them: a text inside it is taken as
// typed, one outside is limited to the nearer end.
TEST_F(VSTParamAdapterTest, TextOfAReversedRangeIsLimitedToTheRangeBetweenItsEnds)
{
    parameters.SetAt(0, CParamInfo(2, 10.0, 0.0, 10.0, "Reversed", "dB"));
    auto inputs = Make(nullptr);
    CVSTParamAdapter& reversed = inputs->GetElement(0);
    const struct
    {
        // 1e400 is too large for a double and ends at the upper limit like any value above it.
        const char* text;
        double value;
    } cases[] = {{"5", 5}, {"-3", 0}, {"12", 10}, {"1e400", 10}, {"-0", 0}};
    for (const auto& c : cases) {
        // -1 lies outside all expected results, so a value that ParseText did not write would
        // show.
        double value = -1;
        ASSERT_TRUE(reversed.ParseText(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // Negative zero compares equal to zero, so only the sign bit tells whether "-0" came out
        // as plain 0.
        EXPECT_FALSE(std::signbit(value)) << c.text;
    }
}
