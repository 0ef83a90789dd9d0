#include "TestStream.h"

#include "core/ObjectsFactory.h"
#include "serialization/DataBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace Tessik::Serialization;
using TestSupport::CTestStream;

namespace {

struct DataBufferTest : ::testing::Test
{
    CTestStream::MakerGuard maker;
};

// Writes two values into an "Object" buffer.
struct CPair : ISerialize
{
    bool Serialize(IWriteDataStream& stream) const override
    {
        return stream.WriteInt("gain", 3) && stream.WriteString("label", "x");
    }
};

// Every kind: set it, save the buffer, restore it into a fresh one and compare with the kind's own test.
TEST_F(DataBufferTest, EveryKindRoundTripsThroughSerialize)
{
    const unsigned char bytes[] = {0, 1, 250};
    const struct
    {
        const char* kind;
        std::function<void(CDataBuffer&)> set;
        std::function<bool(const CDataBuffer&)> check;
    } cases[] = {
        {"None", [](CDataBuffer&) {}, [](const CDataBuffer& b) { return b.GetKind() == ValueKindNone; }},
        {"Object", [](CDataBuffer& b) { b.SetObject(CPair()); },
         [](const CDataBuffer& b) {
             auto* nested = dynamic_cast<const CTestStream*>(b.GetObject());
             return nested != nullptr && nested->values.size() == 2 &&
                    std::get<std::int32_t>(nested->values.at("gain")) == 3;
         }},
        {"Bool", [](CDataBuffer& b) { b.SetBool(true); }, [](const CDataBuffer& b) { return b.EqualsBool(true); }},
        {"Int32", [](CDataBuffer& b) { b.SetInt(-7); }, [](const CDataBuffer& b) { return b.EqualsInt(-7); }},
        {"Float32", [](CDataBuffer& b) { b.SetFloat(0.5f); }, [](const CDataBuffer& b) { return b.EqualsFloat(0.5f); }},
        {"Float64", [](CDataBuffer& b) { b.SetDouble(1e300); },
         [](const CDataBuffer& b) { return b.EqualsDouble(1e300); }},
        {"String", [](CDataBuffer& b) { b.SetString("héllo"); },
         [](const CDataBuffer& b) { return b.EqualsString("héllo"); }},
        {"Bytes", [&](CDataBuffer& b) { b.SetData(bytes, sizeof(bytes)); },
         [&](const CDataBuffer& b) { return b.EqualsBytes(bytes, sizeof(bytes)); }},
        {"Int64", [](CDataBuffer& b) { b.SetInt64(-(std::int64_t(1) << 40)); },
         [](const CDataBuffer& b) { return b.EqualsInt64(-(std::int64_t(1) << 40)); }},
    };
    for (const auto& c : cases) {
        CDataBuffer source;
        c.set(source);
        ASSERT_TRUE(c.check(source)) << c.kind;
        CTestStream stream;
        EXPECT_TRUE(source.Serialize(stream)) << c.kind;
        EXPECT_EQ(std::get<CTestStream::Text>(stream.values.at("type")).text, std::string(c.kind));
        EXPECT_EQ(stream.values.count("value"), std::strcmp(c.kind, "None") == 0 ? 0u : 1u) << c.kind;

        CDataBuffer restored;
        restored.SetInt(99); // whatever it held is replaced
        EXPECT_TRUE(restored.DeSerialize(stream)) << c.kind;
        EXPECT_TRUE(c.check(restored)) << c.kind;

        // Written as a value of its own kind under a name, except "None", which writes nothing.
        CTestStream target;
        EXPECT_EQ(source.WriteValue(target, "v"), std::strcmp(c.kind, "None") != 0) << c.kind;
    }
}

TEST_F(DataBufferTest, NullStringIsAStringWithoutStorage)
{
    CDataBuffer buffer;
    buffer.SetString(nullptr);
    EXPECT_EQ(buffer.GetKind(), ValueKindString);
    EXPECT_EQ(buffer.GetSize(), 0u);
    char* text = reinterpret_cast<char*>(1);
    EXPECT_TRUE(buffer.GetString(text));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(buffer.EqualsString(nullptr));
    EXPECT_FALSE(buffer.EqualsString(""));
    CTestStream stream;
    EXPECT_FALSE(buffer.WriteValue(stream, "v"));
    EXPECT_TRUE(buffer.Serialize(stream));
    EXPECT_EQ(std::get<CTestStream::Text>(stream.values.at("value")).text, std::string());
}

TEST_F(DataBufferTest, GettersOfAnotherKindFailAndLeaveTheOutputAlone)
{
    CDataBuffer buffer;
    buffer.SetFloat(2.0f);
    std::int32_t i = 5;
    double d = 5;
    char* text = nullptr;
    char* data = nullptr;
    std::size_t size = 9;
    EXPECT_FALSE(buffer.GetInt(&i));
    EXPECT_FALSE(buffer.GetDouble(&d));
    EXPECT_FALSE(buffer.GetString(text));
    EXPECT_FALSE(buffer.GetData(data, size));
    EXPECT_FALSE(buffer.EqualsInt(2));
    EXPECT_EQ(i, 5);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(size, 9u);
    // Same size, other kind: the value changes kind.
    buffer.SetInt(4);
    EXPECT_TRUE(buffer.EqualsInt(4));
    EXPECT_FALSE(buffer.EqualsFloat(2.0f));
}

TEST_F(DataBufferTest, BytesCopyIntoCallersBuffer)
{
    CDataBuffer buffer;
    const char value[] = "abcd"; // 5 bytes with the zero
    buffer.SetData(value, 5);
    std::size_t size = 0;
    EXPECT_TRUE(buffer.GetBytes(nullptr, size));
    EXPECT_EQ(size, 5u);
    char small[3];
    size = sizeof(small);
    EXPECT_FALSE(buffer.GetBytes(small, size));
    EXPECT_EQ(size, 5u);
    char big[8] = {};
    size = sizeof(big);
    EXPECT_TRUE(buffer.GetBytes(big, size));
    EXPECT_STREQ(big, "abcd");

    buffer.SetData(nullptr, 0);
    size = 7;
    EXPECT_TRUE(buffer.GetBytes(big, size));
    EXPECT_EQ(size, 0u);
    char* copy = reinterpret_cast<char*>(1);
    EXPECT_TRUE(buffer.GetData(copy, size));
    EXPECT_EQ(copy, nullptr);
    CTestStream stream;
    EXPECT_TRUE(buffer.WriteValue(stream, "empty")); // an empty block is still a value
    buffer.SetInt(1);
    EXPECT_FALSE(buffer.GetBytes(nullptr, size));
}

// Incremental streams: a missing "type" keeps the kind, a missing "value" keeps a value of the same kind.
TEST_F(DataBufferTest, IncrementalReadsKeepWhatIsMissing)
{
    CDataBuffer buffer;
    buffer.SetDouble(2.5);

    CTestStream noValue(true);
    noValue.WriteString("type", "Float64");
    EXPECT_FALSE(buffer.DeSerialize(noValue));
    EXPECT_TRUE(buffer.EqualsDouble(2.5));

    CTestStream noType(true);
    noType.WriteDouble("value", 4.0);
    EXPECT_TRUE(buffer.DeSerialize(noType));
    EXPECT_TRUE(buffer.EqualsDouble(4.0));

    // A full stream without "type", or with a kind in another letter case, fails and changes nothing.
    CTestStream full;
    full.WriteDouble("value", 8.0);
    EXPECT_FALSE(buffer.DeSerialize(full));
    full.WriteString("type", "float64");
    EXPECT_FALSE(buffer.DeSerialize(full));
    EXPECT_TRUE(buffer.EqualsDouble(4.0));

    // A full stream without "value" empties the buffer.
    CTestStream fullNoValue;
    fullNoValue.WriteString("type", "Float64");
    EXPECT_FALSE(buffer.DeSerialize(fullNoValue));
    EXPECT_EQ(buffer.GetKind(), ValueKindNone);

    // Texts: kept on an incremental stream (the result says whether "type" was there), emptied on a full one.
    buffer.SetString("kept");
    CTestStream textNoValue(true);
    textNoValue.WriteString("type", "String");
    EXPECT_TRUE(buffer.DeSerialize(textNoValue));
    EXPECT_TRUE(buffer.EqualsString("kept"));
    CTestStream textFull;
    textFull.WriteString("type", "String");
    EXPECT_FALSE(buffer.DeSerialize(textFull));
    EXPECT_EQ(buffer.GetKind(), ValueKindNone);
}

TEST_F(DataBufferTest, ObjectValuesMergeIntoTheExistingNestedObject)
{
    struct COne : ISerialize
    {
        bool Serialize(IWriteDataStream& s) const override { return s.WriteInt("gain", 9); }
    };
    CDataBuffer buffer;
    buffer.SetObject(CPair());
    const INestedDataObject* nested = buffer.GetObject();
    buffer.SetObject(COne());
    EXPECT_EQ(buffer.GetObject(), nested); // same data object, "gain" replaced, "label" kept
    auto* stream = dynamic_cast<const CTestStream*>(nested);
    EXPECT_EQ(std::get<std::int32_t>(stream->values.at("gain")), 9);
    EXPECT_EQ(stream->values.count("label"), 1u);

    // Incremental read without "value" keeps the reused object; a full one drops it.
    CTestStream partial(true);
    partial.WriteString("type", "Object");
    EXPECT_TRUE(buffer.DeSerialize(partial));
    EXPECT_EQ(buffer.GetObject(), nested);
    CTestStream full;
    full.WriteString("type", "Object");
    EXPECT_FALSE(buffer.DeSerialize(full));
    EXPECT_EQ(buffer.GetKind(), ValueKindNone);

    // Written under a name, the nested values arrive as values of their own kinds.
    buffer.SetObject(CPair());
    CTestStream target;
    EXPECT_TRUE(buffer.WriteValue(target, "pair"));
    auto& written = *std::get<CTestStream::Nested>(target.values.at("pair"));
    EXPECT_EQ(std::get<CTestStream::Text>(written.values.at("label")).text, std::string("x"));
}

TEST(DataBufferRegistryTest, CreatedByItsIdentifierAsItself)
{
    const char* id = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
    std::unique_ptr<CDataBuffer> buffer(static_cast<CDataBuffer*>(Tessik::Runtime::CreateObject(id, id)));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetKind(), ValueKindNone);
    EXPECT_STREQ(buffer->GetTypeId(), id);
    EXPECT_TRUE((Tessik::Runtime::TStaticFactory<CDataBuffer, CDataBuffer>::registered));
}

TEST(DataBufferRegistryTest, ObjectKindNeedsTheNestedObjectMaker)
{
    NestedDataObjectMaker previous = SetNestedDataObjectMaker(nullptr);
    CDataBuffer buffer;
    EXPECT_FALSE(buffer.SetObject(CPair()));
    EXPECT_EQ(buffer.GetKind(), ValueKindNone);
    SetNestedDataObjectMaker(previous);
}

} // namespace
