/*
 * Writes shapes through CTypeSerializer and reads them back through TRuntimeDeSerializer, mostly
 * under the one name "v". The written form is a null flag, a type id and the content under a key
 * derived from that id. On reading, the slot decides the path: an object of the same class is
 * updated in place, another class is created anew, and a null flag empties the slot. The held
 * objects live on the test's stack, so the reader must not delete what it finds in the slot, and
 * the tests free what it creates.
 */
#include "serialization/TypeSerializer.h"

#include "StreamTestObjects.h"
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Tessik::Serialization;
using namespace TestObjects;

namespace {
// Copies the key into a string while the unique_ptr still owns the array; the array is freed on
// return.
std::string ContentKey(const char* classId)
{
    std::unique_ptr<char[]> key(MakeTypedContentKey(classId));
    return key.get();
}

// A typed object under "v".
void Store(CMemDataObject& stream, const IShape* shape)
{
    ASSERT_TRUE(stream.WriteObject("v", CTypeSerializer(shape)));
}

bool Load(IReadDataStream& stream, IShape*& slot, CCountingInit* init = nullptr)
{
    // The reader works on the caller's pointer through its address, so the outcome is seen in slot
    // itself. The init command may be null.
    TRuntimeDeSerializer<IShape> reader;
    reader.SetTarget(&slot);
    reader.SetInitCommand(init);
    return stream.ReadObject("v", reader);
}

struct CNoTypeShape : public CCircle
{
    const char* GetTypeId() const override { return nullptr; }
};
} // namespace

TEST(TypeSerializer, WritesNullTypeAndContentUnderTheEncodedKey)
{
    CCircle circle;
    circle.size = 2;
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    xml.WriteObject("v", CTypeSerializer(&circle));
    xml.WriteObject("n", CTypeSerializer());
    const std::string key = ContentKey(circle.GetTypeId());
    // The null object written under "n" has its flag and nothing else: no type and no content
    // element.
    EXPECT_EQ(PrintElement(*xml.GetElement()), "<R><v isNull=\"0\" type=\"" + std::string(circle.GetTypeId()) + "\"><" +
                                                   key + " size=\"2\"/></v><n isNull=\"1\"/></R>");
}

TEST(TypeSerializer, ContentKeysAreNameSafe)
{
    const std::string key = ContentKey("{0C6B2D51-8E2F-4b6a-A4C2-6F3E5A9B1D21}");
    EXPECT_EQ(key.size(), 60u);
    for (const char* id : {"{0C6B2D51-8E2F-4b6a-A4C2-6F3E5A9B1D21}", "<a b=\"&\"/>\xff\xfe", ""}) {
        // The key serves as an XML element name, so even ids with quotes, angle brackets or bytes
        // above 127 must give plain characters. The cast is needed because isalnum is undefined
        // for negative char values.
        for (char c : ContentKey(id))
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_') << id;
    }
}

TEST(TypeSerializer, ANullObjectReadsAsANullSlot)
{
    CMemDataObject stream;
    Store(stream, nullptr);
    // The slot starts filled, so the null seen afterwards comes from the read and not from the
    // start value.
    CCircle held;
    IShape* slot = &held;
    EXPECT_TRUE(Load(stream, slot));
    EXPECT_EQ(slot, nullptr);
}

TEST(TypeSerializer, TheSameClassIsUpdatedInPlace)
{
    CSquare stored;
    stored.size = 4;
    CMemDataObject stream;
    Store(stream, &stored);
    CSquare held;
    IShape* slot = &held;
    CCountingInit init;
    EXPECT_TRUE(Load(stream, slot, &init));
    EXPECT_EQ(slot, &held);
    EXPECT_EQ(held.size, 4);
    // The init command is for newly created objects; an update in place does not call it.
    EXPECT_EQ(init.calls, 0);
}

TEST(TypeSerializer, AnotherClassIsCreatedPreparedAndRead)
{
    CSquare stored;
    stored.size = 4;
    CMemDataObject stream;
    Store(stream, &stored);
    CCircle held;
    IShape* slot = &held;
    CCountingInit init;
    // Counted after stored and held exist, so the difference is what the read itself creates.
    const int live = g_liveShapes;
    EXPECT_TRUE(Load(stream, slot, &init));
    // Must hold before the next line takes ownership: a unique_ptr around the stack object would
    // delete it.
    ASSERT_NE(slot, &held);
    std::unique_ptr<IShape> created(slot);
    EXPECT_STREQ(created->GetTypeId(), stored.GetTypeId());
    EXPECT_EQ(created->Size(), 4);
    EXPECT_EQ(init.calls, 1);
    EXPECT_EQ(g_liveShapes, live + 1); // the slot's old object is its owner's business
}

