// Named-value streams over script dictionaries: the entry of each value kind and the conversions between
// them, Base64 byte blocks, nested objects and the context attributes of "[@METADATA]".
#include "ScriptFixture.h"

#include "scripting/ASDictionaryDataStream.h"

#include <angelscript.h>
#include <angelscript/scriptdictionary.h>

#include <cstring>
#include <string>

namespace Tessik::AngelScriptEngine::Test {
namespace {

using namespace AngelScript;

// The writer and the reader under test share one dictionary, made anew for each test, so what the
// first stores the second reads back, and a test can look at the raw entry in between.
class DictionaryStreamTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        dictionary = CScriptDictionary::Create(engine.GetEngine());
    }
    // Gives back the reference that Create returned.
    void TearDown() override { dictionary->Release(); }

    // A string entry, as a script would put it.
    void SetText(CScriptDictionary& target, const char* name, const std::string& text)
    {
        // Set takes an untyped pointer that is not const, hence the local copy; the type id is
        // what tells it that the pointer leads to a string. The dictionary copies the value, so
        // the local may go.
        std::string value = text;
        target.Set(name, &value, engine.GetStringTypeId());
    }

    std::string GetText(const char* name)
    {
        // Get leaves this text alone when there is no such entry or it is not a string, which
        // keeps a missing entry apart from an empty one.
        std::string value = "<none>";
        dictionary->Get(name, &value, engine.GetStringTypeId());
        return value;
    }

    CScriptDictionary* dictionary = nullptr;
};

TEST_F(DictionaryStreamTest, ValuesConvertAsTheDictionaryAndTheClassicNotationAllow)
{
    CASDictionaryWriteDataStream writer(engine.GetEngine(), dictionary);
    writer.WriteDouble("d", 2.75);
    writer.WriteInt("i", 7);
    // Needs more than 32 bits, for the narrowing read further down.
    writer.WriteInt64("big", 5000000000);
    writer.WriteFloat("f", 1.5f);
    writer.WriteBool("b", true);
    writer.WriteString("num", "  3.5xyz");
    writer.WriteString("word", "word");
    writer.WriteString("zero", "0");
    writer.WriteString("null", nullptr);
    CASDictionaryReadDataStream reader(engine.GetEngine(), dictionary);

    // One row per entry: whether each of the three reads succeeds and, if so, what it yields.
    struct Case
    {
        const char* name;
        bool asDouble;
        double doubleValue;
        bool asInt64;
        std::int64_t int64Value;
        bool asBool;
        bool boolValue;
    };
    // Integer reads cut the fraction, so 2.75 gives 2. Text is read as a number from its front: "
    // 3.5xyz" gives 3.5, then 3, while "word" has no number and fails both. A bool read of text
    // does not look at the number, so even "0" gives true.
    const Case cases[] = {{"d", true, 2.75, true, 2, true, true},       {"i", true, 7, true, 7, true, true},
                          {"b", true, 1, true, 1, true, true},          {"num", true, 3.5, true, 3, true, true},
                          {"word", false, 0, false, 0, true, true},     {"zero", true, 0, true, 0, true, true},
                          {"missing", false, 0, false, 0, false, false}};
    for (const Case& c : cases) {
        // No row expects -1 from a successful read, so finding it afterwards shows that a failed
        // read left the output untouched.
        double d = -1;
        std::int64_t n = -1;
        bool b = false;
        EXPECT_EQ(reader.ReadDouble(c.name, &d), c.asDouble) << c.name;
        EXPECT_EQ(reader.ReadInt64(c.name, &n), c.asInt64) << c.name;
        EXPECT_EQ(reader.ReadBool(c.name, &b), c.asBool) << c.name;
        EXPECT_EQ(d, c.asDouble ? c.doubleValue : -1) << c.name;
        EXPECT_EQ(n, c.asInt64 ? c.int64Value : -1) << c.name;
        EXPECT_EQ(b, c.boolValue) << c.name;
    }
    std::int32_t small = 0;
    EXPECT_TRUE(reader.ReadInt("big", &small));
    // The narrowing read succeeds and keeps the low 32 bits: 5000000000 - 4294967296 = 705032704.
    EXPECT_EQ(small, static_cast<std::int32_t>(5000000000 & 0xFFFFFFFF));
    float f = 0;
    EXPECT_TRUE(reader.ReadFloat("f", &f));
    EXPECT_EQ(f, 1.5f);
    char* text = nullptr;
    // Text converts to numbers, but a number does not convert to text.
    EXPECT_FALSE(reader.ReadString("d", text));
    // A null string comes back as an allocated empty one, which the caller frees with delete[].
    ASSERT_TRUE(reader.ReadString("null", text));
    EXPECT_STREQ(text, "");
    delete[] text;
}

