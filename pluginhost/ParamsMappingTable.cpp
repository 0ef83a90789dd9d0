/*
 * Holds which hosted parameters each mapping control drives: the position in map stands for the
 * control, and its entry lists the targets with their ranges. Toggling and plug-in removal empty
 * entries without erasing them, so the positions of other controls stay valid. Saving nests
 * counted records, targets within entries; reading goes through CRecordsVector at both levels and
 * also accepts an older entry form. An incremental read keeps the values its stream leaves out,
 * while a full read fails on missing target indexes.
 */
#include "pluginhost/ParamsMappingTable.h"

#include "core/CStringUtils.h"
#include "core/ObjectsFactory.h"
#include "pluginhost/CountedRecords.h"

#include <algorithm>

namespace Tessik::Audio::PluginHost {

namespace {

// A vector of records read in place: a present count resizes it first; without the count only an
// incremental stream updates the elements it already has, and the read fails either way.
template <class T>
class CRecordsVector : public virtual Serialization::IDeSerialize
{
public:
    CRecordsVector(std::vector<T>& elements, const char* prefix) : m_elements(elements), m_prefix(prefix) {}

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        std::int32_t count = 0;
        const bool counted = stream.ReadInt(CountKey(m_prefix).c_str(), &count);
        if (counted) {
            // An oversized count is refused before the resize, so damaged data cannot demand a
            // huge allocation and the elements stay as they were. A negative count is taken as
            // zero.
            if (count > kMaxSavedRecords)
                return false;
            m_elements.resize(static_cast<std::size_t>(std::max(count, 0)));
        } else if (!incremental) {
            return false;
        }
        bool ok = true;
        // ReadObject stands left of &&, so a failed record does not stop those after it from being
        // read.
        for (std::size_t i = 0; i < m_elements.size(); ++i)
            ok = stream.ReadObject(RecordKey(m_prefix, i).c_str(), m_elements[i]) && ok;
        return counted && (ok || incremental);
    }

private:
    std::vector<T>& m_elements;
    const char* m_prefix;
};

// Gives the entry vector the serializable form that ReadObject and WriteObject take. It holds a
// reference, so reading fills the table directly; both directions must use the same prefix.
class CMapRecord : public virtual Serialization::ISerializable
{
public:
    explicit CMapRecord(std::vector<CParamsMappingTable::PluginParamIndexes>& map) : m_map(map) {}
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return WriteCountedRecords(stream, "m", m_map);
    }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        return CRecordsVector<CParamsMappingTable::PluginParamIndexes>(m_map, "m").DeSerialize(stream);
    }

private:
    std::vector<CParamsMappingTable::PluginParamIndexes>& m_map;
};

bool HasUnsetIndex(const CParamsMappingTable::PluginParamIndex& target)
{
    return target.pluginIndex == -1 || target.paramIndex == -1;
}

} // namespace

CParamsMappingTable::PluginParamIndex::PluginParamIndex(std::int32_t plugin, std::int32_t param, double minimum,
                                                        double maximum)
    : pluginIndex(plugin), paramIndex(param), min(minimum), max(maximum)
{
}

bool CParamsMappingTable::PluginParamIndex::operator==(const PluginParamIndex& other) const
{
    // The bounds are compared exactly, so the slightest difference in a range makes two tables
    // unequal.
    return pluginIndex == other.pluginIndex && paramIndex == other.paramIndex && min == other.min && max == other.max;
}

bool CParamsMappingTable::PluginParamIndex::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("pluginPropIndex", pluginIndex);
    ok = stream.WriteInt("paramIndex", paramIndex) && ok;
    ok = stream.WriteDouble("min", min) && ok;
    return stream.WriteDouble("max", max) && ok;
}

bool CParamsMappingTable::PluginParamIndex::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    bool ok = stream.ReadInt("pluginPropIndex", &pluginIndex);
    ok = stream.ReadInt("paramIndex", &paramIndex) && ok;
    // In a full read a missing bound falls back to the whole range, 0 to 1; in an incremental one
    // it keeps its current value.
    if (!stream.ReadDouble("min", &min) && !incremental)
        min = 0.0;
    if (!stream.ReadDouble("max", &max) && !incremental)
        max = 1.0;
    return ok || incremental;
}

void CParamsMappingTable::PluginParamIndexes::AddTarget(int plugin, int param)
{
    // A target already present keeps its own min and max.
    for (const PluginParamIndex& target : targets)
        if (target.pluginIndex == plugin && target.paramIndex == param)
            return;
    targets.emplace_back(plugin, param);
}

bool CParamsMappingTable::PluginParamIndexes::RemoveTarget(int plugin, int param)
{
    bool flagged = false;
    // Targets are only marked here and erased together by Compact, so the vector does not change
    // under the loop.
    for (PluginParamIndex& target : targets)
        if (target.pluginIndex == plugin && target.paramIndex == param) {
            target.pluginIndex = target.paramIndex = kRemovedIndex;
            flagged = true;
        }
    Compact();
    return flagged;
}

bool CParamsMappingTable::PluginParamIndexes::RemovePlugin(int plugin)
{
    bool flagged = false;
    for (PluginParamIndex& target : targets)
        if (target.pluginIndex == plugin) {
            target.pluginIndex = target.paramIndex = kRemovedIndex;
            flagged = true;
        }
    Compact();
    return flagged;
}

