/*
 * Checks the proxies that give one thread a copy of an object living on another. A change in the
 * source posts to the sink invoker, and running that queue brings the proxy up to date and fires
 * its events. Reads of stale copies and writes go the other way, through the source invoker.
 * Everything runs on the test's thread, so each stage can be inspected before the queue is run.
 * Without a sink, the reads themselves do the updating.
 */
#include "datamodel/proxies/CaptureObjectMTProxy.h"

#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/proxies/ProxyTestSupport.h"
#include "math/Constants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessik;
using namespace Tessik::DataModel;
using TessikTest::CCountingListener;

namespace {

// Takes ownership of the text and frees it with delete[], so a call can be compared in one
// expression. Null becomes "(null)" and cannot be mistaken for an empty text.
std::string TakeText(char* text)
{
    std::string result = text != nullptr ? text : "(null)";
    delete[] text;
    return result;
}

// Holds the source and both invokers. The tests keep their proxy in a local variable, so it is
// destroyed before these members, which it uses by pointer.
struct ParamProxyFixture : ::testing::Test
{
    ParamProxyFixture()
    {
        // The maximum of 10 is what the clamping test relies on; the start value of 1 is what the
        // others expect from a fresh copy.
        source.GetWritableInfo().SetMax(10);
        source.GetWritableInfo().SetName("gain");
        source.SetValue(1);
    }

    std::unique_ptr<CCaptureParamMTProxy> MakeProxy(bool withSink = true)
    {
        // A null sink selects the on-demand mode, in which there is no queue to run.
        return std::make_unique<CCaptureParamMTProxy>(&source, withSink ? &sink : nullptr, &sourceInvoker);
    }

    Objects::CCaptureParam source;
    TessikTest::CQueueInvoker sink;
    TessikTest::CDirectInvoker sourceInvoker;
};

} // namespace

TEST_F(ParamProxyFixture, ConnectCopiesValueAndDescriptionAndRequestsNothing)
{
    auto proxy = MakeProxy();
    EXPECT_EQ(proxy->GetValue(), 1.0);
    EXPECT_STREQ(proxy->GetInfo().GetName(), "gain");
    EXPECT_EQ(proxy->GetInfo().GetMax(), 10.0);
    // The copy shares the source's metadata rather than owning a clone.
    EXPECT_EQ(proxy->GetInfo().GetMetadata(), source.GetInfo().GetMetadata());
    EXPECT_EQ(sink.PostedCount(), 0);
}

TEST_F(ParamProxyFixture, BurstOfChangesFiresOnceAndReadsTheLatestValue)
{
    auto proxy = MakeProxy();
    double seen = -1;
    CCountingListener changed(proxy->GetValueChangedEvent(), [&] { seen = proxy->GetValue(); });
    source.SetValue(2);
    source.SetValue(3);
    source.SetValue(4);
    // Every change posts, but the first command to run handles everything noted so far and leaves
    // the others nothing to announce.
    EXPECT_EQ(sink.PostedCount(), 3);
    EXPECT_EQ(changed.count, 0);
    sink.RunAll();
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(seen, 4.0);
}

TEST_F(ParamProxyFixture, CopiesAreFetchedOnlyWhenStale)
{
    auto proxy = MakeProxy();
    // Connecting already uses the source invoker, so later calls are counted from here.
    const int afterConnect = sourceInvoker.invokes;
    proxy->GetValue();
    proxy->GetValue();
    EXPECT_EQ(sourceInvoker.invokes, afterConnect);
    EXPECT_EQ(TakeText(proxy->GetValueAsText()), "1.00");
    EXPECT_EQ(TakeText(proxy->GetValueAsText()), "1.00");
    // Only the first of the two text reads went to the source, since the text is not copied on
    // connecting.
    EXPECT_EQ(sourceInvoker.invokes, afterConnect + 1);
    source.SetValue(5);
    // The change marks the text copy stale straight away: this read is current although the queue
    // has not run.
    EXPECT_EQ(TakeText(proxy->GetValueAsText()), "5.00");
}

TEST_F(ParamProxyFixture, CaptureBegunAndEndedBeforeTheQueueRunsIsNotRelayed)
{
    auto proxy = MakeProxy();
    CCountingListener begun(proxy->GetBeginCaptureEvent());
    CCountingListener ended(proxy->GetEndCaptureEvent());
    source.BeginCapture();
    source.EndCapture();
    // Begin and end cancel out, because the proxy compares the source's state at update time with
    // the state it last showed. A gesture must outlast a queue run to be seen.
    sink.RunAll();
    EXPECT_EQ(begun.count, 0);
    EXPECT_EQ(ended.count, 0);
    EXPECT_FALSE(proxy->IsCaptured());

    source.BeginCapture();
    sink.RunAll();
    EXPECT_EQ(begun.count, 1);
    EXPECT_TRUE(proxy->IsCaptured());
    source.EndCapture();
    sink.RunAll();
    EXPECT_EQ(ended.count, 1);
    EXPECT_FALSE(proxy->IsCaptured());
}

