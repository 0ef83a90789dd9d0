#include "core/MessageLoop.h"

#include "core/FutexWord.h"
#include "core/Lock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace Tessik::System {

// The caller of a synchronous Invoke waits on this, on its own stack.
struct CMessageLoop::CSyncWait
{
    CEvent done{false};
    bool ran = false;
};

struct CMessageLoop::CPending
{
    CPending(Core::ICommand* pending, bool owned, CSyncWait* waiter) : command(pending, owned), wait(waiter) {}
    Core::TOwnership<Core::ICommand> command;
    CSyncWait* wait;
};

// Everything but the last field is guarded by the timer lock. Shared, so that an entry stopped during its
// run stays valid until the run returns. Plain counts rather than a stopwatch and an event: a tick of the
// loop reads the clock once per scan and once per run, and finishing a run costs no lock of its own.
struct CMessageLoop::CTimerEntry
{
    std::int64_t start = 0; // the counter when the period last began
    std::int64_t period = 0;
    std::int64_t next = 0; // the wait from start to the next run: the period, or a delay once
    bool dormant = false;  // runs only when its trigger is raised
    CTimerTrigger* trigger = nullptr;
    Core::ICommand* command = nullptr;
    bool queued = false; // among the due entries, not scanned until it has run
    bool running = false;
    // Loop thread only: a command stopped by its own run with destroyCommand, deleted once the run returns.
    std::unique_ptr<Core::ICommand> destroyAfterRun;
};

// A flag word the loop sleeps on. A poll is one atomic exchange and never enters the kernel, and a wake
// while the loop runs is a store: only a loop asleep on the word costs a system call to wake.
class CMessageLoop::CWakeEvent : public IWakeSource
{
public:
    void Wake() override
    {
        if (m_word.Value().exchange(1) == 0)
            m_word.WakeOne();
    }
    bool WaitForWake(int timeoutMs) override
    {
        const CWaitDeadline deadline(timeoutMs);
        for (;;) {
            if (m_word.Value().exchange(0) != 0)
                return true;
            const int left = deadline.Left();
            if (left == 0)
                return false;
            m_word.WaitWhile(0, left);
        }
    }

private:
    CFutexWord m_word{0};
};

void CTimerTrigger::Raise()
{
    // The loop takes the flag before it runs the command, so that a raise during the run runs it again.
    if (m_raised.exchange(true))
        return;
    if (CMessageLoop::IWakeSource* wake = m_wake.load())
        wake->Wake();
}

CMessageLoop::CMessageLoop() : CMessageLoop(nullptr, nullptr)
{
}

CMessageLoop::CMessageLoop(const IPerformanceCounter* counter, IWakeSource* wakeSource)
    : m_ownWake(wakeSource == nullptr ? std::make_unique<CWakeEvent>() : nullptr),
      m_wake(wakeSource != nullptr ? wakeSource : m_ownWake.get()),
      m_thread(new Core::TCommand<CMessageLoop>(this, &CMessageLoop::Body), true, false),
      m_counter(counter != nullptr ? counter : &GetSystemPerformanceCounter()), m_timerSerializer(this, true)
{
    if (m_counter->GetFrequency(&m_frequency) == 0 || m_frequency <= 0)
        m_frequency = 1;
}

CMessageLoop::~CMessageLoop()
{
    if (IsInvokerThread()) {
        // Destroyed by a command it runs: the loop thread ends on its own once the command returns.
        *m_alive = false;
        m_running = false;
    } else {
        Stop();
        m_thread.Wait(-1);
    }
    ReleaseWaitingCallers();
    std::deque<std::unique_ptr<CPending>> pending;
    {
        Core::CLockGuard guard(m_queueLock);
        pending.swap(m_pending);
        m_pendingCount = 0;
    }
    // Owned commands are deleted outside the lock, none is run.
    pending.clear();
    Core::CLockGuard guard(m_timerLock);
    m_due.clear();
    for (const auto& entry : m_timers)
        if (entry->trigger != nullptr)
            entry->trigger->m_wake.store(nullptr);
    m_timers.clear();
}

