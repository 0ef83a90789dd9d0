/*
 * Compares the Base64 functions and the XML escaper with literal expected texts. The encoders and
 * the escaper return new[] arrays, which the tests take over through Take or a unique_ptr.
 * Decoding is checked by round trips and by malformed texts, where both the null result and the
 * size output matter.
 */
#include "serialization/Base64.h"
#include "serialization/XmlEscape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Tessik::Serialization;

namespace {

// Takes ownership of the array and copies it. A null result becomes "<null>", because a
// std::string must not be built from a null pointer.
std::string Take(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string("<null>");
}

TEST(Base64Test, StandardAndSafeAlphabets)
{
    // The bytes FB FF split into the six-bit values 62, 63 and 60, so this case reaches the two
    // characters in which the alphabets differ: "+/8=" against "._8".
    const struct
    {
        const char* input;
        const char* standard;
        const char* safe;
    } cases[] = {
        {"", "", ""}, {"f", "Zg==", "Zg"}, {"fo", "Zm8=", "Zm8"}, {"foo", "Zm9v", "Zm9v"}, {"\xfb\xff", "+/8=", "._8"},
    };
    for (const auto& c : cases) {
        const std::size_t n = std::strlen(c.input);
        EXPECT_EQ(Take(EncodeBase64(c.input, n)), c.standard);
        EXPECT_EQ(Take(EncodeSafeBase64(c.input, n)), c.safe);
    }
    // The safe form keeps the full length: one byte gives two characters in a five-byte array.
    std::unique_ptr<char[]> one(EncodeSafeBase64("f", 1));
    EXPECT_EQ(one[2], 0);
    EXPECT_EQ(one[3], 0);
    EXPECT_EQ(one[4], 0);
}

TEST(Base64Test, DecodingRoundTripsAndRefusesMalformedText)
{
    unsigned char all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    // Lengths 0 to 3 cover each padding form, and 256 covers each byte value.
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(256)}) {
        std::unique_ptr<char[]> text(EncodeBase64(all, n));
        // The odd start value shows that the decoder really sets the size, also for an empty text.
        std::size_t size = 99;
        std::unique_ptr<char[]> back(DecodeBase64(text.get(), size));
        EXPECT_EQ(size, n);
        if (n > 0) {
            EXPECT_EQ(std::memcmp(back.get(), all, n), 0);
        }
    }
    // Covers padding without digits, a digit after padding, too much padding, bytes outside the
    // alphabet and lengths that are no multiple of four. A valid first group does not rescue the
    // last text.
    for (const char* bad : {"====", "Zg=a", "Z===", "Zg\x80=", "abc", "ab cd==", "Zm9v\xff\xff\xff\xff"}) {
        std::size_t size = 99;
        EXPECT_EQ(DecodeBase64(bad, size), nullptr) << bad;
        EXPECT_EQ(size, 0u) << bad;
        EXPECT_EQ(GetDecodedBase64Size(bad, std::strlen(bad)), 0u) << bad;
    }
    // A null text leaves the size alone, whereas a malformed one sets it to 0.
    std::size_t untouched = 7;
    EXPECT_EQ(DecodeBase64(nullptr, untouched), nullptr);
    EXPECT_EQ(untouched, 7u);
    int intSize = 7;
    EXPECT_EQ(DecodeBase64("Zg=", intSize), nullptr);
    EXPECT_EQ(intSize, 0);
}

TEST(XmlEscapeTest, EscapesEverythingThatCouldBreakAnAttribute)
{
    // An ampersand is kept where it starts a complete hexadecimal reference, as in "&#x41;".
    // Without digits, with a wrong digit or without the semicolon it is escaped, so "&#x;" becomes
    // "&amp;#x;".
    const struct
    {
        const char* input;
        const char* escaped;
    } cases[] = {
        {"plain é", "plain é"},
        {"a\"b'c<d>e", "a&quot;b&apos;c&lt;d&gt;e"},
        {"line\nfeed", "line&#x0A;feed"},
        {"&#x41; kept", "&#x41; kept"},
        {"lone & amp", "lone &amp; amp"},
        {"&#x\" onload=\"", "&amp;#x&quot; onload=&quot;"},
        {"&#x<b>", "&amp;#x&lt;b&gt;"},
        {"&#xZZ;", "&amp;#xZZ;"},
        {"&#x;", "&amp;#x;"},
        {"&#x1F", "&amp;#x1F"},
        {"&#", "&amp;#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Take(EscapeXmlText(c.input)), c.escaped) << c.input;
    // Null and empty input both give null, so callers cannot tell them apart by the result.
    EXPECT_EQ(EscapeXmlText(nullptr), nullptr);
    EXPECT_EQ(EscapeXmlText(""), nullptr);
}

} // namespace
