// The stereo plug-in driven from several threads as hosts do: blocks on an audio thread while other threads
// automate parameters and read their texts, get and set chunks, and change the sample rate and block size.
#include "tools/VST2Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace Tessik::Tools;
using namespace Tessik::VST2;

// Blocks of a sine through the stereo plug-in on a thread of their own, as a host's audio thread runs them,
// until stopped; with programChanges, a MIDI program change every 20 blocks, whose preset the plug-in's timer
// thread loads.
class CAudioThread
{
public:
    explicit CAudioThread(AEffect* effect, bool programChanges = false)
        : m_programChanges(programChanges), m_thread([this, effect] { Run(effect); })
    {
    }
    CAudioThread(const CAudioThread&) = delete;
    CAudioThread& operator=(const CAudioThread&) = delete;
    ~CAudioThread() { Stop(); }

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    long GetBlocks() const { return m_blocks.load(); }
    // False once a block's output differed from its input.
    bool PassedThrough() const { return m_passedThrough.load(); }

private:
    void Run(AEffect* effect)
    {
        std::vector<std::vector<float>> in(2, std::vector<float>(256));
        std::vector<std::vector<float>> out(2, std::vector<float>(256));
        float* inputs[] = {in[0].data(), in[1].data()};
        float* outputs[] = {out[0].data(), out[1].data()};
        VstMidiEvent change{};
        change.type = kVstMidiType;
        change.byteSize = sizeof(VstMidiEvent);
        change.midiData[0] = static_cast<char>(0xC0);
        VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&change);
        for (long b = 0; !m_stop.load(); ++b) {
            if (m_programChanges && b % 20 == 0) {
                change.midiData[1] = static_cast<char>((b / 20) % 4);
                effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
            }
            for (int i = 0; i < 256; ++i)
                in[0][i] = in[1][i] = static_cast<float>(0.3 * std::sin(0.07 * (b * 256 + i)));
            effect->processReplacing(effect, inputs, outputs, 256);
            if (out[0] != in[0] || out[1] != in[1])
                m_passedThrough = false;
            m_blocks.fetch_add(1);
        }
    }

    const bool m_programChanges;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_blocks{0};
    std::atomic<bool> m_passedThrough{true};
    // Last: the thread starts once the rest is built.
    std::thread m_thread;
};

TEST(VarnoluxPluginThreadsTest, AutomationFromOtherThreadsWhileProcessing)
{
    CVST2Host host;
    std::string error;
    ASSERT_TRUE(host.Load(VARNOLUX_STEREO_PLUGIN, error)) << error;
    host.Start(44100.0, 256);
    AEffect* effect = host.GetEffect();

    CAudioThread audio(effect);
    std::thread automation([&] {
        for (int i = 0; i < 2000; ++i)
            effect->setParameter(effect, 2, static_cast<float>(i % 100) / 100.0f); // "Speed"
    });
    // The host's own thread: its parameter, bypass and text calls.
    for (int i = 0; i < 2000; ++i) {
        host.SetParameter(4, static_cast<float>(i % 50) / 50.0f); // "Release"
        if (i % 100 == 0)
            host.Dispatch(effSetBypass, 0, (i / 100) % 2);
        (void)host.ParameterDisplay(22); // an output
    }
    automation.join();
    host.SetParameter(4, 0.5f);
    host.Dispatch(effSetBypass, 0, 0);
    audio.Stop();

    EXPECT_FLOAT_EQ(host.GetParameter(4), 0.5f);
    EXPECT_FLOAT_EQ(host.GetParameter(2), 0.99f);
    EXPECT_EQ(host.ParameterDisplay(0), "Off");
    host.Close();
}

// A host's saving and loading threads while audio runs: chunks with MIDI output settings set from one thread
// (the audio thread reads those settings for every output), chunks got on two others, each reading its own
// text while the other asks for a new one.
TEST(VarnoluxPluginThreadsTest, ChunksGotAndSetFromOtherThreadsWhileProcessing)
{
    CVST2Host host;
    std::string error;
    ASSERT_TRUE(host.Load(VARNOLUX_STEREO_PLUGIN, error)) << error;
    host.Start(44100.0, 256);
    AEffect* effect = host.GetEffect();
    CAudioThread audio(effect);
    std::thread loader([&] {
        for (int i = 0; i < 60; ++i) {
            const std::string chunk =
                "<Preset version=\"4\" MIDIOutputDefault=\"0\"><MIDIOutputSettings><setting0 channel=\"" +
                std::to_string(i % 16) + "\" version=\"3\" number=\"" + std::to_string(i) +
                "\" midiEnabled=\"1\" automationEnabled=\"" + std::to_string(i % 2) + "\" curve=\"" +
                (i % 2 != 0 ? "Exp" : "Linear") + "\" min=\"0." + std::to_string(i % 10) +
                "\" max=\"1\" type=\"CC\"/></MIDIOutputSettings></Preset>";
            std::vector<char> data(chunk.begin(), chunk.end());
            data.push_back(0);
            effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(data.size()), data.data(), 0.0f);
        }
    });
    auto saver = [&] {
        for (int i = 0; i < 40; ++i) {
            void* data = nullptr;
            const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
            ASSERT_GT(size, 1);
            const std::string text(static_cast<const char*>(data), static_cast<std::size_t>(size - 1));
            EXPECT_NE(text.find("<Preset"), std::string::npos);
            EXPECT_EQ(std::strlen(static_cast<const char*>(data)), text.size()) << "the text stayed whole";
        }
    };
    std::thread secondSaver(saver);
    saver();
    secondSaver.join();
    loader.join();
    audio.Stop();
    host.Close();
}

