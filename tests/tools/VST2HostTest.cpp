/*
 * Checks the plug-in host against a small gain plug-in, and the wave reader against bytes written
 * out by hand. The host tests follow one order: load the plug-in, start it with a sample rate and
 * block size, then pass blocks through Process and read back samples, parameters, chunks or MIDI.
 * Parameter 0 is the gain and parameter 1 the peak, so one block shows whether values travel both
 * ways. Each test builds its own host, so no plug-in state carries over.
 */
#include "tools/VST2Host.h"
#include "tools/WaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Tessik::Tools;
using namespace Tessik::VST2;

namespace {

const std::string kPlugin = TESSIK_TEST_GAIN_PLUGIN;

std::vector<std::vector<float>> Channels(size_t count, size_t frames, float value)
{
    return std::vector<std::vector<float>>(count, std::vector<float>(frames, value));
}

// The test plug-in loaded and started; false with error set when it does not load.
bool LoadStarted(CVST2Host& host, double sampleRate, VstInt32 blockSize, std::string& error)
{
    if (!host.Load(kPlugin, error))
        return false;
    host.Start(sampleRate, blockSize);
    return true;
}

} // namespace

TEST(VST2HostTest, LoadsAndDescribesThePlugin)
{
    CVST2Host host;
    std::string error;
    ASSERT_TRUE(host.Load(kPlugin, error)) << error;
    AEffect* effect = host.GetEffect();
    // These fields are read straight from the effect, before Start; the count of MIDI requests
    // further down needs Start, as the plug-in asks on resume.
    EXPECT_EQ(effect->uniqueID, CCONST('T', 'g', 'a', 'n'));
    EXPECT_EQ(effect->numParams, 2);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    host.Start(48000.0, 256);
    EXPECT_EQ(host.EffectName(), "Test Gain");
    EXPECT_EQ(host.VendorString(), "Tessik");
    EXPECT_EQ(host.ProductString(), "Tessik Test Gain");
    EXPECT_EQ(host.Category(), kPlugCategEffect);
    EXPECT_EQ(host.CanDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(host.CountOf(audioMasterWantMidi), 1); // asked for MIDI on resume
    EXPECT_EQ(host.ParameterName(0), "Gain");
    EXPECT_EQ(host.ParameterLabel(0), "x");
    EXPECT_EQ(host.ParameterDisplay(0), "1.000");
    EXPECT_EQ(host.ParameterName(1), "Peak");
}

TEST(VST2HostTest, RefusedLoads)
{
    std::string error;
    {
        CVST2Host host;
        // Must be set before Load, since the refusal happens while the plug-in is loading.
        host.hostVersion = 0; // not a VST 2 host: the plug-in declines
        EXPECT_FALSE(host.Load(kPlugin, error));
        EXPECT_EQ(host.GetEffect(), nullptr);
    }
    CVST2Host host;
    // Emptied so that the text found below can only come from the second failed load.
    error.clear();
    EXPECT_FALSE(host.Load("/nonexistent/plugin.so", error));
    EXPECT_FALSE(error.empty());
}

TEST(VST2HostTest, ProcessesParametersChunksAndMidi)
{
    CVST2Host host;
    std::string error;
    ASSERT_TRUE(LoadStarted(host, 44100.0, 64, error)) << error;

    auto in = Channels(2, 64, 0.25f);
    // Filled with 9, which a gain of 1 cannot make from 0.25, so a sample left unwritten would
    // show.
    auto out = Channels(2, 64, 9.0f);
    host.Process(in, out, 64);
    EXPECT_EQ(out[0][0], 0.25f); // gain 1
    EXPECT_EQ(out[1][63], 0.25f);
    EXPECT_FLOAT_EQ(host.GetParameter(1), 0.25f);

    // Moves the gain away from 0.75 first, so that the value read after parsing must come from the
    // text. The parameter is half the gain: "1.5" gives 0.75.
    host.SetParameter(0, 1.0f);
    EXPECT_TRUE(host.StringToParameter(0, "1.5"));
    EXPECT_FLOAT_EQ(host.GetParameter(0), 0.75f);
    EXPECT_FALSE(host.StringToParameter(0, "loud"));
    // The refused "loud" left the gain at 1.5, so 0.25 comes out as 0.375.
    host.Process(in, out, 32);
    EXPECT_FLOAT_EQ(out[0][0], 0.375f);

    const std::vector<char> chunk = host.GetChunk();
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(chunk.back(), 0);
    // Changes the gain after the chunk was taken; reading 0.75 again shows that SetChunk restored
    // it.
    host.SetParameter(0, 0.0f);
    EXPECT_TRUE(host.SetChunk(chunk));
    EXPECT_FLOAT_EQ(host.GetParameter(0), 0.75f);
    EXPECT_FALSE(host.SetChunk({}));

    // Fewer channels than the plug-in has: the rest read silence.
    auto mono = Channels(1, 16, 1.0f);
    auto outs = Channels(2, 16, 9.0f);
    host.Process(mono, outs, 16);
    EXPECT_FLOAT_EQ(outs[0][0], 1.5f);
    EXPECT_EQ(outs[1][0], 0.0f);

    host.QueueMidi(0x90, 69, 100, 3);
    host.QueueMidi(0x80, 69, 0, 10);
    host.Process(in, out, 16);
    const auto midi = host.TakeMidiFromPlugin();
    ASSERT_EQ(midi.size(), 2u);
    // midiData holds plain char, which may be signed; without the cast 0x90 could compare as a
    // negative number.
    EXPECT_EQ(static_cast<unsigned char>(midi[0].midiData[0]), 0x90);
    EXPECT_EQ(midi[0].midiData[1], 69);
    EXPECT_EQ(midi[1].deltaFrames, 10);
    EXPECT_TRUE(host.TakeMidiFromPlugin().empty());
    host.Close();
    EXPECT_EQ(host.GetEffect(), nullptr);
}

// The callback stores what the plug-in sends in room sized beforehand: once full it drops what comes, in
// order, and taking makes room again.
TEST(VST2HostTest, KeepsMidiFromThePluginUpToItsCapacityInOrder)
{
    CVST2Host host;
    std::string error;
    ASSERT_TRUE(LoadStarted(host, 44100.0, 64, error)) << error;
    auto in = Channels(2, 64, 0.0f);
    auto out = Channels(2, 64, 0.0f);
    constexpr int kPerBlock = 64; // what the test plug-in echoes of a block at most
    // The division rounds down, so two extra blocks send at least 65 events more than fit,
    // whatever the capacity.
    const int blocks = static_cast<int>(CVST2Host::kRecordsCapacity) / kPerBlock + 2;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < kPerBlock; ++i)
            host.QueueMidi(0x90, static_cast<unsigned char>(i), static_cast<unsigned char>(b % 128), 0);
        host.Process(in, out, 64);
    }
    const auto kept = host.TakeMidiFromPlugin();
    ASSERT_EQ(kept.size(), CVST2Host::kRecordsCapacity);
    // Data byte 1 is the place in the block and byte 2 the block number, so each checked event
    // tells its position: k = 194 must hold 2 and 3. A lost or swapped event would shift them.
    for (std::size_t k = 0; k < kept.size(); k += 97) {
        EXPECT_EQ(kept[k].midiData[1], static_cast<char>(k % kPerBlock)) << k;
        EXPECT_EQ(kept[k].midiData[2], static_cast<char>((k / kPerBlock) % 128)) << k;
    }
    // Status 0x80 sets this event apart from the 0x90 ones dropped earlier.
    host.QueueMidi(0x80, 1, 2, 0);
    host.Process(in, out, 64);
    const auto next = host.TakeMidiFromPlugin();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(next[0].midiData[0]), 0x80);
}

