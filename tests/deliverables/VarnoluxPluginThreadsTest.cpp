// The stereo plug-in driven from two threads as hosts do: blocks on an audio thread while the host's
// user-interface thread and a third thread automate parameters and read their texts.
#include "tools/VST2Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessik::Tools;
using namespace Tessik::VST2;

TEST(VarnoluxPluginThreadsTest, AutomationFromOtherThreadsWhileProcessing)
{
    CVST2Host host;
    std::string error;
    ASSERT_TRUE(host.Load(VARNOLUX_STEREO_PLUGIN, error)) << error;
    host.Start(44100.0, 256);
    AEffect* effect = host.GetEffect();

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<std::vector<float>> in(2, std::vector<float>(256));
        std::vector<std::vector<float>> out(2, std::vector<float>(256));
        float* inputs[] = {in[0].data(), in[1].data()};
        float* outputs[] = {out[0].data(), out[1].data()};
        for (long b = 0; !stop.load(); ++b) {
            for (int i = 0; i < 256; ++i)
                in[0][i] = in[1][i] = static_cast<float>(0.3 * std::sin(0.07 * (b * 256 + i)));
            effect->processReplacing(effect, inputs, outputs, 256);
        }
    });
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
    stop = true;
    audio.join();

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
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<std::vector<float>> in(2, std::vector<float>(256));
        std::vector<std::vector<float>> out(2, std::vector<float>(256));
        float* inputs[] = {in[0].data(), in[1].data()};
        float* outputs[] = {out[0].data(), out[1].data()};
        for (long b = 0; !stop.load(); ++b) {
            for (int i = 0; i < 256; ++i)
                in[0][i] = in[1][i] = static_cast<float>(0.3 * std::sin(0.07 * (b * 256 + i)));
            effect->processReplacing(effect, inputs, outputs, 256);
        }
    });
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
    stop = true;
    audio.join();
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