// A copy of a state whose program changes on MIDI channel 1 load presets.
std::vector<char> WithProgramChanges(std::vector<char> state)
{
    std::string text(state.begin(), state.end());
    const std::string off = "MIDIProgramChangeChannel=\"-1\"";
    const std::size_t at = text.find(off);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        text.replace(at, off.size(), "MIDIProgramChangeChannel=\"0\"");
    return std::vector<char>(text.begin(), text.end());
}

// Hosts change the sample rate and the block size on threads of their own while audio runs, at times two at
// once, while states are loaded on other threads (each load reads the audio settings a change writes): chunks
// set by the host, presets that MIDI program changes have the timer thread load, or both at once. Each change is
// made whole while the blocks meanwhile pass the filter by, and it stays resumed.
TEST(VarnoluxPluginThreadsTest, RateAndBlockSizeChangedFromTwoThreadsWhileProcessing)
{
    const struct
    {
        const char* name;
        bool chunks;
        bool programChanges;
    } cases[] = {{"chunks set on a third thread", true, false},
                 {"presets loaded on program changes", false, true},
                 {"chunks set while program changes load presets", true, true}};
    for (const auto& loads : cases) {
        SCOPED_TRACE(loads.name);
        CVST2Host host;
        std::string error;
        ASSERT_TRUE(host.Load(VARNOLUX_STEREO_PLUGIN, error)) << error;
        host.Start(44100.0, 256);
        AEffect* effect = host.GetEffect();
        std::vector<char> state = host.GetChunk();
        if (loads.programChanges) {
            state = WithProgramChanges(state);
            ASSERT_TRUE(host.SetChunk(state));
        }
        CAudioThread audio(effect, loads.programChanges);
        std::thread loader([&] {
            for (int i = 0; i < 30 && loads.chunks; ++i)
                EXPECT_TRUE(host.SetChunk(state));
        });
        auto changer = [&](float firstRate) {
            const float rates[] = {firstRate, 48000.0f, 96000.0f};
            const VstIntPtr sizes[] = {64, 512, 256};
            for (int i = 0; i < 30; ++i) {
                effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rates[i % 3]);
                effect->dispatcher(effect, effSetBlockSize, 0, sizes[(i + 1) % 3], nullptr, 0.0f);
            }
        };
        std::thread other(changer, 88200.0f);
        changer(44100.0f);
        other.join();
        loader.join();
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 32000.0f);
        effect->dispatcher(effect, effSetBlockSize, 0, 128, nullptr, 0.0f);
        audio.Stop();

        EXPECT_GT(audio.GetBlocks(), 0);
        EXPECT_TRUE(audio.PassedThrough()) << "the analyser hands its input on unchanged, changes or not";
        // Still resumed, for the last block size.
        std::vector<std::vector<float>> in(2, std::vector<float>(128, 0.25f));
        std::vector<std::vector<float>> out(2, std::vector<float>(128));
        host.Process(in, out, 128);
        EXPECT_EQ(out, in);
        host.Close();
    }
}

// The value of a state's attribute name, from the first element that has it; empty when none has.
std::string Attribute(const std::string& text, const std::string& name)
{
    const std::string key = " " + name + "=\"";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t begin = at + key.size();
    return text.substr(begin, text.find('"', begin) - begin);
}

// What a preset sets of a state: the current preset's name and the input parameters but "Bypass", which
// presets leave alone.
std::vector<std::string> PresetValues(const std::vector<char>& state)
{
    const std::string text(state.begin(), state.end());
    std::vector<std::string> values{Attribute(text, "progName")};
    const std::size_t params = text.find("<inputParams ");
    if (params == std::string::npos)
        return values;
    const std::string element = text.substr(params, text.find('>', params) - params);
    for (int i = 1; element.find(" p" + std::to_string(i) + "=\"") != std::string::npos; ++i)
        values.push_back(Attribute(element, "p" + std::to_string(i)));
    return values;
}

