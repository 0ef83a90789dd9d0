// The stereo plug-in's editor with its factory skin, in a host's X window: opening it (parse, build, first
// paint) against opening and painting a plain window; one refresh (an idle call of the host's UI thread with the
// editor open and audio playing) against an idle call with the editor closed; and the whole process's CPU per
// second of real-time audio with the editor open and idled at 25 Hz against the same with it closed; an idle
// call with the editor open and nothing playing; and an idle call while the host automates all 21 inputs from
// the audio thread, one input a block, against the same idle without automation (worst_idle_ms: the longest).
// Needs an X display (scripts/bench.sh runs it under xvfb-run).
#include "tools/EditorHost.h"

#include "PacedCpu.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Tessik::Tools;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

// VARNOLUX_BENCH_PLUGIN names another build of the plug-in, to compare two builds in one run.
const char* PluginPath()
{
    const char* path = std::getenv("VARNOLUX_BENCH_PLUGIN");
    return path != nullptr && *path != 0 ? path : VARNOLUX_STEREO_PLUGIN;
}

bool Load(benchmark::State& state, CVST2Host& host)
{
    std::string error;
    if (!host.Load(PluginPath(), error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    host.Start(kRate, kBlock);
    return true;
}

// Whether the window shows anything at the point yet (it starts black).
bool Painted(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const bool painted = (XGetPixel(image, 0, 0) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return painted;
}

// Every run of this executable shows the same counters, whatever order the runs are reported in: the paced ones
// and worst_idle_ms, the longest idle call of a refresh run (0 where none is timed).
void SetCounters(benchmark::State& state, double worstIdleMs = 0, double sleepsPerSecond = 0)
{
    TessikBench::SetPacedCounters(state, 0, sleepsPerSecond);
    state.counters["worst_idle_ms"] = worstIdleMs;
}

// From the open call to the first painted pixel of the editor, in manual time; the editor is idled meanwhile
// as a host would, only faster.
void BM_EditorOpen(benchmark::State& state)
{
    CVST2Host host;
    if (!Load(state, host))
        return;
    // A host keeps a connection of its own while it runs. Without one, the last editor's close leaves the
    // server without clients, a server that resets then (as Xvfb does by default) drops the next editor's
    // connection, and the open fails.
    Display* hostDisplay = XOpenDisplay(nullptr);
    if (hostDisplay == nullptr) {
        state.SkipWithError("cannot open the X display");
        return;
    }
    const std::unique_ptr<Display, int (*)(Display*)> keep(hostDisplay, XCloseDisplay);
    for (auto _ : state) {
        CEditorWindow window(host);
        std::string error;
        const auto start = Clock::now();
        if (!window.Open(nullptr, "bench", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        bool painted = false;
        for (int i = 0; i < 5000 && !painted; ++i) {
            window.Idle();
            painted = Painted(window.GetDisplay(), window.GetWindow(), window.Width() / 2, 4);
            if (!painted)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!painted) {
            state.SkipWithError("the editor never painted");
            return;
        }
        window.Close();
    }
    SetCounters(state);
}

// A host's own part: a window of the same size made, shown, filled and read back.
void BM_EditorOpen_Reference(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 960, 620, 0, 0, 0);
        XMapWindow(display, window);
        GC gc = XCreateGC(display, window, 0, nullptr);
        XSetForeground(display, gc, 0x14171B);
        XFillRectangle(display, window, gc, 0, 0, 960, 620);
        XFreeGC(display, gc);
        const bool painted = Painted(display, window, 480, 4);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        benchmark::DoNotOptimize(painted);
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    XCloseDisplay(display);
    SetCounters(state);
}

// The plug-in playing a 1 kHz tone in real time (or, with sound false, nothing), with its editor open or not.
struct CPlaying
{
    bool Start(benchmark::State& state, bool editorOpen, bool sound = true, bool automated = false)
    {
        if (!Load(state, host))
            return false;
        if (automated)
            feeder.beforeBlock = [this](size_t block) {
                constexpr int kInputs = 21;
                const int input = static_cast<int>(block % kInputs);
                // Each input sweeps slowly up and down, as a host's automation lane would.
                const double phase = static_cast<double>(block / kInputs) * 0.02 + input;
                host.SetParameter(1 + input, static_cast<float>(0.5 + 0.45 * std::sin(phase)));
            };
        std::string error;
        if (editorOpen && !window.Open(nullptr, "bench", error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        if (sound)
            feeder.Start(host, MakeSine(1000.0, kRate, 1.0, 2), kRate, kBlock, true);
        return true;
    }
    ~CPlaying()
    {
        feeder.Stop();
        window.Close();
    }
    CVST2Host host;
    CEditorWindow window{host};
    CRealtimeFeeder feeder;
};

// One idle call every 40 ms with a 1 kHz tone playing (or nothing: then nothing changes on screen, and the call
// should cost next to nothing); the iteration time is the CPU time of the calling thread (the editor's UI
// thread) in that call.
void Refresh(benchmark::State& state, bool editorOpen, bool sound = true, bool automated = false)
{
    CPlaying playing;
    if (!playing.Start(state, editorOpen, sound, automated))
        return;
    CVST2Host& host = playing.host;
    CEditorWindow& window = playing.window;
    const auto period = std::chrono::milliseconds(1000 / CEditorWindow::kIdleHz);
    auto next = Clock::now();
    // A second to settle: the skin's first timers, the spectrum filling.
    for (int i = 0; i < CEditorWindow::kIdleHz; ++i) {
        if (editorOpen)
            window.Idle();
        else
            host.Dispatch(Tessik::VST2::effEditIdle);
        next += period;
        std::this_thread::sleep_until(next);
    }
    double worst = 0;
    for (auto _ : state) {
        next += period;
        std::this_thread::sleep_until(next);
        const double before = TessikBench::CpuSeconds(RUSAGE_THREAD);
        const auto started = Clock::now();
        if (editorOpen)
            window.Idle();
        else
            host.Dispatch(Tessik::VST2::effEditIdle);
        worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        state.SetIterationTime(TessikBench::CpuSeconds(RUSAGE_THREAD) - before);
    }
    SetCounters(state, worst);
}

void BM_EditorRefresh(benchmark::State& state)
{
    Refresh(state, true);
}
void BM_EditorRefresh_Reference(benchmark::State& state)
{
    Refresh(state, false);
}
void BM_EditorStillIdle(benchmark::State& state)
{
    Refresh(state, true, false);
}
void BM_EditorAutomated(benchmark::State& state)
{
    Refresh(state, true, true, true);
}
void BM_EditorAutomated_Reference(benchmark::State& state)
{
    Refresh(state, true, true, false);
}

// The CPU time of the whole process per second of audio played in real time, with the editor open and idled at
// 25 Hz, or closed (the plug-in and the host alone); audio_thread_cpu is 0 here, sleeps_per_s counts wake-ups.
void Paced(benchmark::State& state, bool editorOpen)
{
    CPlaying playing;
    if (!playing.Start(state, editorOpen))
        return;
    CEditorWindow& window = playing.window;
    const auto period = std::chrono::milliseconds(1000 / CEditorWindow::kIdleHz);
    auto next = Clock::now();
    auto idle = [&](int calls) {
        for (int i = 0; i < calls; ++i) {
            if (editorOpen)
                window.Idle();
            next += period;
            std::this_thread::sleep_until(next);
        }
    };
    idle(CEditorWindow::kIdleHz);
    double sleeps = 0;
    for (auto _ : state) {
        const double slept = TessikBench::Sleeps();
        const double all = TessikBench::CpuSeconds(RUSAGE_SELF);
        idle(2 * CEditorWindow::kIdleHz);
        sleeps += (TessikBench::Sleeps() - slept) / 2.0;
        state.SetIterationTime((TessikBench::CpuSeconds(RUSAGE_SELF) - all) / 2.0);
    }
    SetCounters(state, 0, sleeps / static_cast<double>(state.iterations()));
}

void BM_PacedEditor(benchmark::State& state)
{
    Paced(state, true);
}
void BM_PacedEditor_Reference(benchmark::State& state)
{
    Paced(state, false);
}

} // namespace

BENCHMARK(BM_EditorOpen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorOpen_Reference)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorRefresh)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorRefresh_Reference)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorStillIdle)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorAutomated)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorAutomated_Reference)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedEditor)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedEditor_Reference)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
