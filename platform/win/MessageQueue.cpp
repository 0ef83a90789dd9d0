// Per-thread queues: eventfd wakes, cross-thread sends that keep the waiting sender responsive,
// posted messages, timers and the retrieval order (sent, posted, quit, paint, timers).
#include "platform/win/MessageQueue.h"

#include "platform/win/Display.h"
#include "platform/win/Error.h"
#include "platform/win/Focus.h"
#include "platform/win/LayerState.h"
#include "platform/win/Messages.h"
#include "platform/win/Modal.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Tessik::Win {

namespace Detail {

ThreadQueue::ThreadQueue(DWORD id) : threadId(id)
{
    // Non-blocking, so that the loops that drain it stop at an empty counter instead of hanging;
    // wakes add up in one counter, which a single read sets back to zero.
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ThreadQueue::~ThreadQueue()
{
    if (wakeFd >= 0)
        close(wakeFd);
}

void ThreadQueue::Wake()
{
    const std::uint64_t one = 1;
    ssize_t written;
    do {
        written = write(wakeFd, &one, sizeof one);
    } while (written < 0 && errno == EINTR);
}

// Sleeps until a wake or the time-out (-1 for no limit) and empties the counter. Wakes for posted
// messages are swallowed too, which loses nothing: the message is already in posted and postSerial
// has moved, which WaitCore checks before it sleeps.
void ThreadQueue::WaitForWake(int timeoutMs)
{
    pollfd descriptor{wakeFd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&descriptor, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    std::uint64_t count;
    while (read(wakeFd, &count, sizeof count) > 0) {
    }
}

namespace {

void ThreadEnded(const std::shared_ptr<ThreadQueue>& queue);

// Its destructor is what notices the end of the thread: as a thread_local it runs when the thread
// exits and retires the queue.
struct QueueHolder
{
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder();
};

// A plain bool has no destructor, so it can still be read by other thread_local destructors that
// run after the holder's; CurrentQueue then gives null rather than make a new queue.
thread_local bool t_queueGone = false;
thread_local QueueHolder t_holder;

QueueHolder::~QueueHolder()
{
    t_queueGone = true;
    if (queue)
        ThreadEnded(queue);
}

// The thread's windows stay, without a thread to run them, until another thread takes them over
// (AdoptWindowTree): a host may close an editor on another thread after the one that opened it ended. Whoever
// waits on a message sent to them gets 0, and nothing sent reaches them meanwhile; their timers and posted
// messages go with them to the thread that takes them.
void ThreadEnded(const std::shared_ptr<ThreadQueue>& queue)
{
    LayerState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.activeWindows.erase(queue->threadId);
        state.focusWindows.erase(queue->threadId);
        state.captureWindows.erase(queue->threadId);
    }
    std::deque<std::shared_ptr<SentMessage>> waiting;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        // alive changes under the same lock that senders push under: a message is either in
        // waiting and answered below, or its sender sees the queue closed.
        queue->alive = false;
        waiting.swap(queue->incoming);
        const auto ofTheThread = [](const auto& entry) { return entry.hwnd == nullptr; };
        queue->posted.erase(std::remove_if(queue->posted.begin(), queue->posted.end(), ofTheThread),
                            queue->posted.end());
        queue->timers.erase(std::remove_if(queue->timers.begin(), queue->timers.end(), ofTheThread),
                            queue->timers.end());
    }
    for (auto& sent : waiting) {
        // result is written before the release store of done, which pairs with the acquire load in
        // SendMessageA, so a sender that sees done also sees result.
        sent->result = 0;
        sent->done.store(true, std::memory_order_release);
        sent->sender->Wake();
    }
}

DWORD CurrentTid()
{
    thread_local DWORD tid = static_cast<DWORD>(syscall(SYS_gettid));
    return tid;
}

std::atomic<ULONGLONG (*)()> g_tickSource{nullptr};

// The window's procedure when the queue's thread runs it; owner (when asked) is the thread that does.
WNDPROC ProcedureFor(HWND hwnd, const std::shared_ptr<ThreadQueue>& queue, bool* found,
                     std::shared_ptr<ThreadQueue>* owner = nullptr)
{
    // found and a null result are separate: a window of this queue may have no procedure. The lock
    // ends with this function, so the procedure runs without it and may call back into the layer.
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    *found = window && window->queue == queue;
    if (owner && window)
        *owner = window->queue;
    return *found ? window->procedure : nullptr;
}

// A message sent to a window that another thread took over since: that thread handles it.
bool Forward(const std::shared_ptr<SentMessage>& sent, const std::shared_ptr<ThreadQueue>& owner)
{
    {
        std::lock_guard<std::mutex> lock(owner->mutex);
        if (!owner->alive)
            return false;
        owner->incoming.push_back(sent);
    }
    owner->Wake();
    return true;
}

} // namespace

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    if (t_queueGone)
        return nullptr;
    if (!t_holder.queue)
        t_holder.queue = std::make_shared<ThreadQueue>(CurrentTid());
    return t_holder.queue;
}

