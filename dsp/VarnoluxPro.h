// The single-channel spectrum analyser. The audio thread only queues each block; a task of the shared
// worker pool analyses it and hands three frequencies and each spectrum curve that changed back under a
// short lock, which the publisher only try-locks: when busy, the results wait for the next publication. The
// plug-in core publishes them. Replaced curves are freed on the worker, never by the publisher.
#pragma once

#include "core/Command.h"
#include "core/PreciseCPUWatch.h"
#include "dsp/AsyncFilterQueue.h"
#include "dsp/BaseCoreDSPFilter.h"
#include "dsp/BlockPace.h"
#include "dsp/ParamsValues.h"
#include "dsp/VarnoluxAnalysis.h"
#include "math/EnvelopeTransformFunction.h"

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>

namespace PluginsFilters {

class CVarnoluxPro : public Tessik::Audio::DSP::CBaseCoreDSPFilter
{
public:
    using CFilterProcessData = Tessik::Audio::DSP::CFilterProcessData;
    using CFilterInitSetup = Tessik::Audio::DSP::CFilterInitSetup;
    using IConstFilterProperties = Tessik::Audio::DSP::IConstFilterProperties;

    static constexpr int kOutputsCount = 9;
    static constexpr int kCurvesCount = 3;
    // The note number of 22000 Hz, rounded: the ceiling of every pitch output.
    static const double kPitchCeiling;

    CVarnoluxPro();
    ~CVarnoluxPro() override;

    Tessik::Audio::DSP::IFilter* Clone() const override;
    const Tessik::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override;
    void ApplyInputValues(const IConstFilterProperties& values) override;
    const Tessik::Audio::DSP::IProcessInfo* GetDefaultIOConfiguration() const override;
    std::int32_t GetTailSize() const override { return m_tailSize.load(std::memory_order_relaxed); }
    void UpdateOutputValues() override;
    void UpdateOutputCurves() override;
    // The worker's results wait for the publication: the values and curves change only when it takes them.
    bool HasOutputsPending() const override
    {
        return m_valuesReady.load(std::memory_order_relaxed) || m_curvesReady.load(std::memory_order_relaxed);
    }
    // Changes whenever UpdateOutputValues took new values: equal readings mean equal output values.
    std::uint32_t GetOutputValuesRevision() const { return m_valuesRevision; }
    // Changes whenever UpdateOutputCurves replaced the curves and flagged them.
    std::uint32_t GetOutputCurvesRevision() const { return m_curvesRevision; }
    const Tessik::Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return m_outputs; }
    const Tessik::Containers::IConstValueVector<const Tessik::Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curves;
    }
    Tessik::Containers::IVector<Tessik::Core::IDirty>& GetOutputCurvesDirty() override { return m_curvesDirty; }

    void Init(const CFilterInitSetup& setup, bool changed) override;
    using Tessik::Audio::DSP::CBaseCoreDSPFilter::Init;
    bool OnProcess(const CFilterProcessData& block) override;
    bool SkipSamples(std::int32_t n) override;
    bool OnReset() override;
    // Any thread, the processing one included: the channel now carries another signal. The worker starts the
    // held peak and the average again from its next frame, as after a reset it starts the smoothing.
    void RequestRestart();

    // The worker's run: analyse what is pending and hand the results over.
    void RunAnalysis();

    // 69 for 440 Hz, clamped to [0, 137]; fractional.
    static double FrequencyToPitch(double frequency);

    class CSpectrumStore;

    // For tests and the stereo wrappers: the queue's worker pool, null for the shared one. Takes effect at
    // the next Init.
    void SetWorkerPool(Tessik::System::CWorkerThreadsPool* pool) { m_pool = pool; }
    const Tessik::Math::IFunction& GetEmptyCurve() const { return *m_emptyCurve; }
    // For tests, process-wide: the clock the pace of blocks is read on, counting nanoseconds; null for the
    // system's monotonic clock.
    static void SetPaceClock(const Tessik::System::IPerformanceCounter* clock);

    // Wakes the workers of both analysers of a pair for what their blocks held back (see HoldWake): both
    // tasks pending before one signal, so that a block of each channel costs one wake.
    static void WakeHeld(CVarnoluxPro& first, CVarnoluxPro& second);
    // Processing thread: while held, a wake that is due waits for WakeHeld.
    void HoldWake(bool hold) { m_holdWake = hold; }

    // Processing thread: where the next block's samples of the analysed channel go when the caller writes
    // them in place (null when the queue cannot take them so: the block then comes with its samples).
    // The caller writes them and commits, then the block's Process counts them as queued, then
    // EndBlockInPlace ends the hand-over.
    // Not while blocks come as a render: a block of the offline path may wait for the worker, which takes the
    // lock that a block written in place holds.
    bool CanTakeBlockInPlace(int sampleCount) const
    {
        return !m_inPlace && !m_pace.IsRender() && m_queue.CanTakeBlockInPlace(sampleCount);
    }
    // Processing thread, ahead of a block: the lines the block reads of this analyser and of its queue.
    void PrefetchBlockState() const
    {
        __builtin_prefetch(&m_curvesReady);
        __builtin_prefetch(&m_offline);
        m_queue.PrefetchBlockState();
    }
    float* BeginBlockInPlace(int sampleCount);
    void CommitBlockInPlace();
    void EndBlockInPlace();