void CParamsMappingTable::PluginParamIndexes::Compact()
{
    std::erase_if(targets, [](const PluginParamIndex& target) {
        return target.pluginIndex == kRemovedIndex && target.paramIndex == kRemovedIndex;
    });
}

bool CParamsMappingTable::PluginParamIndexes::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteCountedRecords(stream, "p", targets);
}

bool CParamsMappingTable::PluginParamIndexes::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    // Tried in full reads only: an incremental read of single always succeeds, so it would pass
    // for the older form each time and replace the list.
    if (!incremental) {
        // The older form: one target's keys at the entry's own level.
        PluginParamIndex single;
        if (single.DeSerialize(stream)) {
            targets.clear();
            if (!HasUnsetIndex(single))
                targets.push_back(single);
            return true;
        }
    }
    const bool ok = CRecordsVector<PluginParamIndex>(targets, "p").DeSerialize(stream);
    // A lone target with an unset index means an unmapped control, so the entry becomes empty and
    // ToggleTarget can reuse it.
    if (targets.size() == 1 && HasUnsetIndex(targets.front()))
        targets.clear();
    return ok || incremental;
}

CParamsMappingTable::ToggleResult CParamsMappingTable::ToggleTarget(int plugin, int param, std::size_t controls)
{
    ToggleResult result;
    bool removed = false;
    // The loop runs to the end because several entries may hold the target and each must lose it.
    // The same pass notes the first entry that was already empty; one emptied just now is reported
    // instead.
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (map[i].RemoveTarget(plugin, param)) {
            removed = true;
            if (map[i].IsEmpty())
                result.emptied.push_back(static_cast<int>(i));
        } else if (result.entry < 0 && map[i].IsEmpty())
            result.entry = static_cast<int>(i);
    }
    if (removed) {
        result.kind = ToggleResult::Kind::Unmapped;
        result.entry = -1;
        return result;
    }
    if (result.entry < 0) {
        // An empty entry is reused before the table grows. With two filled entries and four
        // controls the new entry gets index 2; with two controls the call returns with nothing
        // changed.
        if (map.size() >= controls)
            return result;
        map.emplace_back();
        result.entry = static_cast<int>(map.size()) - 1;
    }
    map[static_cast<std::size_t>(result.entry)].AddTarget(plugin, param);
    result.kind = ToggleResult::Kind::Mapped;
    return result;
}

std::vector<bool> CParamsMappingTable::LearnedParams(int plugin, int count) const
{
    std::vector<bool> learned(static_cast<std::size_t>(std::max(count, 0)), false);
    // Each entry marks at most one parameter, its first target in range: for plugin 1 and count 4,
    // targets (1, 9), (1, 2), (1, 3) mark only 2.
    for (const auto& entry : map) {
        // A target out of the plug-in's range (saved with another version of it) does not hide a later one.
        auto first =
            std::find_if(entry.targets.begin(), entry.targets.end(), [plugin, count](const PluginParamIndex& target) {
                return target.pluginIndex == plugin && target.paramIndex >= 0 && target.paramIndex < count;
            });
        if (first != entry.targets.end())
            learned[static_cast<std::size_t>(first->paramIndex)] = true;
    }
    return learned;
}

std::vector<int> CParamsMappingTable::RemovePluginTargets(int plugin)
{
    std::vector<int> soleTargets;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const auto& targets = map[i].targets;
        // Tested before the removal, after which an entry emptied now would look like one that was
        // empty already.
        if (targets.size() == 1 && targets.front().pluginIndex == plugin)
            soleTargets.push_back(static_cast<int>(i));
        map[i].RemovePlugin(plugin);
    }
    return soleTargets;
}

void* CParamsMappingTable::GetInterface(const char* interfaceId)
{
    // The void pointer comes from this class, so callers must cast it back to exactly
    // CParamsMappingTable, as Equals does.
    return Core::StrEquals(interfaceId, ClassId) ? this : nullptr;
}

const void* CParamsMappingTable::GetInterface(const char* interfaceId) const
{
    return Core::StrEquals(interfaceId, ClassId) ? this : nullptr;
}

bool CParamsMappingTable::Equals(const IDynamicPropertyValue& other) const
{
    const auto* table = static_cast<const CParamsMappingTable*>(other.GetInterface(ClassId));
    return table != nullptr && table->map == map;
}

bool CParamsMappingTable::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The const_cast is needed because CMapRecord holds the one non-const reference that reading
    // also uses.
    stream.WriteObject("map", CMapRecord(const_cast<CParamsMappingTable*>(this)->map));
    return true;
}

bool CParamsMappingTable::DeSerialize(Serialization::IReadDataStream& stream)
{
    CMapRecord record(map);
    // An incremental stream without "map" succeeds and leaves the table unchanged; a full one
    // fails.
    return stream.ReadObject("map", record) || stream.IsIncremental();
}

} // namespace Tessik::Audio::PluginHost

// Saved tables are re-created by class identifier.
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::PluginHost::CParamsMappingTable,
                                               Tessik::DataModel::Objects::IDynamicPropertyValue>;
