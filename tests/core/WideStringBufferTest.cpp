/*
 * Checks conversion between UTF-8 and UTF-16 through one object that keeps a separate buffer for
 * each direction. Buffered results belong to the object and may be overwritten by the next call in
 * that direction, while detached results pass to the caller.
 */
#include "core/WideStringBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Tessik::System::CWideStringBuffer;

TEST(WideStringBufferTest, RoundTripsAndEmptyTexts)
{
    CWideStringBuffer buffer;
    // Null stays null, whereas an empty text gives a terminated, empty buffer.
    EXPECT_EQ(buffer.ToWide(nullptr), nullptr);
    ASSERT_NE(buffer.ToWide(""), nullptr);
    EXPECT_EQ(buffer.ToWide("")[0], 0);
    ASSERT_NE(buffer.FromWideBuffered(u""), nullptr);
    EXPECT_STREQ(buffer.FromWideBuffered(u""), "");

    const char* text = "Grüße \xE2\x82\xAC \xF0\x9F\x8E\xB5"; // two-, three- and four-byte sequences
    const char16_t* wide = buffer.ToWide(text);
    EXPECT_EQ(std::u16string(wide), u"Grüße € \U0001F3B5");
    EXPECT_STREQ(buffer.FromWideBuffered(wide), text);
    EXPECT_EQ(buffer.NarrowToWide(1252, text), nullptr); // no other code pages
}

TEST(WideStringBufferTest, BuffersAreReusedPerDirection)
{
    CWideStringBuffer buffer;
    const char16_t* first = buffer.ToWide("a longer text");
    const int capacity = buffer.GetWideCapacity();
    const char* narrow = buffer.FromWideBuffered(u"kept");
    const char16_t* second = buffer.ToWide("short");
    // The shorter text fits the existing buffer, so the pointer and the capacity stay the same.
    EXPECT_EQ(first, second);
    EXPECT_EQ(buffer.GetWideCapacity(), capacity);
    EXPECT_STREQ(narrow, "kept"); // the other direction is untouched

    std::unique_ptr<char[]> detached(buffer.FromWide(u"mine"));
    EXPECT_STREQ(detached.get(), "mine");
    // The caller now owns the array and frees it with delete[], which leaves the object without a
    // narrow buffer.
    EXPECT_EQ(buffer.GetNarrowCapacity(), 0);
    std::unique_ptr<char16_t[]> wide(buffer.ToWideDetached("x"));
    EXPECT_EQ(wide[0], u'x');
    EXPECT_EQ(buffer.GetWideCapacity(), 0);
}

TEST(WideStringBufferTest, MalformedInputBecomesReplacementCharacters)
{
    CWideStringBuffer buffer;
    // C3 lacks its continuation byte and becomes one replacement, keeping the bracket. ED A0 80
    // encodes a surrogate, so each of its three bytes is replaced.
    EXPECT_EQ(std::u16string(buffer.ToWide("a\xC3(\xED\xA0\x80z")), u"a\uFFFD(\uFFFD\uFFFD\uFFFDz");
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_STREQ(buffer.FromWideBuffered(lone), "x\xEF\xBF\xBDy");
}
