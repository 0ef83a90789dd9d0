/*
 * Checks how a VST 2 host's time record is turned into transport readings, and how the editor's
 * engine control takes those readings over. The tests edit the record inside a fake plug-in, build
 * a CVSTTransportInfo on it and compare what comes back, while the fake counts the requests it
 * gets. A transport object keeps the first answer it receives, so a changed record needs a new
 * object before it can be seen. The engine test feeds such objects to Update and then calls
 * AnnounceChanges, the step that runs the listeners.
 */
#include "plugin/vst2/VSTTransportInfo.h"

#include "TestPlug.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tessik::VST2;
using namespace TessikExt::VSTPlugin;
using TessikExt::VSTPlugin::Testing::CTestPlug;

namespace {

// Mixes validity bits with the state bits for playing, cycle and recording, so a test can clear
// one bit and see just the readings that depend on it drop to zero.
constexpr VstInt32 kAllValid = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid |
                               kVstSmpteValid | kVstTransportPlaying | kVstTransportCycleActive |
                               kVstTransportRecording;

class VSTTransportInfoTest : public ::testing::Test
{
protected:
    VSTTransportInfoTest()
    {
        VstTimeInfo& t = plug.timeInfo;
        // With the 44100 Hz rate below, this position is 88200 / 44100 = 2.0 seconds, the value
        // the table expects.
        t.samplePos = 88200.0;
        t.sampleRate = 44100.0;
        t.ppqPos = 4.5;
        t.tempo = 120.0;
        t.barStartPos = 4.0;
        t.cycleStartPos = 2.0;
        t.cycleEndPos = 6.0;
        t.timeSigNumerator = 3;
        t.timeSigDenominator = 8;
        // The offset counts 80ths of a frame, so 40 reads back as 40 / 80 = 0.5 frames.
        t.smpteOffset = 40;
        t.smpteFrameRate = kVstSmpte25fps;
        t.flags = kAllValid;
    }

    CTestPlug plug;
};

// Every reading as a double, so that one table covers them all.
struct Reading
{
    const char* name;
    std::function<double(const CVSTTransportInfo&)> read;
    double expected;    // with the fixture's record, all flags set
    // A 0 here marks a reading that depends on no flag, and the test then skips the cleared-flag
    // half.
    VstInt32 validFlag; // clearing it gives 0
};

// The true/false readings convert to 1.0 or 0.0, which lets them share the comparison with the
// numeric ones.
const Reading kReadings[] = {
    {"tempo", [](const CVSTTransportInfo& t) { return t.GetTempo(); }, 120.0, kVstTempoValid},
    {"numerator", [](const CVSTTransportInfo& t) { return t.GetTimeSigNumerator(); }, 3, kVstTimeSigValid},
    {"denominator", [](const CVSTTransportInfo& t) { return t.GetTimeSigDenominator(); }, 8, kVstTimeSigValid},
    {"playing", [](const CVSTTransportInfo& t) { return t.IsPlaying(); }, 1, kVstTransportPlaying},
    {"cycle", [](const CVSTTransportInfo& t) { return t.IsCycleActive(); }, 1, kVstTransportCycleActive},
    {"recording", [](const CVSTTransportInfo& t) { return t.IsRecording(); }, 1, kVstTransportRecording},
    {"sample position", [](const CVSTTransportInfo& t) { return double(t.GetSamplePosition()); }, 88200, 0},
    {"seconds", [](const CVSTTransportInfo& t) { return t.GetTimeInSeconds(); }, 2.0, 0},
    {"ppq", [](const CVSTTransportInfo& t) { return t.GetPPQPosition(); }, 4.5, kVstPpqPosValid},
    {"bar start", [](const CVSTTransportInfo& t) { return t.GetBarStartPosition(); }, 4.0, kVstBarsValid},
    {"cycle start", [](const CVSTTransportInfo& t) { return t.GetCycleStart(); }, 2.0, kVstCyclePosValid},
    {"cycle end", [](const CVSTTransportInfo& t) { return t.GetCycleEnd(); }, 6.0, kVstCyclePosValid},
    {"frame rate", [](const CVSTTransportInfo& t) { return t.GetSMPTEFrameRate(); }, 2, kVstSmpteValid},
    {"smpte offset", [](const CVSTTransportInfo& t) { return t.GetSMPTEOffset(); }, 0.5, kVstSmpteValid},
};

} // namespace

