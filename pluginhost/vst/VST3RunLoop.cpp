/*
 * Serves plug-in descriptors and timers from one shared window-layer timer. Registering takes a
 * reference, stores an entry and starts that timer; its ticks reach OnLayerTimer, which finds the
 * service in the thread's table and runs Service. Unregistering empties the entry at once, while
 * Compact erases it when no pass is running and stops the timer once both lists are empty. Because
 * the table is per thread, registering, serving and destroying a service belong on the same
 * thread.
 */
#include "pluginhost/vst/VST3RunLoop.h"

#include "platform/win/MessageQueue.h"

#include <poll.h>

#include <algorithm>
#include <map>

namespace Tessik::Audio::VST3Host {

using namespace Steinberg;

namespace {

// The layer's thread timers have ids per thread, so each thread keeps its own table.
std::map<Win::UINT_PTR, CVST3RunLoopService*>& Services()
{
    thread_local std::map<Win::UINT_PTR, CVST3RunLoopService*> services;
    return services;
}

// Empties the entries of handler and releases it once for each; they leave the list when no pass runs.
template <class Entry, class Handler>
bool Forget(std::vector<Entry>& entries, Handler* handler)
{
    bool found = false;
    for (Entry& entry : entries) {
        if (handler == nullptr || entry.handler != handler)
            continue;
        // A handler registered twice has two entries and two references, so the loop goes on after
        // the first match.
        entry.handler = nullptr;
        handler->release();
        found = true;
    }
    return found;
}

} // namespace

CVST3RunLoopService::~CVST3RunLoopService()
{
    // The table entry goes with the timer, so a late tick cannot reach a destroyed service.
    if (m_layerTimer != 0) {
        Win::KillTimer(nullptr, m_layerTimer);
        Services().erase(m_layerTimer);
    }
    for (EventEntry& entry : m_events)
        if (entry.handler != nullptr)
            entry.handler->release();
    for (TimerEntry& entry : m_timers)
        if (entry.handler != nullptr)
            entry.handler->release();
}

tresult CVST3RunLoopService::RegisterEventHandler(Linux::IEventHandler* handler, int fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    handler->addRef();
    m_events.push_back(EventEntry{handler, fd});
    UpdateLayerTimer();
    return kResultOk;
}

tresult CVST3RunLoopService::UnregisterEventHandler(Linux::IEventHandler* handler)
{
    const bool found = Forget(m_events, handler);
    Compact();
    return found ? kResultOk : kInvalidArgument;
}

tresult CVST3RunLoopService::RegisterTimer(Linux::ITimerHandler* handler, uint64 milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;
    handler->addRef();
    // An interval of 0 becomes 1 ms: registered at tick 5000, the timer is due at 5001.
    const unsigned long long interval = std::max<unsigned long long>(milliseconds, 1);
    m_timers.push_back(TimerEntry{handler, interval, Win::GetTickCount64() + interval});
    UpdateLayerTimer();
    return kResultOk;
}

tresult CVST3RunLoopService::UnregisterTimer(Linux::ITimerHandler* handler)
{
    const bool found = Forget(m_timers, handler);
    Compact();
    return found ? kResultOk : kInvalidArgument;
}

void CVST3RunLoopService::Service()
{
    // A depth rather than a flag: a handler that pumps messages can start a nested pass, and
    // Compact must wait for the outermost one.
    ++m_servicing;
    // Entries added from inside a handler wait for the next pass.
    std::vector<pollfd> descriptors;
    for (const EventEntry& entry : m_events)
        descriptors.push_back(pollfd{entry.fd, POLLIN, 0});
    // The zero timeout makes poll return at once, so the editor's thread is not held up.
    // Descriptor i still matches m_events[i] after a handler ran, since entries are appended or
    // emptied during a pass but not erased.
    if (!descriptors.empty() && poll(descriptors.data(), descriptors.size(), 0) > 0) {
        for (std::size_t i = 0; i < descriptors.size(); ++i) {
            // A descriptor the plug-in closed without unregistering is not served in a loop.
            if ((descriptors[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0 || i >= m_events.size())
                continue;
            if (Linux::IEventHandler* handler = m_events[i].handler)
                handler->onFDIsSet(m_events[i].fd);
        }
    }
    const unsigned long long now = Win::GetTickCount64();
    const std::size_t timers = m_timers.size();
    for (std::size_t i = 0; i < timers; ++i) {
        if (m_timers[i].handler == nullptr || now < m_timers[i].due)
            continue;
        // Set before the call, so a nested pass does not fire the same timer again. With interval
        // 20 and due 100, a pass at 175 calls once and sets 195. Indexing is needed because
        // onTimer may register a timer and reallocate the vector.
        m_timers[i].due = now + m_timers[i].interval;
        m_timers[i].handler->onTimer();
    }
    --m_servicing;
    Compact();
}

int CVST3RunLoopService::GetEventHandlerCount() const
{
    return static_cast<int>(std::count_if(m_events.begin(), m_events.end(),
                                          [](const EventEntry& entry) { return entry.handler != nullptr; }));
}

int CVST3RunLoopService::GetTimerCount() const
{
    return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(),
                                          [](const TimerEntry& entry) { return entry.handler != nullptr; }));
}

void CVST3RunLoopService::OnLayerTimer(Win::HWND, Win::UINT, Win::UINT_PTR id, Win::DWORD)
{
    auto found = Services().find(id);
    if (found != Services().end())
        found->second->Service();
}

void CVST3RunLoopService::Compact()
{
    if (m_servicing > 0)
        return;
    m_events.erase(std::remove_if(m_events.begin(), m_events.end(),
                                  [](const EventEntry& entry) { return entry.handler == nullptr; }),
                   m_events.end());
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [](const TimerEntry& entry) { return entry.handler == nullptr; }),
                   m_timers.end());
    UpdateLayerTimer();
}

void CVST3RunLoopService::UpdateLayerTimer()
{
    const bool wanted = !m_events.empty() || !m_timers.empty();
    if (wanted && m_layerTimer == 0) {
        m_layerTimer = Win::SetTimer(nullptr, 0, Win::USER_TIMER_MINIMUM, &OnLayerTimer);
        // When SetTimer fails the id stays 0, and the next registration tries again.
        if (m_layerTimer != 0)
            Services()[m_layerTimer] = this;
    } else if (!wanted && m_layerTimer != 0) {
        Win::KillTimer(nullptr, m_layerTimer);
        Services().erase(m_layerTimer);
        m_layerTimer = 0;
    }
}

} // namespace Tessik::Audio::VST3Host
