/*
 * Drives the run loop that an editor frame offers a plug-in, with a clock the test sets and
 * handlers that count. Advance moves the clock and runs the message pump once; the pump calls the
 * timers that are due and the readers whose descriptor is readable, and a handler may then run a
 * function of the test. Reference counts show when the loop takes and drops a handler. The tick
 * source is set before the frame is created, so that the periods are measured on the test's clock.
 */
#include "pluginhost/vst/VST3EditorAdapter.h"

#include "platform/win/Display.h"
#include "platform/win/MessageQueue.h"
#include "tests/pluginhost/vst/FakeVST3.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <functional>

namespace Tessik::Tests {
namespace {

using namespace Steinberg;
using Audio::VST3Host::CVST3EditorAdapter;

// Counts its references and calls; what it does when called is up to the test.
template <class Interface>
class CCountedHandler : public Interface
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++refs); }
    // Only counts and never deletes, because the handlers are local variables of the test.
    uint32 PLUGIN_API release() override { return static_cast<uint32>(--refs); }
    // Starts at one for the test itself, so two means that the loop holds a reference as well.
    int refs = 1;
    int calls = 0;
    std::function<void()> onCall;
};

class CTimer : public CCountedHandler<Linux::ITimerHandler>
{
public:
    void PLUGIN_API onTimer() override
    {
        ++calls;
        if (onCall)
            onCall();
    }
};

class CReader : public CCountedHandler<Linux::IEventHandler>
{
public:
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
    {
        ++calls;
        eventfd_t value = 0;
        // Reading resets the eventfd counter. Without it the descriptor would stay readable and
        // the next pump would call again.
        eventfd_read(fd, &value);
        if (onCall)
            onCall();
    }
};

Win::ULONGLONG g_now = 1000;
Win::ULONGLONG Now()
{
    return g_now;
}

class VST3RunLoop : public ::testing::Test
{
protected:
    void SetUp() override { Win::SetTickSource(&Now); }
    void TearDown() override { Win::SetTickSource(nullptr); }
    // Moves the clock and lets the thread's pump run what is due.
    void Advance(Win::ULONGLONG milliseconds)
    {
        // However far the clock moves, the pump runs once, so a large step acts as a single stall.
        g_now += milliseconds;
        Win::PumpMessages();
    }
};

TEST_F(VST3RunLoop, TheFrameServesTimersAndDescriptorsFromThePumpAndReleasesThemWithIt)
{
    Tests::CFakeView view;
    auto* frame = new CVST3EditorAdapter(&view);
    Linux::IRunLoop* loop = nullptr;
    // The query adds a reference to the frame, which the test gives back through loop before it
    // releases its own.
    ASSERT_EQ(frame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)), kResultOk);
    ASSERT_NE(loop, nullptr);

    CTimer fast, slow, stray;
    CReader reader;
    // Non-blocking, so that a read with nothing written returns at once instead of hanging the
    // test.
    const int fd = eventfd(0, EFD_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(loop->registerTimer(nullptr, 10), kInvalidArgument);
    EXPECT_EQ(loop->registerEventHandler(&reader, -1), kInvalidArgument);
    EXPECT_EQ(loop->unregisterTimer(&stray), kInvalidArgument);
    ASSERT_EQ(loop->registerTimer(&fast, 20), kResultOk);
    ASSERT_EQ(loop->registerTimer(&slow, 100), kResultOk);
    ASSERT_EQ(loop->registerEventHandler(&reader, fd), kResultOk);
    EXPECT_EQ(fast.refs, 2);
    EXPECT_EQ(reader.refs, 2);

    Advance(10);
    EXPECT_EQ(fast.calls, 0);
    Advance(10);
    EXPECT_EQ(fast.calls, 1);
    EXPECT_EQ(reader.calls, 0);
    // A long stall is not made up: one call, then the period again.
    Advance(95);
    // Counted from registration, the clock stands at 115. The fast timer ran at 20 and missed 40,
    // 60, 80 and 100, yet gets one call; its next is due at 135, so nothing happens at 125.
    EXPECT_EQ(fast.calls, 2);
    EXPECT_EQ(slow.calls, 1);
    Advance(10);
    EXPECT_EQ(fast.calls, 2);

    eventfd_write(fd, 1);
    Advance(10);
    EXPECT_EQ(reader.calls, 1);
    Advance(10);
    EXPECT_EQ(reader.calls, 1);
    EXPECT_EQ(fast.calls, 3);

    // A handler that unregisters itself and another from inside its call.
    fast.onCall = [&] {
        loop->unregisterTimer(&fast);
        loop->unregisterTimer(&slow);
    };
    // Both timers are due by now. The fast one runs first and removes the slow one, which must
    // then not be called in the same pass.
    Advance(100);
    EXPECT_EQ(fast.calls, 4);
    EXPECT_EQ(slow.calls, 1);
    // Unregistering gives back the loop's reference, even from inside the handler's own call.
    EXPECT_EQ(fast.refs, 1);
    EXPECT_EQ(slow.refs, 1);
    Advance(200);
    EXPECT_EQ(fast.calls, 4);
    EXPECT_EQ(frame->GetRunLoop().GetTimerCount(), 0);

    // What the editor leaves registered goes with the frame; the pump then calls nothing.
    loop->release();
    frame->release();
    EXPECT_EQ(reader.refs, 1);
    // The descriptor is readable again, so a registration that outlived the frame would show up as
    // a second call.
    eventfd_write(fd, 1);
    Advance(50);
    EXPECT_EQ(reader.calls, 1);
    close(fd);
}

} // namespace
} // namespace Tessik::Tests