TEST_F(VSTTransportInfoTest, EachReadingAnswersItsFieldAndZeroWithoutItsFlag)
{
    for (const Reading& r : kReadings) {
        SCOPED_TRACE(r.name);
        plug.timeInfo.flags = kAllValid;
        // A new transport for each read is what makes the flags set just above take effect; a kept
        // one would answer from its earlier copy.
        EXPECT_DOUBLE_EQ(r.read(CVSTTransportInfo(&plug)), r.expected);
        if (r.validFlag != 0) {
            plug.timeInfo.flags = kAllValid & ~r.validFlag;
            EXPECT_EQ(r.read(CVSTTransportInfo(&plug)), 0.0);
        }
    }
}

TEST_F(VSTTransportInfoTest, HostWithoutTimeInfoGivesZeroEverywhere)
{
    plug.hasTimeInfo = false;
    const CVSTTransportInfo transport(&plug);
    for (const Reading& r : kReadings) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.read(transport), 0.0);
    }
    // One request for the whole table shows that a missing answer is remembered too: the later
    // readings give zero without asking the host again.
    EXPECT_EQ(plug.getTimeCalls, 1);
    // Without a plug-in nobody is asked.
    EXPECT_EQ(CVSTTransportInfo(nullptr).GetTempo(), 0.0);
}

TEST_F(VSTTransportInfoTest, HostIsAskedOncePerBlockAndOnlyWhenRead)
{
    {
        // Building the object must cost no host call; the request waits for the first reading.
        const CVSTTransportInfo unread(&plug);
    }
    EXPECT_EQ(plug.getTimeCalls, 0);
    {
        const CVSTTransportInfo block(&plug);
        for (int i = 0; i < 10; ++i)
            kReadings[i % std::size(kReadings)].read(block);
    }
    EXPECT_EQ(plug.getTimeCalls, 1);
    // The request mask has bits 9 to 15 set. The playing, cycle and recording bits lie below that
    // range, so they are read from the answer without being requested.
    EXPECT_EQ(plug.lastTimeMask, 0xFE00);
    // The next block asks again.
    CVSTTransportInfo(&plug).IsPlaying();
    EXPECT_EQ(plug.getTimeCalls, 2);
}

TEST_F(VSTTransportInfoTest, SamplePositionRoundsHalfAwayFromZero)
{
    // Halves move away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. 1e12 + 0.5 is
    // exact in a double and checks that the result is wider than 32 bits. Positions beyond the
    // 64-bit range, such as 1e300, give 0 because converting them directly would be undefined.
    const std::pair<double, std::int64_t> cases[] = {
        {2.5, 3}, {-2.5, -3}, {2.49, 2}, {-2.49, -2}, {0.0, 0}, {1e12 + 0.5, 1000000000001}, {1e300, 0}, {-1e300, 0}};
    for (const auto& [position, expected] : cases) {
        plug.timeInfo.samplePos = position;
        EXPECT_EQ(CVSTTransportInfo(&plug).GetSamplePosition(), expected) << position;
    }
    // A zero rate has to give 0 seconds instead of the infinity that the division would produce;
    // the position is still the loop's last one, -1e300.
    plug.timeInfo.sampleRate = 0.0;
    EXPECT_EQ(CVSTTransportInfo(&plug).GetTimeInSeconds(), 0.0);
}

