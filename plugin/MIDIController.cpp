/*
 * Adds copying and storage to the message record for the preset triggers, holds the last control
 * change received, and sizes the controller's tables. A message comes in whole through SetMessage
 * or field by field through the setters; both raise the change event only for a change or a forced
 * store, and then the received event, for repeats too.
 */
#include "plugin/MIDIController.h"

#include "core/CStringUtils.h"

namespace Tessik::Audio::Plugin {

namespace {

// Indexed by the kind, like the names of CMIDICCSetting, but kind 2 has no name here and makes
// Serialize fail.
const char* const kTriggerTypeNames[] = {"CC", "NoteOn"};

} // namespace

CMIDIActionTriggerSetting::CMIDIActionTriggerSetting(const IMIDIActionTriggerSetting& other)
{
    AssignMessage(other);
}

// The cast selects the interface constructor; without it the call would pick this same constructor
// again.
CMIDIActionTriggerSetting::CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other)
    : CMIDIActionTriggerSetting(static_cast<const IMIDIActionTriggerSetting&>(other))
{
}

CMIDIActionTriggerSetting& CMIDIActionTriggerSetting::operator=(const IMIDIActionTriggerSetting& other)
{
    AssignMessage(other);
    return *this;
}

CMIDIActionTriggerSetting& CMIDIActionTriggerSetting::operator=(const CMIDIActionTriggerSetting& other)
{
    return *this = static_cast<const IMIDIActionTriggerSetting&>(other);
}

bool CMIDIActionTriggerSetting::Serialize(Serialization::IWriteDataStream& stream) const
{
    const bool ok = SerializeMessage(stream);
    const int type = GetType();
    if (type != 0 && type != 1)
        return false;
    return stream.WriteString("type", kTriggerTypeNames[type]) && ok;
}

bool CMIDIActionTriggerSetting::DeSerialize(Serialization::IReadDataStream& stream)
{
    bool changed = false;
    const bool ok = DeSerializeMessage(stream, "midiEnabled", changed);
    std::unique_ptr<char[]> text;
    bool typeFound = false;
    // An absent or unknown name leaves the kind as it was and fails the read, though a channel,
    // number or switch already read stays applied.
    if (Serialization::ReadOwnedString(stream, "type", text)) {
        for (int i = 0; i < 2 && !typeFound; ++i)
            if (Core::StrEquals(kTriggerTypeNames[i], text.get())) {
                changed = Store(m_type, i) || changed;
                typeFound = true;
            }
    }
    if (changed)
        NotifyChanged();
    return ok && typeFound;
}

// Without force, a repeat of channel 1, controller 7, value 64 skips the stores and the change
// event and goes straight to the received event.
void CMIDICCMessage::SetMessage(const CMIDICCMessageRecord& record, bool force)
{
    // The MIDI of a block arrives on the audio thread, which never waits: while a listener is being added or
    // runs elsewhere this message goes unannounced (the fields still hold it), and the next one is heard.
    if (force || record.channel != GetChannel() || record.controller != GetController() || record.value != GetValue()) {
        m_channel.store(record.channel, std::memory_order_relaxed);
        m_controller.store(record.controller, std::memory_order_relaxed);
        m_value.store(record.value, std::memory_order_relaxed);
        (void)m_valueChanged.TryNotify();
    }
    (void)m_received.TryNotify();
}

void CMIDICCMessage::SetField(std::atomic<int>& field, int value)
{
    // exchange returns the old value, so storing and testing for a change are one step.
    if (field.exchange(value, std::memory_order_relaxed) != value)
        m_valueChanged.Notify();
    m_received.Notify();
}

void CMIDICCMessage::SetChannel(int channel)
{
    SetField(m_channel, channel);
}
void CMIDICCMessage::SetController(int controller)
{
    SetField(m_controller, controller);
}
void CMIDICCMessage::SetValue(int value)
{
    SetField(m_value, value);
}

void CMIDICCMessage::CopyFrom(const IConstMIDICCMessage& message, bool force)
{
    SetMessage({message.GetChannel(), message.GetController(), message.GetValue()}, force);
}

CMIDIController::CMIDIController(int inputCount, int outputCount)
{
    // A negative count gives an empty table.
    m_inputSettings.Resize(inputCount > 0 ? inputCount : 0);
    m_outputSettings.Resize(outputCount > 0 ? outputCount : 0);
}

} // namespace Tessik::Audio::Plugin
