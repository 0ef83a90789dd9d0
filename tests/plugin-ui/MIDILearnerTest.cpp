// MIDI learn: only changes while armed are copied, the last controller wins, the kind becomes a control
// change, and a destroyed learner leaves the message and the setting alone.
#include "plugin-ui/MIDILearner.h"

#include "plugin-ui/MIDICCMessageTimerProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

namespace Plugin = Tessik::Audio::Plugin;
namespace Core = Tessik::Core;

struct CLearnCount : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

// The value defaults to 64 because learning depends only on the channel and the controller; one
// test passes another value to show that.
void Send(Plugin::CMIDICCMessage& message, int channel, int controller, int value = 64)
{
    message.SetMessage(Plugin::CMIDICCMessageRecord{channel, controller, value}, false);
}

TEST(MIDILearnerTest, OnlyChangesWhileArmedAreLearnedAndTheLastControllerWins)
{
    Plugin::CMIDICCMessage message;
    Plugin::CMIDICCSetting setting;
    // Starts as another kind than 0, so that the first learned message visibly changes it.
    setting.SetType(2);
    Send(message, 4, 10);
    CLearnCount settingChanged;
    setting.GetChangedEvent().AddListener(settingChanged);

    Plugin::CMIDILearner learner(message, setting, false);
    Send(message, 5, 11);
    EXPECT_EQ(settingChanged.count, 0) << "idle";
    learner.Enable(true);
    // The message already holds channel 5 and controller 11 here. Learning waits for the next
    // change instead of taking what is there.
    EXPECT_EQ(setting.GetNumber(), 0) << "arming copies nothing";
    EXPECT_EQ(setting.GetType(), 2);

    Send(message, 6, 12);
    EXPECT_EQ(setting.GetType(), 0) << "a note setting becomes CC";
    EXPECT_EQ(setting.GetChannel(), 6);
    EXPECT_EQ(setting.GetNumber(), 12);
    Send(message, 9, 74);
    EXPECT_EQ(setting.GetChannel(), 9);
    EXPECT_EQ(setting.GetNumber(), 74);
    // The next message differs only in its value, 100 after 64. The message itself changes, but
    // the setting is given the number and channel it already has and so notifies nobody.
    const int before = settingChanged.count;
    Send(message, 9, 74, 100);
    EXPECT_EQ(settingChanged.count, before) << "the same controller again changes nothing";

    // Switching MIDI on is left to the set-up commands, which do it when they create a learner.
    EXPECT_FALSE(setting.IsMIDIEnabled()) << "learning never switches MIDI";
    EXPECT_EQ(setting.GetCurve(), Plugin::CMIDICCSetting::kLinearCurve);

    learner.Enable(false);
    Send(message, 2, 3);
    EXPECT_EQ(setting.GetNumber(), 74) << "disarmed";
}

TEST(MIDILearnerTest, ArmingNotifiesOnlyRealChanges)
{
    Plugin::CMIDICCMessage message;
    Plugin::CMIDIActionTriggerSetting trigger;
    // The last argument arms the learner at once, so the first Enable(true) below changes nothing.
    // Of the three calls after it, off counts one, the second off none and on one more, which
    // makes 2.
    Plugin::CMIDITriggerLearner learner(message, trigger, true);
    CLearnCount enableChanged;
    learner.GetEnableChangedEvent().AddListener(enableChanged);
    learner.Enable(true);
    EXPECT_EQ(enableChanged.count, 0) << "armed by the constructor";
    learner.Enable(false);
    learner.Enable(false);
    learner.Enable(true);
    EXPECT_EQ(enableChanged.count, 2);
}

TEST(MIDILearnerTest, TriggerLearnerTurnsANoteTriggerIntoACCTrigger)
{
    Plugin::CMIDICCMessage message;
    Plugin::CMIDIActionTriggerSetting trigger;
    trigger.SetType(1);
    Plugin::CMIDITriggerLearner learner(message, trigger, true);
    // Channel 16 and controller 127 are the highest that MIDI has, so the test also shows that the
    // ends of both ranges are copied unaltered.
    Send(message, 16, 127);
    EXPECT_EQ(trigger.GetType(), 0);
    EXPECT_EQ(trigger.GetChannel(), 16);
    EXPECT_EQ(trigger.GetNumber(), 127);
}

TEST(MIDILearnerTest, ADestroyedLearnerStopsAtOnce)
{
    Plugin::CMIDICCMessage message;
    Plugin::CMIDICCSetting setting;
    // Held by pointer so that it can be destroyed while the message and the setting live on. The
    // first message is learned as 1 and 20; the second, sent after the reset, must not arrive.
    auto learner = std::make_unique<Plugin::CMIDILearner>(message, setting, true);
    Send(message, 1, 20);
    learner.reset();
    Send(message, 2, 21);
    EXPECT_EQ(setting.GetChannel(), 1);
    EXPECT_EQ(setting.GetNumber(), 20);
}

// Keeps the one registered tick; the test runs it.
class CLearnTimers : public Tessik::System::ITimerProvider
{
public:
    bool StartTimer(int, Core::ICommand* started) override
    {
        command = started;
        return true;
    }
    // As the mirror's destructor stops its own command, the slot is null again afterwards.
    void StopTimer(Core::ICommand* stopped, bool) override
    {
        if (stopped == command)
            command = nullptr;
    }
    Core::ICommand* command = nullptr;
};

TEST(MIDILearnerTest, ThroughTheEditorsMirrorABurstIsLearnedAtTheTickWithTheLatestValues)
{
    Plugin::CMIDICCMessage source;
    CLearnTimers timers;
    // The mirror starts its timer in the constructor, which fills timers.command. It is declared
    // before the learner, so the learner is destroyed first and can still leave the mirror's
    // listeners.
    Plugin::CConstMIDICCMessageTimerProxy mirror(source, timers);
    Plugin::CMIDICCSetting setting;
    CLearnCount settingChanged;
    setting.GetChangedEvent().AddListener(settingChanged);
    // Listens to the mirror and not to the source, so the setting is written in the tick, on the
    // thread that runs it, and never on the sending thread.
    Plugin::CMIDILearner learner(mirror, setting, true);
    std::thread([&source] {
        for (int i = 0; i < 10; ++i)
            Send(source, 1 + i, 30 + i);
    }).join();
    EXPECT_EQ(settingChanged.count, 0) << "nothing on the MIDI thread";
    ASSERT_NE(timers.command, nullptr);
    // The tick reads the latest message, the one with i = 9: channel 1 + 9 = 10 and controller 30
    // + 9 = 39.
    timers.command->Execute();
    EXPECT_EQ(setting.GetChannel(), 10);
    EXPECT_EQ(setting.GetNumber(), 39);
    // The nine earlier messages leave no trace. The kind is 0 already, so setting it again adds no
    // third notification.
    EXPECT_EQ(settingChanged.count, 2) << "number and channel, once each";
}

} // namespace
