// How a hosted plug-in's inputs and outputs meet the host's channels: how many of each the plug-in uses
// (-1: as many as the host gives), the host channel behind each one, and whether unused channels are muted.
// Only the two counts reach the plug-in; the channel entries and the mute flag are kept, compared and saved.
#pragma once

#include "core/TypeInfo.h"
#include "serialization/DataStream.h"

#include <cstdint>
#include <vector>

namespace Tessik::Audio::DSP {

class CProcessorIOMap : public virtual Serialization::ISerializable
{
public:
    static constexpr char InterfaceId[] = "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}";

    CProcessorIOMap() = default;
    CProcessorIOMap(const CProcessorIOMap& other) = default;
    CProcessorIOMap& operator=(const CProcessorIOMap& other) = default;
    ~CProcessorIOMap() override = default;

    bool operator==(const CProcessorIOMap& other) const;
    bool operator!=(const CProcessorIOMap& other) const { return !(*this == other); }

    int GetInputsCount() const { return m_inputsCount; }
    int GetOutputsCount() const { return m_outputsCount; }
    // Leaving automatic starts from the straight connection (entry i = channel i); new entries are -1.
    void SetInputsCount(int count);
    void SetOutputsCount(int count);
    // -1 while the count is automatic or past the map.
    int GetInputChannel(int index) const;
    int GetOutputChannel(int index) const;
    // An index past the map changes nothing.
    void SetInputChannel(int index, int channel);
    void SetOutputChannel(int index, int channel);
    bool GetMuteUnusedChannels() const { return m_muteUnusedChannels; }
    void SetMuteUnusedChannels(bool mute) { m_muteUnusedChannels = mute; }
    bool HasFixedCounts() const { return m_inputsCount != -1 || m_outputsCount != -1; }

    // Saved lengths may differ from the counts; the saved length wins.
    int GetInputMapLength() const { return static_cast<int>(m_inputsMap.size()); }
    int GetOutputMapLength() const { return static_cast<int>(m_outputsMap.size()); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    std::int32_t m_inputsCount = -1;
    std::int32_t m_outputsCount = -1;
    std::vector<int> m_inputsMap;
    std::vector<int> m_outputsMap;
    bool m_muteUnusedChannels = false;
};

} // namespace Tessik::Audio::DSP

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::DSP::CProcessorIOMap>
{
    static constexpr const char* Id = Tessik::Audio::DSP::CProcessorIOMap::InterfaceId;
};
