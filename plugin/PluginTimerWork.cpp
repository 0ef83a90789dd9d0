#include "plugin/PluginTimerWork.h"

#include "core/Thread.h"
#include "core/ThreadInvokerWindows.h"

#include <algorithm>
#include <climits>

namespace Tessik::Audio::Plugin {

namespace {

template <class Factories>
void CollectRetired(Factories& factories)
{
    for (int i = 0; i < factories.GetCount(); ++i) {
        auto& factory = factories.GetFactory(i);
        Core::CLockGuard guard(factory.GetRetireLock());
        factory.CollectRetiredValues();
    }
}

} // namespace

CPluginTimerWork::CPluginTimerWork(const CPluginCoreObjects& core, const std::atomic<bool>& stateLoading,
                                   Core::ICommand& reInit, Core::ICommand& presetRequests)
    : m_core(core), m_stateLoading(stateLoading), m_reInit(reInit), m_presetRequests(presetRequests),
      m_mainThreadInvoker(std::make_unique<GUI::CMainThreadInvoker>())
{
    m_mainThreadInvoker->BindToCurrentThread();
}

CPluginTimerWork::~CPluginTimerWork() = default;

void CPluginTimerWork::StartTimer(CPluginTimers::ETimer timer, void (CPluginTimerWork::*method)(), int periodMs)
{
    if (m_timers.GetLoop() != nullptr)
        m_timers.Start(timer, std::make_unique<Core::TCommand<CPluginTimerWork>>(this, method), periodMs);
}

void CPluginTimerWork::StartCollection()
{
    CInputHandOver& inputs = m_core.handOver;
    if (inputs.GetStrings().GetCount() + inputs.GetCurves().GetCount() + inputs.GetSurfaces().GetCount() +
            inputs.GetCustomProperties().GetCount() ==
        0)
        return;
    if (m_core.description.GetOptions().collectCustomPropertiesOnUIThread)
        for (int i = 0; i < inputs.GetCustomProperties().GetCount(); ++i)
            inputs.GetCustomProperties().GetFactory(i).SetOwnerThread(System::CThread::GetCurrentThreadId());
    StartTimer(CPluginTimers::kGC, &CPluginTimerWork::OnGCTimer, 100);
}

void CPluginTimerWork::StartBlockTimers()
{
    StartTimer(CPluginTimers::kIdle, &CPluginTimerWork::RunIdleTimer, kIdleTickMs);
    StartTimer(CPluginTimers::kRequests, &CPluginTimerWork::OnRequestsTimer, 50);
    // Requests raised on the audio thread wake their timers: nothing polls for them.
    if (System::CTimerTrigger* trigger = m_timers.MakeTriggered(CPluginTimers::kIdle, false))
        m_core.bypassManager.SetPreparationRequestedCommand(trigger);
    if (System::CTimerTrigger* trigger = m_timers.MakeTriggered(CPluginTimers::kRequests, true))
        m_core.midiMapping.SetRequestRaisedCommand(trigger);
}

void CPluginTimerWork::Stop()
{
    m_core.bypassManager.SetPreparationRequestedCommand(nullptr);
    m_core.midiMapping.SetRequestRaisedCommand(nullptr);
    m_timers.Stop();
    m_outputsUpdatedCommand = nullptr;
}

void CPluginTimerWork::Release()
{
    // The last collection runs here, whatever thread the values usually go back to.
    CAudioPluginOptions& options = m_core.description.GetOptions();
    const bool collectOnUIThread = options.collectCustomPropertiesOnUIThread;
    options.collectCustomPropertiesOnUIThread = false;
    OnGCTimer();
    options.collectCustomPropertiesOnUIThread = collectOnUIThread;
    m_mainThreadInvoker.reset();
    m_timers.ReleaseLoop();
}

System::IThreadInvoker* CPluginTimerWork::GetMainThreadInvoker() const
{
    return m_mainThreadInvoker.get();
}

std::int64_t CPluginTimerWork::TakeOverTime() const
{
    return m_core.block.blockClock.Counts(std::int64_t(kIdleTicksBeforeTakeOver) * kIdleTickMs);
}

void CPluginTimerWork::RunIdleOutputPath()
{
    m_core.handOver.HandOverIdle();
    if (m_core.block.hasDSPState) {
        Core::CLockGuard guard(m_core.block.dspStateLock);
        m_core.filter->UpdateOutputsInAudioThread();
    }
    DSP::IOutputDataSync& sync = m_core.block.GetActiveOutputDataSync();
    if (sync.IsDue()) {
        sync.ResetCounter();
        m_core.filter->UpdateOutputValues();
        if (Core::ICommand* command = m_outputsUpdatedCommand.load())
            command->Execute();
        m_core.outputs.PublishOrRetryLater();
    }
    m_core.outputs.RetryPending();
}

void CPluginTimerWork::OnIdleTimer()
{
    // One tick at a time, whoever calls it.
    std::unique_lock<std::mutex> tick(m_idleTickLock, std::try_to_lock);
    if (!tick.owns_lock())
        return;
    CBlockState& block = m_core.block;
    // The filter's latency grew past what the bypass path was prepared for: prepare again, here, where
    // allocating is allowed (the audio thread waits for the processing lock meanwhile).
    if (block.initialised && m_core.bypassManager.TakePreparationRequest())
        m_reInit.Execute();
    if (m_outputsUpdatedCommand == nullptr || !block.initialised || m_stateLoading)
        return;
    if (block.processing.Get() && block.blockClock.Elapsed() >= TakeOverTime() && block.processing.TryLock()) {
        // Looked at again under the lock: a block that began meanwhile keeps processing with the host.
        if (block.blockClock.Elapsed() >= TakeOverTime())
            block.processing.Set(false);
        block.processing.Unlock();
    }
    if (block.processing.Get() || !block.processing.TryLock())
        return;
    if (block.processing.Get()) {
        block.processing.Unlock();
        return;
    }
    // The end of a block as if 50 ms of audio had passed.
    const int blockLength = static_cast<int>(m_core.audio.sampleRate.GetValue() * 0.05);
    block.AdvanceOwnOutputSync(blockLength);
    m_core.midiMapping.CountDownMIDIGestures(blockLength);
    RunIdleOutputPath();
    block.processing.Unlock();
}

void CPluginTimerWork::RunIdleTimer()
{
    OnIdleTimer();
    const CBlockState& block = m_core.block;
    if (m_timers.GetStartedLoop() == nullptr || !block.initialised || m_stateLoading ||
        m_outputsUpdatedCommand == nullptr || !block.processing.Get())
        return; // the period stands: the idle path works, or the loop waits for a preparation
    // While blocks come there is nothing to poll: the next look is when the take-over would be due, and the
    // bypass manager's request raises the trigger. A block meanwhile moves that look on again.
    const std::int64_t frequency = block.blockClock.Frequency();
    const std::int64_t left = TakeOverTime() - block.blockClock.Elapsed();
    const std::int64_t ms = std::clamp<std::int64_t>((left * 1000 + frequency - 1) / frequency, 1, INT_MAX);
    m_timers.Delay(CPluginTimers::kIdle, static_cast<int>(ms));
}

void CPluginTimerWork::SetIdleClock(const System::IPerformanceCounter* clock)
{
    m_core.block.blockClock.SetClock(clock);
}

void CPluginTimerWork::OnRequestsTimer()
{
    // Requests that must run on the main-thread invoker's thread are posted there by the call itself.
    m_presetRequests.Execute();
}

void CPluginTimerWork::CollectCustomPropertiesHere()
{
    const unsigned thread = System::CThread::GetCurrentThreadId();
    CCustomPropertyInputFactories& properties = m_core.handOver.GetCustomProperties();
    for (int i = 0; i < properties.GetCount(); ++i) {
        auto& factory = properties.GetFactory(i);
        Core::CLockGuard guard(factory.GetRetireLock());
        factory.SetOwnerThread(thread);
        factory.CollectRetiredValues();
    }
}

void CPluginTimerWork::OnGUIIdle()
{
    if (!m_mainThreadInvokerAttached && m_mainThreadInvoker) {
        m_mainThreadInvokerAttached = true;
        m_mainThreadInvoker->BindToCurrentThread();
    }
    const bool invokerWindow = m_mainThreadInvoker && m_mainThreadInvoker->HasWindow();
    const CAudioPluginOptions& options = m_core.description.GetOptions();
    if (options.collectCustomPropertiesOnUIThread && !invokerWindow)
        CollectCustomPropertiesHere();
    if (options.applyPresetRequestsThroughMainThread && !invokerWindow)
        m_presetRequests.Execute();
}

void CPluginTimerWork::OnGCTimer()
{
    CInputHandOver& inputs = m_core.handOver;
    CollectRetired(inputs.GetStrings());
    CollectRetired(inputs.GetCurves());
    CollectRetired(inputs.GetSurfaces());
    // Custom property values may belong to the user-interface thread (hosted plug-ins), which then frees
    // them itself.
    if (m_core.description.GetOptions().collectCustomPropertiesOnUIThread) {
        if (m_mainThreadInvoker && inputs.GetCustomProperties().GetCount() > 0)
            m_mainThreadInvoker->InvokeAsync(&m_customPropertyGCCommand, false);
        return;
    }
    CollectRetired(inputs.GetCustomProperties());
}

} // namespace Tessik::Audio::Plugin