// A host sets chunks while MIDI program changes have the timer thread load presets: the loads take turns, so a
// state read between them holds every value from one of the states loaded, never some of one and the rest of
// another.
TEST(VarnoluxPluginThreadsTest, ChunksSetWhileProgramChangesLoadPresetsLeaveWholeStates)
{
    namespace fs = std::filesystem;
    CVST2Host host;
    std::string error;
    ASSERT_TRUE(host.Load(VARNOLUX_STEREO_PLUGIN, error)) << error;
    host.Start(44100.0, 256);
    // The factory presets that the program changes choose, each as a state holds it once loaded: named by its
    // file.
    std::vector<std::vector<std::string>> presets;
    for (const fs::directory_entry& file :
         fs::directory_iterator(fs::path(VARNOLUX_STEREO_PLUGIN).parent_path() / "VarnoluxStereo data" / "Presets")) {
        if (file.path().extension() != ".preset")
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text.push_back(0);
        ASSERT_TRUE(host.SetChunk(text)) << file.path();
        presets.push_back(PresetValues(host.GetChunk()));
        presets.back()[0] = file.path().stem().string();
    }
    ASSERT_GE(presets.size(), 4u) << "a preset for each program the changes choose";
    // A state of a name of its own and of values that no preset shares where it can help it.
    for (int i = 1; i < static_cast<int>(presets[0].size()); ++i)
        host.SetParameter(i, 0.37f);
    std::vector<char> state = WithProgramChanges(host.GetChunk());
    std::string text(state.begin(), state.end());
    for (const auto& [name, value] : {std::pair{"progName", "Host State"}, std::pair{"currentPresetFilePath", ""}}) {
        const std::string key = std::string(" ") + name + "=\"";
        const std::size_t at = text.find(key) + key.size();
        text.replace(at, text.find('"', at) - at, value);
    }
    state.assign(text.begin(), text.end());
    ASSERT_TRUE(host.SetChunk(state));
    const std::vector<std::string> chunkValues = PresetValues(host.GetChunk());
    ASSERT_EQ(chunkValues.size(), presets[0].size());
    EXPECT_EQ(chunkValues[0], "Host State");
    for (const std::vector<std::string>& preset : presets)
        ASSERT_NE(preset, chunkValues);

    CAudioThread audio(host.GetEffect(), true);
    std::atomic<bool> stop{false};
    std::thread loader([&] {
        while (!stop.load())
            EXPECT_TRUE(host.SetChunk(state));
    });
    int chunksSeen = 0;
    int presetsSeen = 0;
    // Until both kinds of load were read many times, within a bound that no run on a loaded machine reaches.
    for (int i = 0; i < 20000 && (chunksSeen < 100 || presetsSeen < 100); ++i) {
        const std::vector<std::string> values = PresetValues(host.GetChunk());
        if (values == chunkValues) {
            ++chunksSeen;
            continue;
        }
        bool whole = false;
        for (const std::vector<std::string>& preset : presets)
            whole = whole || values == preset;
        std::string shown;
        for (const std::string& value : values)
            shown += value + " ";
        EXPECT_TRUE(whole) << "read " << i << " holds values of two states: " << shown;
        if (!whole)
            break;
        ++presetsSeen;
    }
    stop = true;
    loader.join();
    audio.Stop();
    EXPECT_GT(chunksSeen, 0);
    EXPECT_GT(presetsSeen, 0) << "program changes loaded presets meanwhile";
    host.Close();
}

// Hosts load projects on several threads: instances of both builds created, used and closed side by side,
// while the first instance's state is set from two threads at once and its idle comes from two others.
TEST(VarnoluxPluginThreadsTest, InstancesCreatedAndStatesSetOnSeveralThreadsAtOnce)
{
    CVST2Host first;
    std::string error;
    ASSERT_TRUE(first.Load(VARNOLUX_STEREO_PLUGIN, error)) << error;
    // Each library stays loaded throughout, as in a host with a project open.
    CVST2Host mono;
    ASSERT_TRUE(mono.Load(VARNOLUX_MONO_PLUGIN, error)) << error;
    const std::vector<char> state = first.GetChunk();
    std::vector<std::thread> threads;
    std::atomic<int> created{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            CVST2Host host;
            std::string loadError;
            if (!host.Load(t % 2 == 0 ? VARNOLUX_STEREO_PLUGIN : VARNOLUX_MONO_PLUGIN, loadError))
                return;
            ++created;
            host.Start(44100.0, 256);
            host.Close();
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(first.SetChunk(state));
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                first.Dispatch(effEditIdle);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(created.load(), 4);
    EXPECT_GT(first.GetChunk().size(), 1u);
    first.Close();
    mono.Close();
}

} // namespace
