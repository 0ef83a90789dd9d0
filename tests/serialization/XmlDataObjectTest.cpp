/*
 * Checks the XML stream by writing values, comparing the printed document byte for byte and
 * reading it back. The same values run through attribute, element and typed element mode, because
 * each lays them out differently. Other tests fix the rules for number texts, missing and
 * malformed values, replacement order, files and refused documents. The last ones use elements
 * with dozens of attributes or children, which must behave as small ones do. Outputs usually start
 * from marked values, so that a read which should leave them alone can be told from one that wrote
 * them.
 */
#include "serialization/XmlDataObject.h"

#include "StreamTestObjects.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tessik::Serialization;
using TestObjects::CRecord;
using TestObjects::CScripted;
using TestObjects::Numbered;
using TestObjects::Print;

namespace {
// Stands in front of the expected text of streams built by writing; a parsed text without a
// declaration prints without one.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// One value of every kind.
void WriteEveryKind(IWriteDataStream& stream)
{
    // These bytes split into the six-bit values 0, 15, 60 and 16, which is the "AP8Q" in the
    // expected texts. The leading zero byte shows that the block is not handled as a C string.
    const unsigned char bytes[] = {0x00, 0xFF, 0x10};
    CRecord record;
    record.count = 3;
    record.gain = 0.5;
    EXPECT_TRUE(stream.WriteInt("i", -7));
    EXPECT_TRUE(stream.WriteInt64("l", -9000000000LL));
    EXPECT_TRUE(stream.WriteFloat("f", 0.1f));
    EXPECT_TRUE(stream.WriteDouble("d", 0.1));
    EXPECT_TRUE(stream.WriteBool("t", true));
    EXPECT_TRUE(stream.WriteString("s", "a<b&\"c"));
    EXPECT_TRUE(stream.WriteData("b", bytes, sizeof(bytes)));
    EXPECT_TRUE(stream.WriteObject("o", record));
}

// Counterpart of WriteEveryKind: names, types and values must be changed in both together, and in
// the mode table as well.
void ExpectEveryKind(IReadDataStream& stream)
{
    std::int32_t i = 0;
    std::int64_t l = 0;
    float f = 0;
    double d = 0;
    bool t = false;
    char* s = nullptr;
    char* b = nullptr;
    std::size_t size = 0;
    CRecord record;
    EXPECT_TRUE(stream.ReadInt("i", &i));
    EXPECT_TRUE(stream.ReadInt64("l", &l));
    EXPECT_TRUE(stream.ReadFloat("f", &f));
    EXPECT_TRUE(stream.ReadDouble("d", &d));
    EXPECT_TRUE(stream.ReadBool("t", &t));
    EXPECT_TRUE(stream.ReadString("s", s));
    EXPECT_TRUE(stream.ReadData("b", b, size));
    EXPECT_TRUE(stream.ReadObject("o", record));
    EXPECT_EQ(i, -7);
    EXPECT_EQ(l, -9000000000LL);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(d, 0.1);
    EXPECT_TRUE(t);
    EXPECT_STREQ(s, "a<b&\"c");
    // Stops before the comparison if the size is wrong, since memcmp would otherwise read past a
    // shorter block. It leaves this helper only; the calling test goes on.
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(b, "\x00\xFF\x10", 3), 0);
    EXPECT_EQ(record.count, 3);
    EXPECT_EQ(record.gain, 0.5);
    // ReadString and ReadData hand over new[] arrays, so the reader of the values frees them.
    delete[] s;
    delete[] b;
}

// One mode with the exact text, without declaration, that WriteEveryKind must produce in it.
struct CModeCase
{
    int mode;
    const char* body;
};

// Attribute mode puts scalars into attributes and objects into child elements. Element mode names
// a child after each value, while typed mode names the tag after the kind and keeps the value's
// name in a "name" attribute. A double quote is escaped inside attributes but stays as it is in
// element text.
const CModeCase kModeCases[] = {
    {CXmlBaseDataObject::kAttributeMode,
     "<R i=\"-7\" l=\"-9000000000\" f=\"0.10000000149\" d=\"0.10000000000000000555\" t=\"1\" "
     "s=\"a&lt;b&amp;&quot;c\" b=\"AP8Q\"><o count=\"3\" gain=\"0.5\"/></R>"},
    {CXmlBaseDataObject::kElementMode,
     "<R><i>-7</i><l>-9000000000</l><f>0.10000000149</f><d>0.10000000000000000555</d><t>1</t>"
     "<s>a&lt;b&amp;\"c</s><b>AP8Q</b><o><count>3</count><gain>0.5</gain></o></R>"},
    {CXmlBaseDataObject::kTypedElementMode,
     "<R><INTEGER name=\"i\">-7</INTEGER><INTEGER64 name=\"l\">-9000000000</INTEGER64>"
     "<FLOAT name=\"f\">0.10000000149</FLOAT><DOUBLE name=\"d\">0.10000000000000000555</DOUBLE>"
     "<BOOL name=\"t\">1</BOOL><STRING name=\"s\">a&lt;b&amp;\"c</STRING><DATA name=\"b\">AP8Q</DATA>"
     "<OBJECT name=\"o\"><INTEGER name=\"count\">3</INTEGER><DOUBLE name=\"gain\">0.5</DOUBLE></OBJECT></R>"},
};
} // namespace

