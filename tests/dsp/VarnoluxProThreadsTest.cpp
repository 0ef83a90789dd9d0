// The analyser with a real worker thread: the audio thread only copies blocks and swaps pointers, whether
// the worker is busy or not, and readers keep the curves they cloned while the worker drops its own.
#include "dsp/StereoVarnoluxPro.h"
#include "dsp/VarnoluxAnalysis.h"
#include "dsp/VarnoluxPro.h"

#include "HeapCounter.h"
#include "PaceClock.h"
#include "StreamChannels.h"
#include "core/Command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace PluginsFilters;
using namespace Tessik;
using Audio::DSP::CAudioStream;
using Audio::DSP::CAudioStreams;
using Audio::DSP::CFilterProcessData;
using Audio::DSP::CFilterProperties;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr auto kGenerous = std::chrono::seconds(60);

// Occupies the pool's only thread until released.
class CBlocker
{
public:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_running = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, kGenerous, [this] { return m_released; });
    }
    bool WaitRunning()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kGenerous, [this] { return m_running; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running = false;
    bool m_released = false;
};

class CAudioThread
{
public:
    // With a pace clock, the blocks come at a live host's pace.
    explicit CAudioThread(CVarnoluxPro& filter, TessikTest::CPaceClock* pace = nullptr)
        : m_filter(filter), m_pace(pace), m_stream(m_block.data(), 512)
    {
    }

    void ProcessBlock()
    {
        for (int i = 0; i < 512; ++i, ++m_phase)
            m_block[i] = static_cast<float>(std::sin(2 * kPi * 25 * m_phase / 2048.0));
        if (m_pace != nullptr)
            m_pace->Pass(512, 44100);
        CFilterProcessData block;
        block.inputs = &m_streams;
        block.sampleCount = 512;
        m_filter.Process(block);
    }

    // Publishes; true when new curves came.
    bool Publish()
    {
        m_filter.UpdateOutputValues();
        m_filter.UpdateOutputCurves();
        bool fresh = false;
        for (int i = 0; i < 3; ++i) {
            Core::IDirty& dirty = m_filter.GetOutputCurvesDirty().Get(i);
            fresh = fresh || dirty.IsDirty();
            dirty.ClearDirty();
        }
        return fresh;
    }

    // Feeds blocks until the worker has published a spectrum and its frequencies, within a generous
    // bound. A publication that finds the worker holding the output lock leaves the frequencies for the
    // next one, so they may come a publication after the curves.
    bool WaitForSpectrum()
    {
        const auto deadline = std::chrono::steady_clock::now() + kGenerous;
        bool curves = false;
        while (std::chrono::steady_clock::now() < deadline) {
            ProcessBlock();
            curves = Publish() || curves;
            const auto& outputs = m_filter.GetOutputParamsValues();
            if (curves && outputs.GetValue(3) > 0 &&
                outputs.GetValue(3) == CVarnoluxPro::FrequencyToPitch(outputs.GetValue(0)))
                return true;
            std::this_thread::yield();
        }
        return false;
    }

private:
    CVarnoluxPro& m_filter;
    TessikTest::CPaceClock* m_pace;
    std::vector<float> m_block = std::vector<float>(512);
    CAudioStream m_stream;
    CAudioStreams m_streams{1, &m_stream, false};
    long m_phase = 0;
};

void Prepare(Audio::DSP::IFilter& filter)
{
    Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = 512;
    filter.Init(44100, setup);
    CFilterProperties values;
    values.LoadDefaults(filter);
    filter.ApplyInputValues(values);
}

} // namespace

// A pool with a task that occupies one of its threads, once triggered, until released (at the latest when
// the pool goes).
struct CBlockedPool
{
    explicit CBlockedPool(int threads) : pool(threads, 0.5f), task(pool.CreateTask(&run, false)) {}
    ~CBlockedPool()
    {
        blocker.Release();
        task.reset();
    }
    void Block()
    {
        task->Trigger();
        ASSERT_TRUE(blocker.WaitRunning());
    }

    System::CWorkerThreadsPool pool;
    CBlocker blocker;
    Core::TCommand<CBlocker> run{&blocker, &CBlocker::Run};
    std::unique_ptr<System::IPoolWorkerTask> task;
};

