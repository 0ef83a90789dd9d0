// The framework string: its empty shapes, aliasing, searching at the terminator, editing and numbers.
#include "core/CharString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

using namespace Tessik::Core;

namespace Tessik::Core {
// GoogleTest finds this overload through argument-dependent lookup, which is why it sits in the
// string's own namespace. Failure messages then quote the text instead of dumping the object.
void PrintTo(const CCharString& s, std::ostream* out)
{
    *out << "'" << s.GetCString() << "'";
}
} // namespace Tessik::Core

namespace {

// Takes over an array that the string or FormatValue has handed out, so that delete[] frees it
// even when an assertion leaves the test early. Used inline, the temporary lives until the end of
// the full expression, so the pointer from get() stays valid during the comparison.
std::unique_ptr<char[]> Owned(char* text)
{
    return std::unique_ptr<char[]>(text);
}

} // namespace

TEST(CharString, EmptyShapesReadAlike)
{
    CCharString fresh;
    CCharString null(static_cast<const char*>(nullptr));
    CCharString cleared("abc");
    // Without shrinking, the buffer stays and only the count drops to 0, which gives an empty
    // shape that still has storage.
    cleared.Clear(false);
    CCharString assigned("");
    // The shapes differ inside: fresh has no buffer, cleared has a buffer with count 0, and
    // assigned counts its terminator, so 1. Reading, comparing, duplicating and parsing must not
    // let the difference through.
    for (CCharString* s : {&fresh, &null, &cleared, &assigned}) {
        ASSERT_NE(s->GetCString(), nullptr);
        EXPECT_STREQ(s->GetCString(), "");
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_STREQ(Owned(s->Duplicate()).get(), "");
        EXPECT_TRUE(*s == "");
        EXPECT_TRUE(*s == nullptr);
        EXPECT_TRUE(*s == fresh);
        double value = 5;
        EXPECT_FALSE(s->ToDouble(value));
    }
    EXPECT_EQ(fresh.GetData(), nullptr);
    EXPECT_EQ(cleared.GetCount(), 0);
    EXPECT_NE(cleared.GetData(), nullptr);
    EXPECT_EQ(assigned.GetCount(), 1);

    CCharString released("abc");
    released.Clear(true); // 0 is below two thirds of the capacity: the buffer goes
    EXPECT_EQ(released.GetData(), nullptr);

    EXPECT_EQ(fresh.Detach(), nullptr);
    // The cleared buffer still holds "abc": detaching hands out the empty text it stands for.
    auto detached = Owned(cleared.Detach());
    ASSERT_NE(detached, nullptr);
    EXPECT_STREQ(detached.get(), "");
    // Ownership has moved to the caller, so the string must forget both the pointer and the
    // capacity, or the array would be freed twice.
    EXPECT_EQ(cleared.GetData(), nullptr);
    EXPECT_EQ(cleared.GetCapacity(), 0);

    // ToDouble without a buffer leaves the value alone; with the empty text it writes 0.
    double value = 5;
    EXPECT_FALSE(fresh.ToDouble(value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(assigned.ToDouble(value));
    EXPECT_EQ(value, 0);
}

TEST(CharString, AssignmentAndNull)
{
    CCharString s("hello");
    // A null source drops the buffer altogether, whereas the empty text stores a lone terminator
    // and counts 1.
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_EQ(s.GetCount(), 0);

    CCharString empty;
    CCharString copy(empty); // copies as an assignment of the empty text
    EXPECT_EQ(copy.GetCount(), 1);

    CCharString text("abc");
    copy = text;
    EXPECT_EQ(copy, "abc");
    // Equal text in different buffers: each string owns its own array, so changing or destroying
    // one leaves the other intact.
    EXPECT_NE(copy.GetData(), text.GetData());
}

TEST(CharString, SelfAssignAppendAndSubString)
{
    CCharString s("ab");
    s.Reserve(40, false);
    const int capacity = s.GetCapacity();
    s = s;
    // Only three bytes are in use after reserving room for 40 characters, so shrinking would have
    // something to cut. The unchanged capacity shows that self-assignment leaves the buffer alone
    // even with the shrink flag set.
    s.Assign(s, true);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(s.GetCapacity(), capacity);

    CCharString t("ab");
    t.Append(t);
    EXPECT_EQ(t, "abab");
    // The source is the "ab" at offset 2 of "abab". If growing freed the old array before copying,
    // the pointer would dangle.
    t.Append(t.GetCString() + 2, true); // grows while reading from its own buffer
    EXPECT_EQ(t, "ababab");

    CCharString u("abcdef");
    // Both indexes are inclusive, so 2 to 4 picks "cde". Source and destination are the same
    // object, so the text has to move to the front of the buffer it is read from.
    u.AssignSubString(u, 2, 4, true);
    EXPECT_EQ(u, "cde");
    // A last index of -1 means up to the end: from index 1 of "cde" that leaves "de".
    u.GetSubString(1, -1, u);
    EXPECT_EQ(u, "de");

    CCharString v("some longer text");
    v = v.GetCString() + 5; // assignment from inside its own buffer
    EXPECT_EQ(v, "longer text");
    // The inserted "text" starts at offset 7 of the string being edited. Making room at position 0
    // shifts those very bytes, so the insert has to use them as they were before the move.
    v.Insert(v.GetCString() + 7, 0);
    EXPECT_EQ(v, "textlonger text");
}

TEST(CharString, AdoptAndDetach)
{
    char* buffer = new char[6];
    std::strcpy(buffer, "hello");
    // With true the string takes over the array itself, so it must come from new[]. The count is
    // 6: five characters and the terminator.
    CCharString s(buffer, true);
    EXPECT_EQ(s.GetData(), buffer);
    EXPECT_EQ(s.GetCount(), 6);
    EXPECT_EQ(s.GetCapacity(), 6);

    char other[] = "copy";
    // With false the text is copied. That is required here, because other is a stack array that
    // must never reach delete[].
    CCharString c(other, false);
    EXPECT_NE(c.GetData(), other);
    EXPECT_EQ(c, "copy");

    s.Adopt(nullptr);
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_EQ(s.GetCapacity(), 0);

    auto detached = Owned(c.Detach());
    EXPECT_STREQ(detached.get(), "copy");
    EXPECT_TRUE(c.IsEmpty());
}

TEST(CharString, AppendEdges)
{
    CCharString s;
    // Appending nothing to a string without a buffer must not create one, even with the flag set.
    s.Append("", true);
    s.Append(static_cast<const char*>(nullptr), true);
    EXPECT_EQ(s.GetData(), nullptr);
    // A negative length is ignored, but a length of 0 is a valid append: it creates the buffer
    // with just the terminator, so the count becomes 1.
    s.Append("x", -1, false);
    EXPECT_EQ(s.GetData(), nullptr);
    s.Append("x", 0, false);
    EXPECT_EQ(s.GetCount(), 1);

    // The counted append takes every byte, zeros included.
    CCharString bytes("a");
    bytes.Append("b\0c", 3, false);
    EXPECT_EQ(bytes.GetLength(), 4);
    // Compares five bytes: the four characters with the embedded zero, and the terminator. A
    // string comparison would stop at the zero and miss the "c".
    EXPECT_EQ(std::memcmp(bytes.GetCString(), "ab\0c", 5), 0);

    CCharString longer("x");
    // Enough small appends to force the buffer to grow repeatedly. The length ends at 1 + 100 * 2
    // = 201, so the terminator must sit at index 201.
    for (int i = 0; i < 100; ++i)
        longer.Append("yz");
    EXPECT_EQ(longer.GetLength(), 201);
    EXPECT_EQ(longer.GetCString()[201], 0);
}

TEST(CharString, SearchIncludesTerminator)
{
    const CCharString abc("abc");
    // The terminator takes part in the search as the character at index GetLength(), here 3.
    EXPECT_EQ(abc.Find('\0', 0), 3);
    EXPECT_EQ(abc.Find('b', 2), -1);
    // An empty pattern matches right where the search starts.
    EXPECT_EQ(abc.Find("", 1), 1);
    EXPECT_EQ(abc.Find("c", 3), -1);
    EXPECT_EQ(abc.Find("bc", 0), 1);

    const CCharString abca("abca");
    // The second argument is the highest index looked at, and the search runs down from there. -1
    // starts at the end, and 99 is cut back to the terminator at index 4. Starting at 2 skips the
    // "a" at index 3 and finds the one at 0.
    EXPECT_EQ(abca.FindLast('a', -1), 3);
    EXPECT_EQ(abca.FindLast('a', 2), 0);
    EXPECT_EQ(abca.FindLast('a', 0), 0);
    EXPECT_EQ(abca.FindLast('b', 0), -1);
    EXPECT_EQ(abca.FindLast('\0', 99), 4);

    const CCharString empty;
    // A string without a buffer is searched as if it held a lone terminator at index 0, so
    // starting at 1 is already past the end.
    EXPECT_EQ(empty.Find('\0', 0), 0);
    EXPECT_EQ(empty.Find('a', 0), -1);
    EXPECT_EQ(empty.Find('\0', 1), -1);

    // Matches do not overlap: "aa" fits at 0, 1 and 2, but counting resumes after each match, so
    // only 0 and 2 count.
    EXPECT_EQ(CCharString("aaaa").CountOccurrences("aa"), 2);
    // The empty pattern counts as 0 although Find matches it; counting it at each step would never
    // move forward.
    EXPECT_EQ(abc.CountOccurrences(""), 0);
    EXPECT_EQ(abc.CountOccurrences(nullptr), 0);
    EXPECT_EQ(empty.CountOccurrences("a"), 0);
}

TEST(CharString, ComparisonIsUnsignedByteOrder)
{
    // A proper prefix orders before the longer text.
    EXPECT_TRUE(CCharString("ab") < CCharString("abc"));
    EXPECT_TRUE(CCharString("") < CCharString("a"));
    // Where char is signed, comparing plain char values would make 0xC3 negative and put it before
    // 'z'.
    EXPECT_TRUE(CCharString("z") < CCharString("\xC3\xA9")); // 0xC3 orders after 'z'
    EXPECT_FALSE(CCharString("b") < CCharString("b"));
    EXPECT_TRUE(CCharString("a") != "b");

    // The map relies on operator< being a strict weak order. The empty key must come first and
    // "beta" last, whatever the order of insertion.
    std::map<CCharString, int> map{{"beta", 2}, {"alpha", 1}, {"", 0}};
    EXPECT_EQ(map.begin()->second, 0);
    EXPECT_EQ(map.rbegin()->first, "beta");
}

TEST(CharString, ReplaceAndCount)
{
    CCharString s("aaaa");
    EXPECT_EQ(s.Replace("aa", "b"), 2);
    EXPECT_EQ(s, "bb");
    // The result gets a buffer of exactly its size: two characters and the terminator.
    EXPECT_EQ(s.GetCapacity(), 3);

    CCharString gone("abc");
    EXPECT_EQ(gone.Replace("abc", ""), 1);
    // When nothing is left after replacing, the buffer is released instead of being kept for a
    // lone terminator.
    EXPECT_EQ(gone.GetData(), nullptr);
    EXPECT_EQ(gone.GetCount(), 0);

    CCharString path("a/b/c");
    EXPECT_EQ(path.Replace("/", "::"), 2);
    EXPECT_EQ(path, "a::b::c");
    // A pattern that does not occur and a null pattern both report 0 and leave the text as it was.
    EXPECT_EQ(path.Replace("x", "y"), 0);
    EXPECT_EQ(path.Replace(nullptr, "y"), 0);
    EXPECT_EQ(path, "a::b::c");

    CCharString self("abab");
    // The pattern is "ab" at offset 2, which is also the second match. It has to stay readable
    // until the last match has been replaced.
    EXPECT_EQ(self.Replace(self.GetCString() + 2, "x"), 2); // pattern read from its own buffer
    EXPECT_EQ(self, "xx");
}

TEST(CharString, SubStringsAndLeft)
{
    const CCharString source("abcdef");
    struct Case
    {
        int first;
        int last;
        const char* expected;
    };
    // Both ends are inclusive, so {0, 0} is one character. A last index of -1 or past the end
    // means the end. Starting at the terminator, or ending before the start, gives the empty text.
    const Case cases[] = {
        {2, -1, "cdef"}, {2, 100, "cdef"}, {6, -1, ""}, {3, 2, ""}, {0, 0, "a"}, {5, 5, "f"},
    };
    for (const auto& c : cases) {
        // Starts with other text so that an empty result shows the old content was replaced, not
        // left behind.
        CCharString out("previous");
        source.GetSubString(c.first, c.last, out);
        EXPECT_EQ(out, c.expected) << c.first << ".." << c.last;
        EXPECT_EQ(out.GetLength(), int(std::strlen(c.expected)));
    }
    CCharString past("x");
    past.AssignSubString(source, 6, -1, false);
    EXPECT_EQ(past.GetData(), nullptr); // released whatever shrink says

    CCharString left;
    // Asking for 10 of 3 characters takes the 3 there are. The source is a temporary that dies
    // with this statement, so left must hold a copy of its own.
    left.AssignLeft(CCharString("abc"), 10, false);
    EXPECT_EQ(left, "abc");
    EXPECT_EQ(left.GetLength(), 3);
    // Taking 0 characters releases the buffer even though the shrink flag is false.
    left.AssignLeft(CCharString("abc"), 0, false);
    EXPECT_TRUE(left.IsEmpty());
    EXPECT_EQ(left.GetData(), nullptr);
}

TEST(CharString, InsertTruncateReserve)
{
    struct Case
    {
        int position;
        const char* expected;
    };
    // Valid positions run from 0 to the length, where 2 appends to "ab". Positions 3 and -1 lie
    // outside and leave the text unchanged instead of being moved into range.
    const Case cases[] = {{0, "xyab"}, {1, "axyb"}, {2, "abxy"}, {3, "ab"}, {-1, "ab"}};
    for (const auto& c : cases) {
        CCharString s("ab");
        s.Insert("xy", c.position);
        EXPECT_EQ(s, c.expected) << c.position;
    }
    CCharString none("ab");
    none.Insert(nullptr, 0);
    EXPECT_EQ(none, "ab");

    CCharString t("abc");
    // A negative length is treated as 0. The terminator stays counted, so the count is 1 here and
    // not 0 as after Clear(false).
    t.Truncate(-5, false);
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t, "");
    CCharString u("abc");
    // Truncating beyond the length never extends the text.
    u.Truncate(5, true);
    EXPECT_EQ(u, "abc");
    u.Truncate(2, false);
    EXPECT_EQ(u, "ab");

    CCharString ten("0123456789");
    // Reserving less than the text needs must not cut it: ten characters and the terminator keep
    // the capacity at 11 or more, even when shrinking is allowed.
    ten.Reserve(2, true);
    EXPECT_EQ(ten, "0123456789");
    EXPECT_EQ(ten.GetLength(), 10);
    EXPECT_GE(ten.GetCapacity(), 11);
    ten.Reserve(100, false);
    EXPECT_GE(ten.GetCapacity(), 101);
    EXPECT_EQ(ten, "0123456789");

    CCharString fresh;
    // Reserving on a string without a buffer also writes the terminator, so the new storage reads
    // as the empty text and counts 1.
    fresh.Reserve(50, true);
    EXPECT_EQ(fresh.GetCount(), 1);
    EXPECT_GE(fresh.GetCapacity(), 51);
    EXPECT_EQ(fresh, "");
}

TEST(CharString, GetAtBounds)
{
    CCharString s("abc");
    *s.GetAt(1) = 'X';
    EXPECT_EQ(s, "aXc");
    // The index equal to the length is still in range and reaches the terminator.
    EXPECT_EQ(*s.GetAt(3), 0);
    // Outside the text the result points to an empty text, never to null, so callers can read it
    // without a check.
    EXPECT_STREQ(s.GetAt(4), "");
    EXPECT_STREQ(s.GetAt(-1), "");
    CCharString empty;
    EXPECT_STREQ(empty.GetAt(0), "");
}

TEST(CharString, FormatInPlaceIsBounded)
{
    CCharString s;
    s.FormatInPlace("line %d: ", 12);
    EXPECT_EQ(s, "line 12: ");

    // Far more than the reserved room: grows and formats again instead of overrunning.
    CCharString small;
    small.Reserve(4, true);
    const std::string longText(300, 'q');
    small.FormatInPlace("%s/%d", longText.c_str(), 7);
    // 300 fill characters and "/7" make 302.
    EXPECT_EQ(small.GetLength(), 302);
    EXPECT_EQ(std::string(small.GetCString()), longText + "/7");

    // A shorter result keeps the buffer and its capacity.
    const int capacity = small.GetCapacity();
    small.FormatInPlace("Channel %d", 3);
    EXPECT_EQ(small, "Channel 3");
    EXPECT_EQ(small.GetCapacity(), capacity);

    // Exactly the capacity minus the terminator fits without growing.
    CCharString exact;
    exact.Reserve(7, true);
    // The room granted may be larger than asked for, so the fill is sized from the real capacity
    // to hit the boundary exactly.
    const int exactCapacity = exact.GetCapacity();
    const std::string fill(exactCapacity - 1, 'z');
    exact.FormatInPlace("%s", fill.c_str());
    EXPECT_EQ(exact.GetCapacity(), exactCapacity);
    EXPECT_EQ(std::string(exact.GetCString()), fill);
}

TEST(CharString, ToLowerAsciiOnly)
{
    // 0xC3 0x89 is one UTF-8 letter; changing either byte alone would break the sequence. The
    // letter after the escape must not be a hex digit, or it would become part of the escape.
    CCharString s("AbC\xC3\x89Z");
    s.ToLower();
    EXPECT_EQ(s, "abc\xC3\x89z");
}

TEST(CharString, Numbers)
{
    double d = 9;
    // Parsing takes the longest leading number and ignores what follows: "2.5e1" is 25 and the "x"
    // is dropped.
    EXPECT_TRUE(CCharString("2.5e1x").ToDouble(d));
    EXPECT_EQ(d, 25.0);
    EXPECT_FALSE(CCharString("x").ToDouble(d));
    // A failed parse of text that is there overwrites the old 25 with 0.
    EXPECT_EQ(d, 0.0);

    int i = 9;
    EXPECT_TRUE(CCharString("ff").ToInt(i, 16));
    EXPECT_EQ(i, 255);
    EXPECT_TRUE(CCharString(" -3").ToInt(i, 10));
    EXPECT_EQ(i, -3);
    EXPECT_FALSE(CCharString().ToInt(i, 10));
    EXPECT_EQ(i, 0);
}

TEST(CharStringTokenizer, ForwardAndBackward)
{
    struct Case
    {
        const char* source;
        std::vector<std::string> tokens;
    };
    // Each separator adds a token, so "," gives two empty ones and "a," ends with an empty one.
    // The empty source is the exception and gives none.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}}, {"a,b", {"a", "b"}}, {"a,", {"a", ""}}, {",a", {"", "a"}}, {",", {"", ""}}, {"", {}},
        {"abc", {"abc"}},
    };
    for (const auto& c : cases) {
        const CCharString source(c.source);
        CCharStringTokenizer tokenizer(source, ',');
        std::vector<std::string> forward;
        for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next())
            forward.emplace_back(tokenizer.GetToken().GetCString());
        EXPECT_EQ(forward, c.tokens) << "'" << c.source << "'";

        std::vector<std::string> backward;
        for (tokenizer.Last(); !tokenizer.IsDone(); tokenizer.Previous())
            backward.insert(backward.begin(), tokenizer.GetToken().GetCString());
        EXPECT_EQ(backward, c.tokens) << "'" << c.source << "' backward";

        // The backward walk has run off the front; stepping forward from there must not start the
        // walk again.
        tokenizer.Next();
        EXPECT_TRUE(tokenizer.IsDone());
    }
}