TEST(XmlDataObject, EveryValueKindInEveryModeIsByteExactAndReadsBack)
{
    for (const CModeCase& c : kModeCases) {
        SCOPED_TRACE(c.mode);
        CXmlDataObject xml("R", c.mode);
        WriteEveryKind(xml);
        const std::string text = Print(xml);
        EXPECT_EQ(text, kDeclaration + c.body);

        // The root name given here differs on purpose: parsing replaces the whole document, so the
        // second print must show "R" again.
        CXmlDataObject parsed("Other", c.mode);
        ASSERT_TRUE(parsed.Parse(text.c_str()));
        ExpectEveryKind(parsed);
        EXPECT_EQ(Print(parsed), text);
    }
}

TEST(XmlDataObject, AttributeModeExampleOfTheFormat)
{
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    CScripted b;
    b.write = [](IWriteDataStream& s) { return s.WriteDouble("c", 0.5); };
    EXPECT_TRUE(xml.WriteInt("a", 1));
    EXPECT_TRUE(xml.WriteObject("b", b));
    EXPECT_EQ(Print(xml), kDeclaration + "<R a=\"1\"><b c=\"0.5\"/></R>");
}

TEST(XmlDataObject, NumberTextsUseElevenAndTwentyDigits)
{
    // Floats print with 11 significant digits and doubles with 20, trailing zeros dropped. So 0.1
    // gives 0.10000000149 as a float, and 2 to the power 40, which has 13 digits, goes over to the
    // exponent form. The double 1e11 still fits its 20 digits and is written out.
    struct
    {
        double value;
        bool asFloat;
        const char* text;
    } const cases[] = {
        {0.5, true, "0.5"},
        {0.5, false, "0.5"},
        {0.1, true, "0.10000000149"},
        {0.1, false, "0.10000000000000000555"},
        // The float nearest 1e11 has 11 digits and prints in full; exponents of 11 and more switch form.
        {1e11, true, "99999997952"},
        {1099511627776.0, true, "1.0995116278e+12"},
        {1e11, false, "100000000000"},
        {-2.5e-7, false, "-2.4999999999999998869e-07"},
        {100, true, "100"},
    };
    for (const auto& c : cases) {
        CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
        // The cast to float comes first, so the printed digits are those of the nearest float and
        // not of the double in the table.
        if (c.asFloat)
            xml.WriteFloat("v", static_cast<float>(c.value));
        else
            xml.WriteDouble("v", c.value);
        EXPECT_EQ(Print(xml), kDeclaration + "<R v=\"" + c.text + "\"/>");
    }
}

TEST(XmlDataObject, FloatsAndDoublesSurviveARoundTrip)
{
    // The extremes matter here: smallest normal and subnormal values, the largest ones and
    // fractions without an exact binary form. A double needs 17 significant digits and a float 9
    // to come back unchanged; the 20 and 11 written are enough, so exact comparison is right.
    const double doubles[] = {M_PI, 1.0 / 3.0, DBL_MIN, -DBL_MAX, 5e-324, 123456789.123456789};
    const float floats[] = {static_cast<float>(M_PI), 1.0f / 3.0f, FLT_MAX, FLT_TRUE_MIN, -1e-20f};
    CXmlDataObject xml("R", CXmlBaseDataObject::kElementMode);
    for (std::size_t i = 0; i < std::size(doubles); ++i)
        xml.WriteDouble(Numbered("d", i).c_str(), doubles[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i)
        xml.WriteFloat(Numbered("f", i).c_str(), floats[i]);
    // Reading from a copy makes the test cover copying the document as well.
    CXmlDataObject copy(xml);
    for (std::size_t i = 0; i < std::size(doubles); ++i) {
        double d = 0;
        EXPECT_TRUE(copy.ReadDouble(Numbered("d", i).c_str(), &d));
        EXPECT_EQ(d, doubles[i]);
    }
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        float f = 0;
        EXPECT_TRUE(copy.ReadFloat(Numbered("f", i).c_str(), &f));
        EXPECT_EQ(f, floats[i]);
    }
}