TEST_F(ParamProxyFixture, SourceCapturedAtConstructionIsShownAtOnce)
{
    source.BeginCapture();
    auto proxy = MakeProxy();
    EXPECT_TRUE(proxy->IsCaptured());
}

TEST_F(ParamProxyFixture, WriteBackReachesTheSourceWithoutEcho)
{
    auto proxy = MakeProxy();
    CCountingListener changed(proxy->GetValueChangedEvent());
    int sourceChanges = 0;
    CCountingListener sourceListener(source.GetValueChangedEvent(), [&] { ++sourceChanges; });

    proxy->SetValue(1); // the current value: no event, the source still gets it
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(sourceChanges, 0);

    proxy->SetValue(7);
    EXPECT_EQ(source.GetValue(), 7.0);
    EXPECT_EQ(changed.count, 1);
    // The proxy's own write does not post a notification back to itself.
    EXPECT_EQ(sink.PostedCount(), 0);
    // The source's change stays noted: the next update fires once more.
    proxy->Update();
    // This second event carries the same value of 7, so a listener must tolerate a notification
    // without a difference.
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(proxy->GetValue(), 7.0);
}

TEST_F(ParamProxyFixture, WriteBackTheSourceClampsShowsTheSourcesValue)
{
    auto proxy = MakeProxy();
    Objects::CCaptureParam* clamped = &source;
    // The source cuts 50 down to its maximum of 10, and the proxy must show that result rather
    // than the number it was given, even before the queue runs.
    proxy->SetValue(50);
    EXPECT_EQ(clamped->GetValue(), 10.0);
    EXPECT_EQ(proxy->GetValue(), 10.0);
}

TEST_F(ParamProxyFixture, RefusedWriteBackMarksTheCopyStale)
{
    auto proxy = MakeProxy();
    sourceInvoker.refuse = true;
    // The refused write never reaches the source, so the proxy cannot keep 3 as its copy. The next
    // read fetches the true value of 1 once calls are accepted again.
    proxy->SetValue(3);
    EXPECT_EQ(source.GetValue(), 1.0);
    sourceInvoker.refuse = false;
    EXPECT_EQ(proxy->GetValue(), 1.0);

    sourceInvoker.refuse = true;
    // A text write reports the refusal through its result, where SetValue can only correct itself
    // on the next read.
    EXPECT_FALSE(proxy->SetValueAsText("4"));
    sourceInvoker.refuse = false;
    EXPECT_EQ(TakeText(proxy->GetValueAsText()), "1.00");
}

TEST_F(ParamProxyFixture, TextWriteBackIsParsedByTheSource)
{
    auto proxy = MakeProxy();
    CCountingListener changed(proxy->GetValueChangedEvent());
    // The proxy passes the text on unparsed, as only the source's converter decides its meaning.
    // The count is checked after the queue has run, so the write and its relay together give one
    // event.
    EXPECT_TRUE(proxy->SetValueAsText("6"));
    EXPECT_EQ(source.GetValue(), 6.0);
    sink.RunAll();
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(proxy->GetValue(), 6.0);
    EXPECT_EQ(TakeText(proxy->GetValueAsText()), "6.00");
}

TEST_F(ParamProxyFixture, CaptureGesturesFromTheProxyFireOnceAndReachTheSource)
{
    auto proxy = MakeProxy();
    CCountingListener begun(proxy->GetBeginCaptureEvent());
    CCountingListener ended(proxy->GetEndCaptureEvent());
    proxy->BeginCapture();
    proxy->BeginCapture();
    EXPECT_TRUE(source.IsCaptured());
    EXPECT_EQ(begun.count, 1);
    // The proxy has already fired its own begin event, so the source's answering event must not be
    // posted, or listeners would hear the gesture twice.
    EXPECT_EQ(sink.PostedCount(), 0);
    proxy->EndCapture();
    EXPECT_FALSE(source.IsCaptured());
    EXPECT_EQ(ended.count, 1);
    sink.RunAll();
    EXPECT_EQ(begun.count, 1);
    EXPECT_EQ(ended.count, 1);
}