bool CMessageLoop::Start(float priority)
{
    if (IsInvokerThread()) {
        // A command that stopped its own loop starts it again before the loop has ended.
        m_running = true;
        return true;
    }
    if (m_started && m_running)
        return true;
    // A loop thread that is ending finishes first.
    m_thread.Wait(-1);
    m_running = true;
    if (!m_thread.Start(priority) && m_thread.GetThreadId() == 0) {
        m_running = false;
        return false;
    }
    m_startedEvent.Wait(-1);
    return true;
}

void CMessageLoop::Stop()
{
    if (!m_started)
        return;
    m_running = false;
    m_wake->Wake();
    if (!IsInvokerThread() && m_loopThreadId != 0)
        m_thread.Wait(-1);
}

bool CMessageLoop::Invoke(Core::ICommand* command, bool destroyAfter)
{
    if (IsInvokerThread()) {
        const std::unique_ptr<Core::ICommand> owned = Core::AdoptIfOwned(command, destroyAfter);
        if (command != nullptr)
            command->Execute();
        return true;
    }
    CSyncWait wait;
    {
        Core::CLockGuard guard(m_queueLock);
        if (!m_acceptsWaiting || !m_running)
            return false;
        m_pending.push_back(std::make_unique<CPending>(command, destroyAfter, &wait));
        m_pendingCount = m_pending.size();
        // Woken under the lock: the loop cannot take the command, which may destroy the loop, before the
        // wake has finished with it.
        m_wake->Wake();
    }
    wait.done.Wait(-1);
    return wait.ran;
}

bool CMessageLoop::InvokeAsync(Core::ICommand* command, bool destroyAfter)
{
    {
        Core::CLockGuard guard(m_queueLock);
        m_pending.push_back(std::make_unique<CPending>(command, destroyAfter, nullptr));
        m_pendingCount = m_pending.size();
        m_wake->Wake();
    }
    return true;
}

bool CMessageLoop::IsInvokerThread() const
{
    return m_thread.IsCurrentThread();
}

bool CMessageLoop::StartTimer(int periodMs, Core::ICommand* command)
{
    periodMs = std::max(periodMs, kMinimumTimerPeriodMs);
    const std::int64_t period = ToCounts(periodMs);
    const std::int64_t now = m_counter->GetCount();
    {
        Core::CLockGuard guard(m_timerLock);
        auto found = FindTimer(command);
        if (found == m_timers.end()) {
            auto entry = std::make_shared<CTimerEntry>();
            entry->command = command;
            m_timers.push_back(std::move(entry));
            // Room for every timer to be due at once, so that a pass never allocates.
            m_due.reserve(m_timers.size());
            found = m_timers.end() - 1;
        } else if ((*found)->queued) {
            // A command never has two timers: restart the one it has.
            m_due.erase(std::find(m_due.begin(), m_due.end(), *found));
            (*found)->queued = false;
        }
        (*found)->period = period;
        (*found)->next = period;
        (*found)->dormant = false;
        (*found)->start = now;
        m_wake->Wake();
    }
    return true;
}

std::int64_t CMessageLoop::ToCounts(int ms) const
{
    return std::int64_t(ms) * m_frequency / 1000;
}

void CMessageLoop::DelayTimer(Core::ICommand* command, int delayMs)
{
    const std::int64_t now = m_counter->GetCount();
    Core::CLockGuard guard(m_timerLock);
    auto found = FindTimer(command);
    if (found == m_timers.end())
        return;
    CTimerEntry& entry = **found;
    if (entry.queued) {
        m_due.erase(std::find(m_due.begin(), m_due.end(), *found));
        entry.queued = false;
    }
    entry.dormant = delayMs < 0;
    if (!entry.dormant) {
        entry.start = now;
        entry.next = ToCounts(delayMs);
    }
    // The loop waits for what it knew before: it looks again.
    if (!IsInvokerThread())
        m_wake->Wake();
}

void CMessageLoop::SetTimerTrigger(Core::ICommand* command, CTimerTrigger* trigger)
{
    Core::CLockGuard guard(m_timerLock);
    auto found = FindTimer(command);
    if (found == m_timers.end())
        return;
    CTimerEntry& entry = **found;
    if (entry.trigger == trigger)
        return;
    if (entry.trigger != nullptr)
        entry.trigger->m_wake.store(nullptr);
    entry.trigger = trigger;
    if (trigger != nullptr) {
        trigger->m_wake.store(m_wake);
        // A raise before the attachment is not lost.
        if (trigger->m_raised.load())
            m_wake->Wake();
    }
}

