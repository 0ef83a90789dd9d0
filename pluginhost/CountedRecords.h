// The saved form of a list: its length under "<prefix>Count", then element i under "<prefix><i>".
#pragma once

#include "serialization/DataStream.h"

#include <cstdint>
#include <string>

namespace Tessik::Audio::PluginHost {

// Far above what any table holds: a damaged record must not make the host allocate without bound.
constexpr std::int32_t kMaxSavedRecords = 1 << 16;

inline std::string RecordKey(const char* prefix, std::size_t index)
{
    return prefix + std::to_string(index);
}

inline std::string CountKey(const char* prefix)
{
    return std::string(prefix) + "Count";
}

// Elements of any range of ISerialize objects, in order; the AND of every write.
template <class Range>
bool WriteCountedRecords(Serialization::IWriteDataStream& stream, const char* prefix, const Range& elements)
{
    bool ok = stream.WriteInt(CountKey(prefix).c_str(), static_cast<std::int32_t>(elements.size()));
    std::size_t i = 0;
    for (const auto& element : elements)
        ok = stream.WriteObject(RecordKey(prefix, i++).c_str(), element) && ok;
    return ok;
}

} // namespace Tessik::Audio::PluginHost