// The middle token of "a,,b" is empty and has no width, so a change of direction could easily skip
// it or stop on it twice. Each turn here must land on the direct neighbour.
TEST(CharStringTokenizer, TurningAround)
{
    const CCharString source("a,,b");
    CCharStringTokenizer tokenizer(source, ',');
    tokenizer.Last();
    EXPECT_EQ(tokenizer.GetToken(), "b");
    tokenizer.Previous();
    EXPECT_EQ(tokenizer.GetToken(), "");
    tokenizer.Next();
    EXPECT_EQ(tokenizer.GetToken(), "b");
    tokenizer.Previous();
    EXPECT_EQ(tokenizer.GetToken(), "");
    tokenizer.Previous();
    EXPECT_EQ(tokenizer.GetToken(), "a");
    tokenizer.Next();
    EXPECT_EQ(tokenizer.GetToken(), "");

    tokenizer.SetDone();
    EXPECT_TRUE(tokenizer.IsDone());
    EXPECT_TRUE(tokenizer.GetToken().IsEmpty());
    // First starts over even after SetDone has ended the walk.
    tokenizer.First();
    EXPECT_EQ(tokenizer.GetToken(), "a");
}

TEST(ValueText, Format)
{
    struct Case
    {
        double value;
        int type;
        const char* expected;
    };
    // Type 1 writes no decimals and type 2 writes two. The types 5 and -1 also give two decimals.
    // 0.6 as type 3 gives "1", where cutting off the fraction would give "0".
    const Case cases[] = {
        {2.4, 1, "2"}, {2.4, 2, "2.40"}, {1.256, 5, "1.26"}, {1.256, -1, "1.26"},
        {1.0, 0, "1"}, {0.6, 3, "1"},    {-3.5, 2, "-3.50"},
    };
    for (const auto& c : cases) {
        char* text = nullptr;
        FormatValue(c.value, text, c.type);
        EXPECT_STREQ(Owned(text).get(), c.expected) << c.value << " type " << c.type;
    }
}

