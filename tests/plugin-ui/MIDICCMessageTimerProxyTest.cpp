// The last-message mirror: reads pass through, a burst of messages gives one notification per tick and per
// event, and the refresh time moves its timer.
#include "plugin-ui/MIDICCMessageTimerProxy.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

namespace Plugin = Tessik::Audio::Plugin;
namespace Core = Tessik::Core;

// Keeps the registered commands and their periods; the test runs the ticks.
class CManualTimers : public Tessik::System::ITimerProvider
{
public:
    // Nothing runs by itself. A second start replaces the command but adds its period to the list,
    // so the list shows every restart in order.
    bool StartTimer(int periodMs, Core::ICommand* started) override
    {
        periods.push_back(periodMs);
        command = started;
        return true;
    }
    // Clears the slot only for the command it holds, so stopping an older command after a newer
    // one has started leaves the newer one in place.
    void StopTimer(Core::ICommand* stopped, bool) override
    {
        if (stopped == command)
            command = nullptr;
    }
    // Runs the command on the calling thread, and does nothing once the timer is stopped.
    void Tick()
    {
        if (command != nullptr)
            command->Execute();
    }
    std::vector<int> periods;
    Core::ICommand* command = nullptr;
};

struct CTickCount : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

TEST(MIDICCMessageTimerProxyTest, TenMessagesFromTheMIDIThreadGiveOneEventEachAtTheNextTick)
{
    Plugin::CMIDICCMessage source;
    CManualTimers timers;
    CTickCount changed, received;
    {
        Plugin::CConstMIDICCMessageTimerProxy mirror(source, timers);
        EXPECT_EQ(timers.periods, std::vector<int>{50});
        mirror.GetValueChangedEvent().AddListener(&changed);
        mirror.GetReceivedEvent().AddListener(&received);
        // The messages come from another thread, but the join ends it before the first check, so
        // the plain counters are read without a race.
        std::thread([&source] {
            for (int i = 0; i < 10; ++i)
                source.SetMessage(Plugin::CMIDICCMessageRecord{3, 20 + i, 64}, false);
        }).join();
        EXPECT_EQ(changed.count, 0) << "nothing before the tick";
        // The last of the ten messages has controller 20 + 9 = 29, and it is visible before any
        // tick.
        EXPECT_EQ(mirror.GetController(), 29) << "reads go to the source";
        EXPECT_EQ(mirror.GetChannel(), 3);
        timers.Tick();
        EXPECT_EQ(changed.count, 1);
        EXPECT_EQ(received.count, 1);
        // A tick with no message since the previous one raises neither event.
        timers.Tick();
        EXPECT_EQ(changed.count, 1);
        // The same message again: received, not changed.
        source.SetMessage(Plugin::CMIDICCMessageRecord{3, 29, 64}, false);
        timers.Tick();
        EXPECT_EQ(changed.count, 1);
        EXPECT_EQ(received.count, 2);

        mirror.SetRefreshTime(200);
        EXPECT_EQ(mirror.GetRefreshTime(), 200);
        // The mirror started its timer at 50 when it was built, and the new refresh time starts it
        // again at 200.
        EXPECT_EQ(timers.periods, (std::vector<int>{50, 200}));
        mirror.GetValueChangedEvent().RemoveListener(&changed);
        mirror.GetReceivedEvent().RemoveListener(&received);
    }
    EXPECT_EQ(timers.command, nullptr) << "the timer goes with the mirror";
    // The source outlives the mirror. If the mirror had stayed registered, this message would call
    // a destroyed listener.
    source.SetMessage(Plugin::CMIDICCMessageRecord{4, 1, 1}, false);
}

} // namespace
