// C-string helpers: null handling, the search functions' terminator rules, wildcard matching and numbers.
#include "core/CStringUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Tessik::Core;

TEST(CStringUtils, CopyAndAssign)
{
    // A null source gives null rather than an empty string, so the two stay distinguishable.
    EXPECT_EQ(StrDuplicate(nullptr), nullptr);
    std::unique_ptr<char[]> copy(StrDuplicate("abc"));
    EXPECT_STREQ(copy.get(), "abc");

    char* target = StrDuplicate("old text");
    StrAssign(target, target); // the very pointer: nothing happens
    EXPECT_STREQ(target, "old text");
    // The source points at "text" within the array that target owns. Releasing the old array
    // before copying would read freed memory.
    StrAssign(target, target + 4); // inside the released array: copied first
    EXPECT_STREQ(target, "text");
    StrAssign(target, nullptr);
    // Assigning null releases the text and leaves a null pointer, on which the delete below does
    // nothing.
    EXPECT_EQ(target, nullptr);
    delete[] target;
}

TEST(CStringUtils, MeasureAndCompare)
{
    EXPECT_EQ(StrLength(nullptr), 0);
    EXPECT_EQ(StrLength("abc"), 3);
    EXPECT_TRUE(StrIsEmpty(nullptr));
    EXPECT_TRUE(StrIsEmpty(""));
    EXPECT_FALSE(StrIsEmpty(" "));
    EXPECT_TRUE(StrEquals(nullptr, nullptr));
    // Null and the empty text both count as empty above, yet they are not equal to each other.
    EXPECT_FALSE(StrEquals(nullptr, ""));
    EXPECT_FALSE(StrEquals("a", "A"));
    EXPECT_EQ(StrCommonPrefixLength("abc", "abd"), 2);
    EXPECT_EQ(StrCommonPrefixLength("", "abd"), 0);
    EXPECT_EQ(StrCommonPrefixLength("abc", nullptr), 0);
    EXPECT_EQ(StrCommonPrefixLength("ab", "abc"), 2);
}

TEST(CStringUtils, Searching)
{
    // Index 3 is the terminator, behind the only "c" at index 2, so nothing is found.
    EXPECT_EQ(StrFind("abc", "c", 3), -1);
    EXPECT_EQ(StrFind("abc", "c", 2), 2);
    // An empty search text matches right at the start index.
    EXPECT_EQ(StrFind("abc", "", 1), 1);
    EXPECT_EQ(StrFind(nullptr, "a", 0), -1);
    EXPECT_EQ(StrFind("abcabc", "bc", 2), 4);

    EXPECT_EQ(StrFindChar("abc", '\0', 0), 3); // the terminator counts
    EXPECT_EQ(StrFindChar("abc", 'a', 1), -1);
    EXPECT_EQ(StrFindChar(nullptr, 'a', 0), -1);

    EXPECT_EQ(StrFindLastChar("abca", 'a', 0), 3); // 0 or less: whole text
    // The limit of 2 keeps the 'a' at index 3 out of reach, which leaves the one at 0. A limit
    // beyond the end, such as 100, covers the whole text.
    EXPECT_EQ(StrFindLastChar("abca", 'a', 2), 0);
    EXPECT_EQ(StrFindLastChar("abca", 'a', 100), 3);
    EXPECT_EQ(StrFindLastChar("abca", '\0', -1), 4);
    EXPECT_EQ(StrFindLastChar("abca", 'x', -1), -1);

    // Without a match the result is the index of the terminator, here 3, and not -1. Only a start
    // beyond the text gives -1, as in the next check.
    EXPECT_EQ(StrFindFirstOf("abc", "xy", 0), 3);
    EXPECT_EQ(StrFindFirstOf("abc", "c", 5), -1);
    EXPECT_EQ(StrFindFirstOf("a;b,c", ",;", 0), 1);
    EXPECT_EQ(StrFindFirstOf("a;b,c", ",;", 2), 3);

    // Matches do not overlap: "aaaa" holds "aa" at 0 and 2, while "aaa" has only one character
    // left after the first match.
    EXPECT_EQ(StrCountOccurrences("aaaa", "aa"), 2);
    EXPECT_EQ(StrCountOccurrences("aaa", "aa"), 1);
    EXPECT_EQ(StrCountOccurrences("abc", ""), 0);
    EXPECT_EQ(StrCountOccurrences(nullptr, "a"), 0);
}

TEST(CStringUtils, ContainsWord)
{
    struct Case
    {
        const char* word;
        const char* list;
        bool expected;
    };
    // A word has to fill a whole entry. In "xab;ab" the first hit lies inside an entry and the
    // search must go on; in "abc;xab" each hit fails at one end. Empty and null words are in no
    // list.
    const Case cases[] = {
        {"ab", "xab;ab", true},   {"ab", "abc;xab", false}, {"ab", "ab", true},
        {"ab", "cd;ab;ef", true}, {"ab", "a", false},       {"", "ab", false},
        {nullptr, "ab", false},   {"ab", nullptr, false},   {"ab", ";ab;", true},
    };
    // The messages replace null by a word, since streaming a null char pointer is not allowed.
    for (const auto& c : cases)
        EXPECT_EQ(StrContainsWord(c.word, c.list, ';'), c.expected)
            << (c.word ? c.word : "null") << " in " << (c.list ? c.list : "null");
}

