// The audio thread's rule with the editor open: parameters set from the audio thread and outputs published
// while the editor, with the factory skin, idles on a thread of its own (a host's X thread): no heap call and
// no blocking lock, the plug-in's own included.
#include "AudioThreadProbe.h"

#include "tools/VST2Host.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessik::Tools;
using namespace Tessik::VST2;

TEST(VarnoluxRealTimeTest, WithTheEditorOpenTheAudioThreadNeitherAllocatesNorLocks)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "run under Xvfb";
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 660, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);

    CVST2Host::callbackScope = &CAudioThreadProbe::HostCallbackScope;
    CVST2Host host;
    std::string error;
    ASSERT_TRUE(host.Load(VARNOLUX_STEREO_TEST_PLUGIN, error)) << error;
    ASSERT_TRUE(CAudioThreadProbe::ObserveOwnWaits(VARNOLUX_STEREO_TEST_PLUGIN, true));
    // The blocks come at a live host's pace.
    CHostPaceClock pace(VARNOLUX_STEREO_TEST_PLUGIN);
    ASSERT_TRUE(pace.IsInstalled());
    host.Start(44100.0, 512);
    AEffect* effect = host.GetEffect();

    // The host's X thread: opens the editor and idles at a host's rate until the blocks are done.
    std::atomic<bool> opened{false};
    std::atomic<int> idles{0};
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        opened = host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) == 1;
        if (!opened) {
            idles = -1;
            return;
        }
        while (!stop.load()) {
            host.Dispatch(effEditIdle);
            ++idles;
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the host's idle period, not a wait
        }
        host.Dispatch(effEditClose);
    });

    std::vector<std::vector<float>> in(2, std::vector<float>(512));
    std::vector<std::vector<float>> out(2, std::vector<float>(512));
    float* inputs[] = {in[0].data(), in[1].data()};
    float* outputs[] = {out[0].data(), out[1].data()};
    auto block = [&](int b) {
        effect->setParameter(effect, 2, static_cast<float>(b % 100) / 100.0f); // "Speed", from the audio thread
        for (int i = 0; i < 512; ++i)
            in[0][i] = in[1][i] = static_cast<float>(0.25 * std::sin(0.05 * (b * 512 + i)));
        CHostPaceClock::Advance(512, 44100.0);
        effect->processReplacing(effect, inputs, outputs, 512);
    };
    // Warm-up while the editor builds and shows its outputs: blocks go on until it has idled a while.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int b = 0;
    while ((idles.load() >= 0 && idles.load() < 50) && std::chrono::steady_clock::now() < bound)
        block(b++);
    for (int i = 0; i < 50; ++i)
        block(b++);
    if (idles.load() < 50) {
        stop = true;
        editor.join();
        FAIL() << "the editor did not open and idle";
    }

    int allocations = 0;
    int locks = 0;
    {
        CAudioThreadProbe probe;
        for (int i = 0; i < 3000; ++i)
            block(b++);
        probe.Stop();
        allocations = probe.GetAllocations();
        locks = probe.GetBlockingLocks();
    }
    stop = true;
    editor.join();
    EXPECT_TRUE(opened.load());
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);

    CAudioThreadProbe::ObserveOwnWaits(VARNOLUX_STEREO_TEST_PLUGIN, false);
    host.Close();
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

} // namespace
