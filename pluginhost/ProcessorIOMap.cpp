/*
 * Keeps the input and output channel maps in step with their counts and saves them to a data
 * stream. Both sides share the same helpers, so they follow the same rules. An automatic side has
 * a negative count and is saved without a map; a fixed side writes its map as a nested record.
 */
#include "pluginhost/ProcessorIOMap.h"

#include <string>

namespace Tessik::Audio::DSP {

namespace {

// Far above any plug-in's channel count.
constexpr std::int32_t kMaxSavedChannels = 4096;

// From automatic, a count of 4 gives 0, 1, 2, 3; raising it to 6 then gives 0, 1, 2, 3, -1, -1,
// and lowering it cuts the end off. A negative count empties the map, so its entries are lost.
void SetCount(std::int32_t& current, std::vector<int>& map, int count)
{
    // Setting the same count again leaves the map alone, even if a loaded map's length differs
    // from it.
    if (count == current)
        return;
    const bool wasAutomatic = current < 0;
    current = count;
    map.resize(static_cast<std::size_t>(count > 0 ? count : 0), -1);
    if (wasAutomatic)
        for (std::size_t i = 0; i < map.size(); ++i)
            map[i] = static_cast<int>(i);
}

int GetChannel(std::int32_t count, const std::vector<int>& map, int index)
{
    // The bound is the map's size, not the count, because a loaded map can be shorter than the
    // count.
    if (count < 0 || index < 0 || index >= static_cast<int>(map.size()))
        return -1;
    return map[static_cast<std::size_t>(index)];
}

void SetChannel(std::vector<int>& map, int index, int channel)
{
    if (index >= 0 && index < static_cast<int>(map.size()))
        map[static_cast<std::size_t>(index)] = channel;
}

// One channel map as a nested object: the length under "<prefix>Count", then "<prefix><i>" per entry.
class CChannelMapRecord : public virtual Serialization::ISerializable
{
public:
    // Holds a reference to the map, which must outlive the record; reading changes that map
    // directly.
    CChannelMapRecord(std::vector<int>& map, const char* prefix) : m_map(map), m_prefix(prefix) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt((m_prefix + "Count").c_str(), static_cast<std::int32_t>(m_map.size()));
        // With prefix "in", the map 0, 1 is saved as inCount 2, in0 0 and in1 1. The write stands
        // before "&& ok", so a failed entry does not stop later ones.
        for (std::size_t i = 0; i < m_map.size(); ++i)
            ok = stream.WriteInt((m_prefix + std::to_string(i)).c_str(), m_map[i]) && ok;
        return ok;
    }

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        std::int32_t length = 0;
        bool ok = true;
        // An incremental stream may omit the length, and the map then keeps its size. In a full
        // read that is a failure, though entries are still read.
        if (!stream.ReadInt((m_prefix + "Count").c_str(), &length))
            ok = incremental;
        else if (length > kMaxSavedChannels)
            return false; // a damaged record must not make the host allocate without bound
        else
            m_map.resize(static_cast<std::size_t>(length > 0 ? length : 0), -1);
        for (std::size_t i = 0; i < m_map.size(); ++i) {
            // Starts from the present entry, so a missing one keeps its value.
            std::int32_t channel = m_map[i];
            if (stream.ReadInt((m_prefix + std::to_string(i)).c_str(), &channel))
                m_map[i] = channel;
            else if (!incremental)
                ok = false;
        }
        return ok;
    }

private:
    std::vector<int>& m_map;
    std::string m_prefix;
};

} // namespace

bool CProcessorIOMap::operator==(const CProcessorIOMap& other) const
{
    return m_inputsCount == other.m_inputsCount && m_outputsCount == other.m_outputsCount &&
           m_inputsMap == other.m_inputsMap && m_outputsMap == other.m_outputsMap &&
           m_muteUnusedChannels == other.m_muteUnusedChannels;
}

void CProcessorIOMap::SetInputsCount(int count)
{
    SetCount(m_inputsCount, m_inputsMap, count);
}

void CProcessorIOMap::SetOutputsCount(int count)
{
    SetCount(m_outputsCount, m_outputsMap, count);
}

int CProcessorIOMap::GetInputChannel(int index) const
{
    return GetChannel(m_inputsCount, m_inputsMap, index);
}

int CProcessorIOMap::GetOutputChannel(int index) const
{
    return GetChannel(m_outputsCount, m_outputsMap, index);
}

void CProcessorIOMap::SetInputChannel(int index, int channel)
{
    SetChannel(m_inputsMap, index, channel);
}

void CProcessorIOMap::SetOutputChannel(int index, int channel)
{
    SetChannel(m_outputsMap, index, channel);
}

bool CProcessorIOMap::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("inputsCount", m_inputsCount);
    ok = stream.WriteInt("outputsCount", m_outputsCount) && ok;
    // The writer only reads the maps.
    auto& self = const_cast<CProcessorIOMap&>(*this);
    // An automatic side writes no map; the reader knows this from the negative count.
    if (m_inputsCount >= 0)
        ok = stream.WriteObject("inputsMap", CChannelMapRecord(self.m_inputsMap, "in")) && ok;
    if (m_outputsCount >= 0)
        ok = stream.WriteObject("outputsMap", CChannelMapRecord(self.m_outputsMap, "out")) && ok;
    return stream.WriteBool("muteUnusedChannels", m_muteUnusedChannels) && ok;
}

bool CProcessorIOMap::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    // The counts are read before the maps because they decide which maps are expected.
    bool ok = stream.ReadInt("inputsCount", &m_inputsCount);
    ok = stream.ReadInt("outputsCount", &m_outputsCount) && ok;

    const auto readMap = [&](std::int32_t count, std::vector<int>& map, const char* name, const char* prefix) {
        if (count < 0) {
            map.clear();
            return true;
        }
        CChannelMapRecord record(map, prefix);
        return stream.ReadObject(name, record);
    };
    ok = readMap(m_inputsCount, m_inputsMap, "inputsMap", "in") && ok;
    ok = readMap(m_outputsCount, m_outputsMap, "outputsMap", "out") && ok;

    // A missing mute flag is no failure: a full read turns it off, an incremental one keeps it.
    bool mute = m_muteUnusedChannels;
    if (stream.ReadBool("muteUnusedChannels", &mute))
        m_muteUnusedChannels = mute;
    else if (!incremental)
        m_muteUnusedChannels = false;
    // An incremental read reports success whatever was missing.
    return ok || incremental;
}

} // namespace Tessik::Audio::DSP
