// The MIDI routing table: the replacement and refusal rules of additions, pattern removal, the sorted
// order, the saved record and creation by class identifier.
#include "pluginhost/MIDIRoutingTable.h"

#include "core/ObjectsFactory.h"
#include "tests/pluginhost/Streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Tessik::Audio::MIDI::CMIDIRoutingTable;
using Tessik::DataModel::Objects::IDynamicPropertyValue;
using namespace Tessik::Tests;
using Connection = CMIDIRoutingTable::MIDIConnection;
using Connections = std::vector<Connection>;

// Copies the connections out in iteration order, so one comparison with a literal vector checks
// contents, count and order at once.
Connections List(const CMIDIRoutingTable& table)
{
    return Connections(table.GetConnections().begin(), table.GetConnections().end());
}

// Each case starts from a fresh table, makes one addition and checks both the return value and the
// whole list, so a refused addition must also leave the table as it was.
TEST(MIDIRoutingTableTest, AdditionsReplaceTheirRouteAndRefuseDuplicatesAndNegatives)
{
    struct Case
    {
        Connections before;
        Connection added;
        bool result;
        Connections after;
    };
    // The first four arguments make up the route, and the fifth decides what gives way. Adding 5
    // replaces the 0 entry, and adding 0 replaces both 5 and 9, while 5 and 9 can stand side by
    // side. An exact duplicate and a second argument of -1 are refused. A different fourth
    // argument is another route, so nothing is replaced.
    const Case cases[] = {
        {{Connection(0, 2, 1, 0, 0)}, Connection(0, 2, 1, 0, 5), true, {Connection(0, 2, 1, 0, 5)}},
        {{Connection(0, 2, 1, 0, 5), Connection(0, 2, 1, 0, 9)},
         Connection(0, 2, 1, 0, 0),
         true,
         {Connection(0, 2, 1, 0, 0)}},
        {{Connection(0, 2, 1, 0, 5)}, Connection(0, 2, 1, 0, 5), false, {Connection(0, 2, 1, 0, 5)}},
        {{}, Connection(0, -1, 1, 0, 0), false, {}},
        {{Connection(0, 2, 1, 0, 5)},
         Connection(0, 2, 1, 1, 5),
         true,
         {Connection(0, 2, 1, 0, 5), Connection(0, 2, 1, 1, 5)}},
    };
    for (const Case& c : cases) {
        CMIDIRoutingTable table;
        // The seeds go through the same rules as the tested addition. A refused seed would make
        // the case meaningless, so the test stops there.
        for (const Connection& connection : c.before)
            ASSERT_TRUE(table.AddConnection(connection));
        EXPECT_EQ(table.AddConnection(c.added), c.result);
        EXPECT_EQ(List(table), c.after);
    }
}

TEST(MIDIRoutingTableTest, ConnectionsAreKeptSortedAndRemovedByPattern)
{
    CMIDIRoutingTable table;
    // Added out of order on purpose, so that the sorted list below cannot come from insertion
    // order.
    for (const Connection& c : {Connection(1, 0, 0, 0, 0), Connection(0, 2, 1, 3, 4), Connection(0, 1, 1, 0, 0),
                                Connection(0, 2, 1, 0, 0), Connection(0, 1, 1, 3, 0)})
        ASSERT_TRUE(table.AddConnection(c));
    // Sorted by the arguments from left to right: (0, 1, 1, 3, 0) comes before (0, 2, 1, 0, 0)
    // because the second argument decides before the fourth.
    EXPECT_EQ(List(table), (Connections{Connection(0, 1, 1, 0, 0), Connection(0, 1, 1, 3, 0), Connection(0, 2, 1, 0, 0),
                                        Connection(0, 2, 1, 3, 4), Connection(1, 0, 0, 0, 0)}));
    // Every input routing into plug-in 3, from any port on any channel.
    EXPECT_TRUE(table.RemoveConnections(Connection(0, -1, 1, 3, 0)));
    // The -1 matched the second arguments 1 and 2, and the final 0 matched both 0 and 4, so two
    // connections went. The others differ from the pattern in the fourth argument or the first.
    EXPECT_EQ(List(table),
              (Connections{Connection(0, 1, 1, 0, 0), Connection(0, 2, 1, 0, 0), Connection(1, 0, 0, 0, 0)}));
    // The same pattern now matches nothing, which is reported as false.
    EXPECT_FALSE(table.RemoveConnections(Connection(0, -1, 1, 3, 0)));
}