TEST_F(VSTTransportInfoTest, FrameRatesMapToTheFrameworkCodes)
{
    // The codes don't follow the host's order: 29.97 drop-frame is 4 and sits between 29.97 at 3
    // and 30 at 5. Both film rates share code 1 with 24 fps. Rates without a code, whether named
    // like 60 fps or out of range like 14 and -1, give 0, the same answer as a record without the
    // SMPTE flag.
    const std::pair<VstInt32, std::int32_t> cases[] = {
        {kVstSmpte24fps, 1},
        {kVstSmpte25fps, 2},
        {kVstSmpte2997fps, 3},
        {kVstSmpte30fps, 5},
        {kVstSmpte2997dfps, 4},
        {kVstSmpte30dfps, 6},
        {kVstSmpteFilm16mm, 1},
        {kVstSmpteFilm35mm, 1},
        {8, 7},
        {9, 8},
        {kVstSmpte239fps, 9},
        {kVstSmpte249fps, 10},
        {kVstSmpte599fps, 0},
        {kVstSmpte60fps, 0},
        {14, 0},
        {-1, 0},
    };
    for (const auto& [rate, code] : cases) {
        plug.timeInfo.smpteFrameRate = rate;
        EXPECT_EQ(CVSTTransportInfo(&plug).GetSMPTEFrameRate(), code) << rate;
    }
}

// Counts its notifications, so a test can tell one announcement from a repeated one.
struct CAnnounced : Tessik::Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

TEST_F(VSTTransportInfoTest, TheEditorsTransportTakesEachBlockAndAnnouncesOnlyChangesOnTheTimer)
{
    // Outlive the engine, which holds them.
    CAnnounced running, playing, recording, tempo, signature;
    CVSTEngineControl engine;
    EXPECT_EQ(engine.GetTransportControl(), nullptr) << "not before the host says it sends its time";
    engine.SetHostSendsTimeInfo(true);
    ASSERT_NE(engine.GetTransportControl(), nullptr);
    engine.GetRunningChangedEvent().AddListener(&running);
    engine.GetPlayingChangedEvent().AddListener(&playing);
    engine.GetRecordingChangedEvent().AddListener(&recording);
    engine.GetTempoChangedEvent().AddListener(&tempo);
    engine.GetTimeSignatureChangedEvent().AddListener(&signature);

    engine.Update(CVSTTransportInfo(&plug));
    EXPECT_EQ(playing.count, 0) << "the audio thread runs no listener";
    EXPECT_TRUE(engine.IsPlaying());
    EXPECT_TRUE(engine.IsRecording());
    EXPECT_EQ(engine.GetPosition(), 88200);
    EXPECT_EQ(engine.GetTempo(), 120.0);
    EXPECT_EQ(engine.GetTimeSignatureNumerator(), 3);
    EXPECT_EQ(engine.GetTimeSignatureDenominator(), 8);
    engine.AnnounceChanges();
    // The second call finds nothing new, which is why the counts below are 1 and not 2.
    engine.AnnounceChanges();
    for (const CAnnounced* each : {&playing, &recording, &tempo, &signature})
        EXPECT_EQ(each->count, 1);

    // The host stops and leaves out its tempo and time signature: those keep their last values.
    plug.timeInfo.flags = 0;
    // The sample position needs no flag, so it still moves to 100 although the record has no flags
    // set.
    plug.timeInfo.samplePos = 100.0;
    engine.Update(CVSTTransportInfo(&plug));
    engine.SetEngineRunning(true);
    engine.AnnounceChanges();
    EXPECT_FALSE(engine.IsPlaying());
    EXPECT_EQ(engine.GetPosition(), 100);
    EXPECT_EQ(engine.GetTempo(), 120.0);
    EXPECT_EQ(engine.GetTimeSignatureDenominator(), 8);
    // One announcement for the start and one for the stop. Tempo and signature stay at 1 because a
    // value the host leaves out doesn't count as a change.
    EXPECT_EQ(playing.count, 2);
    EXPECT_EQ(tempo.count, 1);
    EXPECT_EQ(signature.count, 1);
    EXPECT_EQ(running.count, 1);
    EXPECT_TRUE(engine.IsRunning());

    // The host has the transport: a skin's write changes nothing.
    engine.SetPlaying(true);
    // 90 must not replace the host's 120, even though the last record carried no valid tempo.
    engine.SetTempo(90.0);
    EXPECT_FALSE(engine.IsPlaying());
    EXPECT_EQ(engine.GetTempo(), 120.0);
}
