/*
 * Gives the filter a view of the host's transport and keeps the copy that an editor shows. The
 * host's time record is requested on the first read of a transport object and reused for its later
 * reads. The block builds a new object each time, so positions and tempo within one block come
 * from one answer. The engine control copies those values into atomics, marks what differs in a
 * shared change mask, and notifies its listeners later, when the timer calls for it.
 */
#include "plugin/vst2/VSTTransportInfo.h"

#include "platform/vst2/AudioEffectX.h"

#include <cmath>
#include <iterator>
#include <thread>

namespace TessikExt::VSTPlugin {

using namespace Tessik::VST2;

namespace {

// By the host's frame-rate number 0 to 13.
constexpr std::int32_t kFrameRateCodes[] = {1, 2, 3, 5, 4, 6, 1, 1, 7, 8, 9, 10, 0, 0};

// All the requested bits must be set, not just one; without a record the answer is false.
bool HasFlags(const VstTimeInfo* info, VstInt32 flags)
{
    return info != nullptr && (info->flags & flags) == flags;
}

} // namespace

// The state goes from not fetched to fetching to fetched and never back, so one reader calls the
// host and the rest reuse its pointer, even a null one.
const VstTimeInfo* CVSTTransportInfo::Fetch() const
{
    if (m_state.load(std::memory_order_acquire) != kFetched) {
        int expected = kNotFetched;
        if (m_state.compare_exchange_strong(expected, kFetching, std::memory_order_acq_rel)) {
            m_timeInfo.store(m_plug != nullptr ? m_plug->getTimeInfo(kTimeInfoMask) : nullptr,
                             std::memory_order_relaxed);
            // The release store publishes the pointer written just before it: a reader that sees
            // the fetched state by an acquire load also sees that pointer, which is why its own
            // accesses can be relaxed.
            m_state.store(kFetched, std::memory_order_release);
        } else {
            // Another reader is asking the host right now: wait for that one call, not for a lock.
            while (m_state.load(std::memory_order_acquire) != kFetched)
                std::this_thread::yield();
        }
    }
    return m_timeInfo.load(std::memory_order_relaxed);
}

const VstTimeInfo* CVSTTransportInfo::FetchValid(VstInt32 flags) const
{
    const VstTimeInfo* info = Fetch();
    return HasFlags(info, flags) ? info : nullptr;
}

// A field whose valid flag is missing reads as zero, so callers cannot tell it from a real zero.
template <class T>
T CVSTTransportInfo::ValidField(VstInt32 flags, T VstTimeInfo::*field) const
{
    const VstTimeInfo* info = FetchValid(flags);
    return info != nullptr ? info->*field : T();
}

double CVSTTransportInfo::GetTempo() const
{
    return ValidField(kVstTempoValid, &VstTimeInfo::tempo);
}

std::int32_t CVSTTransportInfo::GetTimeSigNumerator() const
{
    return ValidField(kVstTimeSigValid, &VstTimeInfo::timeSigNumerator);
}

std::int32_t CVSTTransportInfo::GetTimeSigDenominator() const
{
    return ValidField(kVstTimeSigValid, &VstTimeInfo::timeSigDenominator);
}

bool CVSTTransportInfo::IsPlaying() const
{
    return HasFlags(Fetch(), kVstTransportPlaying);
}

bool CVSTTransportInfo::IsCycleActive() const
{
    return HasFlags(Fetch(), kVstTransportCycleActive);
}

bool CVSTTransportInfo::IsRecording() const
{
    return HasFlags(Fetch(), kVstTransportRecording);
}

std::int64_t CVSTTransportInfo::GetSamplePosition() const
{
    const VstTimeInfo* info = Fetch();
    if (info == nullptr)
        return 0;
    // Half away from zero; a position no 64-bit count holds (or NaN) is no position.
    const double position = info->samplePos;
    // The negated comparison also catches NaN, and the bound lies below 2^63, beyond which the
    // conversion would be undefined.
    if (!(std::fabs(position) < 9.0e18))
        return 0;
    // The cast truncates toward zero, so the half is added away from it: 10.5 gives 11 and -10.5
    // gives -11.
    return static_cast<std::int64_t>(position >= 0.0 ? position + 0.5 : position - 0.5);
}

double CVSTTransportInfo::GetTimeInSeconds() const
{
    const VstTimeInfo* info = Fetch();
    return info != nullptr && info->sampleRate != 0.0 ? info->samplePos / info->sampleRate : 0.0;
}

double CVSTTransportInfo::GetPPQPosition() const
{
    return ValidField(kVstPpqPosValid, &VstTimeInfo::ppqPos);
}

double CVSTTransportInfo::GetBarStartPosition() const
{
    return ValidField(kVstBarsValid, &VstTimeInfo::barStartPos);
}

double CVSTTransportInfo::GetCycleStart() const
{
    return ValidField(kVstCyclePosValid, &VstTimeInfo::cycleStartPos);
}

double CVSTTransportInfo::GetCycleEnd() const
{
    return ValidField(kVstCyclePosValid, &VstTimeInfo::cycleEndPos);
}

std::int32_t CVSTTransportInfo::GetSMPTEFrameRate() const
{
    const VstTimeInfo* info = FetchValid(kVstSmpteValid);
    if (info == nullptr)
        return 0;
    // Negative numbers are outside the table as much as those above 13.
    const VstInt32 rate = info->smpteFrameRate;
    // Rate 3 gives code 5, while 14 or -1 gives 0.
    return rate >= 0 && rate < VstInt32(std::size(kFrameRateCodes)) ? kFrameRateCodes[rate] : 0;
}

double CVSTTransportInfo::GetSMPTEOffset() const
{
    // The host counts in 1/80 of a frame.
    const VstTimeInfo* info = FetchValid(kVstSmpteValid);
    return info != nullptr ? info->smpteOffset * 0.0125 : 0.0;
}

// The command runs only when the mask was empty before this change: if playing and tempo change
// together, the first runs it and the second just adds its bit.
template <class T>
void CVSTEngineControl::Store(std::atomic<T>& field, T value, unsigned change)
{
    if (field.exchange(value) != value && m_changes.fetch_or(change) == 0)
        if (Tessik::Core::ICommand* command = m_changeCommand.load())
            command->Execute();
}

void CVSTEngineControl::SetEngineRunning(bool running)
{
    Store(m_running, running, kRunning);
}

void CVSTEngineControl::Update(const Tessik::Audio::DSP::ITransportInfo& info)
{
    Store(m_playing, info.IsPlaying(), kPlaying);
    Store(m_recording, info.IsRecording(), kRecording);
    // The position moves with nearly every block, so it is stored without a change bit and raises
    // no event.
    m_position.store(info.GetSamplePosition());
    // A host that reports no tempo reads as 0 here, and the last known tempo stays.
    if (const double tempo = info.GetTempo(); tempo > 0.0)
        Store(m_tempo, tempo, kTempo);
    const int numerator = info.GetTimeSigNumerator();
    const int denominator = info.GetTimeSigDenominator();
    if (numerator > 0 && denominator > 0) {
        Store(m_numerator, numerator, kTimeSignature);
        Store(m_denominator, denominator, kTimeSignature);
    }
}

void CVSTEngineControl::AnnounceChanges()
{
    // The mask is emptied before the listeners run, so a change made meanwhile runs the command
    // again and waits for the next call.
    const unsigned changes = m_changes.exchange(0);
    const struct
    {
        unsigned change;
        Tessik::Core::CEventProvider& event;
    } events[] = {{kRunning, m_runningChanged},
                  {kPlaying, m_playingChanged},
                  {kRecording, m_recordingChanged},
                  {kTempo, m_tempoChanged},
                  {kTimeSignature, m_timeSignatureChanged}};
    for (const auto& e : events)
        if ((changes & e.change) != 0)
            e.event.Notify();
}

} // namespace TessikExt::VSTPlugin
