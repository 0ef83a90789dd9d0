#include "plugin/MIDIController.h"

#include "core/CStringUtils.h"

namespace Tessik::Audio::Plugin {

namespace {

const char* const kTriggerTypeNames[] = {"CC", "NoteOn"};

} // namespace

CMIDIActionTriggerSetting::CMIDIActionTriggerSetting(const IMIDIActionTriggerSetting& other)
{
    *this = other;
}

CMIDIActionTriggerSetting::CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other)
    : CMIDIActionTriggerSetting(static_cast<const IMIDIActionTriggerSetting&>(other))
{
}

CMIDIActionTriggerSetting& CMIDIActionTriggerSetting::operator=(const IMIDIActionTriggerSetting& other)
{
    m_type = other.GetType();
    m_channel = other.GetChannel();
    m_number = other.GetNumber();
    m_midiEnabled = other.IsMIDIEnabled();
    return *this;
}

CMIDIActionTriggerSetting& CMIDIActionTriggerSetting::operator=(const CMIDIActionTriggerSetting& other)
{
    return *this = static_cast<const IMIDIActionTriggerSetting&>(other);
}

template <class T>
void CMIDIActionTriggerSetting::Set(T& field, T value)
{
    if (field != value) {
        field = value;
        m_changed.Notify();
    }
}

void CMIDIActionTriggerSetting::SetMIDIEnabled(bool enabled) { Set(m_midiEnabled, enabled); }
void CMIDIActionTriggerSetting::SetType(int type) { Set(m_type, type); }
void CMIDIActionTriggerSetting::SetChannel(int channel) { Set(m_channel, channel); }
void CMIDIActionTriggerSetting::SetNumber(int number) { Set(m_number, number); }

bool CMIDIActionTriggerSetting::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("channel", m_channel);
    ok = stream.WriteInt("number", m_number) && ok;
    ok = stream.WriteBool("midiEnabled", m_midiEnabled) && ok;
    if (m_type != 0 && m_type != 1)
        return false;
    return stream.WriteString("type", kTriggerTypeNames[m_type]) && ok;
}

bool CMIDIActionTriggerSetting::DeSerialize(Serialization::IReadDataStream& stream)
{
    const CMIDIActionTriggerSetting before(*this);
    bool ok = stream.ReadInt("channel", &m_channel);
    ok = stream.ReadInt("number", &m_number) && ok;
    ok = stream.ReadBool("midiEnabled", &m_midiEnabled) && ok;
    char* text = nullptr;
    bool typeFound = false;
    if (stream.ReadString("type", text)) {
        for (int i = 0; i < 2 && !typeFound; ++i)
            if (Core::StrEquals(kTriggerTypeNames[i], text)) {
                m_type = i;
                typeFound = true;
            }
        delete[] text;
    }
    if (m_type != before.m_type || m_midiEnabled != before.m_midiEnabled || m_number != before.m_number ||
        m_channel != before.m_channel)
        m_changed.Notify();
    return ok && typeFound;
}

void CMIDICCMessage::SetMessage(const CMIDICCMessageRecord& record, bool force)
{
    if (force || record.channel != GetChannel() || record.controller != GetController() ||
        record.value != GetValue()) {
        m_channel.store(record.channel, std::memory_order_relaxed);
        m_controller.store(record.controller, std::memory_order_relaxed);
        m_value.store(record.value, std::memory_order_relaxed);
        m_valueChanged.Notify();
    }
    m_received.Notify();
}

void CMIDICCMessage::SetField(std::atomic<int>& field, int value)
{
    if (field.exchange(value, std::memory_order_relaxed) != value)
        m_valueChanged.Notify();
    m_received.Notify();
}

void CMIDICCMessage::SetChannel(int channel) { SetField(m_channel, channel); }
void CMIDICCMessage::SetController(int controller) { SetField(m_controller, controller); }
void CMIDICCMessage::SetValue(int value) { SetField(m_value, value); }

void CMIDICCMessage::CopyFrom(const IConstMIDICCMessage& message, bool force)
{
    SetMessage({message.GetChannel(), message.GetController(), message.GetValue()}, force);
}

CMIDIController::CMIDIController(int inputCount, int outputCount)
{
    m_inputSettings.Resize(inputCount > 0 ? inputCount : 0);
    m_outputSettings.Resize(outputCount > 0 ? outputCount : 0);
}

} // namespace Tessik::Audio::Plugin
