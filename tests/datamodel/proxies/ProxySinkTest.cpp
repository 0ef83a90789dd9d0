// The standard sink between proxies and their consumer thread: the queueing invoker over the consumer's
// own invoker, as a skin widget uses it (no timer, one posted flush per batch).
#include "core/ThreadInvokerSerializer.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/Value.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/ProxyTestSupport.h"
#include "math/Constants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessik;
using namespace Tessik::DataModel;
using TessikTest::CCountingListener;

namespace {

// Holds the two ends of the path apart: a source change reaches the proxy at once, its request
// waits in the serializer, and listeners fire when the test drains window with RunAll.
struct SinkFixture : ::testing::Test
{
    SinkFixture()
    {
        source.GetWritableInfo().SetMax(100);
        source.SetValue(1);
    }

    std::unique_ptr<CCaptureParamMTProxy> MakeProxy()
    {
        return std::make_unique<CCaptureParamMTProxy>(&source, &serializer, &sourceInvoker);
    }

    Objects::CCaptureParam source;
    TessikTest::CDirectInvoker sourceInvoker;
    TessikTest::CQueueInvoker window; // the consumer thread's own invoker
    System::CThreadInvokerSerializer serializer{&window, nullptr, 50};
};

} // namespace

TEST_F(SinkFixture, TenChangesQueueTenRequestsServedByOneFlushAndOneEvent)
{
    serializer.Enable();
    auto proxy = MakeProxy();
    double seen = 0;
    CCountingListener changed(proxy->GetValueChangedEvent(), [&] { seen = proxy->GetValue(); });
    // Ten writes, 2 to 11, each different from the value before it, as the source starts at 1; one
    // flush is posted for all ten.
    for (int i = 2; i <= 11; ++i)
        source.SetValue(i);
    EXPECT_EQ(window.PostedCount(), 1);
    window.RunAll();
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(seen, 11.0);
}

TEST_F(SinkFixture, RequestsHeldWhileStoppedRunInOrderOnceStarted)
{
    auto proxy = MakeProxy();
    auto other = MakeProxy();
    std::string order;
    CCountingListener first(proxy->GetValueChangedEvent(), [&] { order += "1"; });
    CCountingListener second(other->GetValueChangedEvent(), [&] { order += "2"; });
    source.SetValue(5);
    // While stopped, the serializer keeps the requests to itself, so draining the window delivers
    // nothing.
    window.RunAll();
    EXPECT_EQ(order, "");
    serializer.Enable();
    window.RunAll();
    // Each proxy posted once per change, in the order of its listeners on the source.
    EXPECT_EQ(order, "12");
}

TEST_F(SinkFixture, DiscardDropsTheRequestsOfProxiesAlreadyGone)
{
    auto proxy = MakeProxy();
    source.SetValue(5);
    source.BeginCapture();
    proxy.reset();
    // Cleared before Enable, because the queue may still hold requests made for the destroyed
    // proxy and enabling would let them run.
    serializer.Clear();
    serializer.Enable();
    window.RunAll();
    EXPECT_EQ(window.PostedCount(), 0);
}

TEST_F(SinkFixture, ResetRunsWhatIsQueuedAndAcceptsAgain)
{
    serializer.Enable();
    auto proxy = MakeProxy();
    CCountingListener changed(proxy->GetValueChangedEvent());
    source.SetValue(5);
    // Serves the queue without waiting for window to be drained; the change to 6 then takes the
    // usual way through RunAll.
    serializer.FlushNow();
    EXPECT_EQ(changed.count, 1);
    source.SetValue(6);
    window.RunAll();
    EXPECT_EQ(changed.count, 2);
}

TEST_F(SinkFixture, CommandQueuedDuringAFlushRunsInTheSameFlush)
{
    serializer.Enable();
    auto proxy = MakeProxy();
    int followUps = 0;
    TessikTest::CFunctionCommand followUp([&] { ++followUps; });
    // Queued from inside the flush, and with destroyAfter false since followUp lives on the stack.
    // It is expected to run before that flush ends, so one RunAll leaves nothing posted.
    CCountingListener changed(proxy->GetValueChangedEvent(), [&] { serializer.InvokeAsync(&followUp, false); });
    source.SetValue(5);
    EXPECT_EQ(window.PostedCount(), 1);
    window.RunAll();
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(window.PostedCount(), 0);
}

TEST(PlainValueHolder, CurveHolderComparesByIdentity)
{
    Core::TValue<const Math::IFunction&, Core::CEventProvider, Objects::MathFunctionEquals> holder;
    CCountingListener changed(holder.GetValueChangedEvent());
    const Math::CConstantFunction source(1);
    holder.SetValue(source);
    // Counts as a change although the same curve is passed again, as what the holder keeps is not
    // source itself; handing it its own value below changes nothing.
    holder.SetValue(source);
    EXPECT_EQ(changed.count, 2);
    holder.SetValue(holder.GetValue());
    EXPECT_EQ(changed.count, 2);
    holder.AdoptValue(nullptr, true);
    EXPECT_EQ(changed.count, 3);
}
