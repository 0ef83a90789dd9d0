// Both plug-ins driven through the call orders of four real hosts, as each reopens a saved project with the
// editor open: the state chunk, the preparation, the editor calls on the host's own thread and rate, and a
// stopped transport (silent blocks) before the signal. What counts is what the analysis measures afterwards:
// 240 Hz left and 721 Hz right read about 481 Hz on both channels in M-S, 240 and 721 Hz in L-R.
#include "AudioThreadProbe.h"

#include "tools/EditorHost.h"
#include "tools/VST2Host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessik::Tools;
using namespace Tessik::VST2;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kSilentBlocks = 20;
constexpr int kSignalBlocks = 141; // 1.5 s
// One FFT bin at 2048 points and 48 kHz.
constexpr double kBin = 48000.0 / 2048.0;
// The interpolated centres read within a hertz; a quarter of a bin still tells 240 Hz from the 221 Hz that an
// analysis left at another rate would read.
constexpr double kTolerance = kBin / 4;

struct CHostBuild
{
    const char* name;
    const char* path;
    int channels;
    int stereoMode; // host index of "Stereo Mode", -1 without one
    int centres[2]; // host indexes of each channel's "Center Freq"
};

const CHostBuild kBuilds[] = {
    {"Stereo", VARNOLUX_STEREO_TEST_PLUGIN, 2, 21, {22, 31}},
    {"Mono", VARNOLUX_MONO_TEST_PLUGIN, 1, -1, {21, -1}},
};

enum class EHost
{
    Ardour,   // editor on an X thread of its own, idled every 40 ms; blocks on the creating thread
    Qtractor, // everything on one thread, effEditOpen before effEditGetRect, idled every 67 ms
    MusE,     // resumed twice, effStartProcess, the chunk, the editor; blocks on the audio server's thread
    Audacity  // resumed at 44.1 kHz, the chunk, the editor; 48 kHz set at playback without a suspension
};

const char* HostName(EHost host)
{
    return host == EHost::Ardour     ? "Ardour"
           : host == EHost::Qtractor ? "Qtractor"
           : host == EHost::MusE     ? "MusE"
                                     : "Audacity";
}

// Blocks done so far, for an editor thread that idles at a number of blocks rather than at a time.
class CBlockClock
{
public:
    void Tick()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_blocks;
        }
        m_changed.notify_all();
    }
    void Finish()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_finished = true;
        }
        m_changed.notify_all();
    }
    // False once the blocks are finished, or when none came within the bound.
    bool WaitFor(int blocks)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(120), [&] { return m_finished || m_blocks >= blocks; }) &&
               !m_finished;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_blocks = 0;
    bool m_finished = false;
};

class HostCallOrdersTest : public ::testing::TestWithParam<std::tuple<CHostBuild, EHost>>
{
protected:
    const CHostBuild& Build() const { return std::get<0>(GetParam()); }
    EHost Host() const { return std::get<1>(GetParam()); }

    void Load(CVST2Host& host)
    {
        std::string error;
        ASSERT_TRUE(host.Load(Build().path, error)) << error;
        void* library = dlopen(Build().path, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr);
        m_waitForAnalysis = reinterpret_cast<int (*)(int)>(dlsym(library, "VarnoluxTestWaitForAnalysis"));
        dlclose(library);
        ASSERT_NE(m_waitForAnalysis, nullptr) << "the test copy of the plug-in exports its analysis hook";
    }

    // The state a project holds: "Stereo Mode" as given, saved by another instance.
    std::vector<char> SavedState(const char* mode)
    {
        CVST2Host saver;
        Load(saver);
        saver.Start(kRate, kBlock);
        if (Build().stereoMode >= 0) {
            EXPECT_TRUE(saver.StringToParameter(Build().stereoMode, mode));
        }
        return saver.GetChunk();
    }

