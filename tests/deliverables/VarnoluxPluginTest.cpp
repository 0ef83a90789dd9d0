// The two analyser plug-ins as a host loads them: identity, parameters, a 440 Hz sine measured on the output
// parameters, bypass, and an audio thread that neither allocates nor waits on a lock in steady processing.
#include "AudioThreadProbe.h"

#include "tools/VST2Host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessik::Tools;
using namespace Tessik::VST2;

struct CDeliverable
{
    const char* path;
    // The same plug-in with the test hooks (analysis pacing, the count of its own lock waits).
    const char* testCopy;
    VstInt32 uniqueId;
    const char* name;
    const char* product;
    int inputs;  // filter input parameters, "Bypass" not counted
    int outputs; // output parameters
    int channels;
};

const CDeliverable kDeliverables[] = {
    {VARNOLUX_STEREO_PLUGIN, VARNOLUX_STEREO_TEST_PLUGIN, 0x3972717A, "OL Varnolux Pro 2 (Stereo)",
     "Ostrel's Varnolux Pro 2 (Stereo)", 21, 27, 2},
    {VARNOLUX_MONO_PLUGIN, VARNOLUX_MONO_TEST_PLUGIN, 0x71616D75, "OL Varnolux Pro 2 (Mono)",
     "Ostrel's Varnolux Pro 2 (Mono)", 20, 9, 1},
};

class VarnoluxPluginTest : public ::testing::TestWithParam<CDeliverable>
{
protected:
    void SetUp() override
    {
        CVST2Host::callbackScope = &CAudioThreadProbe::HostCallbackScope;
        std::string error;
        ASSERT_TRUE(host.Load(Path(), error)) << error;
    }
    virtual const char* Path() const { return GetParam().path; }

    int FirstOutput() const { return GetParam().inputs + 1; }
    // The number a display text starts with.
    double Number(int index) { return std::atof(host.ParameterDisplay(index).c_str()); }
    int IndexOf(const std::string& name)
    {
        for (int i = 0; i < host.GetEffect()->numParams; ++i)
            if (host.ParameterName(i) == name)
                return i;
        return -1;
    }
    // Blocks of 512 samples of a sine, continuing from sample start; returns the next sample.
    long Sine(double frequency, int blocks, long start = 0)
    {
        const int block = 512;
        const int channels = GetParam().channels;
        std::vector<std::vector<float>> in(channels, std::vector<float>(block));
        std::vector<std::vector<float>> out(channels, std::vector<float>(block));
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < block; ++i) {
                const double t = static_cast<double>(start + static_cast<long>(b) * block + i) / 44100.0;
                for (auto& channel : in)
                    channel[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * frequency * t));
            }
            host.Process(in, out, block);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < block; ++i)
                    EXPECT_EQ(out[c][i], in[c][i]) << "the analyser passes its input through";
        }
        return start + static_cast<long>(blocks) * block;
    }

    CVST2Host host;
};

TEST_P(VarnoluxPluginTest, IdentityAndParameters)
{
    const CDeliverable& d = GetParam();
    const AEffect* effect = host.GetEffect();
    EXPECT_EQ(effect->uniqueID, d.uniqueId);
    EXPECT_EQ(effect->numParams, 1 + d.inputs + d.outputs);
    EXPECT_EQ(effect->numInputs, d.channels);
    EXPECT_EQ(effect->numOutputs, d.channels);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(host.EffectName(), d.name);
    EXPECT_EQ(host.VendorString(), "Ostrel Audio");
    EXPECT_EQ(host.ProductString(), d.product);
    EXPECT_EQ(host.Category(), kPlugCategAnalysis);
    EXPECT_EQ(host.Dispatch(effGetVendorVersion), 2120);
    EXPECT_EQ(host.CanDo("bypass"), 1);

    EXPECT_EQ(host.ParameterName(0), "Bypass");
    EXPECT_EQ(host.ParameterDisplay(0), "Off");
    EXPECT_EQ(host.ParameterName(1), "Precision");
    EXPECT_EQ(host.ParameterDisplay(1), "7");
    EXPECT_EQ(host.ParameterName(FirstOutput()).rfind("OUT:Center Freq", 0), 0u);
    EXPECT_EQ(host.ParameterLabel(FirstOutput()), "Hz");
    EXPECT_EQ(host.ParameterName(effect->numParams), "Unknown");
    // A new instance starts from its default state: no threshold, and before any audio every frequency
    // output reads the bottom of its range.
    EXPECT_EQ(host.ParameterDisplay(IndexOf("Abs Threshold")), "-120.0");
    int frequencies = 0;
    for (int i = FirstOutput(); i < effect->numParams; ++i) {
        if (host.ParameterLabel(i) != "Hz")
            continue;
        ++frequencies;
        EXPECT_EQ(host.ParameterDisplay(i), "10") << host.ParameterName(i);
        EXPECT_EQ(host.GetParameter(i), 0.0f) << host.ParameterName(i);
    }
    EXPECT_EQ(frequencies, d.outputs / 3);
    for (int i = 0; i < effect->numParams; ++i) {
        EXPECT_LE(host.ParameterName(i).size(), 23u) << i;
        EXPECT_LE(host.ParameterDisplay(i).size(), 23u) << i;
    }
}

