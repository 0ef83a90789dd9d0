/*
 * Tests the memory data object in its two roles: as a store of named values that each keep their
 * kind, and as an object that can itself be saved into another stream and loaded again. Saving
 * writes "ids", the sorted names with a count, and then "data", where each value stands under its
 * name with its type. Loading is steered by the names, so the later tests vary or leave out the
 * ids and check which values survive. Scripted objects run a lambda on a nested stream wherever a
 * test has to look at or change nested values.
 */
#include "serialization/MemDataObject.h"

#include "StreamTestObjects.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tessik::Serialization;
using TestObjects::CRecord;
using TestObjects::CScripted;
using TestObjects::Print;

namespace {
// Writes value kind k under the name; reads kind k back and reports whether it read.
bool WriteKind(IWriteDataStream& s, int k, const char* name)
{
    CRecord record;
    // The case numbers must match those in ReadKind, since the test compares them directly. Each
    // simple value is some form of 1, so a refused read is due to the kind and not to an
    // unsuitable value.
    switch (k) {
    case 0:
        return s.WriteInt(name, 1);
    case 1:
        return s.WriteInt64(name, 1);
    case 2:
        return s.WriteFloat(name, 1);
    case 3:
        return s.WriteDouble(name, 1);
    case 4:
        return s.WriteBool(name, true);
    case 5:
        return s.WriteString(name, "1");
    case 6:
        return s.WriteData(name, "1", 1);
    default:
        return s.WriteObject(name, record);
    }
}

bool ReadKind(IReadDataStream& s, int k, const char* name)
{
    std::int32_t i = 0;
    std::int64_t l = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    // Must start as null, so that the delete below is harmless when the read fails without setting
    // it.
    char* text = nullptr;
    std::size_t size = 0;
    CRecord record;
    bool read = false;
    switch (k) {
    case 0:
        return s.ReadInt(name, &i);
    case 1:
        return s.ReadInt64(name, &l);
    case 2:
        return s.ReadFloat(name, &f);
    case 3:
        return s.ReadDouble(name, &d);
    case 4:
        return s.ReadBool(name, &b);
    case 5:
        // Texts and byte blocks come back as arrays that the caller has to free, so these two
        // cases break to the shared delete instead of returning at once.
        read = s.ReadString(name, text);
        break;
    case 6:
        read = s.ReadData(name, text, size);
        break;
    default:
        return s.ReadObject(name, record);
    }
    delete[] text;
    return read;
}
} // namespace

TEST(MemDataObject, AValueReadsOnlyAsItsOwnKind)
{
    // Tries all 64 pairs of written and asked kinds; only the 8 where both are equal may read.
    for (int written = 0; written < 8; ++written) {
        CMemDataObject memory;
        ASSERT_TRUE(WriteKind(memory, written, "v"));
        EXPECT_TRUE(memory.HasValue("v"));
        for (int asked = 0; asked < 8; ++asked)
            EXPECT_EQ(ReadKind(memory, asked, "v"), written == asked) << written << " read as " << asked;
    }
    CMemDataObject memory;
    memory.WriteInt("v", 3);
    // A value that is not stored anywhere, to show that the failed read leaves the output
    // untouched. Even an integer that fits a float is not converted.
    float f = 7;
    EXPECT_FALSE(memory.ReadFloat("v", &f));
    EXPECT_EQ(f, 7);
}

TEST(MemDataObject, AWriteReplacesAValueOfAnotherKind)
{
    CMemDataObject memory;
    memory.WriteInt("v", 3);
    memory.WriteString("v", "text");
    // A name holds one value whatever its kind, so the text takes the place of the integer instead
    // of standing beside it.
    EXPECT_EQ(memory.GetCount(), 1);
    std::int32_t i = 0;
    char* text = nullptr;
    EXPECT_FALSE(memory.ReadInt("v", &i));
    EXPECT_TRUE(memory.ReadString("v", text));
    EXPECT_STREQ(text, "text");
    delete[] text;
    EXPECT_TRUE(memory.RemoveValue("v"));
    // Removing a name that is already gone also succeeds: the result does not tell whether there
    // was anything to remove.
    EXPECT_TRUE(memory.RemoveValue("v"));
    EXPECT_FALSE(memory.HasValue("v"));
}