TEST(TypeSerializer, UnknownClassesAndUnreadableContentLeaveANullSlot)
{
    CUnknownShape unknown;
    CMemDataObject unknownStream;
    Store(unknownStream, &unknown);
    CCircle held;
    IShape* slot = &held;
    // The read fails and still empties the slot, so a caller that keeps the old object needs its
    // own pointer to it.
    EXPECT_FALSE(Load(unknownStream, slot));
    EXPECT_EQ(slot, nullptr);

    // A registered class whose content is missing: the new object is deleted again.
    CMemDataObject brokenStream;
    CScripted broken;
    // Writes the flag and a known type id but no content element, so creation succeeds and reading
    // the content then fails.
    broken.write = [](IWriteDataStream& s) {
        return s.WriteBool("isNull", false) && s.WriteString("type", Tessik::Runtime::TTypeId<CSquare>::Id);
    };
    brokenStream.WriteObject("v", broken);
    const int live = g_liveShapes;
    // The first half left the slot null; it is filled again so that the null below is a result of
    // this read.
    slot = &held;
    EXPECT_FALSE(Load(brokenStream, slot));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(g_liveShapes, live);
}

TEST(TypeSerializer, PlainContentKeyIsAccepted)
{
    // Here the content element is simply called "content" instead of carrying the encoded key.
    CParsedXml xml(("<R><v isNull=\"0\" type=\"" + std::string(Tessik::Runtime::TTypeId<CCircle>::Id) +
                    "\"><content size=\"9\"/></v></R>")
                       .c_str());
    IShape* slot = nullptr;
    EXPECT_TRUE(Load(xml.stream, slot));
    std::unique_ptr<IShape> created(slot);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Size(), 9);
}

TEST(TypeSerializer, IncrementalStreamsUpdateTheObjectInPlace)
{
    // The text has neither null flag nor type id. An incremental read then takes the class from
    // the object in the slot, whose content key matches the element.
    const std::string text = "<R><v><" + ContentKey(Tessik::Runtime::TTypeId<CCircle>::Id) + " size=\"3\"/></v></R>";
    CParsedXml incremental(text.c_str(), true);
    CCircle held;
    IShape* slot = &held;
    EXPECT_TRUE(Load(incremental.stream, slot));
    EXPECT_EQ(slot, &held);
    EXPECT_EQ(held.size, 3);

    // With no object in the slot there is nothing to take the class from, so even the incremental
    // read fails.
    IShape* empty = nullptr;
    EXPECT_FALSE(Load(incremental.stream, empty));
    EXPECT_EQ(empty, nullptr);

    // The same text read as a full stream fails for want of the flag, and the slot keeps its
    // object.
    CParsedXml full(text.c_str(), false);
    EXPECT_FALSE(Load(full.stream, slot));
    EXPECT_EQ(slot, &held);
}

TEST(TypeSerializer, AnObjectWithoutClassWritesOnlyItsNullFlag)
{
    // A null type id is no write error, but the result says "not null" without naming a class, so
    // reading it back fails and the slot stays null.
    CNoTypeShape shape;
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    EXPECT_TRUE(xml.WriteObject("v", CTypeSerializer(&shape)));
    EXPECT_EQ(PrintElement(*xml.GetElement()), "<R><v isNull=\"0\"/></R>");
    IShape* slot = nullptr;
    EXPECT_FALSE(Load(xml, slot));
    EXPECT_EQ(slot, nullptr);
}

TEST(TypeSerializer, ACopiedReaderFillsItsOwnSlot)
{
    CSquare stored;
    CMemDataObject stream;
    Store(stream, &stored);
    TRuntimeDeSerializer<IShape> first;
    // Copied before a target is set: each reader must then fill a slot of its own. If the copy
    // shared the first one's slot, first.GetObject() would no longer be null.
    TRuntimeDeSerializer<IShape> second(first);
    EXPECT_TRUE(stream.ReadObject("v", second));
    EXPECT_EQ(first.GetObject(), nullptr);
    std::unique_ptr<IShape> created(second.GetObject());
    EXPECT_NE(created, nullptr);
}