// Takes the oldest sent message and runs it on this thread with no lock held, so that the
// procedure may itself send, post or destroy windows. True means something was taken, even if it
// was only forwarded; a window that is gone gives the sender 0.
bool HandleOneSent(const std::shared_ptr<ThreadQueue>& queue)
{
    std::shared_ptr<SentMessage> sent;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        if (queue->incoming.empty())
            return false;
        sent = std::move(queue->incoming.front());
        queue->incoming.pop_front();
    }
    bool found = false;
    std::shared_ptr<ThreadQueue> owner;
    WNDPROC procedure = ProcedureFor(sent->hwnd, queue, &found, &owner);
    // The sender keeps waiting on the same SentMessage; the new owner fills in the result and
    // wakes it.
    if (!found && owner && owner != queue && Forward(sent, owner))
        return true;
    LRESULT result = 0;
    if (procedure)
        result = procedure(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    sent->result = result;
    sent->done.store(true, std::memory_order_release);
    sent->sender->Wake();
    return true;
}

bool PostInputMessage(const MSG& msg, bool atFront)
{
    std::shared_ptr<ThreadQueue> target;
    if (msg.messageWithoutFocus) {
        // Its window is chosen when it is taken out; the reading thread's focus decides.
        target = CurrentQueue();
    } else {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(msg.hwnd);
        if (!window)
            return false;
        target = window->queue;
    }
    if (!target)
        return false;
    {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (!target->alive)
            return false;
        if (atFront)
            target->posted.push_front(msg);
        else
            target->posted.push_back(msg);
        target->postSerial++;
    }
    target->Wake();
    return true;
}

// Runs under the state lock and takes the queue's lock inside it. That order must be kept: code
// that takes the state lock while holding a queue's lock could deadlock with this. Messages in
// incoming stay, and HandleOneSent answers them with 0 once the window is gone.
void PurgeWindowLocked(Window& window)
{
    std::lock_guard<std::mutex> lock(window.queue->mutex);
    auto& posted = window.queue->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == window.handle; }),
                 posted.end());
    auto& timers = window.queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == window.handle; }),
                 timers.end());
}

} // namespace Detail

using namespace Detail;

namespace {

bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message >= filterMin && message <= filterMax;
}

// The windows a filter window selects: itself and its descendants.
std::vector<HWND> FilterWindows(HWND filter)
{
    std::vector<HWND> result;
    if (!filter || filter == HWND_THREAD_MESSAGES)
        return result;
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    result.push_back(filter);
    // result grows while it is walked, which reaches children of children level by level; the
    // index stays valid when insert moves the elements, where an iterator would not.
    for (std::size_t i = 0; i < result.size(); ++i)
        if (Window* window = FindLocked(result[i]))
            result.insert(result.end(), window->children.begin(), window->children.end());
    return result;
}

bool WindowMatches(HWND hwnd, HWND filter, const std::vector<HWND>& allowed)
{
    if (!filter)
        return true;
    if (filter == HWND_THREAD_MESSAGES)
        return hwnd == nullptr;
    return std::find(allowed.begin(), allowed.end(), hwnd) != allowed.end();
}

// Keyboard input belongs to the window that has the focus when it is taken from the queue (the active window, as a
// system key, when none has); false when there is neither and nobody can read it.
bool GiveToFocus(MSG& msg, HWND focus, HWND active)
{
    if (!msg.messageWithoutFocus)
        return true;
    if (!focus && !active)
        return false;
    msg.hwnd = focus ? focus : active;
    if (!focus)
        msg.message = msg.messageWithoutFocus;
    msg.messageWithoutFocus = 0;
    return true;
}

