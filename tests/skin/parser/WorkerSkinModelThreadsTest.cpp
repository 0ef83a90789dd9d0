/*
 * Checks on which thread, and in what order, a worker's skin model is enabled, disabled and
 * destroyed. A test starts the worker's message loop itself, queues commands on it and uses events
 * or a drained queue, not sleeps, to know what has already run. Commands and events are locals of
 * the test, so they have to outlive their run on the other thread.
 */
#include "skin/parser/WorkerSkinModel.h"

#include "core/WaitableEvent.h"
#include "datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace Tessik;
using AppEngine::CWorkerSkinModel;

namespace {

// An upper bound that lets a failing test end instead of hanging; a passing one does not wait this
// long.
constexpr int kWaitMs = 10000;

class CRun : public virtual Core::ICommand
{
public:
    explicit CRun(std::function<void()> body) : m_body(std::move(body)) {}
    void Execute() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Runs nothing, so that returning from Invoke shows that everything queued before has run.
void Drain(System::CMessageLoop& loop)
{
    CRun nothing([] {});
    // A failed assertion here leaves Drain but not the calling test, which then goes on to its own
    // checks.
    ASSERT_TRUE(loop.Invoke(&nothing, false));
}

} // namespace

TEST(WorkerSkinModel, StartEnablesTheModelLaterOnTheWorkerThread)
{
    CWorkerSkinModel worker;
    ASSERT_TRUE(worker.GetMessageLoop().Start(-1.0f));
    EXPECT_FALSE(worker.GetModel().IsEnabled());

    // The worker's thread is held, so Start can only queue the enabling.
    System::CEvent release(false);
    CRun hold([&] { release.Wait(kWaitMs); });
    ASSERT_TRUE(worker.GetMessageLoop().InvokeAsync(&hold, false));
    // Written on the worker's thread and read on the test's thread, hence atomic.
    std::atomic<bool> onWorkerThread{false};
    Tests::CCountingListener enabled([&] { onWorkerThread = worker.GetMessageLoop().IsInvokerThread(); });
    worker.GetModel().GetEnableChangedEvent().AddListener(enabled);

    EXPECT_TRUE(worker.Start());
    // Start has returned, but the enabling is still queued behind the held command, so the
    // listener has not been called.
    EXPECT_EQ(enabled.count, 0);
    release.Set();
    Drain(worker.GetMessageLoop());
    EXPECT_TRUE(worker.GetModel().IsEnabled());
    EXPECT_EQ(enabled.count, 1);
    EXPECT_TRUE(onWorkerThread);

    // Disconnect returns with the model disabled; a second one changes nothing.
    worker.Disconnect();
    EXPECT_FALSE(worker.GetModel().IsEnabled());
    // The event reports changes both ways: one for enabling and one for disabling.
    EXPECT_EQ(enabled.count, 2);
    worker.Disconnect();
    EXPECT_EQ(enabled.count, 2);
    // The listener is declared after the worker and so destroyed before it; it must be off the
    // event by then.
    worker.GetModel().GetEnableChangedEvent().RemoveListener(static_cast<Core::INotify*>(&enabled));
}

TEST(WorkerSkinModel, AWorkerWithoutARunningLoopIsDisconnectedInPlace)
{
    CWorkerSkinModel worker;
    // Enabled first so that the check below sees a change. The loop was never started, so there is
    // no worker thread that could do the disabling.
    worker.GetModel().Enable(true);
    worker.Disconnect();
    EXPECT_FALSE(worker.GetModel().IsEnabled());
}

TEST(WorkerSkinModel, AWorkerCanBeDestroyedOnItsOwnThread)
{
    // A plain pointer, because the command below deletes the worker; an owning pointer would
    // delete it a second time.
    auto* worker = new CWorkerSkinModel;
    ASSERT_TRUE(worker->GetMessageLoop().Start(-1.0f));
    ASSERT_TRUE(worker->Start());
    System::CEvent done(false);
    CRun destroy([&] {
        delete worker;
        // Set after the delete, so the wait below succeeds only once the destructor has returned
        // on the worker's own thread.
        done.Set();
    });
    ASSERT_TRUE(worker->GetMessageLoop().InvokeAsync(&destroy, false));
    EXPECT_TRUE(done.Wait(kWaitMs));
}

TEST(WorkerSkinModel, TheHostModelDisconnectsAndDestroysItsWorker)
{
    System::CMessageLoop hostLoop;
    AppEngine::CSkinModel host(&hostLoop, &hostLoop);
    auto* worker = new CWorkerSkinModel;
    ASSERT_TRUE(worker->GetMessageLoop().Start(-1.0f));
    worker->Start();
    Drain(worker->GetMessageLoop());
    ASSERT_TRUE(worker->GetModel().IsEnabled());
    host.AddDisconnectable(worker, 1);
    host.Disconnect();
    // Disconnect disables the worker but leaves it alive, so it can still be asked here. The test
    // never deletes it and does not touch it after Clear.
    EXPECT_FALSE(worker->GetModel().IsEnabled());
    host.Clear();
}
