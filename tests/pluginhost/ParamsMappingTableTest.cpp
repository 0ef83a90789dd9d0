// The parameter mapping table: target edits, equality, the saved record (with the older single-target
// form) and creation by class identifier.
#include "pluginhost/ParamsMappingTable.h"

#include "core/ObjectsFactory.h"
#include "tests/pluginhost/Streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Tessik::Audio::PluginHost::CParamsMappingTable;
using Tessik::DataModel::Objects::IDynamicPropertyValue;
using namespace Tessik::Tests;
using Target = CParamsMappingTable::PluginParamIndex;
using Targets = std::vector<Target>;

// Edits a single entry without a table around it: adding, removing one pair, removing a whole
// plug-in and compacting.
TEST(ParamsMappingTableTest, TargetEditsAddOnceAndRemoveByPairOrPlugin)
{
    CParamsMappingTable::PluginParamIndexes entry;
    entry.AddTarget(2, 5);
    // The second addition of the same pair must leave one target, so that the single removal below
    // empties the entry.
    entry.AddTarget(2, 5);
    EXPECT_EQ(entry.targets, (Targets{Target(2, 5)}));
    EXPECT_TRUE(entry.RemoveTarget(2, 5));
    EXPECT_TRUE(entry.IsEmpty());

    entry.targets = {Target(2, 1), Target(3, 1), Target(2, 4)};
    // Only the first number of a pair is compared: (2, 1) and (2, 4) go, while (3, 1) stays
    // although it shares its second number with a removed one.
    EXPECT_TRUE(entry.RemovePlugin(2));
    EXPECT_EQ(entry.targets, (Targets{Target(3, 1)}));
    EXPECT_FALSE(entry.RemovePlugin(2));
    EXPECT_EQ(entry.targets, (Targets{Target(3, 1)}));

    entry.targets = {Target(-9999, -9999), Target(1, 1), Target(-9999, 0)};
    // Compacting drops a target only when both numbers are -9999. The pair (-9999, 0) matches by
    // half and stays.
    entry.Compact();
    EXPECT_EQ(entry.targets, (Targets{Target(1, 1), Target(-9999, 0)}));
}