// The test copy of a plug-in, whose own lock waits the probe counts.
class VarnoluxTestCopyTest : public VarnoluxPluginTest
{
protected:
    void SetUp() override
    {
        VarnoluxPluginTest::SetUp();
        ASSERT_TRUE(CAudioThreadProbe::ObserveOwnWaits(Path(), true));
    }
    void TearDown() override { CAudioThreadProbe::ObserveOwnWaits(Path(), false); }
    const char* Path() const override { return GetParam().testCopy; }
};

// Every class and interface pair the sources register, as the link of the plug-ins keeps them: a registration
// file dropped from the link would otherwise show only when a preset or a skin fails to restore. A new
// registration adds one here.
constexpr int kRegisteredPairs = 111;

TEST_P(VarnoluxTestCopyTest, EveryRegisteredClassAndInterfacePairMakesItsObject)
{
    void* library = dlopen(Path(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    const auto check = reinterpret_cast<int (*)(int*)>(dlsym(library, "VarnoluxTestCheckRegistrations"));
    dlclose(library);
    ASSERT_NE(check, nullptr) << "the test build of the plug-in exports its registration check";
    int created = -1;
    const int registered = check(&created);
    EXPECT_EQ(registered, kRegisteredPairs);
    EXPECT_EQ(created, registered) << "every registered pair makes and deletes its object";
}

TEST_P(VarnoluxTestCopyTest, MeasuresASineOnTheOutputParameters)
{
    // Each block waits for the analysis it started, as a host would whose blocks come no faster than the
    // analyser keeps up: nothing is dropped, so the measurement after 1.5 s of tone is always the same.
    void* library = dlopen(Path(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    const auto waitForAnalysis = reinterpret_cast<int (*)(int)>(dlsym(library, "VarnoluxTestWaitForAnalysis"));
    dlclose(library);
    ASSERT_NE(waitForAnalysis, nullptr) << "the test build of the plug-in exports its analysis hook";
    // At a live host's pace: 1.5 s as fast as they come would be a render too short to be judged one, whose
    // read-outs wait.
    CHostPaceClock pace(Path());
    ASSERT_TRUE(pace.IsInstalled());
    host.Start(44100.0, 512);
    host.SetParameter(IndexOf("Abs Threshold"), 0.5f); // -60 dB
    for (long sample = 0; sample < 66150;) {
        CHostPaceClock::Advance(512, 44100.0);
        sample = Sine(440.0, 1, sample);
        ASSERT_EQ(waitForAnalysis(60000), 1) << "the analysis finishes within the bound";
    }
    // One FFT bin at 2048 points and 44.1 kHz is 21.5 Hz.
    EXPECT_NEAR(Number(FirstOutput()), 440.0, 21.5);
    EXPECT_EQ(Number(FirstOutput() + 3), 69.0);
    EXPECT_LT(Number(FirstOutput() + 1), 440.0);
    EXPECT_GT(Number(FirstOutput() + 2), 440.0);
}

// A render as fast as the host can go: the read-outs of one render of 3 s of two tones (240 Hz on the first
// channel, 721 Hz on the second) through the test copy at path, read as a host reads them after every block;
// in centres, the centre frequency of each channel as the host shows it once the last block is back. The pace
// clock stands still while the render's blocks come; liveBlocks of the same tones come first, as a host plays
// them in real time, said to be so, without resuming the plug-in between them and the render.
std::vector<std::vector<float>> RenderReadOuts(const char* path, VstInt32 processLevel, int channels,
                                               std::string& centres, int liveBlocks = 0)
{
    CVST2Host render;
    std::string error;
    EXPECT_TRUE(render.Load(path, error)) << error;
    std::vector<std::vector<float>> readOuts;
    {
        CHostPaceClock pace(path);
        EXPECT_TRUE(pace.IsInstalled());
        render.Start(48000.0, 512);
        for (int i = 0; i < render.GetEffect()->numParams; ++i)
            if (render.ParameterName(i) == "Abs Threshold")
                render.SetParameter(i, 0.5f); // -60 dB
        std::vector<int> outputs;
        for (int i = 0; i < render.GetEffect()->numParams; ++i)
            if (render.ParameterName(i).rfind("OUT:", 0) == 0)
                outputs.push_back(i);
        const double tones[2] = {240.0, 721.0};
        std::vector<std::vector<float>> in(channels, std::vector<float>(512)), out = in;
        const auto block = [&](long at) {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 512; ++i) {
                    // A tremolo, so that which frames are analysed and published shows in the read-outs.
                    const double t = static_cast<double>(at + i) / 48000.0;
                    in[c][i] = static_cast<float>(0.25 * (1.0 + 0.9 * std::sin(2.0 * M_PI * 3.0 * t)) *
                                                  std::sin(2.0 * M_PI * tones[c] * t));
                }
            render.Process(in, out, 512);
        };
        // Each live block waits for the analysis it started, as a host's blocks come no faster than the
        // analyser keeps up: nothing is dropped.
        void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
        const auto waitForAnalysis = library != nullptr
                                         ? reinterpret_cast<int (*)(int)>(dlsym(library, "VarnoluxTestWaitForAnalysis"))
                                         : nullptr;
        if (library != nullptr)
            dlclose(library);
        EXPECT_NE(waitForAnalysis, nullptr);
        render.processLevel = kVstProcessLevelRealtime;
        for (int b = 0; b < liveBlocks && waitForAnalysis != nullptr; ++b) {
            CHostPaceClock::Advance(512, 48000.0);
            block(static_cast<long>(b) * 512);
            EXPECT_EQ(waitForAnalysis(60000), 1);
        }
        render.processLevel = processLevel;
        for (long at = 0; at < 3 * 48000; at += 512) {
            block(at);
            std::vector<float> values;
            for (int i : outputs)
                values.push_back(render.GetParameter(i));
            readOuts.push_back(values);
        }
        centres.clear();
        for (int i : outputs) {
            const std::string name = render.ParameterName(i);
            if (name.rfind("OUT:Center Freq", 0) == 0 && name.find("(1)") != std::string::npos)
                centres = render.ParameterDisplay(i) + centres;
            else if (name.rfind("OUT:Center Freq", 0) == 0 && name.find("(2)") != std::string::npos)
                centres += " / " + render.ParameterDisplay(i);
            else if (name.rfind("OUT:Center Freq", 0) == 0 && channels == 1)
                centres = render.ParameterDisplay(i);
        }
    }
    render.Close();
    return readOuts;
}

// A host rendering faster than real time hands blocks over as fast as it can, and not every host says so:
// whatever it answers for the process level, each render of the same blocks must read as the offline path
// reads them, from the first block on: the read-outs stay as they were until the pace is judged, whatever the
// worker threads did meanwhile. After live playback (no resume between), a render the host does not announce
// goes on from what the live playback left, as an announced one does, and reads as that one does once its
// blocks are judged a render, within two seconds and an eighth of its audio.
TEST_P(VarnoluxPluginTest, RendersGiveTheSameReadOutsWhateverTheHostSaysOfThem)
{
    const int channels = GetParam().channels;
    const std::string expected = channels == 2 ? "240 / 722" : "240";
    // The blocks of 2.2 s of live playback; the block of a render after them by which it is judged one, and
    // of a render from the start the block after the one it is judged at (after two seconds and the step
    // between two marks of the pace, an eighth of a second in whole blocks), whose samples were written into
    // the analysers' queues in place before the judgment: the offline path begins with the next.
    constexpr int kLiveBlocks = 206;
    constexpr std::size_t kJudgedAfterLive = 2 * 48000 / 512 + 13;
    constexpr std::size_t kJudgedFirst = 191;
    const struct
    {
        VstInt32 level;
        const char* says;
        int liveBlocks;
    } levels[] = {{kVstProcessLevelOffline, "offline", 0},
                  {kVstProcessLevelUnknown, "unknown", 0},
                  {kVstProcessLevelRealtime, "real time", 0},
                  {kVstProcessLevelOffline, "offline, live playback first", kLiveBlocks},
                  {kVstProcessLevelRealtime, "real time, live playback first", kLiveBlocks}};
    std::vector<std::vector<float>> offline[2];
    for (const auto& level : levels) {
        SCOPED_TRACE(level.says);
        std::string centres[2];
        const std::vector<std::vector<float>> first =
            RenderReadOuts(GetParam().testCopy, level.level, channels, centres[0], level.liveBlocks);
        const std::vector<std::vector<float>> second =
            RenderReadOuts(GetParam().testCopy, level.level, channels, centres[1], level.liveBlocks);
        EXPECT_EQ(centres[0], expected);
        EXPECT_EQ(centres[1], expected);
        std::vector<std::vector<float>>& reference = offline[level.liveBlocks > 0 ? 1 : 0];
        if (reference.empty())
            reference = first;
        ASSERT_EQ(first.size(), reference.size());
        ASSERT_EQ(second.size(), reference.size());
        // Until it is judged a render, a render the host does not announce reads as before it began; after
        // live playback, as the worker threads go.
        const bool announced = level.level == kVstProcessLevelOffline;
        const std::size_t judged = announced ? 0 : level.liveBlocks > 0 ? kJudgedAfterLive : kJudgedFirst;
        for (std::size_t b = 0; b < first.size(); ++b) {
            if (b >= judged) {
                ASSERT_EQ(first[b], reference[b]) << "the offline path's read-outs, block " << b;
            } else if (level.liveBlocks > 0) {
                continue;
            } else {
                ASSERT_EQ(first[b], first[0]) << "the read-outs wait for the judgment, block " << b;
            }
            ASSERT_EQ(first[b], second[b]) << "two renders of the same blocks, block " << b;
        }
    }
}

TEST_P(VarnoluxPluginTest, BypassIsHostParameterZeroAndLeavesTheSignalAlone)
{
    host.Start(44100.0, 512);
    host.Dispatch(effSetBypass, 0, 1);
    EXPECT_EQ(host.GetParameter(0), 1.0f);
    EXPECT_EQ(host.ParameterDisplay(0), "On");
    const long next = Sine(1000.0, 8);
    host.SetParameter(0, 0.0f);
    EXPECT_EQ(host.ParameterDisplay(0), "Off");
    Sine(1000.0, 8, next);
}

// What a host does around the blocks of one real-time scenario, on the audio thread unless it says otherwise.
struct CScenario
{
    const char* name;
    // Block length as a multiple of the announced 512.
    int lengthFactor;
    // Called before block b.
    void (*before)(AEffect* effect, int b);
    // Sets chunks from another thread while the blocks run.
    bool chunksFromAnotherThread;
    // The host stalls this long every 4 s, then hands the blocks due meanwhile over at once and goes on in
    // real time.
    double stallSeconds = 0;
};

void SendMidi(AEffect* effect, unsigned char status, unsigned char data1, unsigned char data2)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(event);
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    TVstEventsBlock<2> events;
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    effect->dispatcher(effect, effProcessEvents, 0, 0, events.Get(), 0.0f);
}

const CScenario kScenarios[] = {
    {"steady signal", 1, nullptr, false},
    {"automation", 1, [](AEffect* e, int b) { e->setParameter(e, 2, static_cast<float>(b % 100) / 100.0f); }, false},
    {"bypass toggles", 1, [](AEffect* e, int b) { e->setParameter(e, 0, (b / 50) % 2 != 0 ? 1.0f : 0.0f); }, false},
    {"MIDI in", 1, [](AEffect* e, int b) { SendMidi(e, 0xB0, 7, static_cast<unsigned char>(b % 128)); }, false},
    {"a chunk set from another thread", 1, nullptr, true},
    {"program changes", 1,
     [](AEffect* e, int b) {
         if (b % 100 == 0)
             SendMidi(e, 0xC0, static_cast<unsigned char>((b / 100) % 4), 0);
     },
     false},
    {"blocks 2x as long as announced", 2, nullptr, false},
    {"blocks 8x as long as announced", 8, nullptr, false},
    {"blocks 16x as long as announced", 16, nullptr, false},
    {"a 0.6 s stall every 4 s, caught up at once", 1, nullptr, false, 0.6},
    {"1 s stalls every 4 s with automation, caught up at once", 1,
     [](AEffect* e, int b) { e->setParameter(e, 2, static_cast<float>(b % 100) / 100.0f); }, false, 1.0},
};

// The real-time rule of the audio thread, scenario by scenario: after preparation and a warm-up it neither
// allocates nor calls a blocking lock, the plug-in's own included.
TEST_P(VarnoluxTestCopyTest, AudioThreadNeitherAllocatesNorLocksInAnyScenario)
{
    {
        // The probe sees the plug-in's own locks: a state save on this thread takes some.
        CAudioThreadProbe probe;
        void* data = nullptr;
        host.GetEffect()->dispatcher(host.GetEffect(), effGetChunk, 0, 0, &data, 0.0f);
        probe.Stop();
        ASSERT_GT(probe.GetOwnWaits(), 0);
    }
    // The blocks come at a live host's pace.
    CHostPaceClock pace(Path());
    ASSERT_TRUE(pace.IsInstalled());
    host.Start(44100.0, 512);
    const int channels = GetParam().channels;
    AEffect* effect = host.GetEffect();
    const std::vector<char> state = host.GetChunk();
    for (const CScenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        const int n = 512 * scenario.lengthFactor;
        std::vector<std::vector<float>> in(channels, std::vector<float>(static_cast<std::size_t>(n), 0.25f));
        std::vector<std::vector<float>> out(channels, std::vector<float>(static_cast<std::size_t>(n)));
        std::vector<float*> inputs;
        std::vector<float*> outputs;
        for (int c = 0; c < channels; ++c) {
            inputs.push_back(in[c].data());
            outputs.push_back(out[c].data());
        }
        // When the last block arrived, in nanoseconds since the scenario began.
        long long arrived = 0;
        auto block = [&](int b) {
            if (scenario.before != nullptr)
                scenario.before(effect, b);
            for (auto& channel : in)
                for (int i = 0; i < n; ++i)
                    channel[static_cast<std::size_t>(i)] = static_cast<float>(0.25 * std::sin(0.05 * (b * n + i)));
            // The first stall begins 2 s in, after the warm-up.
            const double due = static_cast<double>(b + 1) * n / 44100.0;
            const double into = std::fmod(due + 2.0, 4.0);
            const double at =
                scenario.stallSeconds > 0 && into < scenario.stallSeconds ? due - into + scenario.stallSeconds : due;
            const auto now = static_cast<long long>(at * 1e9);
            CHostPaceClock::AdvanceBy(now - arrived);
            arrived = now;
            effect->processReplacing(effect, inputs.data(), outputs.data(), n);
        };
        // Warm-up: the analyser's worker, the first publications, the first over-long block.
        for (int b = 0; b < 50; ++b)
            block(b);
        std::atomic<bool> stop{false};
        std::thread loader;
        if (scenario.chunksFromAnotherThread)
            loader = std::thread([&] {
                std::vector<char> chunk = state;
                while (!stop.load())
                    effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data(),
                                       0.0f);
            });
        int allocations = 0;
        int locks = 0;
        {
            CAudioThreadProbe probe;
            for (int b = 50; b < 3050; ++b)
                block(b);
            probe.Stop();
            allocations = probe.GetAllocations();
            locks = probe.GetBlockingLocks();
        }
        stop = true;
        if (loader.joinable())
            loader.join();
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(locks, 0);
    }
}

// A host that fills a larger buffer hands a burst of blocks over at once and then waits for the buffer's time:
// over a second that is real time, no render, and its blocks never wait. Blocks that come as fast as the host
// can make them take the offline path, whose waits the probe sees, until they come at real-time pace again.
TEST_P(VarnoluxTestCopyTest, OnlyBlocksThatComeFasterThanRealTimeTakeTheRenderPath)
{
    CHostPaceClock pace(Path());
    ASSERT_TRUE(pace.IsInstalled());
    host.Start(44100.0, 512);
    AEffect* effect = host.GetEffect();
    const int channels = GetParam().channels;
    std::vector<std::vector<float>> in(channels, std::vector<float>(512)), out = in;
    std::vector<float*> inputs, outputs;
    for (int c = 0; c < channels; ++c) {
        inputs.push_back(in[c].data());
        outputs.push_back(out[c].data());
    }
    long at = 0;
    // burst: blocks handed over at once, then the time they last passes; 0: the time never passes.
    const auto blocks = [&](int count, int burst) {
        for (int b = 0; b < count; ++b, at += 512) {
            if (burst > 0 && at / 512 % burst == 0)
                CHostPaceClock::Advance(512 * burst, 44100.0);
            for (auto& channel : in)
                for (int i = 0; i < 512; ++i)
                    channel[static_cast<std::size_t>(i)] = static_cast<float>(0.25 * std::sin(0.05 * (at + i)));
            effect->processReplacing(effect, inputs.data(), outputs.data(), 512);
        }
    };
    const struct
    {
        const char* name;
        int burst;
        bool render;
    } paces[] = {
        {"one block at a time", 1, false},          {"bursts of 8 blocks", 8, false},
        {"bursts of 32 blocks, 0.37 s", 32, false}, {"as fast as they come", 0, true},
        {"one block at a time again", 1, false},
    };
    for (const auto& row : paces) {
        SCOPED_TRACE(row.name);
        // Two seconds at this pace first: the judgment covers the last second.
        blocks(173, row.burst);
        CAudioThreadProbe probe;
        blocks(256, row.burst);
        probe.Stop();
        if (row.render) {
            EXPECT_GT(probe.GetBlockingLocks(), 0) << "a render's blocks wait for their analysis";
        } else {
            EXPECT_EQ(probe.GetBlockingLocks(), 0);
            EXPECT_EQ(probe.GetAllocations(), 0);
        }
    }
}

// A host's parameter list: every name unique within the 23 characters handed over, none ending in a blank,
// and the whole name in the parameter's properties.
TEST_P(VarnoluxPluginTest, ParameterNamesAreUniqueAndWholeInTheProperties)
{
    AEffect* effect = host.GetEffect();
    std::set<std::string> names;
    for (int i = 0; i < effect->numParams; ++i) {
        const std::string name = host.ParameterName(i);
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), 23u);
        EXPECT_TRUE(names.insert(name).second) << "parameter " << i << " shares its name";
        VstParameterProperties properties{};
        ASSERT_EQ(host.Dispatch(effGetParameterProperties, i, 0, &properties), 1);
        const std::string whole = properties.label;
        if (whole.size() <= 23) {
            EXPECT_EQ(whole, name) << "a name that fits is given whole";
        }
    }
    // The names that had to be cut, in full where the host asks for properties.
    VstParameterProperties properties{};
    host.Dispatch(effGetParameterProperties, FirstOutput() + 6, 0, &properties);
    EXPECT_STREQ(properties.label,
                 GetParam().channels == 2 ? "OUT:Trans. Center Pitch (1)" : "OUT:Trans. Center Pitch");
    host.Dispatch(effGetParameterProperties, 13, 0, &properties);
    EXPECT_STREQ(properties.label, "Center Pitch Amount ") << "with the description's closing blank";
    EXPECT_EQ(host.ParameterName(13), "Center Pitch Amount ");
}

