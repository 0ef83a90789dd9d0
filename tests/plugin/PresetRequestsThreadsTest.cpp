#include "InternalsFixture.h"

#include "core/Command.h"
#include "core/ThreadTestSupport.h"

#include "dsp/MIDIEvent.h"
#include "platform/win/MessageQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace StateTesting;
namespace Win = Tessik::Win;

class PresetRequestsThreadsTest : public ::testing::Test
{
protected:
    CPresetFolders folders;
};

Tessik::Audio::MIDI::CMIDIEvent MIDIEvent(int status, int data1, int data2)
{
    Tessik::Audio::MIDI::CMIDIEvent e;
    unsigned char* bytes = e.GetMutableData();
    bytes[0] = static_cast<unsigned char>(status);
    bytes[1] = static_cast<unsigned char>(data1);
    bytes[2] = static_cast<unsigned char>(data2);
    e.SetSize(status == 0xC0 ? 2 : 3);
    return e;
}

// A MIDI bank change rescans the user presets, which the editor reads on the invoker's thread: the request
// is carried out there, never on the thread that noticed it.
TEST_F(PresetRequestsThreadsTest, ABankChangeRescansOnTheMainThreadInvokersThread)
{
    folders.MakeBanks();
    CInstance instance(folders.settings);
    auto& internals = *instance.internals;
    auto& midi = internals.GetMIDIMapping();
    midi.SetProgramChangeChannel(0);
    Plugin::CMIDICCMessageRecord record;
    midi.HandleMIDIEvent(MIDIEvent(0xB0, 32, 2), record);
    midi.HandleMIDIEvent(MIDIEvent(0xC0, 0, 0), record);

    std::thread other([&] { internals.GetPresets().ApplyPendingPresetRequests(); });
    other.join();
    EXPECT_EQ(internals.GetPresets().GetCurrentPresetIndex(), -1);

    for (int waits = 0; internals.GetPresets().GetCurrentPresetIndex() == -1 && waits < 100; ++waits) {
        Win::MsgWaitForMultipleObjects(0, nullptr, 0, 100, Win::QS_ALLINPUT);
        Win::MSG message;
        while (Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE))
            Win::DispatchMessageW(&message);
    }
    EXPECT_EQ(internals.GetPresets().GetCurrentPresetIndex(), 4);
    EXPECT_EQ(instance.Name(), "y");
}

// Nothing polls for MIDI requests: the one raised on the audio thread wakes the message loop, which
// carries it out.
TEST_F(PresetRequestsThreadsTest, AProgramChangeFromTheAudioThreadWakesTheMessageLoop)
{
    folders.MakeBanks();
    CInstance instance(folders.settings);
    auto& internals = *instance.internals;
    internals.GetMIDIMapping().SetProgramChangeChannel(0);
    TessikTest::CSignal changed;
    Tessik::Core::TCommand<TessikTest::CSignal> onChange(&changed, &TessikTest::CSignal::Set);
    internals.GetPresets().GetPresetChangedEvent().AddListener(&onChange);
    std::thread audio([&] {
        Plugin::CMIDICCMessageRecord record;
        internals.GetMIDIMapping().HandleMIDIEvent(MIDIEvent(0xC0, 1, 0), record);
    });
    audio.join();
    // Each change of the preset wakes the wait; without the wake, the bound ends it.
    for (int seen = 1; internals.GetPresets().GetCurrentPresetIndex() != 1 && changed.WaitFor(seen); ++seen) {
    }
    internals.GetPresets().GetPresetChangedEvent().RemoveListener(&onChange);
    EXPECT_EQ(internals.GetPresets().GetCurrentPresetIndex(), 1);
}

} // namespace
