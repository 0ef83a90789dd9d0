// The work of one plug-in instance on the message-loop thread and in the editor's idle: the idle path that
// takes processing over when the host stops calling, the preset requests MIDI raised, and the collection of
// the input values the audio thread retired. Also the main-thread invoker that requests are posted to.
#pragma once

#include "core/Command.h"
#include "core/MessageLoop.h"
#include "plugin/PluginCoreObjects.h"
#include "plugin/PluginTimers.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Tessik::GUI {
class CMainThreadInvoker;
}

namespace Tessik::Audio::Plugin {

class CPluginTimerWork
{
public:
    // Binds the main-thread invoker to the creating thread. stateLoading is true while a state is restored;
    // reInit prepares the filter again, presetRequests applies what MIDI asked of the presets.
    CPluginTimerWork(const CPluginCoreObjects& core, const std::atomic<bool>& stateLoading, Core::ICommand& reInit,
                     Core::ICommand& presetRequests);
    CPluginTimerWork(const CPluginTimerWork&) = delete;
    CPluginTimerWork& operator=(const CPluginTimerWork&) = delete;
    ~CPluginTimerWork();

    // The collection timer, when the filter has input items; the values of custom properties belong to
    // this thread when the options collect them on the user-interface thread.
    void StartCollection();
    // The idle and the requests timers, woken by the audio thread's requests.
    void StartBlockTimers();
    // Waits for a run in progress; nothing runs afterwards.
    void Stop();
    // The last collection, on this thread whatever the options say, then the invoker and the loop go.
    void Release();

    // The command the idle path runs after it published outputs; null stops the idle path.
    void SetOutputsUpdatedCommand(Core::ICommand* command) { m_outputsUpdatedCommand = command; }

    // The timer works, public for tests that drive them without the message-loop thread. The idle timer
    // takes processing over once no block came for the take-over time; the loop runs it only when that is
    // due or the bypass manager asks for a preparation, and every tick while the idle path works.
    void OnIdleTimer();
    void OnRequestsTimer();
    void OnGCTimer();
    // The editor's idle command, on its thread: the main-thread invoker moves there the first time.
    void OnGUIIdle();
    Core::ICommand& GetGUIIdleCommand() { return m_guiIdleCommand; }

    // Ticks of the idle path's period after which it takes over (1.5 s without a block).
    static constexpr int kIdleTicksBeforeTakeOver = 30;
    static constexpr int kIdleTickMs = 50;
    // The clock that times the take-over; tests hand in their own. Not owned; null takes the system's.
    void SetIdleClock(const System::IPerformanceCounter* clock);

    // The process-wide message loop the timers run on; null when it could not start.
    System::CMessageLoop* GetMessageLoop() { return m_timers.GetLoop(); }
    System::ITimerProvider* GetTimerProvider() { return GetMessageLoop(); }
    System::IThreadInvoker* GetMainThreadInvoker() const;
    GUI::CMainThreadInvoker* GetMainThreadInvokerObject() const { return m_mainThreadInvoker.get(); }

private:
    void StartTimer(CPluginTimers::ETimer timer, void (CPluginTimerWork::*method)(), int periodMs);
    // The loop's run of the idle timer: the tick, then when the next one is due.
    void RunIdleTimer();
    void RunIdleOutputPath();
    std::int64_t TakeOverTime() const;
    void CollectCustomPropertiesHere();

    const CPluginCoreObjects& m_core;
    const std::atomic<bool>& m_stateLoading;
    Core::ICommand& m_reInit;
    Core::ICommand& m_presetRequests;
    CPluginTimers m_timers;
    std::unique_ptr<GUI::CMainThreadInvoker> m_mainThreadInvoker;
    bool m_mainThreadInvokerAttached = false;
    std::mutex m_idleTickLock;
    // Read by the idle timer on the message-loop thread.
    std::atomic<Core::ICommand*> m_outputsUpdatedCommand{nullptr};
    Core::TCommand<CPluginTimerWork> m_guiIdleCommand{this, &CPluginTimerWork::OnGUIIdle};
    Core::TCommand<CPluginTimerWork> m_customPropertyGCCommand{this, &CPluginTimerWork::CollectCustomPropertiesHere};
};

} // namespace Tessik::Audio::Plugin
