/*
 * Checks how a list of named text pairs is written to and read from a stream, using an in-memory
 * test stream whose stored values can be looked up directly. The list lies under "namedValues" as
 * an "itemCount" and one child per pair, "item0", "item1" and so on, each with a "name" and a
 * "value". The reading tests compare full and incremental streams, because absent data is a
 * failure in the first and leaves the current pairs alone in the second. The last test turns to
 * the attribute objects that bind a stream to one name or to its own level.
 */
#include "TestStream.h"

#include "serialization/DataStreamAttribute.h"
#include "serialization/NamedAttributesSerializer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessik::Serialization;
using Tessik::Containers::CNamedAttributes;
using TestSupport::CTestStream;

namespace {

std::string TextOf(const CTestStream& stream, const char* name)
{
    // An absent name makes at() throw and an entry of another kind makes std::get throw, so a
    // wrongly stored value ends the test instead of being misread.
    return *std::get<CTestStream::Text>(stream.values.at(name)).text;
}

const CTestStream& NestedOf(const CTestStream& stream, const std::string& name)
{
    return *std::get<CTestStream::Nested>(stream.values.at(name));
}

TEST(NamedAttributesSerializerTest, WritesItemsSortedByName)
{
    CNamedAttributes attributes;
    attributes.SetValue("b", "2");
    attributes.SetValue("a", "1");
    attributes.SetValue("B", "0"); // 0x42 orders before 0x61
    CTestStream stream;
    ASSERT_TRUE(CNamedAttributesSerializer(&attributes).Serialize(stream));
    const CTestStream& list = NestedOf(stream, "namedValues");
    EXPECT_EQ(std::get<std::int32_t>(list.values.at("itemCount")), 3);
    EXPECT_EQ(TextOf(NestedOf(list, "item0"), "name"), "B");
    EXPECT_EQ(TextOf(NestedOf(list, "item1"), "name"), "a");
    EXPECT_EQ(TextOf(NestedOf(list, "item1"), "value"), "1");
    EXPECT_EQ(TextOf(NestedOf(list, "item2"), "name"), "b");

    CNamedAttributes restored;
    // This pair is not in the stream, so a count of 3 rather than 4 shows that a full read
    // replaces the list instead of merging into it.
    restored.SetValue("stale", "x");
    ASSERT_TRUE(CNamedAttributesDeSerializer(&restored).DeSerialize(stream));
    EXPECT_EQ(restored.GetCount(), 3);
    EXPECT_STREQ(restored.GetValue("b"), "2");
    EXPECT_EQ(restored.GetValue("stale"), nullptr);
}

TEST(NamedAttributesSerializerTest, MissingListEmptiesOnFullStreamAndKeepsOnIncremental)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "1");
    CTestStream incremental(true);
    EXPECT_TRUE(CNamedAttributesDeSerializer(&attributes).DeSerialize(incremental));
    EXPECT_STREQ(attributes.GetValue("a"), "1");

    CTestStream full;
    // On a full stream the missing list is reported as a failure, and the pair that survived the
    // incremental read is dropped as well.
    EXPECT_FALSE(CNamedAttributesDeSerializer(&attributes).DeSerialize(full));
    EXPECT_EQ(attributes.GetCount(), 0);
}

TEST(NamedAttributesSerializerTest, IncrementalReadUpdatesCurrentPairsInPlace)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "1");
    attributes.SetValue("b", "2");
    // Only item1's value is stored: item0 keeps "a" = "1", item1 keeps its name "b" and takes the new value.
    CTestStream stream(true);
    // No "itemCount" is stored here, yet both pairs must survive: an incremental read without a
    // count keeps the current number of pairs.
    CTestStream& list = stream.Child("namedValues");
    list.Child("item1").WriteString("value", "20");
    ASSERT_TRUE(CNamedAttributesDeSerializer(&attributes).DeSerialize(stream));
    EXPECT_EQ(attributes.GetCount(), 2);
    EXPECT_STREQ(attributes.GetValue("a"), "1");
    EXPECT_STREQ(attributes.GetValue("b"), "20");
}

TEST(NamedAttributesSerializerTest, HostileCountsNeitherHangNorGrowTheList)
{
    for (bool incremental : {false, true}) {
        CTestStream stream(incremental);
        CTestStream& list = stream.Child("namedValues");
        list.WriteInt("itemCount", 2000000000);
        CTestStream& item = list.Child("item0");
        item.WriteString("name", "only");
        item.WriteString("value", "1");
        CNamedAttributes attributes;
        // Two billion items are announced but only "item0" exists, so reading has to stop at the
        // first missing item. The incremental stream accepts the one pair it found; the full
        // stream fails and leaves the list empty.
        EXPECT_EQ(CNamedAttributesDeSerializer(&attributes).DeSerialize(stream), incremental);
        EXPECT_EQ(attributes.GetCount(), incremental ? 1 : 0);

        // A negative count reads as an empty list: it succeeds in both modes and removes the pair
        // "x" set just before.
        list.WriteInt("itemCount", -5);
        attributes.SetValue("x", "y");
        EXPECT_TRUE(CNamedAttributesDeSerializer(&attributes).DeSerialize(stream));
        EXPECT_EQ(attributes.GetCount(), 0);
    }
}

TEST(DataStreamAttributeTest, NamedAndCurrentLevelAccess)
{
    struct CValue : ISerializable
    {
        bool Serialize(IWriteDataStream& s) const override { return s.WriteInt("x", 1); }
        bool DeSerialize(IReadDataStream& s) override { return s.ReadInt("x", &x); }
        std::int32_t x = 0;
    } value;
    CNamedAttributes context;
    CTestStream stream(true, &context);

    CWriteDataStreamAttribute named(&stream, "child");
    // An empty name addresses the stream's own level, so this object's "x" lands beside "child"
    // and not in a nested entry.
    CWriteDataStreamAttribute here(&stream, "");
    EXPECT_TRUE(named.SetObject(value));
    EXPECT_TRUE(here.SetObject(value));
    EXPECT_TRUE(named.SetDouble(2.5)); // replaces the object under "child"
    EXPECT_EQ(std::get<std::int32_t>(stream.values.at("x")), 1);
    EXPECT_EQ(std::get<double>(stream.values.at("child")), 2.5);

    CReadDataStreamAttribute reader(&stream, "");
    EXPECT_TRUE(reader.ReadObject(value));
    EXPECT_EQ(value.x, 1);
    EXPECT_TRUE(reader.IsIncremental());
    EXPECT_EQ(reader.GetAttributes(), &context);
    CReadDataStreamAttribute child(&stream, "child");
    double d = 0;
    // The start value 7 shows that a failed read leaves the target untouched: "child" holds a
    // double, and GetFloat does not convert it.
    float f = 7;
    EXPECT_TRUE(child.GetDouble(&d));
    EXPECT_FALSE(child.GetFloat(&f));
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(f, 7);
}

} // namespace
