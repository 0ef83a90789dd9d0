// The MIDI a hosted plug-in sends back. Inside a block, on the thread running it, events go straight to
// that block's target. From any other thread they wait in a preallocated ring that the audio thread empties
// into the next block that has a target. The audio thread never locks or allocates here, and no target is
// kept past its block, so a late caller cannot reach a target that is gone.
#pragma once

#include "core/CriticalSection.h"
#include "dsp/BufferMIDITarget.h"
#include "dsp/MIDIEvent.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

namespace Tessik::Audio::VSTHost {

class CVSTMidiHandOver
{
public:
    explicit CVSTMidiHandOver(int capacity);
    CVSTMidiHandOver(const CVSTMidiHandOver&) = delete;
    CVSTMidiHandOver& operator=(const CVSTMidiHandOver&) = delete;

    // Audio thread: the block about to run and its target (may be null); waiting events reach the target.
    void BeginBlock(MIDI::IMIDITarget* target);
    void EndBlock();
    // Any thread; false when the event was dropped for want of room.
    bool Send(const MIDI::IConstMIDIEvent& event);
    // Events waiting for a block with a target.
    int GetWaitingCount() const;

private:
    bool InBlockOnThisThread() const;

    std::atomic<std::thread::id> m_blockThread{};
    MIDI::IMIDITarget* m_target = nullptr; // the audio thread's alone
    // Sent inside a block without a target: the audio thread's alone too.
    MIDI::CBufferMIDITarget m_blockPending;
    // One producer at a time (other threads take the lock among themselves), the audio thread consumes.
    System::CCriticalSection m_producerLock;
    std::unique_ptr<MIDI::CMIDIEvent[]> m_ring;
    std::size_t m_capacity;
    std::atomic<std::size_t> m_head{0}; // next to read, written by the consumer
    std::atomic<std::size_t> m_tail{0}; // next to write, written by the producer
};

} // namespace Tessik::Audio::VSTHost
