/*
 * Sends lists, vectors, named values and shapes through memory and XML streams and checks what
 * comes back when the stored data is complete, shorter, longer, incomplete or has an absurd count.
 * A serializer pairs a container with a key prefix and writes a count and numbered items inside
 * one named object; the deserializer is tied to its target container before ReadObject runs it.
 * Several tests compare full and incremental streams, because missing data makes the first fail
 * where the second can keep what is held. The shape tests also use addresses and a live counter to
 * show which objects are reused, shared or destroyed.
 */
#include "serialization/ContainerSerializers.h"

#include "StreamTestObjects.h"
#include "core/DynamicVector.h"
#include "serialization/MemDataObject.h"
#include "serialization/SerializableNamedValue.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

using namespace Tessik::Serialization;
using namespace TestObjects;
using Tessik::Core::CCharString;
using Tessik::Core::TDynamicVector;

namespace {
using CIntValue = TSerializableNamedValue<int>;
using CIntList = std::list<CIntValue>;

// Fills both fields of an item, with the name derived from the number, because an item read from a
// full stream needs its name as well as its value.
CIntList MakeList(std::initializer_list<int> values)
{
    CIntList list;
    for (int v : values) {
        CIntValue item;
        item.name = Numbered("n", v).c_str();
        item.value = v;
        list.push_back(item);
    }
    return list;
}

std::vector<int> Values(const CIntList& list)
{
    std::vector<int> values;
    for (const CIntValue& item : list)
        values.push_back(item.value);
    return values;
}

// The list written under "l" of a memory stream.
CMemDataObject Stored(std::initializer_list<int> values)
{
    CMemDataObject stream;
    const CIntList list = MakeList(values);
    // EXPECT is needed here: a failing ASSERT returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(stream.WriteObject("l", TStdContainerSerializer<CIntValue>(list, "p")));
    return stream;
}

// The command stays the caller's: it may be the address of a local, so it only has to live through
// this call. Null reads without an initialiser.
bool ReadList(IReadDataStream& stream, CIntList& list, Tessik::Core::TIArgCommand<CIntValue&>* init = nullptr)
{
    TStdContainerDeSerializer<CIntValue> reader(list, "p", init);
    return stream.ReadObject("l", reader);
}

// Shows when an item is initialised relative to its read: it notes the value found on entry, then
// spoils it.
struct CMarkingInit : public Tessik::Core::TIArgCommand<CIntValue&>
{
    void Execute(CIntValue& item) override
    {
        seen.push_back(item.value);
        // The read that follows must overwrite this. If the initialiser ran after the read, -1
        // would remain and the comparison of values would fail.
        item.value = -1;
    }
    std::vector<int> seen;
};
} // namespace

TEST(ContainerSerializers, KeysArePrefixCountAndDecimalIndex)
{
    const std::list<int> values = {4, 5, 6};
    const std::list<int> none;
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    EXPECT_TRUE(xml.WriteObject("l", TStdContainerSerializer<int>(values, "c")));
    EXPECT_TRUE(xml.WriteObject("e", TStdContainerSerializer<int>(none, "p")));
    // The empty list still writes its count of 0, which is what lets a reader tell an empty list
    // from a missing one.
    EXPECT_EQ(PrintElement(*xml.GetElement()), "<R><l cCount=\"3\" c0=\"4\" c1=\"5\" c2=\"6\"/><e pCount=\"0\"/></R>");
}

