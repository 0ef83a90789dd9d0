// The oversampling wrapper: what the wrapped plug-in sees at twice the host's rate (block length, MIDI
// times, transport position) and what the host sees back (latency and tail at its own rate).
#include "pluginhost/AudioPluginWrapper.h"

#include "dsp/AudioStream.h"
#include "tests/pluginhost/FakeHostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using namespace Tessik;
using namespace Tessik::Tests;
using Audio::PluginHost::CAudioPluginWrapper;

// A transport frozen at sample 1000, so the position the plug-in should see can be worked out by
// hand from the ratio and the converter latency.
class CTransport : public virtual Audio::DSP::ITransportInfo
{
public:
    double GetTempo() const override { return 120.0; }
    std::int32_t GetTimeSigNumerator() const override { return 4; }
    std::int32_t GetTimeSigDenominator() const override { return 4; }
    bool IsPlaying() const override { return true; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    std::int64_t GetSamplePosition() const override { return 1000; }
    double GetTimeInSeconds() const override { return 1.0; }
    double GetPPQPosition() const override { return 2.0; }
    double GetBarStartPosition() const override { return 0.0; }
    double GetCycleStart() const override { return 0.0; }
    double GetCycleEnd() const override { return 0.0; }
    std::int32_t GetSMPTEFrameRate() const override { return 0; }
    double GetSMPTEOffset() const override { return 0.0; }
};

// Owns the sample memory and hands it out through the stream interface. The index is not checked,
// so callers must stay within the count given to the constructor.
class CStreams : public virtual Audio::DSP::IAudioStreams
{
public:
    // The samples start at zero. Each stream is given a raw pointer into its buffer, so m_buffers
    // must be complete before the first stream is made and must not be resized afterwards. The
    // member order takes care of the first.
    CStreams(int count, int size) : m_buffers(static_cast<std::size_t>(count), std::vector<float>(size))
    {
        for (auto& buffer : m_buffers)
            m_streams.emplace_back(buffer.data(), size);
    }
    int GetCount() const override { return static_cast<int>(m_streams.size()); }
    const Audio::DSP::IAudioStream& Get(int i) const override { return m_streams[static_cast<std::size_t>(i)]; }
    Audio::DSP::IAudioStream& Get(int i) override { return m_streams[static_cast<std::size_t>(i)]; }

private:
    std::vector<std::vector<float>> m_buffers;
    std::vector<Audio::DSP::CAudioStream> m_streams;
};

// A fake plug-in behind a wrapper of ratio 2. The test steers the plug-in through the borrowed
// processor pointer and reads what it was given from the shared history. Nothing here deletes the
// plug-in once Create has it, and a null wrapper is left for each test to assert on.
struct CWrapped
{
    CWrapped()
    {
        auto* plugin = new CFakeHostedPlugin(history);
        processor = &plugin->Processor();
        wrapper.reset(CAudioPluginWrapper::Create(plugin, 2.0, 1));
    }
    std::shared_ptr<CFakeHistory> history = std::make_shared<CFakeHistory>();
    CFakeProcessor* processor = nullptr;
    std::unique_ptr<CAudioPluginWrapper> wrapper;
};

// One stereo block of the given length through the processor, with a note at each time and the test transport.
void ProcessBlock(Audio::Plugin::IAudioProcessor& p, int samples, std::initializer_list<double> noteTimes)
{
    CStreams inputs(2, samples);
    CStreams outputs(2, samples);
    Audio::MIDI::CBufferMIDITarget midi(4);
    for (const double time : noteTimes) {
        Audio::MIDI::CMIDIEvent note;
        // Times are in host samples from the start of the block; the wrapper has to turn them into
        // the plug-in's samples.
        note.SetTime(time);
        note.SetSize(3);
        midi.SendEvent(note);
    }
    midi.SetReadLimit(-1.0);
    CTransport transport;
    Audio::DSP::CFilterProcessData block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.sampleCount = samples;
    block.midiInput = &midi.GetEvents();
    block.transport = &transport;
    p.Process(block);
}

// The fake's tail counts samples at the doubled rate, so the host should see half of it.
TEST(AudioPluginWrapperTest, TailPassesUnknownAndRoundsHalvesAwayFromZero)
{
    CWrapped w;
    ASSERT_NE(w.wrapper, nullptr);
    Audio::Plugin::IAudioProcessor& p = *w.wrapper->GetAudioProcessor();
    w.processor->tail = -1;
    EXPECT_EQ(p.GetTailSize(), -1);
    w.processor->tail = 101;
    // 101 / 2 is 50.5, which must come out as 51. Cutting off the fraction, or rounding halves to
    // even, would give 50.
    EXPECT_EQ(p.GetTailSize(), 51);
    w.processor->tail = 0;
    EXPECT_EQ(p.GetTailSize(), 0);
}

// Follows one block through the wrapper: Init scales the set-up, then Process scales the block
// length, the note time and the transport position.
TEST(AudioPluginWrapperTest, ThePluginRunsAtTwiceTheRateWithMovedMIDIAndTransport)
{
    CWrapped w;
    ASSERT_NE(w.wrapper, nullptr);
    auto& p = *w.wrapper->GetAudioProcessor();
    Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = 256;
    p.Init(44100.0, setup);
    // 44100 * 2 gives 88200, and the announced maximum of 256 host samples becomes 512.
    EXPECT_EQ(w.history->sampleRate, 88200.0);
    EXPECT_EQ(w.history->setup.maxBlockSize, 512);

    auto& wrapper = w.wrapper->GetProcessorWrapper();
    w.processor->latency = 100;
    // The plug-in's 100 samples at the doubled rate are 50 host samples. The two converter
    // latencies may be fractional, so the sum is rounded once; rounding each part first could end
    // up a sample off.
    EXPECT_EQ(p.GetLatency(),
              static_cast<int>(std::round(50.0 + wrapper.GetInputLatency() + wrapper.GetOutputLatency())));

    ProcessBlock(p, 256, {10.0});

    ASSERT_EQ(w.history->blockLengths.size(), 1u);
    // The input converter may deliver a sample or two more or fewer than 512 for a single block,
    // hence the tolerance.
    EXPECT_NEAR(w.history->blockLengths[0], 512, 2);
    const double inputLatency = wrapper.GetInputLatency();
    // The delayed note must still land inside this inner block, or the checks below could not
    // expect it to arrive in the one call made here.
    ASSERT_LT((10.0 + inputLatency) * 2.0, w.history->blockLengths[0]);
    ASSERT_EQ(w.history->midiTimes.size(), 1u);
    // The note is delayed along with the audio and then scaled. With an input latency of 16, for
    // example, it would be (10 + 16) * 2 = 52.
    EXPECT_DOUBLE_EQ(w.history->midiTimes[0], (10.0 + inputLatency) * 2.0);
    ASSERT_EQ(w.history->samplePositions.size(), 1u);
    // The latency is subtracted here, because the audio reaching the plug-in is older than the
    // host's position. With the same 16 samples the plug-in would see (1000 - 16) * 2 = 1968.
    EXPECT_EQ(w.history->samplePositions[0], static_cast<std::int64_t>(std::round((1000.0 - inputLatency) * 2.0)));
}

// Whatever maximum was announced (none, unknown, or shorter than the blocks), every sample the host gets back is
// written and is what the plug-in (here a straight wire) made of the input, late by the wrapper's latency.
TEST(AudioPluginWrapperTest, EveryOutputSampleIsTheWrappedPluginsOutputAtTheLatency)
{
    struct Case
    {
        int announced;
        int block;
        double ratio;
    };
    // Blocks of 256 just fit an announced 256 and blocks of 300 exceed it. The 1100 case is longer
    // than four times the announced length, so one call has to be split many times over.
    const Case cases[] = {{0, 256, 2.0},   {0, 300, 2.0},   {-1, 256, 2.0},  {-1, 300, 2.0}, {256, 256, 2.0},
                          {256, 300, 2.0}, {0, 256, 4.0},   {0, 300, 4.0},   {-1, 256, 4.0}, {-1, 300, 4.0},
                          {256, 256, 4.0}, {256, 300, 4.0}, {256, 1100, 2.0}};
    constexpr double kRate = 44100.0;
    constexpr double kFrequency = 441.0;
    // A sine with a period of 100 samples. It takes a double so that it can also be evaluated at a
    // fractional delay.
    const auto input = [&](double t) { return 0.5 * std::sin(2.0 * M_PI * kFrequency * t / kRate); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "announced " << c.announced << ", blocks of " << c.block << ", ratio "
                                        << c.ratio);
        auto history = std::make_shared<CFakeHistory>();
        auto* plugin = new CFakeHostedPlugin(history);
        plugin->Processor().passThrough = true;
        std::unique_ptr<CAudioPluginWrapper> wrapper(CAudioPluginWrapper::Create(plugin, c.ratio, 1));
        ASSERT_NE(wrapper, nullptr);
        Audio::Plugin::IAudioProcessor& p = *wrapper->GetAudioProcessor();
        Audio::DSP::CFilterInitSetup setup;
        setup.maxBlockSize = c.announced;
        p.Init(kRate, setup);
        auto& inner = wrapper->GetProcessorWrapper();
        const double latency = inner.GetInputLatency() + inner.GetOutputLatency();
        // The pass-through plug-in adds no latency of its own, so the converters' share is the
        // whole figure.
        EXPECT_EQ(p.GetLatency(), static_cast<int>(std::round(latency)));

        constexpr int kBlocks = 8;
        std::vector<float> heard;
        CStreams inputs(2, c.block);
        CStreams outputs(2, c.block);
        for (int b = 0; b < kBlocks; ++b) {
            for (int channel = 0; channel < 2; ++channel) {
                float* in = inputs.Get(channel).GetData();
                float* out = outputs.Get(channel).GetData();
                for (int i = 0; i < c.block; ++i) {
                    // The phase runs on from block to block, so a jump in the output at a seam
                    // comes from the wrapper and not from the input.
                    in[i] = static_cast<float>(input(b * c.block + i));
                    // NaN marks a sample as not yet written; leftover or silent samples could pass
                    // for output.
                    out[i] = std::nanf("");
                }
            }
            Audio::DSP::CFilterProcessData block;
            block.inputs = &inputs;
            block.outputs = &outputs;
            block.sampleCount = c.block;
            p.Process(block);
            // Both channels carry the same sine. The second one is collected, joined end to end
            // over the blocks.
            const float* out = outputs.Get(1).GetConstData();
            heard.insert(heard.end(), out, out + c.block);
        }
        int unwritten = 0;
        int wrong = 0;
        // The output is compared with the ideal sine moved by the unrounded latency. The sine
        // changes by up to 0.5 * 2 * pi / 100, about 0.031, per sample, so a limit of 0.01 also
        // catches a shift of one whole sample.
        for (std::size_t t = 0; t < heard.size(); ++t) {
            if (std::isnan(heard[t]))
                ++unwritten;
            // The converters' own pre-ringing is left out: their filters settle within a few dozen samples.
            else if (static_cast<double>(t) > latency + 64 && std::abs(heard[t] - input(t - latency)) > 0.01)
                ++wrong;
        }
        EXPECT_EQ(unwritten, 0);
        EXPECT_EQ(wrong, 0);
    }
}

