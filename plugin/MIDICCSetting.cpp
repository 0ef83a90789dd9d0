#include "plugin/MIDICCSetting.h"

#include "core/CStringUtils.h"

namespace Tessik::Audio::Plugin {

namespace {

const char* const kCurveNames[] = {"Log3", "Log2", "Log1", "Log0", "Square Root", "Log", "Linear",
                                   "Exp", "Square", "Exp0", "Exp1", "Exp2", "Exp3"};
const char* const kTypeNames[] = {"CC", "NoteOnOff", "Note"};

template <std::size_t N>
int IndexOf(const char* const (&names)[N], const char* text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (Core::StrEquals(names[i], text))
            return static_cast<int>(i);
    return -1;
}

// Reads a name and answers its index, -1 when absent or unknown.
template <std::size_t N>
int ReadName(Serialization::IReadDataStream& stream, const char* key, const char* const (&names)[N])
{
    char* text = nullptr;
    if (!stream.ReadString(key, text))
        return -1;
    const int index = IndexOf(names, text);
    delete[] text;
    return index;
}

} // namespace

CMIDICCSetting::CMIDICCSetting(bool automationDefault)
    : m_automationEnabled(automationDefault), m_automationDefault(automationDefault)
{
}

CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other) : CMIDICCSetting(other.m_automationDefault)
{
    *this = other;
}

CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& other)
{
    m_channel = other.m_channel;
    m_number = other.m_number;
    m_midiEnabled = other.m_midiEnabled;
    m_automationEnabled = other.m_automationEnabled;
    m_automationDefault = other.m_automationDefault;
    m_min = other.m_min;
    m_max = other.m_max;
    m_curve = other.m_curve;
    m_type = other.m_type;
    return *this;
}

template <class T>
void CMIDICCSetting::Set(T& field, T value)
{
    if (field != value) {
        field = value;
        m_changed.Notify();
    }
}

void CMIDICCSetting::SetMIDIEnabled(bool enabled) { Set(m_midiEnabled, enabled); }
void CMIDICCSetting::SetType(int type) { Set(m_type, type); }
void CMIDICCSetting::SetNumber(int number) { Set(m_number, number); }
void CMIDICCSetting::SetAutomationEnabled(bool enabled) { Set(m_automationEnabled, enabled); }
void CMIDICCSetting::SetCurve(int curve) { Set(m_curve, curve); }
void CMIDICCSetting::SetMin(double value) { Set(m_min, value); }
void CMIDICCSetting::SetMax(double value) { Set(m_max, value); }

void CMIDICCSetting::SetChannel(int channel)
{
    if (IsValidChannel(channel))
        Set(m_channel, channel);
}

bool CMIDICCSetting::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("channel", m_channel);
    ok = stream.WriteInt("version", 3) && ok;
    ok = stream.WriteInt("number", m_number) && ok;
    ok = stream.WriteBool("midiEnabled", m_midiEnabled) && ok;
    ok = stream.WriteBool("automationEnabled", m_automationEnabled) && ok;
    const bool curveKnown = m_curve >= 0 && m_curve < 13;
    if (curveKnown)
        ok = stream.WriteString("curve", kCurveNames[m_curve]) && ok;
    ok = stream.WriteDouble("min", m_min) && ok;
    ok = stream.WriteDouble("max", m_max) && ok;
    const bool typeKnown = m_type >= 0 && m_type < 3;
    if (typeKnown)
        ok = stream.WriteString("type", kTypeNames[m_type]) && ok;
    return ok && curveKnown && typeKnown;
}

bool CMIDICCSetting::DeSerialize(Serialization::IReadDataStream& stream)
{
    const CMIDICCSetting before(*this);
    std::int32_t version = 0;
    bool ok = stream.ReadInt("version", &version);
    std::int32_t channel = m_channel;
    if (stream.ReadInt("channel", &channel) && IsValidChannel(channel))
        m_channel = channel;
    else
        ok = false;
    ok = stream.ReadInt("number", &m_number) && ok;
    if (version > 2 || stream.IsIncremental()) {
        ok = stream.ReadBool("midiEnabled", &m_midiEnabled) && ok;
        ok = stream.ReadBool("automationEnabled", &m_automationEnabled) && ok;
    } else {
        ok = stream.ReadBool("enabled", &m_midiEnabled) && ok;
        m_automationEnabled = m_automationDefault;
    }
    m_curve = kLinearCurve;
    const int curve = ReadName(stream, "curve", kCurveNames);
    if (curve >= 0)
        m_curve = curve;
    else
        ok = false;
    ok = stream.ReadDouble("min", &m_min) && ok;
    ok = stream.ReadDouble("max", &m_max) && ok;
    if (version > 1 || stream.IsIncremental()) {
        const int type = ReadName(stream, "type", kTypeNames);
        if (type >= 0)
            m_type = type;
        else
            ok = false;
    }
    if (m_channel != before.m_channel || m_number != before.m_number || m_midiEnabled != before.m_midiEnabled ||
        m_automationEnabled != before.m_automationEnabled || m_min != before.m_min || m_max != before.m_max ||
        m_curve != before.m_curve || m_type != before.m_type)
        m_changed.Notify();
    return ok;
}

} // namespace Tessik::Audio::Plugin