TEST(ContainerSerializers, ListsAreUpdatedTrimmedAndExtended)
{
    struct
    {
        std::initializer_list<int> stored;
        std::initializer_list<int> before;
        std::vector<int> after;
        // Number of elements that had to be created: 5 stored over 2 present gives 3, while 2
        // stored over 5 present gives 0 because three are trimmed.
        int initialised;
    } const cases[] = {
        {{}, {1, 2, 3}, {}, 0},
        {{7, 8}, {1, 2, 3, 4, 5}, {7, 8}, 0},
        {{7, 8, 9, 10, 11}, {1, 2}, {7, 8, 9, 10, 11}, 3},
    };
    for (const auto& c : cases) {
        CMemDataObject stream = Stored(c.stored);
        CIntList list = MakeList(c.before);
        // List nodes do not move, so an unchanged address after the read proves that the first
        // item was updated in place and not rebuilt.
        const int* firstAddress = list.empty() ? nullptr : &list.front().value;
        CMarkingInit init;
        EXPECT_TRUE(ReadList(stream, list, &init));
        EXPECT_EQ(Values(list), c.after);
        EXPECT_EQ(static_cast<int>(init.seen.size()), c.initialised);
        // Every new element reaches the initialiser default-constructed, before it is read.
        for (int seen : init.seen)
            EXPECT_EQ(seen, 0);
        // An emptied list has no front, and a list that began empty has no address to compare.
        if (!c.after.empty() && firstAddress != nullptr) {
            EXPECT_EQ(&list.front().value, firstAddress);
        }
    }
}

TEST(ContainerSerializers, AMissingCountLeavesAFullStreamsListAlone)
{
    CParsedXml full("<R><l/></R>");
    CIntList list = MakeList({1, 2});
    TStdContainerDeSerializer<CIntValue> reader(list, "p");
    EXPECT_FALSE(reader.IsVisited());
    EXPECT_FALSE(full.stream.ReadObject("l", reader));
    // Visited means that the stream reached the reader, not that the read succeeded: the flag is
    // set although ReadObject has just failed.
    EXPECT_TRUE(reader.IsVisited());
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));

    // An incremental stream updates what it holds over the current length.
    CParsedXml incremental("<R><l><p1 value=\"9\"/></l></R>", true);
    // The current length of 2 stands in for the missing count. p0 is not in the stream and keeps
    // 1, p1 becomes 9, and the read succeeds.
    EXPECT_TRUE(ReadList(incremental.stream, list));
    EXPECT_EQ(Values(list), (std::vector<int>{1, 9}));
}

TEST(ContainerSerializers, AFailedItemFailsAFullStreamButKeepsWhatWasRead)
{
    // p1 lacks its value: p0 is read, nothing after p1 is appended.
    CParsedXml full(
        "<R><l pCount=\"3\"><p0 name=\"a\" value=\"5\"/><p1 name=\"b\"/><p2 name=\"c\" value=\"7\"/></l></R>");
    CIntList list;
    EXPECT_FALSE(ReadList(full.stream, list));
    EXPECT_EQ(Values(list), (std::vector<int>{5}));

    // The same document over three existing items. Nothing has to be created, so reading goes on
    // past the failed p1: 1, 2, 3 becomes 5, 2, 7, and the result is still false.
    CIntList existing = MakeList({1, 2, 3});
    EXPECT_FALSE(ReadList(full.stream, existing));
    EXPECT_EQ(Values(existing), (std::vector<int>{5, 2, 7}));
}

// A count from a preset, a host chunk or the clipboard never decides how much is created.
TEST(ContainerSerializers, HostileCountsAreBounded)
{
    struct
    {
        const char* count;
        bool incremental;
        bool result;
        // Items left afterwards. The huge count stops at the two items present, and a negative
        // count acts as 0 and empties the container.
        std::size_t items;
    } const cases[] = {
        {"2000000000", false, false, 2},
        {"2000000000", true, true, 2},
        {"-3", false, true, 0},
        {"-3", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.count) + (c.incremental ? " incremental" : " full"));
        const std::string text = std::string("<R><l pCount=\"") + c.count +
                                 "\"><p0 name=\"a\" value=\"1\"/><p1 name=\"b\" value=\"2\"/></l></R>";
        CParsedXml xml(text.c_str(), c.incremental);
        // One item to start with makes both effects visible: the huge count updates it and appends
        // a second, the negative count removes it.
        CIntList list = MakeList({8});
        EXPECT_EQ(ReadList(xml.stream, list), c.result);
        EXPECT_EQ(list.size(), c.items);

        // The same counts against a vector of plain numbers, which has to end with the same result
        // and length as the list.
        TDynamicVector<int> vector(1);
        TDynamicVectorDeSerializer<TDynamicVector<int>> vectorReader(vector, "p");
        CParsedXml scalars((std::string("<R><v pCount=\"") + c.count + "\" p0=\"1\" p1=\"2\"/></R>").c_str(),
                           c.incremental);
        EXPECT_EQ(scalars.stream.ReadObject("v", vectorReader), c.result);
        EXPECT_EQ(static_cast<std::size_t>(vector.GetCount()), c.items);
    }
}