// Each piece has to look like a block of its own, with its own length, event times and transport
// position.
TEST(AudioPluginWrapperTest, ABlockLongerThanAnnouncedGoesInPiecesWithItsEventsAndTransport)
{
    CWrapped w;
    ASSERT_NE(w.wrapper, nullptr);
    auto& p = *w.wrapper->GetAudioProcessor();
    Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = 256;
    p.Init(44100.0, setup);
    const double inputLatency = w.wrapper->GetProcessorWrapper().GetInputLatency();

    ProcessBlock(p, 600, {10.0, 300.0, 515.0});

    // Pieces of 256, 256 and 88 host samples; each event in its piece, counted from the piece's start.
    ASSERT_EQ(w.history->blockLengths.size(), 3u);
    // The remainder of 600 - 2 * 256 = 88 host samples is 176 at the doubled rate.
    EXPECT_NEAR(w.history->blockLengths[2], 176, 2);
    ASSERT_EQ(w.history->midiTimes.size(), 3u);
    EXPECT_DOUBLE_EQ(w.history->midiTimes[0], (10.0 + inputLatency) * 2.0);
    // Host sample 300 is sample 44 of the second piece; likewise 515 is sample 3 of the third.
    EXPECT_DOUBLE_EQ(w.history->midiTimes[1], (300.0 - 256.0 + inputLatency) * 2.0);
    EXPECT_DOUBLE_EQ(w.history->midiTimes[2], (515.0 - 512.0 + inputLatency) * 2.0);
    ASSERT_EQ(w.history->samplePositions.size(), 3u);
    // The position moves on by 256 host samples per piece: 1000, 1256 and 1512, each less the
    // input latency and then doubled.
    for (int piece = 0; piece < 3; ++piece)
        EXPECT_EQ(w.history->samplePositions[static_cast<std::size_t>(piece)],
                  static_cast<std::int64_t>(std::round((1000.0 + 256.0 * piece - inputLatency) * 2.0)));
}

TEST(AudioPluginWrapperTest, RatiosTheResamplersCannotRunMakeNoWrapper)
{
    // Zero, a negative ratio, NaN and an enormous ratio must each be refused with a null result.
    for (const double ratio : {0.0, -2.0, std::nan(""), 1e9}) {
        auto history = std::make_shared<CFakeHistory>();
        // The plug-in lives on the stack, so a refusing Create must leave it to the caller;
        // deleting it there would be undefined behaviour.
        CFakeHostedPlugin plugin(history);
        EXPECT_EQ(CAudioPluginWrapper::Create(&plugin, ratio, 1), nullptr) << ratio;
    }
    EXPECT_EQ(CAudioPluginWrapper::Create(nullptr, 2.0, 1), nullptr);
}

} // namespace