TEST(MemDataObject, NullTextsAndEmptyBlocksReadAsNothing)
{
    CMemDataObject memory;
    memory.WriteString("null", nullptr);
    memory.WriteString("empty", "");
    memory.WriteData("block", "", 0);
    // A marker that is never dereferenced. Starting from a non-null pointer proves that the read
    // itself set null; the 9 in size below serves the same purpose.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_TRUE(memory.ReadString("null", text));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(memory.HasValue("empty"));
    char* data = reinterpret_cast<char*>(1);
    std::size_t size = 9;
    EXPECT_TRUE(memory.ReadData("block", data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(MemDataObject, ByteBlocksIntoTheCallersBuffer)
{
    CMemDataObject memory;
    memory.WriteData("b", "hello", 5);
    std::size_t size = 0;
    // The cast selects the overload that copies into the caller's buffer, not the one that
    // allocates. With a null buffer it only reports the size needed.
    EXPECT_TRUE(memory.ReadData("b", static_cast<void*>(nullptr), size));
    EXPECT_EQ(size, 5u);
    char small[4];
    size = sizeof(small);
    // 4 bytes cannot take 5, so the read fails, but size is still set to 5 and the caller can try
    // again with a larger buffer.
    EXPECT_FALSE(memory.ReadData("b", static_cast<void*>(small), size));
    EXPECT_EQ(size, 5u);
    char* data = nullptr;
    int intSize = 9;
    // Unlike a failed number read, a missing block does change its output: the size goes from 9 to
    // 0.
    EXPECT_FALSE(memory.ReadData("missing", data, intSize));
    EXPECT_EQ(intSize, 0);
}

TEST(MemDataObject, ACopyIsDeep)
{
    CMemDataObject source;
    CScripted nested;
    nested.write = [](IWriteDataStream& s) { return s.WriteInt("x", 1) && s.WriteString("y", "z"); };
    source.WriteObject("n", nested);
    source.WriteDouble("d", 0.25);

    CMemDataObject copy(source);
    CScripted remover;
    // Removal is not part of the read interface, hence the cast. Being a cast to a reference, it
    // throws if the nested stream cannot also be written.
    remover.read = [](IReadDataStream& s) { return dynamic_cast<IReadWriteDataStream&>(s).RemoveValue("x"); };
    ASSERT_TRUE(copy.ReadObject("n", remover));

    std::int32_t x = 0;
    CScripted reader;
    // Both flags start as the opposite of what is expected, so the test also fails if a lambda is
    // never run.
    bool sourceHasX = false;
    bool copyHasX = true;
    reader.read = [&](IReadDataStream& s) { return sourceHasX = s.ReadInt("x", &x); };
    source.ReadObject("n", reader);
    reader.read = [&](IReadDataStream& s) { return copyHasX = s.ReadInt("x", &x); };
    copy.ReadObject("n", reader);
    EXPECT_TRUE(sourceHasX);
    EXPECT_FALSE(copyHasX);
    double d = 0;
    EXPECT_TRUE(copy.ReadDouble("d", &d));
    EXPECT_EQ(d, 0.25);
}

TEST(MemDataObject, SavedAsOneObjectWithSortedIdsAndTypedData)
{
    CMemDataObject memory;
    memory.WriteString("label", "x");
    memory.WriteInt("gain", 3);
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    ASSERT_TRUE(xml.WriteObject("m", memory));
    // "label" was written first, yet "gain" gets id0: the order comes from sorting the names, not
    // from the order of the writes.
    EXPECT_EQ(Print(xml), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><m><ids idCount=\"2\" id0=\"gain\" "
                          "id1=\"label\"/><data><gain type=\"Int32\" value=\"3\"/><label type=\"String\" "
                          "value=\"x\"/></data></m></R>");
}

TEST(MemDataObject, RoundTripThroughAnotherMemoryObject)
{
    CMemDataObject source;
    CRecord record;
    record.count = 4;
    record.gain = -1.5;
    source.WriteObject("a", record);
    source.WriteInt("B", 2);
    source.WriteInt64("c", -5);
    source.WriteFloat("f", 0.5f);
    source.WriteBool("t", true);
    source.WriteData("bytes", "\x01\x02", 2);

    CMemDataObject middle;
    ASSERT_TRUE(middle.WriteObject("state", source));
    // Names are sorted by unsigned bytes: "B" (0x42) before "a" (0x61).
    std::string firstId;
    CScripted idsProbe;
    // The ids lie two levels down, in "ids" inside "state", so one scripted read runs inside
    // another. The inner one allocates the text, which is copied and freed here.
    idsProbe.read = [&](IReadDataStream& s) {
        char* id = nullptr;
        CScripted ids;
        ids.read = [&](IReadDataStream& i) { return i.ReadString("id0", id); };
        const bool read = s.ReadObject("ids", ids);
        firstId = id != nullptr ? id : "";
        delete[] id;
        return read;
    };
    ASSERT_TRUE(middle.ReadObject("state", idsProbe));
    EXPECT_EQ(firstId, "B");

    CMemDataObject target;
    // Two leftovers for the load to deal with: a name that is not in the saved ids and must
    // vanish, and a listed name whose text must give way to an integer.
    target.WriteString("stale", "gone");
    target.WriteString("B", "was a text");
    ASSERT_TRUE(middle.ReadObject("state", target));
    EXPECT_FALSE(target.HasValue("stale"));
    // The six values written to source; "stale" is gone and "B" is counted once.
    EXPECT_EQ(target.GetCount(), 6);
    CRecord read;
    std::int32_t b = 0;
    std::int64_t c = 0;
    float f = 0;
    bool t = false;
    std::size_t size = 0;
    char* bytes = nullptr;
    EXPECT_TRUE(target.ReadObject("a", read));
    EXPECT_TRUE(target.ReadInt("B", &b));
    EXPECT_TRUE(target.ReadInt64("c", &c));
    EXPECT_TRUE(target.ReadFloat("f", &f));
    EXPECT_TRUE(target.ReadBool("t", &t));
    EXPECT_TRUE(target.ReadData("bytes", bytes, size));
    EXPECT_EQ(read.count, 4);
    EXPECT_EQ(read.gain, -1.5);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, -5);
    EXPECT_EQ(f, 0.5f);
    EXPECT_TRUE(t);
    // Has to stop the test on a mismatch, since the comparison below reads two bytes from the
    // block.
    ASSERT_EQ(size, 2u);
    EXPECT_EQ(std::memcmp(bytes, "\x01\x02", 2), 0);
    delete[] bytes;
}

TEST(MemDataObject, MissingIdsInAFullStreamDropEveryValue)
{
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    ASSERT_TRUE(xml.Parse("<R><m><data><v type=\"Int32\" value=\"1\"/></data></m></R>"));
    CMemDataObject memory;
    memory.WriteInt("v", 5);
    memory.WriteInt("w", 6);
    EXPECT_FALSE(xml.ReadObject("m", memory));
    // Even "v", which has an entry under "data", is gone: names are taken from the ids alone, so
    // without them nothing is loaded or kept.
    EXPECT_EQ(memory.GetCount(), 0);
}

TEST(MemDataObject, AnIncrementalStreamKeepsNamesItDoesNotList)
{
    tinyxml2::XMLDocument document;
    // The stream works on the elements of this document, so the document has to outlive it.
    ASSERT_EQ(document.Parse("<m><ids idCount=\"2\" id0=\"a\"/><data><a type=\"Int32\" value=\"7\"/></data></m>"),
              tinyxml2::XML_SUCCESS);
    // The last argument makes the stream incremental. It is placed on the <m> element itself,
    // which is why the test calls DeSerialize directly and not ReadObject with a name.
    CXmlBaseDataObject stream(document.RootElement(), CXmlBaseDataObject::kAttributeMode, nullptr, true);
    CMemDataObject memory;
    memory.WriteInt("a", 1);
    memory.WriteInt("b", 2);
    memory.WriteInt("c", 3);
    // id1 is missing: the current name at position 1 ("b") stays; "c" is beyond the count and goes.
    EXPECT_TRUE(memory.DeSerialize(stream));
    std::int32_t a = 0;
    std::int32_t b = 0;
    EXPECT_TRUE(memory.ReadInt("a", &a));
    EXPECT_TRUE(memory.ReadInt("b", &b));
    EXPECT_EQ(a, 7);
    // "b" keeps its name by position and has no entry under "data", so its old value 2 stays as
    // well.
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(memory.HasValue("c"));
}

// Counts come from presets, host chunks and the clipboard.
TEST(MemDataObject, HostileIdCountsAreBounded)
{
    struct
    {
        const char* count;
        // Values expected after the load. The huge counts end at the two ids present, and a
        // negative count gives none. 2147483647 is the largest 32-bit signed integer, so adding
        // one to it would overflow.
        int values;
    } const cases[] = {{"2000000000", 2}, {"-5", 0}, {"2147483647", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::string text = std::string("<R><m><ids idCount=\"") + c.count +
                                 "\" id0=\"a\" id1=\"b\"/><data><a type=\"Int32\" value=\"1\"/>"
                                 "<b type=\"Bool\" value=\"1\"/></data></m></R>";
        CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
        ASSERT_TRUE(xml.Parse(text.c_str()));
        CMemDataObject memory;
        memory.WriteInt("old", 1);
        xml.ReadObject("m", memory);
        EXPECT_EQ(memory.GetCount(), c.values);
        EXPECT_FALSE(memory.HasValue("old"));
    }
}

TEST(MemDataObject, WritesItsValuesIntoAnotherStream)
{
    CMemDataObject memory;
    CScripted nested;
    nested.write = [](IWriteDataStream& s) { return s.WriteBool("on", false); };
    memory.WriteObject("n", nested);
    memory.WriteString("s", "v");
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    // Writes each value straight under its own name and kind, without the "ids" and "data"
    // wrapping that saving the object as a whole produces.
    EXPECT_TRUE(memory.WriteValuesTo(xml));
    EXPECT_EQ(Print(xml), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R s=\"v\"><n on=\"0\"/></R>");
}

TEST(MemDataObject, NestedObjectsOfferTheSameAttributes)
{
    // Declared before the memory object, which hands back this same address and so must not
    // outlive it.
    Tessik::Containers::CNamedAttributes attributes;
    CMemDataObject memory(&attributes);
    CScripted nested;
    const Tessik::Containers::IConstNamedAttributes* seen = nullptr;
    nested.write = [&](IWriteDataStream& s) {
        // Asked from inside the nested write, to show that the nested stream passes on the very
        // same attributes object and not a copy.
        seen = s.GetAttributes();
        return true;
    };
    memory.WriteObject("n", nested);
    EXPECT_EQ(memory.GetAttributes(), &attributes);
    EXPECT_EQ(seen, &attributes);
}