TEST(VST2HostTest, ReadsWaveFiles)
{
    // A writable array, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/vst2hostwavXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // 16-bit stereo at 8000 Hz: two frames.
    const unsigned char wav[] = {'R', 'I', 'F', 'F',  44, 0,    0,    0,    'W',  'A',  'V',  'E',  'f',
                                 'm', 't', ' ', 16,   0,  0,    0,    1,    0,    2,    0,    0x40, 0x1F,
                                 0,   0,   0,   0x7D, 0,  0,    4,    0,    16,   0,    'd',  'a',  't',
                                 'a', 8,   0,   0,    0,  0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0,    0};
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // read. Samples are little-endian and interleaved: 0x4000 is 16384 / 32768 = 0.5 on the left,
    // 0xC000 is -0.5 on the right, and 0x7FFF falls just short of 1.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav), sizeof wav);
    CWaveData data;
    std::string error;
    ASSERT_TRUE(ReadWaveFile(path, data, error)) << error;
    EXPECT_EQ(data.sampleRate, 8000.0);
    ASSERT_EQ(data.channels.size(), 2u);
    ASSERT_EQ(data.channels[0].size(), 2u);
    EXPECT_FLOAT_EQ(data.channels[0][0], 0.5f);
    EXPECT_FLOAT_EQ(data.channels[1][0], -0.5f);
    EXPECT_NEAR(data.channels[0][1], 1.0f, 1e-4);

    // The RIFF and WAVE marks are in place but no usable format or data follows, so the marks
    // alone are not enough.
    std::ofstream(path, std::ios::binary) << "RIFF....WAVEjunk";
    EXPECT_FALSE(ReadWaveFile(path, data, error));
    std::remove(path);
    EXPECT_FALSE(ReadWaveFile(path, data, error));
}
