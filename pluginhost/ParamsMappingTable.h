// Which hosted plug-in parameters each mapping control of a skin drives: entry c holds the targets of the
// c-th control, each a plug-in (by its mapping index), one of its parameters, and the part of that
// parameter's range the control spans. A custom-property value: users edit a copy and store it back.
#pragma once

#include "core/TypeInfo.h"
#include "math/DynamicPropertyValue.h"

#include <cstdint>
#include <vector>

namespace Tessik::Audio::PluginHost {

class CParamsMappingTable : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr char ClassId[] = "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}";
    // Both indexes set to this flag a target for the next compaction.
    static constexpr std::int32_t kRemovedIndex = -9999;

    class PluginParamIndex : public virtual Serialization::ISerializable
    {
    public:
        PluginParamIndex() = default;
        PluginParamIndex(std::int32_t plugin, std::int32_t param, double minimum = 0.0, double maximum = 1.0);
        PluginParamIndex(const PluginParamIndex& other) = default;
        PluginParamIndex& operator=(const PluginParamIndex& other) = default;
        bool operator==(const PluginParamIndex& other) const;

        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        bool DeSerialize(Serialization::IReadDataStream& stream) override;

        std::int32_t pluginIndex = -1;
        std::int32_t paramIndex = -1;
        double min = 0.0;
        double max = 1.0;
    };

    class PluginParamIndexes : public virtual Serialization::ISerializable
    {
    public:
        PluginParamIndexes() = default;
        PluginParamIndexes(const PluginParamIndexes& other) = default;
        PluginParamIndexes& operator=(const PluginParamIndexes& other) = default;
        bool operator==(const PluginParamIndexes& other) const { return targets == other.targets; }

        // Nothing when the pair is already a target; otherwise appended with the whole range.
        void AddTarget(int plugin, int param);
        // True when at least one target went.
        bool RemoveTarget(int plugin, int param);
        bool RemovePlugin(int plugin);
        bool IsEmpty() const { return targets.empty(); }
        // Drops every target flagged with kRemovedIndex in both indexes, keeping the others' order.
        void Compact();

        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        // Also reads the older form that held one target at the entry's own level.
        bool DeSerialize(Serialization::IReadDataStream& stream) override;

        std::vector<PluginParamIndex> targets;
    };

    CParamsMappingTable() = default;
    CParamsMappingTable(const CParamsMappingTable& other) = default;
    CParamsMappingTable& operator=(const CParamsMappingTable&) = delete;
    ~CParamsMappingTable() override = default;

    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CParamsMappingTable(*this); }
    bool Equals(const IDynamicPropertyValue& other) const override;

    // The outcome of toggling one hosted parameter of a plug-in.
    struct ToggleResult
    {
        enum class Kind
        {
            Unmapped,     // it was mapped, and now is nowhere
            Mapped,       // it was added to `entry`
            NoFreeControl // every control is taken: the table is unchanged
        };
        Kind kind = Kind::NoFreeControl;
        int entry = -1;
        // The entries that the unmapping left without a target.
        std::vector<int> emptied;
    };

    // Unmaps (plugin, param) everywhere when it is mapped; otherwise maps it to the first empty entry, or to a
    // new entry while there are fewer entries than the skin's `controls`.
    ToggleResult ToggleTarget(int plugin, int param, std::size_t controls);
    // For each of the plug-in's `count` parameters, whether it is mapped already for learning: only the first
    // target of the plug-in in each entry whose parameter is within the count counts.
    std::vector<bool> LearnedParams(int plugin, int count) const;
    // Removes every target of the plug-in; answers the entries that held it as their only target.
    std::vector<int> RemovePluginTargets(int plugin);

    // One entry per mapping control; users resize it (new entries have no target).
    std::vector<PluginParamIndexes> map;
};

} // namespace Tessik::Audio::PluginHost

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::CParamsMappingTable>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::CParamsMappingTable::ClassId;
};
