/*
 * Keeps one MIDI assignment in separate atomics and carries it between records and data streams.
 * Values are written through Store, which tells whether the value differed and, if so, advances a
 * generation counter common to all records. A setter notifies at once, an assignment stays silent,
 * and a stream read gathers its changes and notifies once at the end. Curve and kind are numbers
 * in memory but names in the stream.
 */
#include "plugin/MIDICCSetting.h"

#include "core/CStringUtils.h"

namespace Tessik::Audio::Plugin {

namespace {

// A name's position is the curve number: "Linear" stands at 6, which kLinearCurve relies on. The
// literal 13 in Serialize has to match the length of this table.
const char* const kCurveNames[] = {"Log3", "Log2",   "Log1", "Log0", "Square Root", "Log", "Linear",
                                   "Exp",  "Square", "Exp0", "Exp1", "Exp2",        "Exp3"};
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
    std::unique_ptr<char[]> text;
    if (!Serialization::ReadOwnedString(stream, key, text))
        return -1;
    return IndexOf(names, text.get());
}

} // namespace

std::atomic<std::uint32_t> CMIDIMessageSetting::s_changeGeneration{0};

bool CMIDIMessageSetting::AssignMessage(const IMIDIActionTriggerSetting& other)
{
    // Store stands to the left of || so that it runs even when an earlier field differed; the
    // other way round, the first difference would leave the later fields uncopied.
    bool changed = Store(m_type, other.GetType());
    changed = Store(m_channel, other.GetChannel()) || changed;
    changed = Store(m_number, other.GetNumber()) || changed;
    changed = Store(m_midiEnabled, other.IsMIDIEnabled()) || changed;
    return changed;
}

bool CMIDIMessageSetting::SerializeMessage(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("channel", GetChannel());
    ok = stream.WriteInt("number", GetNumber()) && ok;
    return stream.WriteBool("midiEnabled", IsMIDIEnabled()) && ok;
}

// changed is only raised here, so the caller starts it at false and can go on adding to it. A
// failure, such as channel 17, doesn't stop the fields after it from being read. A null enabledKey
// skips the switch without failing.
bool CMIDIMessageSetting::DeSerializeMessage(Serialization::IReadDataStream& stream, const char* enabledKey,
                                             bool& changed)
{
    std::int32_t channel = GetChannel();
    bool ok = stream.ReadInt("channel", &channel) && IsValidChannel(channel);
    if (ok)
        changed = Store(m_channel, static_cast<int>(channel)) || changed;
    std::int32_t number = GetNumber();
    if (stream.ReadInt("number", &number))
        changed = Store(m_number, static_cast<int>(number)) || changed;
    else
        ok = false;
    if (enabledKey != nullptr) {
        bool enabled = IsMIDIEnabled();
        if (stream.ReadBool(enabledKey, &enabled))
            changed = Store(m_midiEnabled, enabled) || changed;
        else
            ok = false;
    }
    return ok;
}

CMIDICCSetting::CMIDICCSetting(bool automationDefault)
    : m_automationEnabled(automationDefault), m_automationDefault(automationDefault)
{
}

// The base record can't be copied, so this builds a fresh one, with event providers of its own,
// and then assigns the values.
CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other) : CMIDICCSetting(other.m_automationDefault)
{
    *this = other;
}

CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& other) : CMIDICCSetting(false)
{
    AssignValues(other);
}

void CMIDICCSetting::AssignValues(const IMIDICCSetting& other)
{
    AssignMessage(other);
    Store(m_automationEnabled, other.IsAutomationEnabled());
    Store(m_min, other.GetMin());
    Store(m_max, other.GetMax());
    Store(m_curve, other.GetCurve());
}

CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& other)
{
    if (this == &other)
        return *this;
    AssignValues(other);
    // DeSerialize falls back on this for streams before version 3, so it has to travel with the
    // values.
    m_automationDefault = other.m_automationDefault;
    return *this;
}

bool CMIDICCSetting::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("channel", GetChannel());
    ok = stream.WriteInt("version", 3) && ok;
    ok = stream.WriteInt("number", GetNumber()) && ok;
    ok = stream.WriteBool("midiEnabled", IsMIDIEnabled()) && ok;
    ok = stream.WriteBool("automationEnabled", IsAutomationEnabled()) && ok;
    const int curve = GetCurve();
    const bool curveKnown = curve >= 0 && curve < 13;
    // A number outside the table must not index it: curve 13 leaves the key out, the remaining
    // values are still written, and the result is false.
    if (curveKnown)
        ok = stream.WriteString("curve", kCurveNames[curve]) && ok;
    ok = stream.WriteDouble("min", GetMin()) && ok;
    ok = stream.WriteDouble("max", GetMax()) && ok;
    const int type = GetType();
    const bool typeKnown = type >= 0 && type < 3;
    if (typeKnown)
        ok = stream.WriteString("type", kTypeNames[type]) && ok;
    return ok && curveKnown && typeKnown;
}

bool CMIDICCSetting::DeSerialize(Serialization::IReadDataStream& stream)
{
    // Each value is read aside and stored whole: the audio thread reads the record meanwhile.
    std::int32_t version = 0;
    bool ok = stream.ReadInt("version", &version);
    // Version 2 calls the MIDI switch "enabled" and gets the record's default for automation. An
    // incremental stream is read by the current names whatever its version.
    const bool current = version > 2 || stream.IsIncremental();
    bool changed = false;
    ok = DeSerializeMessage(stream, current ? "midiEnabled" : "enabled", changed) && ok;
    bool automation = m_automationDefault;
    if (current) {
        automation = IsAutomationEnabled();
        ok = stream.ReadBool("automationEnabled", &automation) && ok;
    }
    changed = Store(m_automationEnabled, automation) || changed;
    int curve = ReadName(stream, "curve", kCurveNames);
    // An absent or unknown name doesn't keep the old curve: it is replaced by Linear, and the read
    // fails.
    if (curve < 0) {
        curve = kLinearCurve;
        ok = false;
    }
    changed = Store(m_curve, curve) || changed;
    double min = GetMin();
    ok = stream.ReadDouble("min", &min) && ok;
    changed = Store(m_min, min) || changed;
    double max = GetMax();
    ok = stream.ReadDouble("max", &max) && ok;
    changed = Store(m_max, max) || changed;
    // A full stream of version 1 isn't asked for a kind, so m_type stays as it was and the read
    // can still succeed.
    if (version > 1 || stream.IsIncremental()) {
        const int type = ReadName(stream, "type", kTypeNames);
        if (type >= 0)
            changed = Store(m_type, type) || changed;
        else
            ok = false;
    }
    if (changed)
        NotifyChanged();
    return ok;
}

} // namespace Tessik::Audio::Plugin