// WM_QUIT and WM_TIMER are made up here from the quit flag and the timer list, not taken from
// posted; without PM_REMOVE neither source is changed, so the next peek can find them again.
BOOL PeekCore(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    auto queue = CurrentQueue();
    if (!queue || !msg)
        return FALSE;
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    for (;;) {
        // Procedures run here may destroy windows or move the focus, so the filter list, the paint
        // window and the focus are looked up afterwards, on each turn of the loop.
        while (HandleOneSent(queue)) {
        }
        const std::vector<HWND> allowed = FilterWindows(filter);
        const ULONGLONG now = GetTickCount64();
        const HWND paint =
            InRange(WM_PAINT, filterMin, filterMax) ? FindWindowToPaint(*queue, filter, allowed) : nullptr;
        // Read before the queue's lock: the state lock comes first.
        const HWND focus = GetFocus();
        const HWND active = focus ? nullptr : GetActiveWindow();
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            // Marks all posts so far as looked at, even those the filter passes over, so that
            // WaitCore sleeps instead of returning for them again. With both at 5 it can sleep; a
            // new post makes postSerial 6. A loop must therefore peek until nothing is found
            // before it waits.
            queue->seenSerial = queue->postSerial;
            for (auto it = queue->posted.begin(); it != queue->posted.end();) {
                // A copy is given its window, so a key that is only peeked at stays unassigned in
                // the queue and goes by the focus at the time it is removed.
                MSG candidate = *it;
                if (!GiveToFocus(candidate, focus, active)) {
                    it = queue->posted.erase(it);
                    continue;
                }
                // Tested after GiveToFocus, which may have changed both the window and the message
                // number.
                if (!InRange(candidate.message, filterMin, filterMax) ||
                    !WindowMatches(candidate.hwnd, filter, allowed)) {
                    ++it;
                    continue;
                }
                *msg = candidate;
                if (remove)
                    queue->posted.erase(it);
                found = true;
                break;
            }
            // The filters do not apply to quit, but posted messages that match come first.
            if (!found && queue->quit) {
                *msg = MSG{};
                msg->message = WM_QUIT;
                msg->wParam = static_cast<WPARAM>(queue->quitCode);
                msg->time = static_cast<DWORD>(now);
                if (remove)
                    queue->quit = false;
                return TRUE;
            }
            if (!found && paint) {
                // Painting is generated, never queued: it stays until the update region is validated.
                *msg = MSG{};
                msg->hwnd = paint;
                msg->message = WM_PAINT;
                msg->time = static_cast<DWORD>(now);
                return TRUE;
            }
            if (!found && InRange(WM_TIMER, filterMin, filterMax)) {
                for (Timer& timer : queue->timers) {
                    if (timer.due > now || !WindowMatches(timer.hwnd, filter, allowed))
                        continue;
                    *msg = MSG{};
                    msg->hwnd = timer.hwnd;
                    msg->message = WM_TIMER;
                    msg->wParam = timer.id;
                    msg->lParam = reinterpret_cast<LPARAM>(timer.procedure);
                    msg->time = static_cast<DWORD>(now);
                    // The next tick counts from now, so missed ones merge: with a period of 100,
                    // due at 1000 and read at 1350, one message comes and the next is due at 1450,
                    // instead of four in a row.
                    if (remove)
                        timer.due = now + timer.period;
                    return TRUE;
                }
            }
        }
        if (!found)
            return FALSE;
        // A window destroyed between the post and its purge: drop what was meant for it.
        if (msg->hwnd && !IsWindow(msg->hwnd)) {
            // With PM_REMOVE the message has already left the queue; without it, it would be found
            // again on the next turn, so it is taken out here with the others for that window.
            if (!remove) {
                std::lock_guard<std::mutex> lock(queue->mutex);
                auto& posted = queue->posted;
                HWND dead = msg->hwnd;
                posted.erase(
                    std::remove_if(posted.begin(), posted.end(), [dead](const MSG& m) { return m.hwnd == dead; }),
                    posted.end());
            }
            continue;
        }
        return TRUE;
    }
}

struct WaitSource
{
    int descriptor = -1;
    void (*ready)(void*) = nullptr;
    void* context = nullptr;
};
thread_local WaitSource t_waitSource;

constexpr int kQueueReady = -1;
constexpr int kTimedOut = -2;