    // A stopped transport, then the signal, each block waiting for the analysis it starts; afterBlock runs
    // after each block with its number.
    void Play(CVST2Host& host, const std::function<void(int)>& afterBlock)
    {
        const int channels = Build().channels;
        std::vector<std::vector<float>> in(channels, std::vector<float>(kBlock));
        std::vector<std::vector<float>> out(channels, std::vector<float>(kBlock));
        const double frequencies[2] = {240.0, 721.0};
        // At a live host's pace: played as fast as they come, 1.7 s would be a render too short to be judged
        // one, whose read-outs wait.
        CHostPaceClock pace(Build().path);
        ASSERT_TRUE(pace.IsInstalled());
        for (int b = 0; b < kSilentBlocks + kSignalBlocks; ++b) {
            CHostPaceClock::Advance(kBlock, kRate);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < kBlock; ++i) {
                    const double t = static_cast<double>((b - kSilentBlocks) * kBlock + i) / kRate;
                    in[c][i] =
                        b < kSilentBlocks ? 0.0f : static_cast<float>(0.5 * std::sin(2 * M_PI * frequencies[c] * t));
                }
            host.Process(in, out, kBlock);
            ASSERT_EQ(m_waitForAnalysis(60000), 1) << "the analysis finishes within the bound";
            afterBlock(b);
        }
    }

    // The editor's own thread: opens the editor at once, then idles it each time another `every` blocks are
    // done, until the blocks end; closes it on the thread that opened it.
    static void RunEditor(CVST2Host& host, bool sizeBeforeOpen, int every, CBlockClock& clock, std::string& failure)
    {
        CEditorWindow window(host);
        window.sizeBeforeOpen = sizeBeforeOpen;
        if (!window.Open(nullptr, "host call order", failure))
            return;
        for (int next = every; clock.WaitFor(next); next += every)
            window.Idle();
        window.Close();
    }

    // Reopens the project in the host's order and plays it; the measured centre of each channel.
    std::vector<double> Reopen(const std::vector<char>& state)
    {
        CVST2Host host;
        Load(host);
        CBlockClock clock;
        std::string editorFailure;
        switch (Host()) {
        case EHost::Ardour: {
            host.Start(kRate, kBlock);
            EXPECT_TRUE(host.SetChunk(state));
            std::thread editor([&] { RunEditor(host, true, 4, clock, editorFailure); });
            Play(host, [&](int) { clock.Tick(); });
            clock.Finish();
            editor.join();
            break;
        }
        case EHost::Qtractor: {
            host.Start(kRate, kBlock);
            EXPECT_TRUE(host.SetChunk(state));
            CEditorWindow window(host);
            window.sizeBeforeOpen = false;
            EXPECT_TRUE(window.Open(nullptr, "host call order", editorFailure)) << editorFailure;
            // The same thread idles the editor between the blocks: 67 ms is about six of them.
            Play(host, [&](int b) {
                if (b % 6 == 5)
                    window.Idle();
            });
            window.Close();
            break;
        }
        case EHost::MusE: {
            host.Start(kRate, kBlock);
            // A second preparation, without a suspension between, then the start of processing.
            host.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
            host.Dispatch(effSetBlockSize, 0, kBlock);
            host.Dispatch(effMainsChanged, 0, 1);
            host.Dispatch(effStartProcess);
            EXPECT_TRUE(host.SetChunk(state));
            CEditorWindow window(host);
            window.sizeBeforeOpen = false;
            EXPECT_TRUE(window.Open(nullptr, "host call order", editorFailure)) << editorFailure;
            // The audio server's thread plays while the main thread idles the editor at its heartbeat.
            std::thread audio([&] {
                Play(host, [&](int) { clock.Tick(); });
                clock.Finish();
            });
            for (int next = 5; clock.WaitFor(next); next += 5)
                window.Idle();
            audio.join();
            window.Close();
            break;
        }
        case EHost::Audacity: {
            host.Start(44100.0, kBlock);
            EXPECT_TRUE(host.SetChunk(state));
            CEditorWindow window(host);
            EXPECT_TRUE(window.Open(nullptr, "host call order", editorFailure)) << editorFailure;
            // The rate of the device, set when playback starts, while the plug-in stays resumed.
            host.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
            Play(host, [&](int b) {
                if (b % 3 == 2)
                    window.Idle();
            });
            window.Close();
            break;
        }
        }
        EXPECT_TRUE(editorFailure.empty()) << editorFailure;
        std::vector<double> centres;
        for (int index : Build().centres)
            if (index >= 0)
                centres.push_back(std::atof(host.ParameterDisplay(index).c_str()));
        return centres;
    }

    int (*m_waitForAnalysis)(int) = nullptr;
};

TEST_P(HostCallOrdersTest, AProjectReopensInItsSavedStereoMode)
{
    struct CSaved
    {
        const char* mode;
        double centres[2];
    };
    const CSaved stereo[] = {{"M-S", {481.0, 481.0}}, {"L-R", {240.0, 721.0}}};
    const CSaved mono[] = {{"", {240.0, 0.0}}};
    const bool isStereo = Build().stereoMode >= 0;
    for (const CSaved& saved : isStereo ? std::vector<CSaved>(std::begin(stereo), std::end(stereo))
                                        : std::vector<CSaved>(std::begin(mono), std::end(mono))) {
        SCOPED_TRACE(std::string(HostName(Host())) + ", saved in " + (isStereo ? saved.mode : "mono"));
        const std::vector<double> centres = Reopen(SavedState(saved.mode));
        ASSERT_EQ(centres.size(), static_cast<std::size_t>(Build().channels));
        for (std::size_t c = 0; c < centres.size(); ++c)
            EXPECT_NEAR(centres[c], saved.centres[c], kTolerance) << "channel " << c + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostCallOrdersTest,
    ::testing::Combine(::testing::ValuesIn(kBuilds),
                       ::testing::Values(EHost::Ardour, EHost::Qtractor, EHost::MusE, EHost::Audacity)),
    [](const auto& test) { return std::string(std::get<0>(test.param).name) + HostName(std::get<1>(test.param)); });

} // namespace