TEST(ContainerSerializers, VectorsWithAndWithoutCount)
{
    TDynamicVector<double> source(3);
    source[0] = 0.5;
    source[1] = 1.5;
    source[2] = 2.5;
    CMemDataObject stream;
    ASSERT_TRUE(stream.WriteObject("v", TVectorSerializer<TDynamicVector<double>>(source, "p")));

    // The reader without a count keeps the length of its target: three values are stored, two are
    // read, and the third is ignored without failing.
    TDynamicVector<double> fixed(2);
    TVectorDeSerializer<TDynamicVector<double>> fixedReader(fixed, "p");
    EXPECT_TRUE(stream.ReadObject("v", fixedReader));
    EXPECT_EQ(fixed.GetCount(), 2);
    EXPECT_EQ(fixed[1], 1.5);

    // The dynamic reader takes its length from the stored count, so this vector grows from 1 to 3.
    TDynamicVector<double> grown(1);
    TDynamicVectorDeSerializer<TDynamicVector<double>> grownReader(grown, "p");
    EXPECT_TRUE(stream.ReadObject("v", grownReader));
    ASSERT_EQ(grown.GetCount(), 3);
    EXPECT_EQ(grown[2], 2.5);

    // Without a count an incremental stream still updates the elements in place, but fails.
    CParsedXml incremental("<R><v p0=\"7\"/></R>", true);
    TDynamicVectorDeSerializer<TDynamicVector<double>> incrementalReader(grown, "p");
    // Differs from the list reader, which succeeds without a count on an incremental stream. Here
    // p0 is applied and the length stays 3, yet the result is false.
    EXPECT_FALSE(incremental.stream.ReadObject("v", incrementalReader));
    EXPECT_EQ(grown.GetCount(), 3);
    EXPECT_EQ(grown[0], 7);
    CParsedXml full("<R><v p0=\"8\"/></R>");
    TDynamicVectorDeSerializer<TDynamicVector<double>> fullReader(grown, "p");
    EXPECT_FALSE(full.stream.ReadObject("v", fullReader));
    // The 7 comes from the incremental read above; the full stream failed before its 8 could be
    // stored.
    EXPECT_EQ(grown[0], 7);
}