TEST(CStringUtils, MatchWildcard)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool caseSensitive;
        char terminator;
        bool expected;
    };
    // A terminator of 0 stands for the ordinary end of the string. '*' may take nothing, '?' needs
    // exactly one character. For "abab" with "*ab" the first "ab" leaves text over, so the star
    // has to take more before the pattern fits.
    const Case cases[] = {
        {"Input", "in*", false, 0, true},
        {"Input", "in*", true, 0, false},
        {"ab;cd", "ab", true, ';', true}, // both end at the terminator
        {"ab", "ab;cd", true, ';', true},
        {"", "*", true, 0, true},
        {"a", "", true, 0, false},
        {"", "", true, 0, true},
        {"", "?", true, 0, false},
        {"input", "in*", true, 0, true},
        {"a.b.xml", "*.xml", true, 0, true},
        {"a.b.xml", "*.XML", false, 0, true},
        {"a.b.xmlx", "*.xml", true, 0, false},
        {"abc", "a?c", true, 0, true},
        {"abc", "a?", true, 0, false},
        {"dsp.input12.gain", "dsp.input*.gain", true, 0, true},
        {"aab", "*ab", true, 0, true},
        {"abab", "*ab", true, 0, true},
        {"ba", "*?", true, 0, false}, // the rule only remembers the last '*'
        {"ab", "*?", true, 0, false},
        {"a", "*?", true, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrMatchWildcard(c.text, c.pattern, c.caseSensitive, c.terminator), c.expected)
            << "'" << c.text << "' ~ '" << c.pattern << "'";
    EXPECT_TRUE(StrHasWildcards("a*"));
    EXPECT_TRUE(StrHasWildcards("?"));
    EXPECT_FALSE(StrHasWildcards("abc"));
    EXPECT_FALSE(StrHasWildcards(nullptr));
}

TEST(CStringUtils, CaseChangesLeaveMultiByteSequences)
{
    // Arrays, not pointers to literals, because the functions change the text in place. The bytes
    // above 0x7F have to come through unchanged.
    char text[] = "abc\xC3\xA9Z";
    StrToUpper(text);
    EXPECT_STREQ(text, "ABC\xC3\xA9Z");
    // The first character is a multi-byte sequence, so nothing changes; the function does not move
    // on to the 't'.
    char first[] = "\xC3\xA9t\xC3\xA9";
    StrCapitalizeFirst(first);
    EXPECT_STREQ(first, "\xC3\xA9t\xC3\xA9");
    char word[] = "word";
    StrCapitalizeFirst(word);
    EXPECT_STREQ(word, "Word");
    StrToUpper(nullptr);
    StrCapitalizeFirst(nullptr);
}

TEST(CStringUtils, ReadIntegers)
{
    struct Case
    {
        const char* text;
        int base;
        int consumed;
        int value;
    };
    // The consumed count includes blanks and sign: "  -12x" gives 2 + 1 + 2 = 5. Base 0 reads the
    // prefix, so "010" is octal 8. Values out of range are clamped, yet all their digits are
    // consumed.
    const Case cases[] = {
        {"  -12x", 10, 5, -12},
        {"0x1F", 0, 4, 31},
        {"010", 0, 3, 8},
        {"ff", 16, 2, 255},
        {"99999999999", 10, 11, 2147483647},
        {"-99999999999", 10, 12, -2147483647 - 1},
        {"abc", 10, 0, 0},
        {"", 10, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so the cases with 0 prove that the function
        // writes a zero even when it consumes nothing.
        int value = 77;
        EXPECT_EQ(StrToInt(c.text, value, c.base), c.consumed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int untouched = 77;
    EXPECT_EQ(StrToInt(nullptr, untouched, 10), 0);
    // Null is different from text without digits: the output is not written at all.
    EXPECT_EQ(untouched, 77);
}

TEST(CStringUtils, ReadDoubles)
{
    struct Case
    {
        const char* text;
        int consumed;
        double value;
    };
    // The decimal sign is a point, so "1,5" stops after one character. "  -0.25;" consumes two
    // blanks and five characters.
    const Case cases[] = {
        {"1.5e3", 5, 1500.0}, {"1,5", 1, 1.0}, {"  -0.25;", 7, -0.25}, {"0x10", 4, 16.0}, {"abc", 0, 0.0}, {"", 0, 0.0},
    };
    for (const auto& c : cases) {
        double value = 77;
        EXPECT_EQ(StrToDouble(c.text, value), c.consumed) << c.text;
        // Exact comparison works because a double holds each of these values without rounding.
        EXPECT_EQ(value, c.value) << c.text;
    }
    double value = 0;
    EXPECT_EQ(StrToDouble("inf", value), 3);
    EXPECT_TRUE(std::isinf(value));
    EXPECT_EQ(StrToDouble("nan", value), 3);
    // NaN is unequal even to itself, so an equality check could not be used.
    EXPECT_TRUE(std::isnan(value));
    double untouched = 77;
    EXPECT_EQ(StrToDouble(nullptr, untouched), 0);
    EXPECT_EQ(untouched, 77);
}