TEST(ValueText, DoublesAsStreamsWriteThem)
{
    CCharString text("old");
    // Twenty significant digits show the binary value nearest to 0.1, and trailing zeros are
    // dropped, so 3.0 is just "3". The old text is replaced, not appended to.
    DoubleToString(0.1, text);
    EXPECT_STREQ(text.GetCString(), "0.10000000000000000555");
    DoubleToString(-2.5e-30, text);
    EXPECT_STREQ(text.GetCString(), "-2.499999999999999858e-30");
    DoubleToString(3.0, text);
    EXPECT_STREQ(text.GetCString(), "3");
}

TEST(ValueText, Parse)
{
    struct Case
    {
        const char* text;
        int type;
        bool ok;
        double value;
    };
    // Numbers may be followed by other text: "12abc" gives 12 and "1,5" stops at the comma. Type 1
    // drops the fraction, so "7.9" gives 7, and it refuses the word "true".
    const Case cases[] = {
        {"no", 0, true, 0},    {"yes", 3, true, 1},   {"12abc", 0, true, 12},  {"True", 0, false, 99},
        {"1,5", 2, true, 1},   {"2.5", 7, true, 2.5}, {"true", 1, false, 99},  {"7.9", 1, true, 7},
        {"false", 3, true, 0}, {"", 2, false, 99},    {nullptr, 0, false, 99}, {" -4", 1, true, -4},
    };
    for (const auto& c : cases) {
        double value = 99;
        EXPECT_EQ(ParseValue(c.text, value, c.type), c.ok) << (c.text ? c.text : "null") << " type " << c.type;
        EXPECT_EQ(value, c.value) << (c.text ? c.text : "null") << " type " << c.type;
    }
}

