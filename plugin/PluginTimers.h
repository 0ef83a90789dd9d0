// The timers of one plug-in instance on the message-loop thread that every instance of the process shares,
// and the clock that times the idle path's take-over: each block marks it, the idle timer asks how long ago.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/MessageLoop.h"
#include "core/PreciseCPUWatch.h"
#include "core/SingletonInstance.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Tessik::Audio::Plugin {

class CAudioPluginInternalsBase;

// When the last block came, on a clock that tests replace.
class CBlockClock
{
public:
    // A block or a preparation: the take-over counts from here. Called on the audio thread.
    void Mark() { m_lastBlock.store(m_clock.load()->GetCount(), std::memory_order_relaxed); }
    // Not owned; null takes the system's.
    void SetClock(const System::IPerformanceCounter* clock);
    // Counts of the clock since the last block.
    std::int64_t Elapsed() const;
    std::int64_t Frequency() const;
    // Counts of the clock in ms milliseconds.
    std::int64_t Counts(std::int64_t ms) const { return ms * Frequency() / 1000; }

private:
    std::atomic<const System::IPerformanceCounter*> m_clock{&System::GetSystemPerformanceCounter()};
    // The clock's count at the last block.
    std::atomic<std::int64_t> m_lastBlock{0};
};

class CPluginTimers
{
public:
    using CMessageLoopHandle =
        System::TSingletonInstance<System::CMessageLoopThread, CAudioPluginInternalsBase, System::CCriticalSection>;
    enum ETimer
    {
        kGC,
        kIdle,
        kRequests,
        kTimersCount
    };

    CPluginTimers() = default;
    CPluginTimers(const CPluginTimers&) = delete;
    CPluginTimers& operator=(const CPluginTimers&) = delete;
    ~CPluginTimers() { Stop(); }

    // The shared loop, started on first use; null when it could not start.
    System::CMessageLoop* GetLoop() { return m_messageLoop.Acquire(); }
    System::CMessageLoop* GetStartedLoop() const { return m_messageLoop.Get(); }
    // Runs command every periodMs on the loop; nothing when the loop could not start.
    void Start(ETimer timer, std::unique_ptr<Core::ICommand> command, int periodMs);
    // Lets the timer's trigger run a started timer at each raise; a dormant one runs only then. The trigger
    // to raise, null when the timer does not run.
    System::CTimerTrigger* MakeTriggered(ETimer timer, bool dormant);
    // The next run in ms, whatever the period.
    void Delay(ETimer timer, int ms);
    // Waits for a run in progress.
    void Stop();
    // This instance's share of the loop.
    void ReleaseLoop() { m_messageLoop.Release(); }
    CMessageLoopHandle& GetLoopHandle() { return m_messageLoop; }

private:
    CMessageLoopHandle m_messageLoop;
    std::array<std::unique_ptr<Core::ICommand>, kTimersCount> m_commands;
    // Raised on the audio thread by the bypass manager and by MIDI requests (the GC timer has none).
    std::array<System::CTimerTrigger, kTimersCount> m_triggers;
};

} // namespace Tessik::Audio::Plugin