// Polls the wake descriptor, the thread's wait source and the extra descriptors; the index of a ready
// extra descriptor, kQueueReady when the queue (or the source) may have something, kTimedOut.
int PollOnce(ThreadQueue& queue, int timeoutMs, DWORD count, const int* descriptors)
{
    // What the loop painted reaches the display before the thread sleeps.
    if (const DisplayBackEnd* backEnd = CurrentDisplayBackEnd(); backEnd && backEnd->present)
        backEnd->present();
    std::vector<pollfd> polled;
    polled.push_back(pollfd{queue.wakeFd, POLLIN, 0});
    const bool hasSource = t_waitSource.descriptor >= 0 && t_waitSource.ready;
    if (hasSource)
        polled.push_back(pollfd{t_waitSource.descriptor, POLLIN, 0});
    const std::size_t firstExtra = polled.size();
    for (DWORD i = 0; i < count; ++i)
        polled.push_back(pollfd{descriptors[i], POLLIN, 0});
    int ready;
    do {
        ready = poll(polled.data(), polled.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return kTimedOut;
    if (polled[0].revents) {
        std::uint64_t value;
        while (read(queue.wakeFd, &value, sizeof value) > 0) {
        }
    }
    if (hasSource && polled[1].revents) {
        // Copied because ready may call SetThreadWaitSource and replace the thread's entry while
        // it runs.
        const WaitSource source = t_waitSource;
        source.ready(source.context);
    }
    for (DWORD i = 0; i < count; ++i)
        if (polled[firstExtra + i].revents)
            return static_cast<int>(i);
    return kQueueReady;
}

// Returns kQueueReady when a message is available (or a sent one was handled), the index of a ready
// descriptor, or kTimedOut.
int WaitCore(DWORD milliseconds, DWORD count = 0, const int* descriptors = nullptr)
{
    auto queue = CurrentQueue();
    if (!queue)
        return kTimedOut;
    using Clock = std::chrono::steady_clock;
    // The caller's time-out runs on the steady clock while timers follow GetTickCount64, so a
    // source set with SetTickSource moves timers only.
    const auto start = Clock::now();
    for (;;) {
        bool handled = false;
        while (HandleOneSent(queue))
            handled = true;
        if (handled)
            return kQueueReady;
        const ULONGLONG now = GetTickCount64();
        long long waitMs = -1;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            // Checked under the lock, before sleeping. A post after this check also wakes the
            // descriptor, so poll returns at once and nothing is missed.
            if (queue->postSerial != queue->seenSerial || !queue->incoming.empty())
                return kQueueReady;
            for (const Timer& timer : queue->timers) {
                if (timer.due <= now)
                    return kQueueReady;
                const long long left = static_cast<long long>(timer.due - now);
                if (waitMs < 0 || left < waitMs)
                    waitMs = left;
            }
        }
        // waitMs becomes the nearer of the next timer and the time-out: a timer due in 40, and 100
        // allowed with 70 gone, leave min(40, 30) = 30.
        if (milliseconds != INFINITE) {
            const long long elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            const long long left = static_cast<long long>(milliseconds) - elapsed;
            if (left <= 0)
                return kTimedOut;
            if (waitMs < 0 || left < waitMs)
                waitMs = left;
        }
        const int ready = PollOnce(*queue, waitMs < 0 ? -1 : static_cast<int>(std::min<long long>(waitMs, 1 << 30)),
                                   count, descriptors);
        // kQueueReady and kTimedOut both go round again: the checks at the top decide whether a
        // message, a due timer or the end of the time-out is behind them.
        if (ready >= 0)
            return ready;
    }
}

} // namespace

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> target;
    WNDPROC procedure = nullptr;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        target = window->queue;
        procedure = window->procedure;
    }
    auto self = CurrentQueue();
    // Same thread: a plain call, as queuing it would leave this thread waiting for itself.
    if (target == self)
        return procedure ? procedure(hwnd, message, wParam, lParam) : 0;
    if (!self)
        return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (!target->alive)
            return 0;
        target->incoming.push_back(sent);
    }
    target->Wake();
    // While waiting, messages sent to this thread's windows are handled, so two threads sending to
    // each other do not deadlock.
    while (!sent->done.load(std::memory_order_acquire)) {
        // The procedure run here may send in turn and drain the wake meant for this wait, so done
        // is read again before each sleep.
        if (HandleOneSent(self))
            continue;
        if (sent->done.load(std::memory_order_acquire))
            break;
        self->WaitForWake(-1);
    }
    return sent->result;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(hwnd, message, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> target;
    // Without a window the message goes to the caller's own thread; DispatchMessageA has no window
    // procedure for it, so the loop must handle it itself.
    if (!hwnd) {
        target = CurrentQueue();
    } else {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        target = window->queue;
    }
    if (!target)
        return FALSE;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (!target->alive)
            return FALSE;
        target->posted.push_back(msg);
        target->postSerial++;
    }
    target->Wake();
    return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(hwnd, message, wParam, lParam);
}

// Only sets a flag, so matching messages posted before or after it are still read first. No wake
// is needed because the thread that would wait is the one running this.
void PostQuitMessage(int exitCode)
{
    if (auto queue = CurrentQueue()) {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->quit = true;
        queue->quitCode = exitCode;
        queue->postSerial++;
    }
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    return PeekCore(msg, hwnd, filterMin, filterMax, removeFlags);
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    return PeekCore(msg, hwnd, filterMin, filterMax, removeFlags);
}