TEST(VarnoluxProThreads, AudioThreadNeverWaitsForABusyWorker)
{
    CBlockedPool blocked(1);
    CVarnoluxPro filter;
    filter.SetWorkerPool(&blocked.pool);
    Prepare(filter);
    TessikTest::CPaceClock pace;
    CAudioThread audio(filter, &pace);
    ASSERT_TRUE(audio.WaitForSpectrum());

    blocked.Block();
    // The pool's only thread is taken: no analysis runs from here on. Whatever it handed over
    // before is published first.
    audio.Publish();
    // At a live host's pace every block is only copied, nothing is allocated, nothing waits.
    int fresh = 0;
    int allocations = 0;
    {
        CHeapCounter heap;
        for (int i = 0; i < 200; ++i) {
            audio.ProcessBlock();
            fresh += audio.Publish() ? 1 : 0;
        }
        allocations = heap.GetAllocations();
    }
    EXPECT_EQ(fresh, 0);
    EXPECT_EQ(allocations, 0);
    blocked.blocker.Release();
    // The worker catches up with the newest samples.
    EXPECT_TRUE(audio.WaitForSpectrum());
}

TEST(VarnoluxProThreads, BlocksThatComeAsARenderGiveTheOfflineReadOutsWhileTheWorkerRuns)
{
    // Blocks as fast as they come from a host that does not say it renders: the worker runs on its thread
    // until the pace is judged, the blocks then wait for its run and are analysed by themselves. A long
    // release keeps the first two seconds in the read-outs, which are those of an offline render.
    TessikTest::CPaceClock still;
    System::CWorkerThreadsPool pool(1, 0.5f), offlinePool(1, 0.5f);
    CVarnoluxPro render, offline;
    render.SetWorkerPool(&pool);
    offline.SetWorkerPool(&offlinePool);
    for (CVarnoluxPro* filter : {&render, &offline}) {
        Prepare(*filter);
        CFilterProperties values;
        values.LoadDefaults(*filter);
        values.GetParamsValues().SetValue(kRelease, 5000);
        values.ClearDirty();
        values.GetDirty(Audio::DSP::kParamsKind).Get(kRelease).SetDirty();
        filter->ApplyInputValues(values);
    }
    std::vector<float> samples(512);
    CAudioStream stream(samples.data(), 512);
    CAudioStreams streams(1, &stream, false);
    for (long b = 0, phase = 0; b < 200; ++b) {
        for (int i = 0; i < 512; ++i, ++phase)
            samples[static_cast<std::size_t>(i)] =
                static_cast<float>(0.5 * std::exp(-phase / 8000.0) * std::sin(2 * kPi * 41.3 * phase / 2048) +
                                   0.05 * std::sin(2 * kPi * 90.7 * phase / 2048));
        CFilterProcessData block;
        block.inputs = &streams;
        block.sampleCount = 512;
        render.Process(block);
        block.offline = true;
        offline.Process(block);
        for (CVarnoluxPro* filter : {&render, &offline}) {
            filter->UpdateOutputValues();
            filter->UpdateOutputCurves();
        }
    }
    for (int i = 0; i < CVarnoluxPro::kOutputsCount; ++i)
        EXPECT_EQ(render.GetOutputParamsValues().GetValue(i), offline.GetOutputParamsValues().GetValue(i)) << i;
    EXPECT_GT(render.GetOutputParamsValues().GetValue(0), 10.0) << "the tones were measured";
}

TEST(VarnoluxProThreads, BlocksNotTakenByTheNextBlockWakeAFreeThreadBesideABusyOne)
{
    // A block's run waits for a pool thread that is awake; when that thread stays busy with another task,
    // the next block finds the first not taken and wakes a free thread, which analyses them.
    CBlockedPool blocked(2);
    CVarnoluxPro filter;
    filter.SetWorkerPool(&blocked.pool);
    blocked.Block();
    Prepare(filter);
    CAudioThread audio(filter);
    EXPECT_TRUE(audio.WaitForSpectrum());
}

TEST(VarnoluxProThreads, ReadersKeepClonedCurvesWhileTheWorkerReplacesThem)
{
    System::CWorkerThreadsPool pool(1, 0.5f);
    CVarnoluxPro filter;
    filter.SetWorkerPool(&pool);
    Prepare(filter);
    CAudioThread audio(filter);

    std::mutex handOver;
    std::condition_variable arrived;
    std::vector<std::unique_ptr<Math::IFunction>> clones;
    bool done = false;
    int evaluated = 0;
    std::thread reader([&] {
        std::unique_lock<std::mutex> lock(handOver);
        while (!done || !clones.empty()) {
            arrived.wait_for(lock, kGenerous, [&] { return done || !clones.empty(); });
            std::vector<std::unique_ptr<Math::IFunction>> taken;
            taken.swap(clones);
            lock.unlock();
            for (auto& curve : taken)
                for (double x = 0; x < 22000; x += 500)
                    if (std::isfinite((*curve)(x)))
                        ++evaluated;
            lock.lock();
        }
    });

    int published = 0;
    // On a loaded machine the worker may get no processor for many blocks: bounded by time, not blocks.
    const auto deadline = std::chrono::steady_clock::now() + kGenerous;
    while (published < 20 && std::chrono::steady_clock::now() < deadline) {
        audio.ProcessBlock();
        if (audio.Publish()) {
            ++published;
            std::lock_guard<std::mutex> lock(handOver);
            for (int c = 0; c < 3; ++c)
                clones.emplace_back(filter.GetOutputCurvesValues().GetValue(c).Clone());
            arrived.notify_one();
        }
        std::this_thread::yield();
    }
    {
        std::lock_guard<std::mutex> lock(handOver);
        done = true;
        arrived.notify_one();
    }
    reader.join();
    EXPECT_EQ(published, 20);
    EXPECT_EQ(evaluated, published * 3 * 44);
}

