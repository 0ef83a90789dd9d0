/*
 * Translates between MIDI control changes and parameter values in both directions. HandleMIDIEvent
 * turns incoming messages into input values, preset steps and program requests, while
 * GetInputMIDIMessage and GetOutputMIDIMessage turn current values into outgoing events. Tables of
 * last values suppress repeats, and incoming values are noted in the input table so that they
 * aren't echoed. An incoming value also opens a gesture, which CountDownMIDIGestures has to close
 * later. Preset requests wait in atomics for the Take methods, and a command, when there is one,
 * announces them.
 */
#include "plugin/MIDIMapping.h"

#include "plugin/HostValueMapping.h"
#include "plugin/MIDIMessage.h"

#include <algorithm>
#include <climits>

namespace Tessik::Audio::Plugin {

namespace {

constexpr int kBankSelectMSB = 0;
constexpr int kBankSelectLSB = 32;

bool IsDataByte(int value)
{
    return value >= 0 && value <= 127;
}

// Assignment records and triggers follow a control change alike.
template <class S>
bool Follows(const S& setting, int channel, int controller)
{
    // Kind 0 is a control change and channel 0 accepts any channel: a record with channel 0 and
    // number 7 follows controller 7 on channel 1 as well as on 16.
    return setting.IsMIDIEnabled() && setting.GetType() == 0 &&
           (setting.GetChannel() == 0 || setting.GetChannel() == channel) && setting.GetNumber() == controller;
}

// What an outgoing message needs of a record: a channel that indexes the 16-entry rows and a controller
// number that fits a data byte (a larger one would go out as some other controller).
bool CanSend(const IMIDICCSetting& setting)
{
    return setting.IsMIDIEnabled() && CMIDICCSetting::IsValidChannel(setting.GetChannel()) &&
           IsDataByte(setting.GetNumber());
}

// Rounds to the nearest step: 0.25 becomes 31.75, with the half 32.25, and so 32. The limits are
// tested on the double, because converting one too large for an int is undefined.
int NormalisedToMIDI(double normalised)
{
    // The tolerance absorbs the rounding of the range arithmetic, which puts exact halves such as the middle
    // of a range just below the step they belong to.
    const double scaled = normalised * 127.0 + 0.5 + 1e-9;
    if (scaled >= 127.0)
        return 127;
    // NaN goes to 0 too: converting it to an int is undefined.
    return scaled > 0.0 ? static_cast<int>(scaled) : 0;
}

void Fill(std::vector<std::atomic<int>>& values, int value)
{
    for (std::atomic<int>& v : values)
        v.store(value, std::memory_order_relaxed);
}

} // namespace

CMIDIMapping::CMIDIMapping(const IConstParamsInfo& hostInputs, const IConstParamsInfo& outputs)
    : m_inputsInfo(hostInputs), m_outputsInfo(outputs), m_controller(hostInputs.GetCount(), outputs.GetCount()),
      m_gestureCountdowns(static_cast<std::size_t>(std::max(hostInputs.GetCount(), 0))),
      m_inputLastValues(static_cast<std::size_t>(std::max(hostInputs.GetCount(), 0)) * kChannels),
      m_outputLastValues(static_cast<std::size_t>(std::max(outputs.GetCount(), 0)))
{
    Fill(m_gestureCountdowns, 0);
    ResetLastValues();
    // The counts are asked for a second time here, so the smaller of count and table size keeps
    // every admitted index inside the tables. A negative count admits none.
    m_inputBound = std::min(m_inputsInfo.GetCount(), static_cast<int>(m_gestureCountdowns.size()));
    m_outputBound = std::min(m_outputsInfo.GetCount(), static_cast<int>(m_outputLastValues.size()));
}

void CMIDIMapping::BindHostParams(IHostParams* params)
{
    // Only the pointer is kept, so the parameters must outlive its use here.
    m_hostParams.store(params);
}

void CMIDIMapping::BindOutputValues(const Containers::IConstValueVector<double>* values)
{
    m_outputValues.store(values);
}

void CMIDIMapping::SetGestureLength(double maxBlockSize, double sampleRate)
{
    // Counted in samples, one block plus half a second: 512 at 48000 gives 512 + 24000 = 24512.
    double length = std::max(maxBlockSize, 0.0) + sampleRate * 0.5;
    // A length below 1 would start countdowns that never run and so never end their gesture.
    if (!(length >= 1.0))
        length = 1.0;
    m_gestureLength.store(length < INT_MAX ? static_cast<int>(length) : INT_MAX);
}

void CMIDIMapping::ResetLastValues()
{
    // -1 is no MIDI value, so whatever comes next counts as changed.
    Fill(m_inputLastValues, -1);
    Fill(m_outputLastValues, -1);
}

bool CMIDIMapping::IsInput(int k) const
{
    return k >= 0 && k < m_inputBound;
}

bool CMIDIMapping::IsOutput(int i) const
{
    return i >= 0 && i < m_outputBound;
}

double CMIDIMapping::MIDIToInputValue(int k, int midiValue) const
{
    if (!IsInput(k))
        return 0.0;
    return FromNormalised(m_inputsInfo.Get(k), m_controller.GetInputCCSettings().Get(k), midiValue * (1.0 / 127.0));
}

int CMIDIMapping::InputValueToMIDI(int k, double value) const
{
    if (!IsInput(k))
        return 0;
    return NormalisedToMIDI(ToNormalised(m_inputsInfo.Get(k), m_controller.GetInputCCSettings().Get(k), value));
}

int CMIDIMapping::OutputValueToMIDI(int i, double value) const
{
    if (!IsOutput(i))
        return 0;
    return NormalisedToMIDI(ToNormalised(m_outputsInfo.Get(i), m_controller.GetOutputCCSettings().Get(i), value));
}

void CMIDIMapping::HandleProgramChange(const MIDI::IConstMIDIEvent& event, int kind, int channel)
{
    const int programChannel = m_programChangeChannel.load();
    if (programChannel == -1 || (programChannel != 0 && programChannel != channel))
        return;
    if (kind == MIDI::kControlChange) {
        // Whatever comes between a program change and its processing cancels it.
        m_programChangeRequest.store(0);
        const int controller = MIDI::GetMessageData1(event);
        if (controller == kBankSelectMSB)
            m_bankMSB.store(MIDI::GetMessageData2(event));
        else if (controller == kBankSelectLSB)
            m_bankLSB.store(MIDI::GetMessageData2(event));
        if (controller == kBankSelectMSB || controller == kBankSelectLSB)
            m_bankSelectPending.store(1);
    } else if (kind == MIDI::kProgramChange) {
        m_requestedProgram.store(MIDI::GetMessageData1(event));
        int pending = 1;
        if (m_bankSelectPending.compare_exchange_strong(pending, 0)) {
            // Taking the halves leaves -1 behind, so the next bank select starts afresh. MSB 1
            // with LSB 3 gives 1 * 128 + 3 = 131; a half that came alone is itself the bank, so
            // MSB 2 gives 2.
            const int msb = m_bankMSB.exchange(-1);
            const int lsb = m_bankLSB.exchange(-1);
            const int bank = msb == -1 ? lsb : (lsb != -1 ? msb * 128 + lsb : msb);
            // Bank selects too short to carry a value leave the bank as it was.
            if (bank != -1)
                m_currentBank.store(bank);
        }
        // Published last: the preset thread reads bank and program once it takes the request.
        m_programChangeRequest.store(1);
        AnnounceRequest();
    }
}

void CMIDIMapping::AnnounceRequest()
{
    // The command runs on the calling thread, within the MIDI handling. Without one, the request
    // simply waits to be taken.
    if (Core::ICommand* command = m_requestRaised.load())
        command->Execute();
}

bool CMIDIMapping::HandleMIDIEvent(const MIDI::IConstMIDIEvent& event, CMIDICCMessageRecord& message)
{
    const int kind = MIDI::GetMessageKind(event);
    const int channel = MIDI::GetMessageChannel(event);
    // Comes before the test for parameters, so program changes work with none bound.
    HandleProgramChange(event, kind, channel);

    IHostParams* params = m_hostParams.load();
    if (params == nullptr || kind != MIDI::kControlChange)
        return false;
    const int controller = MIDI::GetMessageData1(event);
    const int value = MIDI::GetMessageData2(event);
    message = {channel, controller, value};
    // A message cut short drives nothing: its missing bytes read -1.
    if (!IsDataByte(controller) || !IsDataByte(value))
        return true;

    const IConstMIDICCSettings& settings = m_controller.GetInputCCSettings();
    // The bound parameters can differ in number from the records, so the smaller count holds. A
    // match doesn't end the loop: one controller can drive more than one input.
    const int count = std::min(params->GetCount(), settings.GetCount());
    for (int k = 0; k < count && IsInput(k); ++k) {
        if (!Follows(settings.Get(k), channel, controller))
            continue;
        // The number remembered below is computed from x, not copied from value, because
        // GetInputMIDIMessage compares against that same conversion and the round trip need not
        // return value.
        const double x = MIDIToInputValue(k, value);
        DataModel::Objects::TICaptureParam& param = params->Get(k);
        param.BeginCapture();
        param.SetValue(x);
        // Not echoed back on the channel it came from.
        LastInputValue(k, channel).store(InputValueToMIDI(k, x), std::memory_order_relaxed);
        // Each message restarts the countdown, but only one that had run out counts as a new
        // gesture; otherwise m_activeGestures would rise more often than it falls.
        if (m_gestureCountdowns[static_cast<std::size_t>(k)].exchange(m_gestureLength.load()) < 1)
            m_activeGestures.fetch_add(1);
    }
    const bool next = Follows(m_controller.GetNextPresetTrigger(), channel, controller);
    const bool previous = Follows(m_controller.GetPreviousPresetTrigger(), channel, controller);
    // Steps add up until they are taken. A message that fits both triggers adds and subtracts one,
    // for a net 0, and is still announced.
    if (next)
        m_relativePresetStep.fetch_add(1);
    if (previous)
        m_relativePresetStep.fetch_sub(1);
    if (next || previous)
        AnnounceRequest();
    return true;
}

// For a record on channel 0, ask with n = 0, 1, 2 and so on until the answer is false, and finish
// one k before the next, because m_scanCursor carries over between calls. A record with a fixed
// channel answers only n = 0.
bool CMIDIMapping::GetInputMIDIMessage(int k, MIDI::CMIDIEvent& event, int n)
{
    IHostParams* params = m_hostParams.load();
    if (!IsInput(k) || params == nullptr || k >= params->GetCount() || n < 0 || n >= kChannels)
        return false;
    const IMIDICCSetting& setting = m_controller.GetInputCCSettings().Get(k);
    const int channel = setting.GetChannel();
    if (!CanSend(setting) || !m_controller.IsMidiOutForInputParamsEnabled() || (n > 0 && channel != 0))
        return false;
    if (n == 0)
        m_scanCursor = 0;
    const int d = InputValueToMIDI(k, params->Get(k).GetValue());
    int target = channel;
    if (channel != 0) {
        if (LastInputValue(k, channel).load(std::memory_order_relaxed) == d)
            return false;
    } else {
        // m_scanCursor counts the channels skipped so far. If only channel 1 already holds d, n =
        // 0 moves on to channel 2 and leaves the cursor at 1; n = 1 then starts at 1 + 1 + 1 = 3.
        target = n + m_scanCursor + 1;
        while (target <= kChannels && LastInputValue(k, target).load(std::memory_order_relaxed) == d) {
            ++target;
            ++m_scanCursor;
        }
        if (target > kChannels)
            return false;
    }
    // Noted before the event is sent, so a caller that drops the event isn't offered the same
    // value again until ResetLastValues or a change.
    LastInputValue(k, target).store(d, std::memory_order_relaxed);
    MIDI::MakeControlChange(event, target, setting.GetNumber(), d);
    return true;
}

bool CMIDIMapping::GetOutputMIDIMessage(int i, MIDI::CMIDIEvent& event)
{
    const Containers::IConstValueVector<double>* values = m_outputValues.load();
    if (!IsOutput(i) || values == nullptr || i >= values->GetCount())
        return false;
    const IMIDICCSetting& setting = m_controller.GetOutputCCSettings().Get(i);
    if (!CanSend(setting))
        return false;
    const int d = OutputValueToMIDI(i, values->GetValue(i));
    // exchange notes the new value and yields the old one, so an unchanged output sends nothing.
    if (m_outputLastValues[static_cast<std::size_t>(i)].exchange(d, std::memory_order_relaxed) == d)
        return false;
    // Channel 0 (any) goes out on channel 1.
    MIDI::MakeControlChange(event, setting.GetChannel(), setting.GetNumber(), d);
    return true;
}

void CMIDIMapping::CountDownMIDIGestures(int n)
{
    if (n < 0 || m_activeGestures.load() <= 0)
        return;
    IHostParams* params = m_hostParams.load();
    for (std::size_t k = 0; k < m_gestureCountdowns.size(); ++k) {
        std::atomic<int>& countdown = m_gestureCountdowns[k];
        int left = countdown.load();
        // The audio and the idle thread both count down: only the one that takes it below 1 ends the gesture.
        while (left > 0) {
            // With 100 left and n = 64 the count goes to 36, then to -28, which ends the gesture.
            // A failed exchange reloads left, so a restart by HandleMIDIEvent in between is
            // counted from its new length.
            if (countdown.compare_exchange_weak(left, left - n)) {
                if (left - n < 1) {
                    m_activeGestures.fetch_sub(1);
                    if (params != nullptr && static_cast<int>(k) < params->GetCount())
                        params->Get(static_cast<int>(k)).EndCapture();
                }
                break;
            }
        }
    }
}

void CMIDIMapping::CopyMIDICCSettings(const IConstMIDICCSettings& from, IMIDICCSettings& to, int count)
{
    // Records beyond the smallest count stay untouched. Going through the setters lets a
    // CMIDICCSetting notify its listeners of each changed value, which its operator= doesn't do.
    const int n = std::min({count, from.GetCount(), to.GetCount()});
    for (int i = 0; i < n; ++i) {
        const IMIDICCSetting& s = from.Get(i);
        IMIDICCSetting& t = to.Get(i);
        t.SetType(s.GetType());
        t.SetChannel(s.GetChannel());
        t.SetMIDIEnabled(s.IsMIDIEnabled());
        t.SetAutomationEnabled(s.IsAutomationEnabled());
        t.SetNumber(s.GetNumber());
        t.SetCurve(s.GetCurve());
        t.SetMax(s.GetMax());
        t.SetMin(s.GetMin());
    }
}

bool CMIDIMapping::TakeProgramChangeRequest()
{
    // Swapping 1 for 0 in one step hands a request to a single caller. A control change that
    // cleared it first makes this false.
    int expected = 1;
    return m_programChangeRequest.compare_exchange_strong(expected, 0);
}

int CMIDIMapping::TakeRelativeStep()
{
    // Two steps forward and one back give 1. Steps that arrive after the exchange are kept for the
    // next call.
    return m_relativePresetStep.exchange(0);
}

} // namespace Tessik::Audio::Plugin