// Creation and a restored state are no user's edits: a host recording automation in touch or latch mode
// gets no gesture or value from them; a host's own parameter change is no automation either.
TEST_P(VarnoluxPluginTest, NeitherCreationNorARestoredStateSendsAutomation)
{
    auto automationSent = [this] {
        return host.CountOf(audioMasterBeginEdit) + host.CountOf(audioMasterAutomate) +
               host.CountOf(audioMasterEndEdit);
    };
    EXPECT_EQ(automationSent(), 0) << "while created";
    host.Start(44100.0, 512);
    host.SetParameter(2, 0.3f);
    const std::vector<char> state = host.GetChunk();
    host.SetParameter(2, 0.8f);
    ASSERT_TRUE(host.SetChunk(state));
    for (int i = 0; i < 10; ++i)
        host.Dispatch(effEditIdle); // what was posted reaches the host here
    EXPECT_EQ(automationSent(), 0) << "while restored";
    EXPECT_FLOAT_EQ(host.GetParameter(2), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Deliverables, VarnoluxPluginTest, ::testing::ValuesIn(kDeliverables),
                         [](const auto& test) { return std::string(test.param.channels == 2 ? "Stereo" : "Mono"); });
INSTANTIATE_TEST_SUITE_P(Deliverables, VarnoluxTestCopyTest, ::testing::ValuesIn(kDeliverables),
                         [](const auto& test) { return std::string(test.param.channels == 2 ? "Stereo" : "Mono"); });

// What a host finds in a shipped library: the entry points, and nothing a test needs.
TEST(VarnoluxEntryTest, TheDeliverablesExportOnlyTheirEntryPoints)
{
    for (const char* path : {VARNOLUX_STEREO_PLUGIN, VARNOLUX_MONO_PLUGIN}) {
        SCOPED_TRACE(path);
        const std::string command = std::string("nm -D --defined-only '") + path + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::set<std::string> exported;
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            const std::size_t name = text.rfind(' ');
            if (name != std::string::npos)
                exported.insert(text.substr(name + 1));
        }
        ASSERT_EQ(pclose(pipe), 0) << "nm runs";
        const std::set<std::string> entryPoints{"VSTPluginMain", "main", "DllRegisterServer", "DllUnregisterServer"};
        EXPECT_EQ(exported, entryPoints);
    }
}