TEST(VarnoluxProThreads, AStereoBlockWakesThePoolForTheFramesOfBothChannels)
{
    // At a live host's pace: a second between two readings of the pace clock.
    TessikTest::CPaceClock live(1000000000);
    System::CWorkerThreadsPool pool(2, 0.5f);
    CStereoVarnoluxPro analyser;
    analyser.GetLeftFilter().SetWorkerPool(&pool);
    analyser.GetRightFilter().SetWorkerPool(&pool);
    Prepare(analyser);
    // Sines on bins 30 and 60 of the 2048-point frame; the frame completes with the fourth block.
    CStreamChannels in(2, 512);
    auto inputs = in.View();
    for (int b = 0, phase = 0; b < 4; ++b) {
        for (int i = 0; i < 512; ++i, ++phase) {
            in.buffers[0][i] = static_cast<float>(std::sin(2 * kPi * 30 * phase / 2048));
            in.buffers[1][i] = static_cast<float>(std::sin(2 * kPi * 60 * phase / 2048));
        }
        CFilterProcessData block;
        block.inputs = &inputs;
        block.sampleCount = 512;
        analyser.Process(block);
        // Paced by the work, as real time paces it: the next block sees what the last run expects.
        ASSERT_TRUE(pool.WaitUntilIdle(60000));
    }
    analyser.UpdateOutputValues();
    const double bin = 44100.0 / 2048;
    EXPECT_NEAR(analyser.GetOutputParamsValues().GetValue(0), 30 * bin, 2 * bin);
    EXPECT_NEAR(analyser.GetOutputParamsValues().GetValue(CVarnoluxPro::kOutputsCount), 60 * bin, 2 * bin);
}

// Analysers of one size share the buffers their frames are transformed in: many of them at once on as many
// threads, more than there are shared buffers, in stretches that window the history and in whole frames,
// give the spectra of one analyser alone to the bit.
TEST(VarnoluxProThreads, AnalysersOfOneSizeOnManyThreadsGiveTheSpectraOfOneAlone)
{
    constexpr int kSize = 2048;
    constexpr int kThreads = 6;
    std::vector<float> samples(static_cast<size_t>(kSize) * 48);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(0.37 * static_cast<double>(i)) * 0.5 + std::sin(0.0131 * i * i));
    const auto analyse = [&](CSpectrumAnalyzer& analyzer, int stretch) {
        analyzer.SetFloor(-200);
        analyzer.Setup(48000, kSize, 0, 300, 1, 22000);
        analyzer.SetPeakDecay(1e-4);
        for (std::size_t done = 0; done < samples.size(); done += static_cast<std::size_t>(stretch)) {
            analyzer.ProcessSamples(samples.data() + done, 1, stretch);
            analyzer.UpdateSpectra();
        }
    };
    const int stretches[] = {512, kSize};
    CSpectrumAnalyzer alone[2];
    for (int k = 0; k < 2; ++k)
        analyse(alone[k], stretches[k]);

    std::vector<std::unique_ptr<CSpectrumAnalyzer>> analyzers;
    for (int t = 0; t < kThreads; ++t)
        analyzers.push_back(std::make_unique<CSpectrumAnalyzer>());
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // All start together, so that their frames overlap; not longer than the generous bound.
            ready.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + kGenerous;
            while (ready.load() < kThreads && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            analyse(*analyzers[t], stretches[t % 2]);
        });
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        const CSpectrumAnalyzer& a = *analyzers[t];
        const CSpectrumAnalyzer& b = alone[t % 2];
        const CSpectrumCurve* pairs[][2] = {{&a.GetInstantSpectrum(), &b.GetInstantSpectrum()},
                                            {&a.GetMaximumSpectrum(), &b.GetMaximumSpectrum()},
                                            {&a.GetAverageSpectrum(), &b.GetAverageSpectrum()}};
        for (const auto& pair : pairs) {
            const auto& x = pair[0]->GetTable();
            const auto& y = pair[1]->GetTable();
            ASSERT_EQ(x.GetCount(), y.GetCount());
            EXPECT_EQ(std::memcmp(x.GetValues(), y.GetValues(), sizeof(double) * (x.GetCount() + 3)), 0) << t;
        }
    }
}