// The result has three values, so callers must test for > 0 rather than for true: -1 is failure
// and 0 is WM_QUIT.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (hwnd && hwnd != HWND_THREAD_MESSAGES && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // Without a queue PeekCore finds nothing and WaitCore returns at once, so the loop below would
    // spin for ever.
    if (!msg || !CurrentQueue())
        return -1;
    while (!PeekCore(msg, hwnd, filterMin, filterMax, PM_REMOVE))
        WaitCore(INFINITE);
    return msg->message == WM_QUIT ? 0 : 1;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    return GetMessageA(msg, hwnd, filterMin, filterMax);
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    // For a timer with its own procedure lParam carries that procedure, and the window's is
    // bypassed.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    bool found = false;
    WNDPROC procedure = ProcedureFor(msg->hwnd, CurrentQueue(), &found);
    if (!found) {
        // Gone, or another thread's window: only the owner dispatches.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return procedure ? procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    return DispatchMessageA(msg);
}

BOOL WaitMessage()
{
    return WaitCore(INFINITE) == kQueueReady ? TRUE : FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD)
{
    // Handles cannot be waited for here; with none, a message gives WAIT_OBJECT_0 + 0. The
    // wait-all flag and the wake mask are not read.
    if (count != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return WaitCore(milliseconds) == kQueueReady ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

DWORD MsgWaitForMultipleDescriptors(DWORD count, const int* descriptors, DWORD milliseconds)
{
    if (count > 0 && !descriptors) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const int ready = WaitCore(milliseconds, count, descriptors);
    if (ready == kTimedOut)
        return WAIT_TIMEOUT;
    // With two descriptors, the second gives WAIT_OBJECT_0 + 1 and a message WAIT_OBJECT_0 + 2.
    return WAIT_OBJECT_0 + (ready == kQueueReady ? count : static_cast<DWORD>(ready));
}

void Detail::SetThreadWaitSource(int descriptor, void (*ready)(void*), void* context)
{
    // ready has to use up what made the descriptor readable, or each later poll returns at once
    // and the wait turns into a busy loop.
    t_waitSource = ready ? WaitSource{descriptor, ready, context} : WaitSource{};
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    auto queue = CurrentQueue();
    if (!queue)
        return 0;
    if (hwnd) {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // Timers live in the queue of the thread that reads them, so only the window's own thread
        // may set one.
        if (window->queue != queue) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const ULONGLONG due = GetTickCount64() + elapse;
    std::lock_guard<std::mutex> lock(queue->mutex);
    for (Timer& timer : queue->timers) {
        // The same window and id re-arms the timer instead of adding a second. Without a window,
        // an id of 0 makes a new timer, as does an unknown id, and the caller must go on with the
        // id returned.
        if (timer.hwnd == hwnd && timer.id == id && (hwnd || id != 0)) {
            timer.period = elapse;
            timer.due = due;
            timer.procedure = procedure;
            return hwnd ? (id ? id : 1) : id;
        }
    }
    Timer timer;
    timer.hwnd = hwnd;
    timer.id = hwnd ? id : queue->nextThreadTimerId++;
    timer.period = elapse;
    timer.due = due;
    timer.procedure = procedure;
    queue->timers.push_back(timer);
    // 0 would read as failure, so a window timer with id 0 reports 1; it is still stored, and must
    // be killed, as 0.
    return hwnd ? (id ? id : 1) : timer.id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto queue = CurrentQueue();
    if (!queue)
        return FALSE;
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto& timers = queue->timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(it);
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    return CurrentTid();
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId)
        *processId = static_cast<DWORD>(getpid());
    return window->queue->threadId;
}

ULONGLONG GetTickCount64()
{
    if (auto source = g_tickSource.load(std::memory_order_acquire))
        return source();
    using namespace std::chrono;
    return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits, which wrap after about 49.7 days; unsigned differences still hold, as
    // 0x10 - 0xFFFFFFF0 = 0x20, or 32 ms.
    return static_cast<DWORD>(GetTickCount64());
}

void SetTickSource(ULONGLONG (*source)())
{
    // Null brings back the steady clock. Timers already set keep their due values, which are then
    // compared with the new source's numbers.
    g_tickSource.store(source, std::memory_order_release);
}

int GetQueueWakeDescriptor()
{
    // The queue keeps ownership, so callers must not close the descriptor. It stays readable until
    // it is read, as the waits above do; PeekMessageA does not read it itself.
    auto queue = CurrentQueue();
    return queue ? queue->wakeFd : -1;
}

} // namespace Tessik::Win