TEST(ContainerSerializers, VectorsOfTypedObjects)
{
    CCircle circle;
    circle.size = 1;
    CSquare square;
    square.size = 2;
    // The middle writer gets no object. The gap has to keep its position, so that the square comes
    // back at index 2 and index 1 reads as null.
    TDynamicVector<CTypeSerializer> writers(3);
    writers[0].SetObject(&circle);
    writers[2].SetObject(&square);
    CMemDataObject stream;
    ASSERT_TRUE(stream.WriteObject("f", TVectorSerializer<TDynamicVector<CTypeSerializer>>(writers, "p")));

    TDynamicVector<TRuntimeDeSerializer<IShape>> readers;
    TDynamicVectorDeSerializer<TDynamicVector<TRuntimeDeSerializer<IShape>>> reader(readers, "p");
    EXPECT_TRUE(stream.ReadObject("f", reader));
    ASSERT_EQ(readers.GetCount(), 3);
    // The readers hand out the objects they created as plain pointers, and the test takes
    // ownership of them here. Wrapping them before the assertions frees them even if one of those
    // returns early.
    std::unique_ptr<IShape> first(readers[0].GetObject());
    std::unique_ptr<IShape> third(readers[2].GetObject());
    EXPECT_EQ(readers[1].GetObject(), nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(first->GetTypeId(), circle.GetTypeId());
    EXPECT_EQ(third->Size(), 2);
}

TEST(NamedValues, EachKindWritesNameAndValue)
{
    TSerializableNamedValue<int> i;
    i.name = "i";
    i.value = 3;
    TSerializableNamedValue<double> d;
    d.name = "d";
    d.value = 0.5;
    TSerializableNamedValue<char*> s;
    s.name = "s";
    s.value = "text";
    CRecord record;
    record.count = 2;
    TSerializableNamedPointer<CRecord> p;
    p.name = "p";
    p.value = &record;
    // In this mode the element name tells the type and the key moves into a "name" attribute, so
    // the expected text shows which kind each value was written as.
    CXmlDataObject xml("R", CXmlBaseDataObject::kTypedElementMode);
    EXPECT_TRUE(xml.WriteObject("i", i));
    EXPECT_TRUE(xml.WriteObject("d", d));
    EXPECT_TRUE(xml.WriteObject("s", s));
    EXPECT_TRUE(xml.WriteObject("p", p));
    EXPECT_EQ(PrintElement(*xml.GetElement()),
              "<R><OBJECT name=\"i\"><STRING name=\"name\">i</STRING><INTEGER name=\"value\">3</INTEGER></OBJECT>"
              "<OBJECT name=\"d\"><STRING name=\"name\">d</STRING><DOUBLE name=\"value\">0.5</DOUBLE></OBJECT>"
              "<OBJECT name=\"s\"><STRING name=\"name\">s</STRING><STRING name=\"value\">text</STRING></OBJECT>"
              "<OBJECT name=\"p\"><STRING name=\"name\">p</STRING><OBJECT name=\"value\"><INTEGER "
              "name=\"count\">2</INTEGER><DOUBLE name=\"gain\">0</DOUBLE></OBJECT></OBJECT></R>");

    TSerializableNamedValue<char*> text;
    CRecord other;
    TSerializableNamedPointer<CRecord> pointer;
    // The pointer is aimed at an existing record before the read, which fills that record through
    // it.
    pointer.value = &other;
    EXPECT_TRUE(xml.ReadObject("s", text));
    EXPECT_TRUE(xml.ReadObject("p", pointer));
    EXPECT_EQ(text.name, "s");
    EXPECT_EQ(text.value, "text");
    EXPECT_EQ(pointer.name, "p");
    EXPECT_EQ(other.count, 2);
}

TEST(NamedValues, AMissingNameInAnIncrementalStream)
{
    CParsedXml xml("<R><v value=\"4\"/></R>", true);
    TSerializableNamedValue<int> number;
    TSerializableNamedValue<char*> text;
    // A false result does not mean that nothing changed: the missing name fails the read, but the
    // value 4 is stored all the same.
    EXPECT_FALSE(xml.stream.ReadObject("v", number));
    EXPECT_EQ(number.value, 4);
    // The text variant accepts the same missing name and also takes the unquoted 4 as text.
    EXPECT_TRUE(xml.stream.ReadObject("v", text));
    EXPECT_EQ(text.value, "4");
}

namespace {
using CShapeValue = TSerializableNamedTypedPointer<IShape>;

// Takes over the shape: it is destroyed with the local value on return, and only its written form
// lives on in the stream. Pass an object made with new.
CMemDataObject StoredShape(IShape* shape)
{
    CShapeValue value;
    value.name = "shape";
    value.SetValue(shape);
    CMemDataObject stream;
    EXPECT_TRUE(stream.WriteObject("v", value));
    return stream;
}
} // namespace

TEST(NamedTypedPointers, TheSameClassKeepsTheObject)
{
    CMemDataObject stream = StoredShape(new CCircle);
    CShapeValue value;
    IShape* held = new CCircle;
    value.SetValue(held);
    EXPECT_TRUE(stream.ReadObject("v", value));
    // The same address shows that the stored circle was read into the held one instead of
    // replacing it.
    EXPECT_EQ(value.GetValue(), held);
    EXPECT_EQ(value.name, "shape");
}

TEST(NamedTypedPointers, AnotherClassReplacesTheObjectOnceNoCopyHoldsIt)
{
    // The counter is global, so later checks are made relative to its value at the start.
    const int live = g_liveShapes;
    {
        CMemDataObject stream = StoredShape(new CSquare);
        CShapeValue value;
        value.SetValue(new CCircle);
        // Shares the circle with the first value. This second holder is what keeps the circle
        // alive when the read replaces it there.
        CShapeValue copy(value);
        CCountingInit* init = new CCountingInit; // the element owns its command
        value.SetInitCommand(init);
        EXPECT_TRUE(stream.ReadObject("v", value));
        EXPECT_STREQ(value.GetValue()->GetTypeId(), Tessik::Runtime::TTypeId<CSquare>::Id);
        EXPECT_STREQ(copy.GetValue()->GetTypeId(), Tessik::Runtime::TTypeId<CCircle>::Id);
        // The command ran once, for the square that the read had to create.
        EXPECT_EQ(init->calls, 1);
        // Two shapes are alive: the square held by value and the circle held by copy. The shape
        // used to fill the stream is already gone.
        EXPECT_EQ(g_liveShapes, live + 2);
        // Assignment releases the last holder of the circle, which brings the count down to live +
        // 1, and shares the init command along with the square.
        copy = value;
        EXPECT_EQ(copy.GetValue(), value.GetValue());
        EXPECT_EQ(copy.GetInitCommand(), init);
        EXPECT_EQ(g_liveShapes, live + 1);
    }
    EXPECT_EQ(g_liveShapes, live);
}

TEST(NamedTypedPointers, CopiesOfListsShareObjectsUntilOneIsReplaced)
{
    std::list<CShapeValue> list(2);
    list.front().SetValue(new CCircle);
    const std::list<CShapeValue> copy = list;
    EXPECT_EQ(copy.front().GetValue(), list.front().GetValue());
    // Stays valid after the replacement below, because the copied list still holds the circle.
    IShape* original = list.front().GetValue();
    list.front().SetValue(new CSquare);
    EXPECT_EQ(copy.front().GetValue(), original);
}

TEST(NamedTypedPointers, FailedReadsDropInFullStreamsAndKeepInIncrementalOnes)
{
    CUnknownShape unknown;
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    CScripted writer;
    // Writes the same "name" and "value" keys that a named typed pointer reads, but with a shape
    // whose type the reads below cannot turn back into an object.
    writer.write = [&](IWriteDataStream& s) {
        return s.WriteString("name", "x") && s.WriteObject("value", CTypeSerializer(&unknown));
    };
    xml.WriteObject("v", writer);
    char* text = nullptr;
    xml.ToString(text);
    const std::string document = text;
    // ToString allocates the text for the caller, so it is copied into a string first and then
    // released as an array.
    delete[] text;

    CXmlDataObject full("R", CXmlBaseDataObject::kAttributeMode);
    ASSERT_TRUE(full.Parse(document.c_str()));
    CShapeValue dropped;
    dropped.SetValue(new CCircle);
    EXPECT_FALSE(full.ReadObject("v", dropped));
    // The circle held before is dropped too, so a failed full read leaves null and not the old
    // object.
    EXPECT_EQ(dropped.GetValue(), nullptr);

    CParsedXml incremental(document.c_str(), true);
    CShapeValue kept;
    IShape* held = new CCircle;
    kept.SetValue(held);
    // The incremental read reports success although no object could be made from the stored type;
    // the held circle simply stays.
    EXPECT_TRUE(incremental.stream.ReadObject("v", kept));
    EXPECT_EQ(kept.GetValue(), held);
}