TEST_F(DictionaryStreamTest, ByteBlocksAreBase64AndTooSmallABufferFails)
{
    const char bytes[5] = {'a', 'b', 'c', 'd', 'e'};
    CASDictionaryWriteDataStream writer(engine.GetEngine(), dictionary);
    ASSERT_TRUE(writer.WriteData("block", bytes, sizeof bytes));
    // "abc" fills one group of three bytes and gives "YWJj"; the two bytes left, "de", give "ZGU="
    // with one pad character.
    EXPECT_EQ(GetText("block"), "YWJjZGU=");
    CASDictionaryReadDataStream reader(engine.GetEngine(), dictionary);

    std::size_t size = 0;
    // A null buffer asks for the size alone and counts as success. The cast selects the overload
    // that fills a caller's buffer, not the one that allocates.
    EXPECT_TRUE(reader.ReadData("block", static_cast<void*>(nullptr), size));
    EXPECT_EQ(size, 5u);
    char buffer[8] = {};
    // The size goes in as the capacity and comes out as the length needed, on failure too, so it
    // has to be set again before each call. Four is one byte short; five fits exactly.
    size = 4;
    EXPECT_FALSE(reader.ReadData("block", static_cast<void*>(buffer), size));
    EXPECT_EQ(size, 5u);
    size = 5;
    EXPECT_TRUE(reader.ReadData("block", static_cast<void*>(buffer), size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(buffer, bytes, 5), 0);

    // This overload allocates the block itself, and the caller owns it.
    char* copy = nullptr;
    int length = 0;
    ASSERT_TRUE(reader.ReadData("block", copy, length));
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::memcmp(copy, bytes, 5), 0);
    delete[] copy;
}

// Corrupt text is reported, never read as an empty block.
TEST_F(DictionaryStreamTest, MalformedBase64IsAFailure)
{
    // In turn: a length that is no multiple of four, a character outside the alphabet, a single
    // digit whose six bits make no byte, and data after the padding.
    for (const char* text : {"YWJ", "YW$j", "Y===", "YQ==YQ=="}) {
        SetText(*dictionary, "block", text);
        CASDictionaryReadDataStream reader(engine.GetEngine(), dictionary);
        char* data = nullptr;
        std::size_t size = 99;
        EXPECT_FALSE(reader.ReadData("block", data, size)) << text;
        // A failure hands out no block, so there is nothing to free here.
        EXPECT_EQ(data, nullptr) << text;
        char buffer[8];
        // Large enough for what these texts could hold, so the failure comes from the text and not
        // from the capacity.
        size = sizeof buffer;
        EXPECT_FALSE(reader.ReadData("block", static_cast<void*>(buffer), size)) << text;
    }
    SetText(*dictionary, "empty", "");
    CASDictionaryReadDataStream reader(engine.GetEngine(), dictionary);
    char* data = nullptr;
    std::size_t size = 99;
    // Empty text is a valid block of no bytes: success, with the size going from 99 to 0.
    EXPECT_TRUE(reader.ReadData("empty", data, size));
    EXPECT_EQ(size, 0u);
    delete[] data;
}

// A value with a nested child; it records the context it was read in.
class CNode : public virtual Serialization::ISerializable
{
public:
    // The depth counts the levels below this node: CNode(1) has one child, whose depth of 0 ends
    // the nesting.
    explicit CNode(int depth) : m_depth(depth) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("value", value);
        // The depth is not written, so the tree that reads must be built with the same one. The
        // child is handled even if the value failed, and either failure makes the result false.
        if (m_depth > 0)
            ok = stream.WriteObject("child", *child()) && ok;
        return ok;
    }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const Containers::IConstNamedAttributes* attributes = stream.GetAttributes();
        const char* found = attributes != nullptr ? attributes->GetValue("ApplicativeContext") : nullptr;
        context = found != nullptr ? found : "<none>";
        numberAttribute = attributes != nullptr && attributes->GetValue("Number") != nullptr;
        bool ok = stream.ReadInt("value", &value);
        if (m_depth > 0)
            ok = stream.ReadObject("child", *child()) && ok;
        return ok;
    }
    // Made on first use and then kept, so the test and the streams reach the same child. The
    // member is mutable because the const Serialize may be the first to ask.
    CNode* child() const
    {
        if (!m_child)
            m_child = std::make_unique<CNode>(m_depth - 1);
        return m_child.get();
    }

    int value = 0;
    std::string context;
    bool numberAttribute = false;

private:
    int m_depth;
    mutable std::unique_ptr<CNode> m_child;
};

TEST_F(DictionaryStreamTest, NestedObjectsAreNestedDictionariesThatSeeTheOutermostMetadata)
{
    CNode source(1);
    source.value = 4;
    source.child()->value = 9;
    {
        CASDictionaryWriteDataStream writer(engine.GetEngine(), dictionary);
        ASSERT_TRUE(writer.WriteObject("node", source));
    }
    CScriptDictionary* node = nullptr;
    // A handle is passed as the address of the pointer, and Get adds a reference for the caller,
    // released below.
    ASSERT_TRUE(dictionary->Get("node", &node, engine.GetEngine()->GetTypeIdByDecl("dictionary@")));
    EXPECT_TRUE(node->Exists("child"));
    node->Release();

    CScriptDictionary* metadata = CScriptDictionary::Create(engine.GetEngine());
    SetText(*metadata, "ApplicativeContext", "Preset");
    // A number among the attributes, which the node must not get to see as one.
    metadata->Set("Number", static_cast<asINT64>(3));
    dictionary->Set(kMetadataEntry, &metadata, engine.GetEngine()->GetTypeIdByDecl("dictionary@"));
    // The dictionary holds its own reference to the metadata by now.
    metadata->Release();

    CNode target(1);
    CASDictionaryReadDataStream reader(engine.GetEngine(), dictionary);
    ASSERT_TRUE(reader.ReadObject("node", target));
    EXPECT_EQ(target.value, 4);
    EXPECT_EQ(target.child()->value, 9);
    EXPECT_EQ(target.context, "Preset");
    // The metadata lies in the outermost dictionary alone, yet the child, two levels down, finds
    // the same context.
    EXPECT_EQ(target.child()->context, "Preset");
    EXPECT_FALSE(target.numberAttribute);
    EXPECT_FALSE(reader.ReadObject("missing", target));
}

} // namespace
} // namespace Tessik::AngelScriptEngine::Test