TEST(XmlDataObject, NumbersIgnoreAProcessLocaleWithDecimalComma)
{
    // The result is copied into a string because a later setlocale call may overwrite the buffer
    // it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The locale's spelling differs between systems, so both are tried. A failed call changes
    // nothing, and skipping here needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no decimal-comma locale installed";
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    xml.WriteDouble("d", 1.5);
    const std::string text = Print(xml);
    CXmlDataObject parsed("R", CXmlBaseDataObject::kAttributeMode);
    ASSERT_TRUE(parsed.Parse(text.c_str()));
    double d = 0;
    parsed.ReadDouble("d", &d);
    // The locale belongs to the whole process, so it is put back before the results are compared
    // and later tests run.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, kDeclaration + "<R d=\"1.5\"/>");
    EXPECT_EQ(d, 1.5);
}

// Scalar reads take the longest numeric beginning of the text; a text without one, or a real that is no finite
// number of its type, is refused and leaves the value alone.
TEST(XmlDataObject, ScalarReadsTakeTheNumericPrefix)
{
    // Integers out of range stop at the limit of their type: "99999999999" reads as the largest
    // int32. Reals out of range are refused instead, as "1e400" for a double or "-1e39" for a
    // float. A prefix ends where the number does: "1e" gives 1 because the exponent has no digits,
    // "0x10" gives 0, and "1,5" gives 1.
    struct
    {
        const char* text;
        char kind;       // i int, l int64, f float, d double, b bool
        double expected; // 77 when refused
    } const cases[] = {
        {"  -12x", 'i', -12},
        {"1.5", 'i', 1},
        {"+7", 'i', 7},
        {"abc", 'i', 77},
        {"", 'i', 77},
        {"99999999999", 'i', std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", 'i', std::numeric_limits<std::int32_t>::min()},
        {"-9223372036854775808", 'l', static_cast<double>(std::numeric_limits<std::int64_t>::min())},
        {"99999999999999999999", 'l', static_cast<double>(std::numeric_limits<std::int64_t>::max())},
        {"1e", 'd', 1},
        {".5", 'd', 0.5},
        {"5.", 'd', 5},
        {"-", 'd', 77},
        {"1,5", 'd', 1},
        {"0x10", 'd', 0},
        {"inf", 'd', 77},
        {"nan", 'd', 77},
        {"-1e400", 'd', 77},
        {" \t2.5e+2junk", 'd', 250},
        {"1e400", 'd', 77},
        {"-1e39", 'f', 77},
        {"1e38", 'f', 1e38f},
        {"1.5", 'f', 1.5},
        {"1", 'b', 1},
        {"0", 'b', 0},
        {"2", 'b', 1},
        {"x", 'b', 77},
        {"true", 'b', 1},
        {"false", 'b', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
        // Stored as plain text, so each case reaches the scalar read exactly as it stands in the
        // table.
        ASSERT_TRUE(xml.WriteString("v", c.text));
        // 77 is both the start value and the table's mark for a refused read, so one comparison
        // also proves that a refusal left the output alone.
        double got = 77;
        bool read = false;
        switch (c.kind) {
        case 'i': {
            std::int32_t v = 77;
            read = xml.ReadInt("v", &v);
            got = v;
            break;
        }
        case 'l': {
            std::int64_t v = 77;
            read = xml.ReadInt64("v", &v);
            // The table holds its limits as doubles too. The largest int64 rounds up to 2 to the
            // power 63 there, and the same cast on both sides keeps them equal.
            got = static_cast<double>(v);
            break;
        }
        case 'f': {
            float v = 77;
            read = xml.ReadFloat("v", &v);
            got = v;
            break;
        }
        case 'd':
            read = xml.ReadDouble("v", &got);
            break;
        // A bool has no room for the mark 77, so the return value decides whether it is reported.
        // Texts are "true", "false" or a number, and 2 counts as true.
        default: {
            bool v = false;
            read = xml.ReadBool("v", &v);
            got = read ? (v ? 1 : 0) : 77;
        }
        }
        EXPECT_EQ(read, c.expected != 77);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(XmlDataObject, MissingValuesFailAndLeaveOutputsAlone)
{
    // Runs the same checks in each mode, because a missing attribute and a missing child element
    // are looked up in different ways.
    for (int mode = 0; mode <= 2; ++mode) {
        SCOPED_TRACE(mode);
        CXmlDataObject xml("R", mode);
        std::int32_t i = 5;
        std::int64_t l = 5;
        float f = 5;
        double d = 5;
        bool b = true;
        char* text = nullptr;
        char* data = nullptr;
        std::size_t size = 9;
        int intSize = 9;
        CScripted object;
        bool called = false;
        // The assignment inside the return notes the call; for a missing name the object must not
        // be asked to read at all.
        object.read = [&](IReadDataStream&) { return called = true; };
        EXPECT_FALSE(xml.ReadInt("x", &i));
        EXPECT_FALSE(xml.ReadInt64("x", &l));
        EXPECT_FALSE(xml.ReadFloat("x", &f));
        EXPECT_FALSE(xml.ReadDouble("x", &d));
        EXPECT_FALSE(xml.ReadBool("x", &b));
        EXPECT_FALSE(xml.ReadString("x", text));
        EXPECT_FALSE(xml.ReadData("x", data, size));
        EXPECT_FALSE(xml.ReadData("x", data, intSize));
        // The cast selects the overload that fills a caller's buffer. Its size query also fails
        // for a missing name, instead of reporting 0.
        EXPECT_FALSE(xml.ReadData("x", static_cast<void*>(nullptr), size));
        EXPECT_FALSE(xml.ReadObject("x", object));
        EXPECT_FALSE(xml.HasValue("x"));
        // Removing a name that is not there counts as success: afterwards it is absent, as asked.
        EXPECT_TRUE(xml.RemoveValue("x"));
        EXPECT_FALSE(called);
        EXPECT_EQ(i, 5);
        EXPECT_EQ(l, 5);
        EXPECT_EQ(f, 5);
        EXPECT_EQ(d, 5);
        EXPECT_TRUE(b);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 9u);
        EXPECT_EQ(intSize, 9);
    }
}

TEST(XmlDataObject, ModeTwoFindsByNameWhateverTheTag)
{
    CXmlDataObject xml("R", CXmlBaseDataObject::kTypedElementMode);
    ASSERT_TRUE(xml.Parse("<R><FLOAT name=\"v\">1.5</FLOAT></R>"));
    // The tag says FLOAT, but the lookup goes by the "name" attribute and the text decides: "1.5"
    // read as an int gives its prefix, 1.
    std::int32_t v = 0;
    EXPECT_TRUE(xml.ReadInt("v", &v));
    EXPECT_EQ(v, 1);
}

TEST(XmlDataObject, EmptyElementHasNoNumberButReadsAsEmptyText)
{
    CXmlDataObject xml("R", CXmlBaseDataObject::kElementMode);
    ASSERT_TRUE(xml.Parse("<R><v/></R>"));
    std::int32_t v = 3;
    char* text = nullptr;
    // No digits means no number, so the int keeps its 3, while the text read below succeeds with
    // an empty string of its own to free.
    EXPECT_FALSE(xml.ReadInt("v", &v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(xml.ReadString("v", text));
    EXPECT_STREQ(text, "");
    delete[] text;

    // In attribute mode a name held only by a child element reads as an empty text too.
    CXmlDataObject attributes("R", CXmlBaseDataObject::kAttributeMode);
    ASSERT_TRUE(attributes.Parse("<R><v c=\"1\"/></R>"));
    // The name counts as present although no attribute carries it, because child elements share
    // the same set of names.
    EXPECT_TRUE(attributes.HasValue("v"));
    EXPECT_TRUE(attributes.ReadString("v", text));
    EXPECT_STREQ(text, "");
    delete[] text;
}

TEST(XmlDataObject, AWriteReplacesAnyValueAndMovesItToTheEnd)
{
    CRecord record;
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    xml.WriteObject("a", record);
    // The old value is a child element and the new one an attribute. The write must drop the
    // child, or the name would stand twice in the document.
    xml.WriteInt("a", 1);
    EXPECT_EQ(Print(xml), kDeclaration + "<R a=\"1\"/>");
    xml.WriteObject("a", record);
    EXPECT_EQ(Print(xml), kDeclaration + "<R><a count=\"0\" gain=\"0\"/></R>");

    CXmlDataObject elements("R", CXmlBaseDataObject::kTypedElementMode);
    elements.WriteInt("x", 1);
    elements.WriteInt("y", 2);
    // The kind changes from INTEGER to STRING, so the old element cannot be reused; the new one
    // lands behind "y".
    elements.WriteString("x", "z");
    EXPECT_EQ(Print(elements), kDeclaration + "<R><INTEGER name=\"y\">2</INTEGER><STRING name=\"x\">z</STRING></R>");
}

TEST(XmlDataObject, ByteBlocksDecodeOnlyFromWellFormedBase64)
{
    // Size 0 marks an empty or malformed text: wrong length, misplaced or missing padding, or a
    // byte outside the alphabet. "AP8Q" gives three bytes and "AA==" one.
    struct
    {
        const char* text;
        std::size_t size;
    } const cases[] = {
        {"AP8Q", 3}, {"AA==", 1}, {"", 0}, {"AP8", 0}, {"AP8QA", 0}, {"====", 0}, {"A===", 0}, {"AP8\xff", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
        xml.WriteString("b", c.text);
        // A pointer that is neither null nor usable shows that ReadData resets it for an empty
        // result. If it did not, the delete[] below would be handed a false address.
        char* data = reinterpret_cast<char*>(1);
        std::size_t size = 99;
        // The read succeeds even for malformed text: the value exists and simply holds no bytes.
        // Callers have to look at the size.
        EXPECT_TRUE(xml.ReadData("b", data, size));
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(data == nullptr, c.size == 0);
        delete[] data;
    }
}

TEST(XmlDataObject, ByteBlocksIntoTheCallersBuffer)
{
    CXmlDataObject xml("R", CXmlBaseDataObject::kElementMode);
    const char bytes[] = "hello";
    xml.WriteData("b", bytes, 5);
    std::size_t size = 0;
    // First step of the two-call use: a null buffer returns the size, 5, so that the caller can
    // allocate.
    EXPECT_TRUE(xml.ReadData("b", static_cast<void*>(nullptr), size));
    EXPECT_EQ(size, 5u);
    char small[4] = {};
    size = sizeof(small);
    // Four bytes cannot hold five, so the read fails, and size is raised from 4 to the 5 that are
    // needed.
    EXPECT_FALSE(xml.ReadData("b", static_cast<void*>(small), size));
    EXPECT_EQ(size, 5u);
    char exact[5] = {};
    size = sizeof(exact);
    EXPECT_TRUE(xml.ReadData("b", static_cast<void*>(exact), size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(exact, "hello", 5), 0);

    // An element without text holds an empty block.
    xml.WriteData("e", bytes, 0);
    // A start value other than 0 shows that the size is written for the empty block too.
    size = 7;
    EXPECT_TRUE(xml.ReadData("e", static_cast<void*>(exact), size));
    EXPECT_EQ(size, 0u);
}

TEST(XmlDataObject, NestedStreamsCarryModeAttributesAndIncrementalFlag)
{
    Tessik::Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", "Preset");
    tinyxml2::XMLDocument document;
    // The document owns the elements it creates, and the stream only works on the given root. The
    // document therefore has to outlive the stream.
    tinyxml2::XMLElement* root = document.NewElement("R");
    document.InsertEndChild(root);
    CXmlBaseDataObject stream(root, CXmlBaseDataObject::kTypedElementMode, &attributes, true);

    CScripted object;
    int visits = 0;
    // The checks run inside the callbacks, on the nested stream the object is handed. The visit
    // count below proves that both callbacks ran, since checks in a callback that is never called
    // would pass silently.
    object.write = [&](IWriteDataStream& s) {
        ++visits;
        EXPECT_EQ(s.GetAttributes(), &attributes);
        return s.WriteInt("n", 1);
    };
    object.read = [&](IReadDataStream& s) {
        ++visits;
        EXPECT_EQ(s.GetAttributes(), &attributes);
        EXPECT_TRUE(s.IsIncremental());
        // Clearing a typed element keeps its own "name".
        dynamic_cast<IReadWriteDataStream&>(s).Clear();
        return true;
    };
    EXPECT_TRUE(stream.WriteObject("o", object));
    EXPECT_TRUE(stream.ReadObject("o", object));
    EXPECT_EQ(visits, 2);
    // Compact printing without a declaration, as this document was put together by hand. The "n"
    // written first is gone after the Clear during the read, while the element keeps its name.
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    EXPECT_STREQ(printer.CStr(), "<R><OBJECT name=\"o\"/></R>");
}

TEST(XmlDataObject, ClearInAttributeModeDropsAttributesAndChildren)
{
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    WriteEveryKind(xml);
    xml.Clear();
    EXPECT_EQ(Print(xml), kDeclaration + "<R/>");
    // "o" is a child element and not an attribute, so this shows that Clear reaches both kinds of
    // content.
    EXPECT_FALSE(xml.HasValue("o"));
}

TEST(XmlDataObject, WithoutAnElementEverythingFails)
{
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    // A failed parse leaves the stream without an element, the state the calls below are tested
    // in.
    EXPECT_FALSE(xml.Parse("<R><unclosed></R>"));
    std::int32_t v = 0;
    EXPECT_FALSE(xml.ReadInt("v", &v));
    EXPECT_FALSE(xml.WriteInt("v", 1));
    EXPECT_FALSE(xml.HasValue("v"));
    // With an element, removing an absent name succeeds; without one even that reports failure.
    EXPECT_FALSE(xml.RemoveValue("v"));
    // Clear returns nothing, so the check is that the call is harmless without an element.
    xml.Clear();
    EXPECT_FALSE(xml.LoadFile("/nonexistent/folder/file.xml"));
    EXPECT_FALSE(xml.Parse(nullptr));
}

TEST(XmlDataObject, FilesAreIndentedAndLoadWhateverTheirRoot)
{
    // The process id in the name keeps test runs that share a temporary folder from overwriting
    // each other's file.
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / (TestObjects::Numbered("xml-data-object-", ::getpid()) + ".xml");
    CXmlDataObject xml("Preset", CXmlBaseDataObject::kAttributeMode);
    WriteEveryKind(xml);
    ASSERT_TRUE(xml.SaveFile(path.c_str()));

    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    // Saved files are indented by four spaces per level, unlike the compact text that Print gives.
    EXPECT_NE(content.str().find("\n    <o count=\"3\""), std::string::npos);

    CXmlDataObject loaded("Other", CXmlBaseDataObject::kAttributeMode);
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    // The root comes from the file: the "Other" given to the constructor is replaced.
    EXPECT_STREQ(loaded.GetElement()->Name(), "Preset");
    ExpectEveryKind(loaded);
    std::filesystem::remove(path);
}

TEST(XmlDataObject, ACopyIsIndependent)
{
    CXmlDataObject xml("R", CXmlBaseDataObject::kElementMode);
    xml.WriteInt("a", 1);
    CXmlDataObject copy(xml);
    // Written after copying, so a document shared between the two would show "b" in the original
    // as well.
    copy.WriteInt("b", 2);
    EXPECT_EQ(Print(xml), kDeclaration + "<R><a>1</a></R>");
    EXPECT_EQ(Print(copy), kDeclaration + "<R><a>1</a><b>2</b></R>");
}

TEST(XmlDataObject, HostileDocumentsAreRefusedWithAReason)
{
    // Builds one element with that many different attributes; a count of 2 gives <Preset a0="1"
    // a1="1"/>.
    auto attributes = [](int count) {
        std::string text = "<Preset";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "=\"1\"";
        return text + "/>";
    };
    struct Case
    {
        std::string text;
        bool parses;
        const char* reason;
    };
    // The pair at the limit and one above it fixes the bound as inclusive. The reason is a part of
    // the expected error text, not the whole of it.
    const Case cases[] = {
        {attributes(CXmlDataObject::kMaxAttributesPerElement), true, ""},
        {attributes(CXmlDataObject::kMaxAttributesPerElement + 1), false, "attributes"},
        // Quoted '>' and '=' and a comment's '=' count for nothing.
        {"<R a=\"x>y=z\"><!-- b=1 c=2 --></R>", true, ""},
        {"", false, "Error"},
        {"<R", false, "Error"},
    };
    for (const Case& c : cases) {
        CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
        EXPECT_EQ(xml.Parse(c.text.c_str()), c.parses) << c.text.substr(0, 40);
        // An empty reason is found in any text, so for documents that parse this line checks
        // nothing more.
        EXPECT_NE(std::string(xml.GetErrorText()).find(c.reason), std::string::npos) << xml.GetErrorText();
    }
}

TEST(XmlDataObject, OnlyRegularFilesAreLoaded)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / Numbered("xml-data-object-files-", ::getpid());
    std::filesystem::create_directories(folder);
    const std::string fifo = (folder / "fifo.xml").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = (folder / "loop.xml").string();
    // A link that points to itself can never be resolved, so opening it fails with an error
    // instead of reaching a file.
    std::filesystem::create_symlink(loop, loop);
    const std::string regular = (folder / "regular.xml").string();
    // The relative target is resolved from the link's own folder. The link dangles until the next
    // statement creates the file, which creating a symlink allows.
    std::filesystem::create_symlink("real.xml", regular);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream((folder / "real.xml").string()) << "<R v=\"1\"/>";
    // A FIFO nobody writes to would block a plain open for ever.
    for (const std::string& path : {fifo, loop, folder.string()}) {
        CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
        EXPECT_FALSE(xml.LoadFile(path.c_str())) << path;
        EXPECT_STRNE(xml.GetErrorText(), "") << path;
    }
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    // A link to a regular file is accepted: what counts is the file it leads to.
    EXPECT_TRUE(xml.LoadFile(regular.c_str())) << xml.GetErrorText();
    std::filesystem::remove_all(folder);
}

// Elements with many attributes keep them beside the document (the library's own lookups are linear in the
// count); nothing of that shows in what is read or printed.
TEST(XmlDataObject, ElementsWithManyAttributesReadAndPrintAsAnyOther)
{
    // Each value mixes a named and a numeric reference: attribute a5 holds "5&amp;&#65;" in the
    // text and reads as "5&A".
    std::string wide = "<R><o";
    for (int i = 0; i < 100; ++i)
        wide += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "&amp;&#65;\"";
    wide += "><c x=\"1\"/></o><p/></R>";
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    ASSERT_TRUE(xml.Parse(wide.c_str())) << xml.GetErrorText();
    std::string expected = wide;
    // Printing escapes the ampersand again but writes the resolved "A" as a plain character, so
    // the numeric references are replaced in the expected text. No declaration is added, as the
    // parsed text had none.
    for (std::size_t at = expected.find("&#65;"); at != std::string::npos; at = expected.find("&#65;"))
        expected.replace(at, 5, "A");
    EXPECT_EQ(Print(xml), expected);

    // Reads inside the wide element. A missing attribute ends the read with false, while a wrong
    // value clears ok, so the two checks below tell these failures apart.
    struct CRead : IDeSerialize
    {
        bool DeSerialize(IReadDataStream& stream) override
        {
            // Out of order too.
            for (int i : {99, 0, 50, 51, 7}) {
                char* text = nullptr;
                if (!stream.ReadString(("a" + std::to_string(i)).c_str(), text))
                    return false;
                ok = ok && std::string(text) == std::to_string(i) + "&A";
                delete[] text;
            }
            char* missing = nullptr;
            // One past the last name, a99, must fail, although its beginning matches existing
            // names such as a10.
            ok = ok && !stream.ReadString("a100", missing);
            return true;
        }
        bool ok = true;
    } read;
    ASSERT_TRUE(xml.ReadObject("o", read));
    EXPECT_TRUE(read.ok);

    // The same name twice is refused, in one group of attributes or in two far apart.
    for (const char* twice : {" a3=\"x\"", " a99=\"x\""}) {
        std::string duplicate = wide;
        // The text goes in at the end of the attributes of "o". The second a99 then stands right
        // behind the first, while the second a3 is almost a hundred attributes away from its twin.
        duplicate.insert(duplicate.find("><c"), twice);
        CXmlDataObject refused("R", CXmlBaseDataObject::kAttributeMode);
        EXPECT_FALSE(refused.Parse(duplicate.c_str())) << twice;
    }
}

TEST(XmlDataObject, ManyWrittenAttributesKeepTheLibrarysOrder)
{
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    std::string expected = "<R";
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(xml.WriteInt(("v" + std::to_string(i)).c_str(), i));
        // v5 and v40 are left out of the expected run, since one is rewritten and the other
        // removed after the loop; v5 is then added at the end with its new value.
        if (i != 5 && i != 40)
            expected += " v" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    // A rewritten value moves to the end, a removed one goes.
    ASSERT_TRUE(xml.WriteInt("v5", 500));
    ASSERT_TRUE(xml.RemoveValue("v40"));
    EXPECT_FALSE(xml.HasValue("v40"));
    EXPECT_EQ(Print(xml), kDeclaration + expected + " v5=\"500\"/>");
    std::int32_t v = 0;
    // Looked up after a rewrite and a removal, so a lookup that kept outdated positions would
    // return a wrong value here.
    EXPECT_TRUE(xml.ReadInt("v59", &v));
    EXPECT_EQ(v, 59);
    // The copy must carry the attributes in the same order too, since the printed texts are
    // compared.
    CXmlDataObject copy(xml);
    EXPECT_EQ(Print(copy), Print(xml));
    xml.Clear();
    // Clearing must also drop what is kept about the many attributes, or old values would show up
    // in the print.
    EXPECT_EQ(Print(xml), kDeclaration + "<R/>");
}

// Elements with many children find them through an index; what is read, written and printed is what the
// library's own walk over the children gives, in every mode, after rewrites, removals and clears as well.
TEST(XmlDataObject, ElementsWithManyChildrenBehaveAsElementsWithFew)
{
    // Writes a single int, so each child carries a number by which the reads below recognise it.
    struct CChild : ISerialize
    {
        explicit CChild(int v) : value(v) {}
        bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt("v", value); }
        int value;
    };
    for (int mode : {CXmlBaseDataObject::kAttributeMode, CXmlBaseDataObject::kElementMode,
                     CXmlBaseDataObject::kTypedElementMode}) {
        SCOPED_TRACE(mode);
        CXmlDataObject xml("R", mode);
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(xml.WriteObject(("c" + std::to_string(i)).c_str(), CChild(i)));
        // A rewrite moves the child to the end; a removal drops it; scalars in element modes are children too.
        ASSERT_TRUE(xml.WriteObject("c10", CChild(1000)));
        ASSERT_TRUE(xml.RemoveValue("c20"));
        // In attribute mode "n" is an attribute beside the children, in the element modes one more
        // child among them. The second write has to replace the first in either place.
        ASSERT_TRUE(xml.WriteInt("n", 7));
        ASSERT_TRUE(xml.WriteInt("n", 8));

        // Returns the child's number, or -1 when the child is missing or has no readable "v". The
        // tests write no negative numbers, so -1 is unambiguous.
        auto childValue = [&](IReadDataStream& stream, const char* name) {
            struct CRead : IDeSerialize
            {
                bool DeSerialize(IReadDataStream& s) override { return s.ReadInt("v", &value); }
                std::int32_t value = -1;
            } read;
            return stream.ReadObject(name, read) ? read.value : -1;
        };
        // Looks up the rewritten child, then the last and first of the original run, then the
        // removed one: the places where an index out of step with the document would show.
        EXPECT_EQ(childValue(xml, "c10"), 1000);
        EXPECT_EQ(childValue(xml, "c99"), 99);
        EXPECT_EQ(childValue(xml, "c0"), 0);
        EXPECT_EQ(childValue(xml, "c20"), -1);
        std::int32_t n = 0;
        EXPECT_TRUE(xml.ReadInt("n", &n));
        EXPECT_EQ(n, 8);
        EXPECT_FALSE(xml.HasValue("c20"));

        // The printed text parses into a document that reads the same.
        CXmlDataObject parsed("R", mode);
        // The parsed document gets its children from the parser and not from writes, so its
        // lookups have to work without any earlier write.
        ASSERT_TRUE(parsed.Parse(Print(xml).c_str())) << parsed.GetErrorText();
        EXPECT_EQ(Print(parsed), Print(xml));
        EXPECT_EQ(childValue(parsed, "c10"), 1000);
        EXPECT_EQ(childValue(parsed, "c55"), 55);
        EXPECT_EQ(childValue(parsed, "c20"), -1);
        // Removal and rewriting are repeated on the parsed document, where "c55" must first
        // disappear and then be found with its new value.
        ASSERT_TRUE(parsed.RemoveValue("c55"));
        EXPECT_EQ(childValue(parsed, "c55"), -1);
        ASSERT_TRUE(parsed.WriteObject("c55", CChild(5)));
        EXPECT_EQ(childValue(parsed, "c55"), 5);

        xml.Clear();
        // After the clear no old child may be found; a stale entry would point to an element that
        // no longer exists.
        EXPECT_EQ(childValue(xml, "c99"), -1);
        // Writing a name that existed before the clear shows that the emptied element takes and
        // finds children again.
        ASSERT_TRUE(xml.WriteObject("c99", CChild(9)));
        EXPECT_EQ(childValue(xml, "c99"), 9);
    }
}

// A parsed document may name two children alike: the first is found, and once it is removed, the next.
TEST(XmlDataObject, AmongManyChildrenTheFirstOfANameIsFound)
{
    // Fifty differently named children come first, so the two called "d" sit at the end of a long
    // list.
    std::string text = "<R>";
    for (int i = 0; i < 50; ++i)
        text += "<c" + std::to_string(i) + "/>";
    text += "<d v=\"1\"/><d v=\"2\"/></R>";
    CXmlDataObject xml("R", CXmlBaseDataObject::kAttributeMode);
    ASSERT_TRUE(xml.Parse(text.c_str())) << xml.GetErrorText();
    struct CRead : IDeSerialize
    {
        bool DeSerialize(IReadDataStream& s) override { return s.ReadInt("v", &value); }
        std::int32_t value = -1;
    };
    // Each read gets its own reader starting at -1, so the second result cannot be left over from
    // the first.
    CRead first;
    ASSERT_TRUE(xml.ReadObject("d", first));
    EXPECT_EQ(first.value, 1);
    // RemoveValue drops one child of the name, as the library's walk would.
    ASSERT_TRUE(xml.RemoveValue("d"));
    CRead second;
    // The remaining "d" must now be found; a lookup that knew one child per name would miss it.
    ASSERT_TRUE(xml.ReadObject("d", second));
    EXPECT_EQ(second.value, 2);
}