TEST(MIDIRoutingTableTest, RoundTripsThroughBothStreamFormatsAndClones)
{
    CMIDIRoutingTable table;
    // The two connections differ in every argument, so a field lost on the way through a stream
    // would show up in the comparison.
    table.AddConnection(Connection(0, 0, 1, 2, 3));
    table.AddConnection(Connection(1, 2, 0, 1, 0));

    CMIDIRoutingTable fromXml;
    ASSERT_TRUE(LoadXml(fromXml, SaveXml(table)));
    EXPECT_TRUE(fromXml.Equals(table));
    CMIDIRoutingTable fromMemory;
    ASSERT_TRUE(RoundTripMemory(table, fromMemory));
    EXPECT_TRUE(fromMemory.Equals(table));
    const std::unique_ptr<IDynamicPropertyValue> clone(table.Clone());
    EXPECT_TRUE(clone->Equals(table));
    // Guards the checks above: an Equals that accepted everything would pass them but fail here.
    EXPECT_FALSE(clone->Equals(CMIDIRoutingTable()));
}

TEST(MIDIRoutingTableTest, ASavedCountShorterThanTheTableDropsTheRest)
{
    CMIDIRoutingTable one;
    one.AddConnection(Connection(0, 5, 1, 5, 5));
    CMIDIRoutingTable three;
    for (int i = 0; i < 3; ++i)
        three.AddConnection(Connection(0, i, 1, 0, 0));
    // Loads a record of one connection over a table of three. The old entries must go rather than
    // be merged with the new one.
    ASSERT_TRUE(LoadXml(three, SaveXml(one)));
    EXPECT_EQ(List(three), (Connections{Connection(0, 5, 1, 5, 5)}));

    // Without the count a full read fails and keeps the table; an incremental one keeps it too.
    const std::string noList = "<Value><connections/></Value>";
    EXPECT_FALSE(LoadXml(three, noList));
    EXPECT_TRUE(LoadXml(three, noList, true));
    EXPECT_EQ(List(three), (Connections{Connection(0, 5, 1, 5, 5)}));

    // A negative count is a damaged record: the read fails and the table stays.
    std::string negative = SaveXml(one);
    // Takes the first quoted 1 in the text, so it relies on the count being written ahead of the
    // connection, which holds a 1 as well.
    const std::size_t count = negative.find("\"1\"");
    ASSERT_NE(count, std::string::npos) << negative;
    negative.replace(count, 3, "\"-1\"");
    EXPECT_FALSE(LoadXml(three, negative));
    EXPECT_EQ(List(three), (Connections{Connection(0, 5, 1, 5, 5)}));
}

TEST(MIDIRoutingTableTest, RegistryCreatesAnEmptyTableByClassIdentifier)
{
    // The result is cast straight to the interface named in the call, so the identifier and the
    // cast must stay the same type.
    const std::unique_ptr<IDynamicPropertyValue> created(static_cast<IDynamicPropertyValue*>(
        Tessik::Runtime::CreateObject(CMIDIRoutingTable::ClassId, IDynamicPropertyValue::InterfaceId)));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->Equals(CMIDIRoutingTable()));
    // The class is known here, but it does not answer this interface identifier, so creation gives
    // null.
    EXPECT_EQ(Tessik::Runtime::CreateObject(CMIDIRoutingTable::ClassId, "{00000000-0000-0000-0000-000000000000}"),
              nullptr);
}

} // namespace