TEST(VarnoluxEntryTest, RefusesAHostThatIsNotAVST2Host)
{
    CVST2Host host;
    host.hostVersion = 0;
    std::string error;
    EXPECT_FALSE(host.Load(VARNOLUX_STEREO_PLUGIN, error));
}

TEST(VarnoluxEntryTest, TwoInstancesWorkIndependently)
{
    CVST2Host first;
    CVST2Host second;
    std::string error;
    ASSERT_TRUE(first.Load(VARNOLUX_MONO_PLUGIN, error)) << error;
    ASSERT_TRUE(second.Load(VARNOLUX_MONO_PLUGIN, error)) << error;
    EXPECT_NE(first.GetEffect(), second.GetEffect());
    first.SetParameter(1, 0.2f);
    EXPECT_NE(first.GetParameter(1), second.GetParameter(1));
    first.Close();
    second.Start(44100.0, 256);
    std::vector<std::vector<float>> in(1, std::vector<float>(256, 0.1f));
    std::vector<std::vector<float>> out(1, std::vector<float>(256));
    second.Process(in, out, 256);
    EXPECT_EQ(out[0][100], 0.1f);
}

// A host may exit with an instance still open while others were created and closed on other threads: the
// instance's timers keep running until the exit stops them, and the process ends cleanly.
TEST(VarnoluxEntryTest, ExitWithAnInstanceStillOpenEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string error;
            // Never closed, as the host exits; reachable, so the leak check does not count it.
            static CVST2Host* open = nullptr;
            open = new CVST2Host;
            if (!open->Load(VARNOLUX_MONO_PLUGIN, error))
                std::_Exit(2);
            open->Start(44100.0, 256);
            for (int i = 0; i < 3; ++i) {
                std::thread other([] {
                    CVST2Host closed;
                    std::string otherError;
                    if (closed.Load(VARNOLUX_MONO_PLUGIN, otherError))
                        closed.Close();
                });
                other.join();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A host may exit while an instance analyses: its audio thread goes on feeding blocks and changing the
// precision, so that the worker sets analysers of new sizes up while the exit handlers run, until the pool's
// own handler joins it. Whatever either reaches of the process's statics must still be whole.
TEST(VarnoluxEntryTest, ExitWhileAnInstanceAnalysesEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string error;
            // Never closed, as the host exits; reachable, so the leak check does not count it.
            static CVST2Host* open = nullptr;
            open = new CVST2Host;
            if (!open->Load(VARNOLUX_STEREO_PLUGIN, error))
                std::_Exit(2);
            open->Start(44100.0, 256);
            static std::atomic<long> blocks{0};
            std::thread audio([] {
                AEffect* effect = open->GetEffect();
                std::vector<float> left(256);
                std::vector<float> right(256);
                float* inputs[] = {left.data(), right.data()};
                float* outputs[] = {left.data(), right.data()};
                for (long b = 0;; ++b) {
                    for (int i = 0; i < 256; ++i)
                        left[i] = right[i] = static_cast<float>(0.3 * std::sin(0.07 * static_cast<double>(i)));
                    // "Precision": every block another transform size.
                    effect->setParameter(effect, 1, static_cast<float>(b % 8) / 7.0f);
                    effect->processReplacing(effect, inputs, outputs, 256);
                    blocks.store(b + 1);
                }
            });
            audio.detach();
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (blocks.load() < 200 && std::chrono::steady_clock::now() < bound)
                std::this_thread::yield();
            if (blocks.load() < 200)
                std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
