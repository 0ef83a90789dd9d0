// MIDI connections between the host's MIDI ports and hosted plug-ins, kept sorted. A custom-property value
// that the plug-in menu edits (on a copy) and the state saves; no MIDI event is routed through it.
#pragma once

#include "core/TypeInfo.h"
#include "math/DynamicPropertyValue.h"

#include <cstdint>
#include <list>

namespace Tessik::Audio::MIDI {

class CMIDIRoutingTable : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr char ClassId[] = "{8AEA2701-2745-4DF5-A676-A38410DC2723}";

    // Types: 0 a host MIDI port, 1 a hosted plug-in (by its mapping index). Channel 0: all channels.
    class MIDIConnection : public virtual Serialization::ISerializable
    {
    public:
        MIDIConnection() = default;
        MIDIConnection(std::int32_t srcType, std::int32_t srcIndex, std::int32_t dstType, std::int32_t dstIndex,
                       std::int32_t midiChannel);
        MIDIConnection(const MIDIConnection& other) = default;
        MIDIConnection& operator=(const MIDIConnection& other) = default;
        bool operator==(const MIDIConnection& other) const;
        // Source type, source index, destination type, destination index, then channel.
        bool operator<(const MIDIConnection& other) const;
        bool SameRoute(const MIDIConnection& other) const;
        // -1 in a pattern's type or index, and 0 in its channel, match anything.
        bool Matches(const MIDIConnection& pattern) const;

        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        bool DeSerialize(Serialization::IReadDataStream& stream) override;

        std::int32_t sourceType = -1;
        std::int32_t sourceIndex = -1;
        std::int32_t destinationType = -1;
        std::int32_t destinationIndex = -1;
        std::int32_t channel = 0;
    };

    CMIDIRoutingTable() = default;
    CMIDIRoutingTable(const CMIDIRoutingTable& other) = default;
    CMIDIRoutingTable& operator=(const CMIDIRoutingTable&) = delete;
    ~CMIDIRoutingTable() override = default;

    // False, and nothing changed, for a negative field or an exact duplicate. A single-channel connection
    // replaces the all-channels one of its route; an all-channels one replaces every channel of its route.
    bool AddConnection(const MIDIConnection& added);
    // True when at least one connection matched the pattern and went.
    bool RemoveConnections(const MIDIConnection& pattern);
    const std::list<MIDIConnection>& GetConnections() const { return m_connections; }

    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CMIDIRoutingTable(*this); }
    bool Equals(const IDynamicPropertyValue& other) const override;

private:
    std::list<MIDIConnection> m_connections;
};

} // namespace Tessik::Audio::MIDI

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::MIDI::CMIDIRoutingTable>
{
    static constexpr const char* Id = Tessik::Audio::MIDI::CMIDIRoutingTable::ClassId;
};