std::vector<std::shared_ptr<CMessageLoop::CTimerEntry>>::iterator CMessageLoop::FindTimer(Core::ICommand* command)
{
    return std::find_if(m_timers.begin(), m_timers.end(),
                        [command](const std::shared_ptr<CTimerEntry>& entry) { return entry->command == command; });
}

void CMessageLoop::StopTimer(Core::ICommand* command, bool destroyCommand)
{
    std::shared_ptr<CTimerEntry> entry;
    bool running = false;
    {
        Core::CLockGuard guard(m_timerLock);
        auto found = FindTimer(command);
        if (found != m_timers.end()) {
            entry = *found;
            if (entry->trigger != nullptr)
                entry->trigger->m_wake.store(nullptr);
            entry->trigger = nullptr;
            if (entry->queued)
                m_due.erase(std::find(m_due.begin(), m_due.end(), entry));
            entry->queued = false;
            m_timers.erase(found);
            running = entry->running;
        }
    }
    const bool fromOwnCommand = running && IsInvokerThread();
    // Waited for outside the timer lock: the running command may itself want the timer lock.
    while (running && !fromOwnCommand) {
        int finished = 0;
        {
            Core::CLockGuard guard(m_timerLock);
            running = entry->running;
            finished = m_runsFinished.Value().load();
        }
        if (running)
            m_runsFinished.WaitWhile(finished);
    }
    std::unique_ptr<Core::ICommand> stopped = Core::AdoptIfOwned(command, destroyCommand);
    if (stopped != nullptr && fromOwnCommand)
        entry->destroyAfterRun = std::move(stopped);
}

void CMessageLoop::Body()
{
    // A command may destroy the loop: after each command the body looks at this before it touches
    // the loop again.
    const std::shared_ptr<std::atomic<bool>> alive = m_alive;
    m_loopThreadId = CThread::GetCurrentThreadId();
    {
        Core::CLockGuard guard(m_queueLock);
        m_acceptsWaiting = true;
    }
    m_started = true;
    m_startedEvent.Set();
    // The first pass looks at what was queued and started before the loop ran.
    m_waitTimeout = 0;
    for (;;) {
        m_wake->WaitForWake(m_waitTimeout);
        // Queued commands and due timers alternate one by one, so neither starves the other.
        while (m_running) {
            std::unique_ptr<CPending> pending;
            // A tick of the timers alone takes no queue lock. A command queued after this look wakes the
            // loop, so the next pass sees it.
            if (m_pendingCount.load() != 0) {
                Core::CLockGuard guard(m_queueLock);
                if (!m_pending.empty()) {
                    pending = std::move(m_pending.front());
                    m_pending.pop_front();
                    m_pendingCount = m_pending.size();
                }
            }
            const bool ranPending = pending != nullptr;
            if (pending) {
                RunPending(std::move(pending));
                if (!*alive)
                    return;
            }

            std::shared_ptr<CTimerEntry> entry;
            {
                Core::CLockGuard guard(m_timerLock);
                if (!m_due.empty()) {
                    entry = std::move(m_due.front());
                    m_due.erase(m_due.begin());
                    entry->queued = false;
                    entry->start = m_counter->GetCount(); // the period counts from this run
                    entry->next = entry->period;
                    // Taken before the run: a raise while it runs asks for another.
                    if (entry->trigger != nullptr)
                        entry->trigger->m_raised.store(false);
                    // Marked under the timer lock, so that StopTimer either finds the entry waiting
                    // or waits for this run.
                    entry->running = true;
                }
            }
            if (entry && !RunTimer(entry, *alive))
                return;
            if (!ranPending && !entry)
                break;
        }
        if (!m_running)
            break;
        m_waitTimeout = ScanTimers();
        if (!m_running)
            break;
    }
    ReleaseWaitingCallers();
    m_startedEvent.Reset();
    m_started = false;
}

void CMessageLoop::RunPending(std::unique_ptr<CPending> pending)
{
    if (Core::ICommand* command = pending->command.GetObject())
        command->Execute();
    CSyncWait* wait = pending->wait;
    // An owned command goes before its caller is released, so its destructor never outlives the caller.
    pending.reset();
    if (wait != nullptr) {
        wait->ran = true;
        wait->done.Set();
    }
}