TEST(WildcardTranslation, Cases)
{
    struct Case
    {
        const char* text;
        const char* source;
        const char* target;
        const char* expected;
    };
    const Case cases[] = {
        {"dsp.input12.gain", "dsp.input*.gain", "ui.knob*.value", "ui.knob12.value"},
        {"input3", "input*", "knob*", "knob3"},
        {"input3", "in*", "*_copy", "put3_copy"},
        {"abc", "", "x*y", "xy"}, // no source piece: target without wildcards
        {"a1b2c", "a*b*c", "<*|*>", "<1|2>"},
        {"a1b2c", "a*b*c", "<*>", "<1>2"},           // a capture past the target's last piece follows it
        {"a1b", "a*b", "x*y*z", "x1yz"},             // more target wildcards stay empty
        {"dsp.x.gain.more", "dsp.*.gain", "*", "x"}, // text after the last literal is dropped
        {"pre.abc", "pre.**", "t*u*v", "tuabcv"},    // adjacent wildcards act as one
        {"ab", "abcdef*", "*", ""},                  // non-matching text stays within bounds
    };
    // The literal pieces of the source locate the captures, which then fill the target's wildcards
    // in order. "dsp.input" and ".gain" leave "12" of the first text, so "ui.knob*.value" becomes
    // "ui.knob12.value".
    for (const auto& c : cases)
        EXPECT_EQ(TranslateWildcardMatch(c.text, CCharString(c.source), CCharString(c.target), '*', false), c.expected)
            << c.text << " / " << c.source << " -> " << c.target;

    // The literal "abcdef" is longer than the text "ab", so the capture is empty and only the
    // target's own "x" remains.
    EXPECT_EQ(TranslateWildcardMatch("ab", CCharString("abcdef*"), CCharString("*x"), '*', true), "x");
    EXPECT_EQ(TranslateWildcardMatch("k7z", CCharString("k*z"), CCharString("n*"), '*', true), "n7");
}
