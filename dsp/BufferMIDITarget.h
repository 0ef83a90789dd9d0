// A MIDI target that collects events in a preallocated array, puts them in time order on demand (a
// stable sort without heap memory), shows the events before a time limit, and drops consumed events
// while moving the time origin of the rest.
#pragma once

#include "core/ContainerAdapters.h"
#include "core/Lock.h"
#include "dsp/Array.h"
#include "dsp/MIDIEvent.h"
#include "dsp/VectorAdapter.h"

namespace Tessik::Audio::MIDI {

// Stable sort by time (equal times keep their order); no heap memory.
void SortEvents(CMIDIEvent* events, int count);

class CBufferMIDITarget : public virtual IMIDITarget
{
public:
    explicit CBufferMIDITarget(int capacity = 0);
    CBufferMIDITarget(const CBufferMIDITarget& other);
    // Takes the other's growth flag, sorted state and live events.
    CBufferMIDITarget& operator=(const CBufferMIDITarget& other);

    bool SendEvent(const IConstMIDIEvent& event) override;
    bool SendEvents(const IConstMIDIEvents& events) override;

    void Clear();
    // Sorts if needed and limits the read view to the events before time; returns the time of the
    // first event at or after it (the last event's time when there is none, 0 without events). A
    // negative or NaN limit shows every event and returns 0.
    double SetReadLimit(double time);
    const IConstMIDIEvents& GetEvents() const { return m_readView; }
    Containers::IVector<IMIDIEvent>& GetMutableEvents() { return m_writeView; }
    // Sorts if needed, drops the events before time and moves the others' times back by it.
    void Advance(double time);

    // Without growth the buffer takes events only up to its capacity.
    void SetGrows(bool grows) { m_grows = grows; }
    bool Grows() const { return m_grows; }
    // When set (not owned), additions hold it; reading and sorting never lock, so the owner reads on
    // the adding thread or serialises both.
    void SetLock(Core::ILock* lock) { m_lock = lock; }
    Core::ILock* GetLock() const { return m_lock; }
    int GetCount() const { return m_events.GetCount(); }
    int GetCapacity() const { return m_events.GetCapacity(); }
    bool IsSorted() const { return m_sorted; }

private:
    void Sort();
    // Room for count live events (growing the array when allowed); the new count.
    int Reserve(int count);
    void ResetViews();
    void ClampReadLimit();

    bool m_grows = false;
    Core::Array<CMIDIEvent> m_events;
    bool m_sorted = true;
    Containers::TConstVectorAdapter<IConstMIDIEvent, Core::Array<CMIDIEvent>> m_readView;
    Containers::TVectorAdapter<IMIDIEvent, Core::Array<CMIDIEvent>> m_writeView;
    Core::ILock* m_lock = nullptr;
    int m_readLimit = -1; // -1: all live events
};

} // namespace Tessik::Audio::MIDI