bool CMessageLoop::RunTimer(const std::shared_ptr<CTimerEntry>& entry, const std::atomic<bool>& alive)
{
    Core::ICommand* command = entry->command;
    if (command != nullptr)
        command->Execute();
    const std::unique_ptr<Core::ICommand> stopped = std::move(entry->destroyAfterRun);
    const bool loopAlive = alive;
    if (loopAlive) {
        Core::CLockGuard guard(m_timerLock);
        entry->running = false;
        // Under the lock, like the wait's look at the entry: a StopTimer either sees the run over or the count
        // change. Only a StopTimer asleep costs a system call.
        m_runsFinished.Value().fetch_add(1);
        m_runsFinished.WakeAll();
    }
    return loopAlive;
}

bool CMessageLoop::IsRaised(const CTimerEntry& entry)
{
    return entry.trigger != nullptr && entry.trigger->m_raised.load();
}

int CMessageLoop::ScanTimers()
{
    Core::CLockGuard guard(m_timerLock);
    if (m_timers.empty())
        return -1;
    // One reading of the clock for the whole scan, which takes far less than the millisecond a wait is
    // rounded to.
    const std::int64_t now = m_counter->GetCount();
    // A timer due within the coalescing span of one that is due now runs in the same pass, early by at
    // most a tenth of its period: a wake of the loop costs far more than running a housekeeping timer a
    // little early, and timers that once ran together stay together. Entries already due are not scanned.
    bool anyDue = false;
    for (const auto& entry : m_timers) {
        if (!entry->queued && (IsRaised(*entry) || (!entry->dormant && entry->start + entry->next - now <= 0))) {
            anyDue = true;
            break;
        }
    }
    const std::int64_t span = m_frequency * kTimerCoalescingMs / 1000;
    std::int64_t earliest = INT64_MAX;
    for (const auto& entry : m_timers) {
        if (entry->queued)
            continue;
        const bool raised = IsRaised(*entry);
        if (entry->dormant && !raised)
            continue;
        const std::int64_t remaining = raised ? 0 : entry->start + entry->next - now;
        const std::int64_t early = anyDue ? std::min(span, entry->next / 10) : 0;
        if (remaining <= early) {
            entry->queued = true;
            m_due.push_back(entry);
        } else {
            earliest = std::min(earliest, remaining);
        }
    }
    if (!m_due.empty())
        return 0;
    if (earliest == INT64_MAX)
        return -1;
    // Rounded up: a wait that ended before the timer is due would be followed by polls until it is.
    const double ms = std::ceil(double(earliest) * 1000.0 / double(m_frequency));
    return ms >= double(INT_MAX) ? INT_MAX : std::max(0, int(ms));
}

void CMessageLoop::ReleaseWaitingCallers()
{
    Core::CLockGuard guard(m_queueLock);
    m_acceptsWaiting = false;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (CSyncWait* wait = (*it)->wait) {
            // Not run: the command stays with the caller.
            (*it)->command.Release();
            it = m_pending.erase(it);
            m_pendingCount = m_pending.size();
            wait->ran = false;
            wait->done.Set();
        } else {
            ++it;
        }
    }
}

namespace {

// The loop threads alive in the process. Never destroyed: the exit's stop runs after static destructors of
// objects made later than the first loop.
struct CLiveLoops
{
    std::mutex lock;
    std::vector<CMessageLoopThread*> loops;
};

CLiveLoops& LiveLoops()
{
    static CLiveLoops* const loops = new CLiveLoops;
    return *loops;
}

void StopLiveLoopsAtExit()
{
    CMessageLoopThread::StopAllLoops();
}

} // namespace

CMessageLoopThread::CMessageLoopThread()
{
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(StopLiveLoopsAtExit); });
    {
        CLiveLoops& live = LiveLoops();
        std::lock_guard<std::mutex> guard(live.lock);
        live.loops.push_back(this);
    }
    Start(-1.0f);
}

CMessageLoopThread::~CMessageLoopThread()
{
    CLiveLoops& live = LiveLoops();
    std::lock_guard<std::mutex> guard(live.lock);
    std::erase(live.loops, this);
}

void CMessageLoopThread::StopAllLoops()
{
    CLiveLoops& live = LiveLoops();
    std::lock_guard<std::mutex> guard(live.lock);
    for (CMessageLoopThread* loop : live.loops)
        loop->Stop();
}

} // namespace Tessik::System
