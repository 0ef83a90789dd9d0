/*
 * Keeps a list of MIDI routes, each from one typed and numbered endpoint to another on a single
 * channel or, as channel 0, on all of them. Additions keep the two kinds apart: for the same
 * endpoints, a route for all channels replaces the single-channel ones and the reverse. The list
 * is sorted after each addition and each read, so two tables with the same routes compare equal
 * whatever order they were built in. Saving and loading go through a short-lived record that works
 * directly on the table's list.
 */
#include "pluginhost/MIDIRoutingTable.h"

#include "core/CStringUtils.h"
#include "core/ObjectsFactory.h"
#include "pluginhost/CountedRecords.h"

#include <tuple>

namespace Tessik::Audio::MIDI {

namespace {

using PluginHost::CountKey;
using PluginHost::RecordKey;

class CConnectionsRecord : public virtual Serialization::ISerializable
{
public:
    explicit CConnectionsRecord(std::list<CMIDIRoutingTable::MIDIConnection>& list) : m_list(list) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return PluginHost::WriteCountedRecords(stream, "c", m_list);
    }

    // Existing connections are read in place; further records are appended while the reads succeed;
    // connections past the saved count go.
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        // An incremental stream may lack the count. The present size then stands, so that the list
        // keeps its length, provided that a failed read leaves the variable alone.
        std::int32_t count = static_cast<std::int32_t>(m_list.size());
        if (!stream.ReadInt(CountKey("c").c_str(), &count) && !incremental)
            return false;
        // A damaged count is a failed read that keeps the list, as a missing one is.
        if (count < 0 || count > PluginHost::kMaxSavedRecords)
            return false;
        // In the loops below the read stands before "&& ok", so that each record is still read
        // after an earlier one has failed.
        bool ok = true;
        std::size_t i = 0;
        auto it = m_list.begin();
        for (; it != m_list.end() && static_cast<std::int32_t>(i) < count; ++it, ++i)
            ok = stream.ReadObject(RecordKey("c", i).c_str(), *it) && ok;
        for (; static_cast<std::int32_t>(i) < count; ++i) {
            CMIDIRoutingTable::MIDIConnection added;
            ok = stream.ReadObject(RecordKey("c", i).c_str(), added) && ok;
            if (ok || incremental)
                m_list.push_back(added);
        }
        // With five connections and a saved count of 3, the iterator stops at the fourth and the
        // last two go. If records were appended, it is already at the end, which push_back on a
        // std::list does not invalidate, and nothing is erased.
        m_list.erase(it, m_list.end());
        return ok || incremental;
    }

private:
    std::list<CMIDIRoutingTable::MIDIConnection>& m_list;
};

} // namespace

CMIDIRoutingTable::MIDIConnection::MIDIConnection(std::int32_t srcType, std::int32_t srcIndex, std::int32_t dstType,
                                                  std::int32_t dstIndex, std::int32_t midiChannel)
    : sourceType(srcType), sourceIndex(srcIndex), destinationType(dstType), destinationIndex(dstIndex),
      channel(midiChannel)
{
}

bool CMIDIRoutingTable::MIDIConnection::operator==(const MIDIConnection& other) const
{
    return SameRoute(other) && channel == other.channel;
}

bool CMIDIRoutingTable::MIDIConnection::operator<(const MIDIConnection& other) const
{
    return std::tie(sourceType, sourceIndex, destinationType, destinationIndex, channel) <
           std::tie(other.sourceType, other.sourceIndex, other.destinationType, other.destinationIndex, other.channel);
}

bool CMIDIRoutingTable::MIDIConnection::SameRoute(const MIDIConnection& other) const
{
    return sourceType == other.sourceType && sourceIndex == other.sourceIndex &&
           destinationType == other.destinationType && destinationIndex == other.destinationIndex;
}

