/*
 * Tests how attribute texts are turned into booleans, numbers, colours, paths and substituted
 * strings. Most tests build a small CNamedAttributes and call one getter on it, with defaults
 * chosen so that a fallback can be told from a parsed value. The last two use the parser fixture,
 * because formulas report to its log and file lookups start from its current folder.
 */
#include "SkinParserFixture.h"

#include <cmath>
#include <memory>

namespace Tessik::AppEngine::Testing {
namespace {

using Containers::CNamedAttributes;
using Core::IMessageLog;

// Builds a set holding a single attribute, so every other name is absent from it.
CNamedAttributes With(const char* name, const char* value)
{
    CNamedAttributes attributes;
    attributes.SetValue(name, value);
    return attributes;
}

// IsTrue and IsFalse are not opposites: a text such as "yes" or "TRUE", an empty value and an
// absent one are neither.
TEST(AttributesTest, BooleansAndEquality)
{
    struct Case
    {
        const char* value; // null: absent
        bool isTrue;
        bool isFalse;
    };
    for (const Case& c :
         {Case{"true", true, false}, Case{"1", true, false}, Case{"false", false, true}, Case{"0", false, true},
          Case{"TRUE", false, false}, Case{"yes", false, false}, Case{"", false, false}, Case{nullptr, false, false}}) {
        // A null case stores its value under "other", which leaves "x" absent.
        const CNamedAttributes a = With(c.value != nullptr ? "x" : "other", c.value != nullptr ? c.value : "v");
        EXPECT_EQ(a.IsTrue("x"), c.isTrue) << (c.value ? c.value : "absent");
        EXPECT_EQ(a.IsFalse("x"), c.isFalse) << (c.value ? c.value : "absent");
    }
    const CNamedAttributes a = With("x", "Abc");
    EXPECT_TRUE(a.IsValueEqual("x", "Abc"));
    EXPECT_FALSE(a.IsValueEqual("x", "abc"));
    // A null comparison text stands for absence, so it differs from a present value and equals a
    // missing attribute.
    EXPECT_FALSE(a.IsValueEqual("x", nullptr));
    EXPECT_TRUE(a.IsValueEqual("absent", nullptr));
}

TEST(AttributesTest, Numbers)
{
    // The plain getters read a leading number and ignore the rest, while the strict ones want the
    // whole text to be a number. So "12px" gives 12 or the default, and "2.75" as an integer gives
    // 2 or -1. The words true and false count as 1 and 0 in all of them.
    struct Case
    {
        const char* value;
        int integer;
        int strictInteger;
        double number;
        double strictNumber;
    };
    // Defaults: -1 and -1.5.
    const Case cases[] = {
        {"42", 42, 42, 42.0, 42.0},   {" 7", 7, 7, 7.0, 7.0},
        {"0x10", 0, -1, 16.0, 16.0}, // base 10 for integers; the C conversion of doubles reads hexadecimal
        {"12px", 12, -1, 12.0, -1.5}, {"2.75", 2, -1, 2.75, 2.75},
        {"true", 1, 1, 1.0, 1.0},     {"false", 0, 0, 0.0, 0.0},
        {"abc", -1, -1, -1.5, -1.5},  {"", -1, -1, -1.5, 0.0},
    };
    // The empty text falls back to the default everywhere except in the strict double getter,
    // which returns 0.
    for (const Case& c : cases) {
        const CNamedAttributes a = With("x", c.value);
        EXPECT_EQ(a.GetIntValue("x", -1), c.integer) << c.value;
        EXPECT_EQ(a.GetStrictIntValue("x", -1), c.strictInteger) << c.value;
        EXPECT_DOUBLE_EQ(a.GetDoubleValue("x", -1.5), c.number) << c.value;
        EXPECT_DOUBLE_EQ(a.GetStrictDoubleValue("x", -1.5), c.strictNumber) << c.value;
        // The float getter follows the lenient double column, not the strict one.
        EXPECT_FLOAT_EQ(a.GetFloatValue("x", -1.5f), static_cast<float>(c.number)) << c.value;
    }
    const CNamedAttributes none;
    EXPECT_EQ(none.GetIntValue("x", 9), 9);
    EXPECT_EQ(none.GetStrictIntValue("x", 9), 9);
    EXPECT_DOUBLE_EQ(none.GetStrictDoubleValue("x", 9.5), 9.5);
}

TEST(AttributesTest, Colors)
{
    const Core::CColor fallback(1, 2, 3);
    EXPECT_EQ(With("c", "#ff8000").GetColorValue("c", fallback), Core::CColor(255, 128, 0));
    // Text before the # and after the digits is ignored: 0a, 0b and 0c are 10, 11 and 12.
    EXPECT_EQ(With("c", "rgb #0a0b0c!").GetColorValue("c", fallback), Core::CColor(10, 11, 12));
    // With seven digits the low 24 bits count: 1ff8000 loses its leading 1 and leaves ff, 80, 00.
    EXPECT_EQ(With("c", "#1ff8000").GetColorValue("c", fallback), Core::CColor(255, 128, 0));
    // Without a # the text is no colour, even if its digits are valid.
    EXPECT_EQ(With("c", "ff8000").GetColorValue("c", fallback), fallback);
    EXPECT_EQ(CNamedAttributes().GetColorValue("c", fallback), fallback);
}

TEST(AttributesTest, FilePaths)
{
    struct Case
    {
        const char* value;
        const char* base;
        const char* path;
    };
    // A relative value is appended to the base, with a slash added if the base lacks one, and then
    // normalised: /skins/main/../shared/./b.png becomes /skins/shared/b.png. An absolute value
    // ignores the base but still loses its doubled slash.
    for (const Case& c : {Case{"images/a.png", "/skins/main/", "/skins/main/images/a.png"},
                          Case{"images/a.png", "/skins/main", "/skins/main/images/a.png"},
                          Case{"../shared/./b.png", "/skins/main/", "/skins/shared/b.png"},
                          Case{"/abs//c.png", "/skins/", "/abs/c.png"}}) {
        // The caller owns the returned array.
        std::unique_ptr<char[]> path(With("f", c.value).GetFilePathValue("f", c.base));
        ASSERT_NE(path, nullptr);
        EXPECT_STREQ(path.get(), c.path) << c.value;
    }
    // An absent attribute gives null, not the base folder.
    EXPECT_EQ(CNamedAttributes().GetFilePathValue("f", "/skins/"), nullptr);
}

TEST(AttributesTest, PrefixCopies)
{
    CNamedAttributes source;
    source.SetValue("font.size", "12");
    source.SetValue("font.name", "Sans");
    // Shares the letters "font" but not the dot, so the prefix must not match it.
    source.SetValue("fontless", "x");
    CNamedAttributes copy;
    source.CopyValuesWithPrefix(copy, "font.");
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_STREQ(copy.GetValue("size"), "12");
    EXPECT_STREQ(copy.GetValue("name"), "Sans");
    CNamedAttributes all;
    // An empty prefix matches every name and copies the names unchanged.
    source.CopyValuesWithPrefix(all, "");
    EXPECT_EQ(all.GetCount(), 3);
}

TEST(AttributesTest, DelimitedSubstitution)
{
    CNamedAttributes dictionary;
    dictionary.SetValue("A", "1");
    // The value itself looks like a reference, which shows whether inserted text is scanned again.
    // It is not: $Z$ ends as $A$.
    dictionary.SetValue("Z", "$A$");
    struct Case
    {
        const char* text;
        const char* result;
        bool replaced;
    };
    // The text is read from left to right. A match uses up both delimiters, so $A$B$ becomes 1B$.
    // After an unknown name its closing delimiter can still open the next one, so $C$A$ becomes
    // $C1.
    const Case cases[] = {
        {"x$A$y", "x1y", true}, {"$A$B$", "1B$", true}, {"$A$A$", "11", true},
        {"$Z$", "$A$", true},   {"$C$", "$C$", false},  {"$$", "$$", false},
        {"a$b", "a$b", false},  {"", "", false},        {"$C$A$", "$C1", true},
    };
    for (const Case& c : cases) {
        // Substitution changes the text in place, so each case needs its own copy.
        Core::CCharString text(c.text);
        EXPECT_EQ(dictionary.SubstituteInText(text, '$'), c.replaced) << c.text;
        EXPECT_STREQ(text.GetCString(), c.result) << c.text;
    }

    CNamedAttributes target;
    target.SetValue("p", "$A$.$A$");
    target.SetValue("q", "plain");
    EXPECT_TRUE(dictionary.SubstituteInAttributes(target, '$'));
    EXPECT_STREQ(target.GetValue("p"), "1.1");
    EXPECT_STREQ(target.GetValue("q"), "plain");
    // The first call left no reference to replace, so the second reports no change.
    EXPECT_FALSE(dictionary.SubstituteInAttributes(target, '$'));
}

using ParserAttributesTest = SkinParserFixture;

TEST_F(ParserAttributesTest, NumberOrFormula)
{
    struct Case
    {
        const char* value; // null: absent
        bool result;
        int integer;   // starts at -1
        double number; // starts at -1.5
    };
    // A plain number is read as a formula too. Integers are cut towards zero, so -2.9 gives -2,
    // and the infinite 1/0 is clamped to the largest int. An empty or absent attribute succeeds,
    // but sets the integer to 0 while the double keeps its old value. A bad formula leaves both
    // untouched.
    const Case cases[] = {
        {"12", true, 12, 12.0},
        {"3*4", true, 12, 12.0},
        {"2.9", true, 2, 2.9},
        {"-2.9", true, -2, -2.9},
        {"", true, 0, -1.5},
        {nullptr, true, 0, -1.5},
        {"1/0", true, 2147483647, INFINITY},
        {"3*", false, -1, -1.5},
    };
    for (const Case& c : cases) {
        log.messages.clear();
        const CNamedAttributes a = c.value != nullptr ? With("n", c.value) : CNamedAttributes();
        int integer = -1;
        double number = -1.5;
        EXPECT_EQ(parser.ReadIntAttribute(a, "n", integer), c.result) << c.value;
        EXPECT_EQ(parser.GetNumberOrFormulaAttribute(a, "n", number), c.result) << c.value;
        EXPECT_EQ(integer, c.integer) << c.value;
        EXPECT_DOUBLE_EQ(number, c.number) << c.value;
        if (!c.result) {
            // Each of the two readers logs the error once.
            EXPECT_EQ(log.Texts(IMessageLog::Error), (std::vector<std::string>{"Line 0:'3*' is an invalid formula.",
                                                                               "Line 0:'3*' is an invalid formula."}));
        }
    }
}

TEST_F(ParserAttributesTest, SuffixedFilePathLookup)
{
    parser.SetCurrentFolder(DataPath("images/").c_str());
    const std::string folder = DataPath("images/");
    // Chooses the lookup by whether suffixes are given, and turns a null result into "(null)" so
    // that it can be compared as text.
    auto find = [&](const CNamedAttributes& a, std::vector<const char*> parts, std::vector<const char*> suffixes) {
        std::unique_ptr<char[]> found(suffixes.empty() ? parser.FindFileAttribute(a, parts)
                                                       : parser.FindFileAttributeWithSuffixes(a, parts, suffixes));
        return found ? std::string(found.get()) : std::string("(null)");
    };
    const CNamedAttributes image = With("image", "knob.png");
    EXPECT_EQ(find(image, {"image", "_hover"}, {}), folder + "knob_hover.png");
    // No knob_pressed.png is found, so the lookup falls back to the file name without the suffix.
    EXPECT_EQ(find(image, {"image", "_pressed"}, {}), folder + "knob.png");
    EXPECT_EQ(find(With("image", "none.png"), {"image", "_hover"}, {}), "(null)");
    // The attribute named by all parts is taken without an existence test.
    EXPECT_EQ(find(With("image_hover", "other.png"), {"image", "_hover"}, {}), folder + "other.png");

    EXPECT_EQ(find(image, {"image"}, {"_mouse", "_mask"}), folder + "knob_mouse_mask.png");
    // When the name with both suffixes does not exist, the first suffix is dropped and the last
    // one kept.
    EXPECT_EQ(find(image, {"image"}, {"_over", "_mask"}), folder + "knob_mask.png");
    EXPECT_EQ(find(With("image", "x/knob.png"), {"image"}, {"_mouse", "_mask"}), "(null)");

    CNamedAttributes both = With("image", "knob.png");
    // The attribute image_mouse with _mask in its file name is tried before image with _mouse_mask.
    both.SetValue("image_mouse", "knob.png");
    // knob_mouse_mask.png exists too, as found above, so this result depends on the order of the
    // attempts.
    EXPECT_EQ(find(both, {"image"}, {"_mouse", "_mask"}), folder + "knob_mask.png");

    // Only the last suffix ends up in the file name, although knob_hover.png exists as well.
    std::unique_ptr<char[]> path(parser.GetFilePathAttribute(image, "image", "_hover", "_down"));
    EXPECT_STREQ(path.get(), (folder + "knob_down.png").c_str());
    EXPECT_EQ(parser.GetFilePathAttribute(With("image", ""), "image"), nullptr);
}

} // namespace
} // namespace Tessik::AppEngine::Testing