private:
    CVarnoluxPro(const CVarnoluxPro& other);
    CVarnoluxPro& operator=(const CVarnoluxPro&) = delete;

    void Construct();
    void UpdatePitchTransforms(const IConstFilterProperties& values);
    void ApplySettings(const Tessik::Containers::IConstValueVector<double>& values);
    static void ReleaseCurve(void* curve);
    // A curve for publication over a stored table of the same size, which the caller fills.
    Tessik::Math::IFunction* PublishedTable(const CSpectrumCurve& like, CSpectrumCurve*& table);
    // Processing thread: queued for a block, silence or a reset, which the worker must take in order;
    // else for something that may wait for the worker's next run (replaced curves to release). Without
    // wake, the worker is only marked pending: it takes what is queued with the next run a wake brings.
    void SignalWorker(bool queued, bool wake);
    // Processing thread, after a block was queued: whether the worker must run for it, because a frame ends
    // in what it has not taken, where it is not known, or the next block of this length might not fit.
    bool IsWorkDue(int blockSize) const;
    // Worker: where its next frame ends, in the queue's count of samples.
    void PublishFramePlace();
    void Analyse();
    // Processing thread: raises a reset request for each reset switch that changed.
    void FollowResets(const Tessik::Audio::DSP::IConstFilterProperties& values);
    // Processing thread, as a block or a skip of sampleCount samples arrives: whether it takes the offline
    // path, because the host says it renders offline or because its blocks come as a render.
    bool FollowPace(int sampleCount, bool hostOffline);
    // Any thread: whether the worker's results wait, because blocks the host did not say are offline came as
    // a render's since the start and their pace is not judged yet, or were judged a render at a block written
    // in place, whose next block takes the offline path. A render's read-outs are then those of the offline
    // path from its first block on, whatever the worker did meanwhile: until then they stay as they were.
    bool IsPublicationHeld() const;

    // What a block and a publication read come first, ahead of the queue: a block that starts cold reads them
    // in a line or two.
    // Set under the output lock; read first without it, so that a publication with nothing new takes no lock.
    std::atomic<bool> m_curvesReady{false};
    std::atomic<bool> m_valuesReady{false};
    std::atomic<bool> m_restartRequested{false};
    // A change of "Reset Peak" or "Reset Average" that a block saw, for the worker: the queue keeps only the
    // latest values, and a press with its release between two runs of the worker would leave them unchanged.
    std::atomic<bool> m_resetPeakRequested{false};
    std::atomic<bool> m_resetAverageRequested{false};
    // Processing thread: count the publications that took new values, and those that took new curves.
    std::uint32_t m_valuesRevision = 0;
    std::uint32_t m_curvesRevision = 0;
    // Written by the worker, read after every block.
    std::atomic<std::int32_t> m_tailSize{0};
    // The worker's takes of what is queued, counted by the worker.
    std::atomic<std::uint32_t> m_workerTakes{0};
    // Written by the worker after each run: the queue's count of changes its take saw (high half), and the
    // queued sample count at which its next frame ends (low half).
    std::atomic<std::uint64_t> m_framePlace{0};
    // Processing thread: whether the reset switches were on in the last values a block saw.
    bool m_resetPeakSeen = false;
    bool m_resetAverageSeen = false;
    bool m_holdWake = false;
    // Between BeginBlockInPlace and EndBlockInPlace; committed: the coming block's samples are queued.
    bool m_inPlace = false;
    bool m_inPlaceCommitted = false;
    bool m_wakeHeld = false;
    // Whether every wake held may wait for a pool thread that is awake.
    bool m_heldMayWait = true;
    // Processing thread: the worker's takes counted when queued work was last signalled.
    std::uint32_t m_takesAtSignal = 0;
    bool m_takesSignalled = false;
    // Written by the processing thread: whether the last block took the offline path (a host rendering
    // offline, or blocks that come as a render). Its blocks are then analysed before they return and
    // published without giving way to the worker, so that every render of the same audio gives the same
    // results.
    std::atomic<bool> m_offline{false};
    // Held by every analysis run: an offline block runs one itself, after any run of the worker in progress.
    std::mutex m_runLock;
    // Processing thread: the pace of the blocks, and whether the host said the last one was offline. Blocks
    // that come as a render take the offline path as well, whatever the host says: before the first judgment
    // the queue holds everything that arrives, so that no frame of a render is dropped.
    Tessik::Audio::DSP::CBlockPace m_pace;
    bool m_hostOffline = false;
    // Written by the processing thread: while held, the time on the pace clock until which the worker's
    // results wait (once it is past, the blocks stopped before they could be judged a render).
    static constexpr std::int64_t kNotHeld = std::numeric_limits<std::int64_t>::min();
    std::atomic<std::int64_t> m_heldUntil{kNotHeld};
    Tessik::Audio::DSP::CAsyncFilterQueue m_queue;
    Tessik::Core::TCommand<CVarnoluxPro> m_command{this, &CVarnoluxPro::RunAnalysis};
    CVarnoluxAnalysis m_analysis;
    // Published curves (guarded by the output lock): a curve object or the empty curve.
    Tessik::Containers::TPointersValueVector<Tessik::Math::IFunction> m_curves{kCurvesCount};
    Tessik::Audio::DSP::CDirtyFlags m_curvesDirty{kCurvesCount};
    Tessik::Audio::DSP::CParamsValues m_outputs{kOutputsCount};
    // Guarded by the output lock.
    double m_results[3] = {0, 0, 0};
    // Null where no curve waits: the next publication replaces only the others.
    std::unique_ptr<Tessik::Math::IFunction> m_unpublished[kCurvesCount];
    // The owners of the published curves; null where the empty curve is published.
    std::unique_ptr<Tessik::Math::IFunction> m_published[kCurvesCount];
    // Worker only: the table of each curve last handed over, which lives as long as it is pending or
    // published, so until the worker hands over the next one; and whether the next frame hands over all.
    const CSpectrumCurve* m_handedOver[kCurvesCount] = {nullptr, nullptr, nullptr};
    bool m_handOverAll = true;
    // Worker only: the point count the store holds curves for.
    int m_preparedPoints = 0;
    Tessik::Audio::DSP::Functions::CEnvelopeTransformFunction m_pitchTransforms[3];
    std::unique_ptr<Tessik::Math::IFunction> m_emptyCurve;
    // The rate the worker analyses at, set while no run is in progress.
    double m_workerSampleRate = 0;
    Tessik::System::CWorkerThreadsPool* m_pool = nullptr;
    // Shared with the published curves, which may outlive the analyser.
    std::shared_ptr<CSpectrumStore> m_store;
};

} // namespace PluginsFilters