TEST_F(ParamProxyFixture, DescriptionChangeIsCopiedSilentlyAndAnnouncedByUpdate)
{
    auto proxy = MakeProxy();
    CCountingListener infoChanged(proxy->GetInfo().GetInfoChangedEvent());
    CCountingListener textReads(proxy->GetValueChangedEvent());
    // This read fills the text copy first, so the call count taken next leaves out that fetch.
    EXPECT_EQ(TakeText(proxy->GetValueAsText()), "1.00");
    const int invokes = sourceInvoker.invokes;
    source.GetWritableInfo().SetName("level");
    sink.RunAll();
    EXPECT_EQ(infoChanged.count, 1);
    EXPECT_STREQ(proxy->GetInfo().GetName(), "level");
    EXPECT_EQ(textReads.count, 0);
    // The text copy is still current.
    EXPECT_EQ(TakeText(proxy->GetValueAsText()), "1.00");
    // The single extra call fetched the description; the text read above came from the copy.
    EXPECT_EQ(sourceInvoker.invokes, invokes + 1);
}

TEST_F(ParamProxyFixture, DisabledUpdatesKeepChangesNotedForTheNextUpdate)
{
    auto proxy = MakeProxy();
    CCountingListener changed(proxy->GetValueChangedEvent());
    proxy->SetUpdatesEnabled(false);
    source.SetValue(2);
    sink.RunAll();
    EXPECT_EQ(changed.count, 0);
    // While updates are off, even a direct read returns the old copy, although the queue has run.
    EXPECT_EQ(proxy->GetValue(), 1.0);
    proxy->SetUpdatesEnabled(true);
    // Switching updates on fires nothing by itself. The noted change waits for Update, which
    // announces it once and then clears it.
    EXPECT_EQ(changed.count, 0);
    proxy->Update();
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(proxy->GetValue(), 2.0);
    proxy->Update();
    EXPECT_EQ(changed.count, 1);
}

TEST_F(ParamProxyFixture, OnDemandModeFiresInsideTheReads)
{
    auto proxy = MakeProxy(false);
    CCountingListener changed(proxy->GetValueChangedEvent());
    CCountingListener begun(proxy->GetBeginCaptureEvent());
    CCountingListener infoChanged(proxy->GetInfo().GetInfoChangedEvent());
    source.SetValue(3);
    EXPECT_EQ(changed.count, 0);
    // The read notices the change, refreshes the copy and fires the event before it returns, so
    // listeners can be called from inside a getter.
    EXPECT_EQ(proxy->GetValue(), 3.0);
    EXPECT_EQ(changed.count, 1);
    source.BeginCapture();
    EXPECT_TRUE(proxy->IsCaptured());
    EXPECT_EQ(begun.count, 1);
    source.GetWritableInfo().SetName("other");
    EXPECT_STREQ(proxy->GetInfo().GetName(), "other");
    // A changed description is the exception: reading it brings the new name but fires no event.
    EXPECT_EQ(infoChanged.count, 0);
}

TEST_F(ParamProxyFixture, DestructionRemovesTheListenersFromTheSource)
{
    auto proxy = MakeProxy();
    proxy.reset();
    source.SetValue(9);
    source.BeginCapture();
    source.GetWritableInfo().SetName("after");
    // The source outlives the proxy, so a listener left behind would post here on behalf of a
    // destroyed object.
    EXPECT_EQ(sink.PostedCount(), 0);
}

TEST(StringProxy, CopiesTheTextAndWritesBack)
{
    Objects::CCaptureString source;
    source.SetValue("alpha");
    TessikTest::CQueueInvoker sink;
    TessikTest::CDirectInvoker sourceInvoker;
    CCaptureStringMTProxy proxy(&source, &sink, &sourceInvoker);
    EXPECT_STREQ(proxy.GetValue(), "alpha");
    source.SetValue("beta");
    sink.RunAll();
    EXPECT_STREQ(proxy.GetValue(), "beta");
    proxy.SetValue("gamma");
    EXPECT_STREQ(source.GetValue(), "gamma");
    EXPECT_EQ(TakeText(proxy.GetValueAsText()), "gamma");
}

TEST(CurveProxy, HoldsItsOwnCloneAndWritesBack)
{
    Objects::CCaptureCurve source;
    source.SetValue(Math::CConstantFunction(2));
    TessikTest::CQueueInvoker sink;
    TessikTest::CDirectInvoker sourceInvoker;
    CCaptureCurveMTProxy proxy(&source, &sink, &sourceInvoker);
    // Distinct addresses show that the proxy evaluates its own function object, never one that the
    // source's thread might replace meanwhile.
    EXPECT_NE(&proxy.GetValue(), &source.GetValue());
    EXPECT_EQ(proxy.GetValue()(0.5), 2.0);
    proxy.SetValue(Math::CConstantFunction(3));
    EXPECT_EQ(source.GetValue()(0.5), 3.0);
    EXPECT_EQ(proxy.GetValue()(0.5), 3.0);
}