// In the pattern, -1 fits any type or index, and channel 0 fits any channel. The pattern {0, -1,
// 1, 2, 0} thus matches all routes from sources of type 0 to endpoint 2 of type 1.
bool CMIDIRoutingTable::MIDIConnection::Matches(const MIDIConnection& pattern) const
{
    const auto field = [](std::int32_t value, std::int32_t wanted) { return wanted == -1 || value == wanted; };
    return field(sourceType, pattern.sourceType) && field(sourceIndex, pattern.sourceIndex) &&
           field(destinationType, pattern.destinationType) && field(destinationIndex, pattern.destinationIndex) &&
           (pattern.channel == 0 || channel == pattern.channel);
}

bool CMIDIRoutingTable::MIDIConnection::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each field is written even if an earlier one failed; the result tells whether all succeeded.
    bool ok = stream.WriteInt("sourceType", sourceType);
    ok = stream.WriteInt("sourceIndex", sourceIndex) && ok;
    ok = stream.WriteInt("destinationType", destinationType) && ok;
    ok = stream.WriteInt("destinationIndex", destinationIndex) && ok;
    return stream.WriteInt("channel", channel) && ok;
}

bool CMIDIRoutingTable::MIDIConnection::DeSerialize(Serialization::IReadDataStream& stream)
{
    bool ok = stream.ReadInt("sourceType", &sourceType);
    ok = stream.ReadInt("sourceIndex", &sourceIndex) && ok;
    ok = stream.ReadInt("destinationType", &destinationType) && ok;
    ok = stream.ReadInt("destinationIndex", &destinationIndex) && ok;
    ok = stream.ReadInt("channel", &channel) && ok;
    return ok || stream.IsIncremental();
}

// Returns whether the table changed. Negative fields are refused because -1 is a wildcard in
// patterns and not a real endpoint, and an exact duplicate leaves the list as it is.
bool CMIDIRoutingTable::AddConnection(const MIDIConnection& added)
{
    if (added.sourceType < 0 || added.sourceIndex < 0 || added.destinationType < 0 || added.destinationIndex < 0 ||
        added.channel < 0)
        return false;
    for (const MIDIConnection& connection : m_connections)
        if (connection == added)
            return false;
    // Adding channel 3 to endpoints joined on all channels narrows the route to channel 3. The
    // loop must stop after the erase, which invalidates its iterator.
    if (added.channel != 0) {
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
            if (it->SameRoute(added) && it->channel == 0) {
                m_connections.erase(it);
                break;
            }
    } else {
        // With channel 0 the new route doubles as a pattern that matches its endpoints on every
        // channel, so the single-channel routes it covers go.
        RemoveConnections(added);
    }
    m_connections.push_back(added);
    m_connections.sort();
    return true;
}

bool CMIDIRoutingTable::RemoveConnections(const MIDIConnection& pattern)
{
    return std::erase_if(m_connections, [&](const MIDIConnection& c) { return c.Matches(pattern); }) > 0;
}

void* CMIDIRoutingTable::GetInterface(const char* interfaceId)
{
    return Core::StrEquals(interfaceId, ClassId) ? this : nullptr;
}

const void* CMIDIRoutingTable::GetInterface(const char* interfaceId) const
{
    return Core::StrEquals(interfaceId, ClassId) ? this : nullptr;
}

bool CMIDIRoutingTable::Equals(const IDynamicPropertyValue& other) const
{
    const auto* table = static_cast<const CMIDIRoutingTable*>(other.GetInterface(ClassId));
    return table != nullptr && table->m_connections == m_connections;
}

bool CMIDIRoutingTable::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The record takes a writable list because it also serves for reading; writing does not change
    // the list.
    stream.WriteObject("connections", CConnectionsRecord(const_cast<CMIDIRoutingTable*>(this)->m_connections));
    return true;
}

bool CMIDIRoutingTable::DeSerialize(Serialization::IReadDataStream& stream)
{
    CConnectionsRecord record(m_connections);
    const bool ok = stream.ReadObject("connections", record);
    // Done even after a failed read, which may already have changed some of the connections in
    // place.
    m_connections.sort();
    return ok || stream.IsIncremental();
}

} // namespace Tessik::Audio::MIDI

// Saved tables are re-created by class identifier.
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::MIDI::CMIDIRoutingTable,
                                               Tessik::DataModel::Objects::IDynamicPropertyValue>;