// Follows one table through a chain of toggles, so each step depends on the entries left by the
// one before.
TEST(ParamsMappingTableTest, ToggleMapsToTheFirstFreeControlAndUnmapsEverywhere)
{
    using Kind = CParamsMappingTable::ToggleResult::Kind;
    CParamsMappingTable table;
    table.map.resize(2);
    table.map[0].AddTarget(1, 0);

    // The third argument limits how many entries the table may grow to. Entry 0 is taken and entry
    // 1 is empty, so the target lands in entry 1.
    auto mapped = table.ToggleTarget(2, 7, 3);
    EXPECT_EQ(mapped.kind, Kind::Mapped);
    EXPECT_EQ(mapped.entry, 1);
    EXPECT_EQ(table.ToggleTarget(2, 8, 3).entry, 2); // appended: fewer entries than controls
    // All three entries are taken and the limit of 3 is reached. The refusal must not append an
    // entry, which the size check below confirms.
    EXPECT_EQ(table.ToggleTarget(2, 9, 3).kind, Kind::NoFreeControl);
    EXPECT_EQ(table.map.size(), 3U);

    // Mapped twice (one control driving several parameters): unmapping clears both places.
    table.map[0].AddTarget(2, 7);
    auto unmapped = table.ToggleTarget(2, 7, 3);
    EXPECT_EQ(unmapped.kind, Kind::Unmapped);
    // Entry 0 lost a target too, but it still holds (1, 0), so only entry 1 is reported as
    // emptied.
    EXPECT_EQ(unmapped.emptied, std::vector<int>{1});
    EXPECT_EQ(table.map[0].targets, (Targets{Target(1, 0)}));
    // The entry freed by the unmapping is the first empty one again, so it is reused.
    EXPECT_EQ(table.ToggleTarget(2, 9, 3).entry, 1);

    // Only the entries that the plug-in held alone have their names reset.
    table.map[0].AddTarget(2, 3);
    // Entry 0 holds targets of plug-ins 1 and 2, so it is cleaned without being reported. Entries
    // 1 and 2 held only (2, 9) and (2, 8) and are reported.
    EXPECT_EQ(table.RemovePluginTargets(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(table.map[0].targets, (Targets{Target(1, 0)}));
    // Emptied entries stay in place. Erasing them would shift the index of those that follow.
    EXPECT_TRUE(table.map[1].IsEmpty() && table.map[2].IsEmpty());
}

// The arguments are the plug-in and its parameter count, and the result holds one flag for each
// parameter.
TEST(ParamsMappingTableTest, LearningCountsThePluginsFirstTargetInRangeInEachEntry)
{
    CParamsMappingTable table;
    table.map.resize(3);
    table.map[0].targets = {Target(1, 0), Target(2, 3), Target(2, 1)}; // 2:1 is not the first of plug-in 2
    table.map[1].targets = {Target(2, 9), Target(2, 2)};               // out of range: the next one counts
    table.map[2].targets = {Target(2, 0)};
    // With 4 parameters, entry 0 gives 3, entry 1 skips 9 and gives 2, and entry 2 gives 0.
    // Parameter 1 stays false.
    EXPECT_EQ(table.LearnedParams(2, 4), (std::vector<bool>{true, false, true, true}));
    // A plug-in without targets still gets a full-length result, all false.
    EXPECT_EQ(table.LearnedParams(3, 2), (std::vector<bool>{false, false}));
}

TEST(ParamsMappingTableTest, EqualsComparesEveryTargetField)
{
    CParamsMappingTable a;
    a.map.resize(2);
    a.map[1].targets = {Target(0, 3, 0.25, 0.75)};
    const std::unique_ptr<IDynamicPropertyValue> b(a.Clone());
    EXPECT_TRUE(a.Equals(*b));
    // Asking for the class identifier yields the concrete table, which makes the cast valid. Only
    // max changes, from 0.75 to 0.8, so Equals has to look beyond the index pair.
    static_cast<CParamsMappingTable*>(b->GetInterface(CParamsMappingTable::ClassId))->map[1].targets[0].max = 0.8;
    EXPECT_FALSE(a.Equals(*b));
}

TEST(ParamsMappingTableTest, RoundTripsThroughBothStreamFormats)
{
    CParamsMappingTable table;
    // Entry 1 is left empty between two filled ones, so the gap has to survive saving for entry 2
    // to keep its index.
    table.map.resize(3);
    table.map[0].targets = {Target(0, 1), Target(1, 7, 0.1, 0.9)};
    table.map[2].targets = {Target(4, 2, 0.5, 1.0)};

    CParamsMappingTable fromXml;
    // Starts with more entries than the record holds, so the read has to shrink the table from 5
    // to 3.
    fromXml.map.resize(5);
    ASSERT_TRUE(LoadXml(fromXml, SaveXml(table)));
    EXPECT_TRUE(fromXml.Equals(table));
    CParamsMappingTable fromMemory;
    ASSERT_TRUE(RoundTripMemory(table, fromMemory));
    EXPECT_TRUE(fromMemory.Equals(table));

    // An empty table still writes its count but no entry keys. A full read needs the map to be
    // present, so the record cannot simply be left blank.
    const std::string empty = SaveXml(CParamsMappingTable());
    EXPECT_NE(empty.find("mCount"), std::string::npos) << empty;
    EXPECT_EQ(empty.find("m0"), std::string::npos) << empty;
}

TEST(ParamsMappingTableTest, ReadsTheSingleTargetFormOfAnEntry)
{
    struct Case
    {
        int param;
        Targets expected;
    };
    // The old form has no range keys, so parameter 7 must come back with the full range 0.0 to
    // 1.0. Parameter -1 means no target, and the entry comes back empty.
    for (const Case& c : {Case{7, {Target(3, 7, 0.0, 1.0)}}, Case{-1, {}}}) {
        // An entry written with one target's keys at its own level.
        class COldTable : public virtual Tessik::Serialization::ISerialize
        {
        public:
            explicit COldTable(int param) : m_param(param) {}
            bool Serialize(Tessik::Serialization::IWriteDataStream& stream) const override
            {
                class CEntry : public virtual Tessik::Serialization::ISerialize
                {
                public:
                    explicit CEntry(int param) : m_param(param) {}
                    bool Serialize(Tessik::Serialization::IWriteDataStream& s) const override
                    {
                        return s.WriteInt("pluginPropIndex", 3) && s.WriteInt("paramIndex", m_param);
                    }
                    int m_param;
                };
                class CMap : public virtual Tessik::Serialization::ISerialize
                {
                public:
                    explicit CMap(int param) : m_param(param) {}
                    bool Serialize(Tessik::Serialization::IWriteDataStream& s) const override
                    {
                        // The count and the m0 key follow the present layout. Only the content of
                        // the entry is in the old form.
                        return s.WriteInt("mCount", 1) && s.WriteObject("m0", CEntry(m_param));
                    }
                    int m_param;
                };
                return stream.WriteObject("map", CMap(m_param));
            }
            int m_param;
        };
        CParamsMappingTable table;
        ASSERT_TRUE(LoadXml(table, SaveXml(COldTable(c.param))));
        // The entry itself is kept even when it has no target, so the size is 1 in both cases.
        ASSERT_EQ(table.map.size(), 1u);
        EXPECT_EQ(table.map[0].targets, c.expected) << c.param;
    }
}

TEST(ParamsMappingTableTest, FullReadWithoutTheMapFailsAndIncrementalKeepsTheTable)
{
    CParamsMappingTable table;
    table.map.resize(1);
    table.map[0].AddTarget(1, 2);
    const std::string nothing = "<Value/>";
    const std::unique_ptr<IDynamicPropertyValue> before(table.Clone());
    // The incremental read goes first because it must leave the table equal to the copy. The full
    // read comes last, and only its failure is checked, not what the table holds afterwards.
    EXPECT_TRUE(LoadXml(table, nothing, true));
    EXPECT_TRUE(table.Equals(*before));
    EXPECT_FALSE(LoadXml(table, nothing));
}

TEST(ParamsMappingTableTest, RegistryCreatesAnEmptyTableByClassIdentifier)
{
    // The unique_ptr takes ownership of the created object, and the cast relies on the interface
    // identifier passed in the same call.
    const std::unique_ptr<IDynamicPropertyValue> created(static_cast<IDynamicPropertyValue*>(
        Tessik::Runtime::CreateObject(CParamsMappingTable::ClassId, IDynamicPropertyValue::InterfaceId)));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->Equals(CParamsMappingTable()));
    // Compares the identifiers as text, so two separate copies of the same string would also
    // match.
    EXPECT_STREQ(created->GetTypeId(), CParamsMappingTable::ClassId);
}

} // namespace
