// Every slot up to the capacity stays constructed, so adding an event is a copy of its fields.
#include "dsp/BufferMIDITarget.h"

#include "dsp/BlockMergeSort.h"

#include <algorithm>
#include <cmath>

namespace Tessik::Audio::MIDI {

namespace {

// Strictly earlier, so two events of equal time compare false both ways, which a stable sort needs
// to leave them in the order they were added.
struct EarlierEvent
{
    bool operator()(const CMIDIEvent& a, const CMIDIEvent& b) const { return a.GetTime() < b.GetTime(); }
};

// The cache is a local array whose size is fixed at compile time, which keeps the sort off the
// heap. Each size is its own instance, so a short list doesn't pay for constructing 512 events.
// From 513 events on, the cache is smaller than the data.
template <int CacheSize>
void SortWithCache(CMIDIEvent* events, int count)
{
    CMIDIEvent cache[CacheSize];
    Detail::BlockMergeSort(events, count, cache, CacheSize, EarlierEvent());
}

} // namespace

void SortEvents(CMIDIEvent* events, int count)
{
    if (events == nullptr || count < 1)
        return;
    if (count < 8) // ordered directly; the cache is not touched
        Detail::BlockMergeSort<CMIDIEvent>(events, count, nullptr, 0, EarlierEvent());
    else if (count < 64)
        SortWithCache<64>(events, count);
    else if (count < 256)
        SortWithCache<256>(events, count);
    else
        SortWithCache<512>(events, count);
}

CBufferMIDITarget::CBufferMIDITarget(int capacity)
{
    m_events.SetOnlyLiveConstructed(false);
    // Raising the count and dropping it again leaves the room allocated with no live events.
    m_events.SetCount(capacity);
    m_events.SetCount(0);
    ResetViews();
}

// Delegating with the other's capacity gives the copy equal room even when few events are live.
// The lock is not taken over: it stays null here.
CBufferMIDITarget::CBufferMIDITarget(const CBufferMIDITarget& other) : CBufferMIDITarget(other.GetCapacity())
{
    *this = other;
}

CBufferMIDITarget& CBufferMIDITarget::operator=(const CBufferMIDITarget& other)
{
    if (this != &other) {
        m_grows = other.m_grows;
        m_sorted = other.m_sorted;
        m_events = other.m_events;
        // The views point at an array, so they are bound to this object's own rather than copied
        // from the other.
        ResetViews();
        m_readLimit = -1;
    }
    return *this;
}

void CBufferMIDITarget::ResetViews()
{
    m_readView.SetSource(&m_events);
    m_readView.SetOffset(0);
    m_readView.SetCount(-1);
    m_writeView.SetSource(&m_events);
    m_writeView.SetOffset(0);
    m_writeView.SetCount(-1);
}

// A result below the requested count is how callers learn that the buffer is full. The live count
// itself is left as it was.
int CBufferMIDITarget::Reserve(int count)
{
    const int capacity = m_events.GetCapacity();
    if (count > capacity) {
        if (!m_grows)
            count = capacity;
        else {
            // Doubling keeps a stream of single additions linear.
            const int oldCount = m_events.GetCount();
            // From capacity 100, a request for 101 makes room for 200. The maximum covers a batch
            // beyond double and a capacity of 0, where doubling gives nothing.
            m_events.SetCount(std::max(count, 2 * capacity));
            m_events.SetCount(oldCount);
        }
    }
    return count;
}

bool CBufferMIDITarget::SendEvent(const IConstMIDIEvent& event)
{
    Core::CLockGuard guard(m_lock);
    const int count = m_events.GetCount();
    if (Reserve(count + 1) == count)
        return false;
    m_events.SetCount(count + 1);
    m_events[count] = CMIDIEvent(event);
    m_sorted = false;
    return true;
}

bool CBufferMIDITarget::SendEvents(const IConstMIDIEvents& events)
{
    const int incoming = events.GetCount();
    Core::CLockGuard guard(m_lock);
    const int count = m_events.GetCount();
    // A batch may fit in part: with capacity 10, no growth and 8 live events, 5 incoming ones give
    // 10, the first two are stored and the result is false.
    const int newCount = Reserve(count + incoming);
    if (newCount != count) {
        m_events.SetCount(newCount);
        for (int i = count; i < newCount; ++i)
            m_events[i] = CMIDIEvent(events.Get(i - count));
        m_sorted = false;
    }
    return newCount == count + incoming;
}

void CBufferMIDITarget::Clear()
{
    m_events.SetCount(0);
    m_sorted = true;
    ClampReadLimit();
}

// The limit counts events: once events are dropped it must not reach past the live ones, whose
// slots beyond the count hold stale events.
void CBufferMIDITarget::ClampReadLimit()
{
    // The unlimited value -1 is never above the count, so it passes through unchanged.
    if (m_readLimit > m_events.GetCount())
        m_readLimit = m_events.GetCount();
    m_readView.SetCount(m_readLimit);
}

void CBufferMIDITarget::Sort()
{
    if (m_events.GetCount() > 0 && !m_sorted)
        SortEvents(m_events.GetData(), m_events.GetCount());
    m_sorted = true;
}

double CBufferMIDITarget::SetReadLimit(double time)
{
    Sort();
    m_readLimit = -1;
    m_readView.SetCount(-1);
    // Negated so that NaN, which fails every comparison, also leaves here with the limit already
    // lifted.
    if (!(time >= 0.0))
        return 0.0;
    const int count = m_events.GetCount();
    for (int i = 0; i < count; ++i) {
        // For times 0, 5, 9 and a limit of 5, this stops at index 1: one event is shown and 5 is
        // returned.
        if (m_events[i].GetTime() >= time) {
            m_readLimit = i;
            m_readView.SetCount(i);
            return m_events[i].GetTime();
        }
    }
    return count > 0 ? m_events[count - 1].GetTime() : 0.0;
}

void CBufferMIDITarget::Advance(double time)
{
    Sort();
    const int count = m_events.GetCount();
    int removed = 0;
    while (removed < count && m_events[removed].GetTime() < time)
        ++removed;
    // Copying front to back never overwrites an event still to be moved. Advancing times 2, 5, 9
    // by 5 drops the first and leaves 0 and 4.
    for (int i = removed; i < count; ++i)
        m_events[i - removed] = m_events[i];
    m_events.SetCount(count - removed);
    for (int i = 0; i < count - removed; ++i)
        m_events[i].SetTime(m_events[i].GetTime() - time);
    ClampReadLimit();
}

} // namespace Tessik::Audio::MIDI
