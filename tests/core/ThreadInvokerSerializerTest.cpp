/*
 * Drives the serializer on a single thread, with a target that stores posted commands until RunAll
 * and a timer provider that ticks only by hand. Commands go into the serializer's own queue and
 * reach execution through a flush, which is either posted to the target or triggered by the timer.
 * Each test decides when that flush happens and then reads a trace string to see what ran and in
 * which order. Enabling, disabling, clearing and destroying the serializer are placed between
 * queuing and flushing to show what becomes of waiting commands.
 */
#include "core/ThreadInvokerSerializer.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CQueueInvoker;
using TessikTest::CRecordingTimerProvider;

namespace {

// The target belongs to the fixture and so outlives the serializer that each test creates locally.
// A flush can therefore still be posted when its serializer is gone.
class CSerializerSink : public ::testing::Test
{
protected:
    void Queue(CThreadInvokerSerializer& serializer, const std::string& name)
    {
        EXPECT_TRUE(serializer.InvokeAsync(new CFunctionCommand([this, name] { m_trace += name; }), true));
    }

    CQueueInvoker m_target;
    std::string m_trace;
};

} // namespace

TEST_F(CSerializerSink, WithoutATimerOnePostFlushesTheWholeBatchInOrder)
{
    CThreadInvokerSerializer serializer(&m_target, nullptr, 50);
    serializer.Enable();
    Queue(serializer, "a");
    Queue(serializer, "b");
    Queue(serializer, "c");
    // Three commands share one posted flush: the first posts it, and the others only join the
    // queue.
    EXPECT_EQ(m_target.PostedCount(), 1);
    m_target.RunAll();
    EXPECT_EQ(m_trace, "abc");
    // The next batch posts again.
    Queue(serializer, "d");
    EXPECT_EQ(m_target.PostedCount(), 1);
    m_target.RunAll();
    EXPECT_EQ(m_trace, "abcd");
}

TEST_F(CSerializerSink, WithATimerNothingIsPostedAndTheTickFlushes)
{
    CRecordingTimerProvider timers;
    CThreadInvokerSerializer serializer(&m_target, &timers, 50);
    serializer.Enable();
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers[0].first, 50);
    Queue(serializer, "a");
    Queue(serializer, "b");
    EXPECT_EQ(m_target.PostedCount(), 0);
    // The tick runs the flush on this thread, so both commands have finished when it returns and
    // RunAll is not needed.
    timers.TickAll();
    EXPECT_EQ(m_trace, "ab");
    // The same refresh time changes nothing; another restarts the timer with it.
    const std::size_t calls = timers.calls.size();
    serializer.SetRefreshTime(50);
    EXPECT_EQ(timers.calls.size(), calls);
    serializer.SetRefreshTime(20);
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers[0].first, 20);
    serializer.Disable();
    EXPECT_TRUE(timers.timers.empty());
}

TEST_F(CSerializerSink, CommandsQueuedWhileDisabledRunOnlyAfterEnable)
{
    CThreadInvokerSerializer serializer(&m_target, nullptr, 0);
    Queue(serializer, "a");
    m_target.RunAll(); // the flush finds the serializer disabled and keeps the queue
    EXPECT_EQ(m_trace, "");
    // Enabling has to arrange a new flush for what is already queued, as RunAll above used up the
    // earlier one.
    serializer.Enable();
    m_target.RunAll();
    EXPECT_EQ(m_trace, "a");
}

TEST_F(CSerializerSink, CommandsQueuedDuringAFlushRunInTheSameFlush)
{
    CThreadInvokerSerializer serializer(&m_target, nullptr, 0);
    serializer.Enable();
    serializer.InvokeAsync(new CFunctionCommand([&] {
                               m_trace += "a";
                               // Queued from inside the running flush, while the serializer is
                               // still accepting. FlushNow behaves differently, as its own test
                               // shows.
                               Queue(serializer, "b");
                           }),
                           true);
    m_target.RunAll();
    EXPECT_EQ(m_trace, "ab");
}

TEST_F(CSerializerSink, FlushNowRunsWhatItCanAndClearDropsTheRest)
{
    CThreadInvokerSerializer serializer(&m_target, nullptr, 0);
    serializer.Enable();
    bool accepted = true;
    serializer.InvokeAsync(new CFunctionCommand([&] {
                               m_trace += "a";
                               // Not accepting while it flushes: refused and left to the caller.
                               CFunctionCommand late([] {});
                               // Passing true for an object on the stack works only because a
                               // refused command is not deleted.
                               accepted = serializer.InvokeAsync(&late, true);
                           }),
                           true);
    serializer.FlushNow();
    EXPECT_EQ(m_trace, "a");
    EXPECT_FALSE(accepted);
    Queue(serializer, "b"); // accepting again

    std::atomic<bool> ran{false}, destroyed{false};
    serializer.Disable();
    serializer.InvokeAsync(new CFunctionCommand([&] { ran = true; }, &destroyed), true);
    // Two commands are waiting here, "b" and the one queued while disabled. Clearing deletes them
    // without executing them.
    serializer.Clear();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(ran);
    // Drops whatever is still posted to the target while the serializer exists.
    m_target.Discard();
}

TEST_F(CSerializerSink, AFlushPostedBeforeDestructionDoesNothingAfterIt)
{
    std::atomic<bool> ran{false}, destroyed{false};
    {
        CThreadInvokerSerializer serializer(&m_target, nullptr, 0);
        serializer.Enable();
        serializer.InvokeAsync(new CFunctionCommand([&] { ran = true; }, &destroyed), true);
        EXPECT_EQ(m_target.PostedCount(), 1);
    }
    // The serializer's destructor releases its queued command, before the target has run anything.
    EXPECT_TRUE(destroyed);
    // The posted flush outlives the serializer, so it must find out that its owner is gone without
    // touching it.
    m_target.RunAll();
    EXPECT_FALSE(ran);
}

TEST_F(CSerializerSink, InvokeAndIsInvokerThreadPassThrough)
{
    CThreadInvokerSerializer serializer(&m_target, nullptr, 0);
    bool ran = false;
    EXPECT_TRUE(serializer.Invoke(new CFunctionCommand([&] { ran = true; }), true));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(serializer.IsInvokerThread());
    // Without a target there is no thread to ask, so the answer is false.
    CThreadInvokerSerializer targetless(nullptr, nullptr, 0);
    EXPECT_FALSE(targetless.IsInvokerThread());
}
