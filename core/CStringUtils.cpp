// C-string helpers and "C"-locale number reading.
#include "core/CStringUtils.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Tessik::Core {

namespace {

// Only the 26 ASCII capitals change, so the bytes of a UTF-8 sequence pass through and the process
// locale has no say.
char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

char* StrDuplicate(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // The extra byte is the terminator, which memcpy copies with the text. An empty text therefore
    // gives a one-byte array, while null stays null.
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

void StrAssign(char*& target, const char* text)
{
    if (text == target)
        return;
    // Copy first: text may point into the array being released.
    char* copy = StrDuplicate(text);
    // Released only now that the copy is complete. The old array must have come from new[], as the
    // new one does.
    delete[] target;
    target = copy;
}

std::unique_ptr<char[]> StrDuplicateOwned(const char* text)
{
    return std::unique_ptr<char[]>(StrDuplicate(text));
}

void StrAssign(std::unique_ptr<char[]>& target, const char* text)
{
    // The copy is finished before the assignment frees the old array, so text may also point into
    // the middle of it.
    if (text != target.get())
        target = StrDuplicateOwned(text);
}

int StrLength(const char* text)
{
    return text == nullptr ? 0 : int(std::strlen(text));
}

bool StrIsEmpty(const char* text)
{
    return text == nullptr || *text == 0;
}

bool StrEquals(const char* a, const char* b)
{
    // Null equals only null. It differs from the empty text, although StrIsEmpty treats both
    // alike.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

int StrCommonPrefixLength(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return 0;
    int n = 0;
    // The end of b needs no test of its own: its zero differs from any non-zero a[n] and stops the
    // loop.
    while (a[n] != 0 && a[n] == b[n])
        ++n;
    return n;
}

int StrFind(const char* text, const char* pattern, int start)
{
    start = start < 0 ? 0 : start;
    // A null text counts as length 0, so this also rejects it before strstr. An empty text gives
    // -1 even for an empty pattern.
    if (pattern == nullptr || start >= StrLength(text))
        return -1;
    const char* found = std::strstr(text + start, pattern);
    return found == nullptr ? -1 : int(found - text);
}

int StrFindChar(const char* text, char c, int start)
{
    if (text == nullptr)
        return -1;
    start = start < 0 ? 0 : start;
    const int length = StrLength(text);
    // The terminator is searched too, so looking for the zero byte returns the text's length.
    for (int i = start; i <= length; ++i)
        if (text[i] == c)
            return i;
    return -1;
}

int StrFindLastChar(const char* text, char c, int maxPosition)
{
    if (text == nullptr)
        return -1;
    const int length = StrLength(text);
    // Zero or a negative maxPosition means searching from the end, and a larger one is cut to the
    // length. CCharString::FindLast has to treat a start of 0 itself for this reason.
    const int from = maxPosition > 0 ? (maxPosition < length ? maxPosition : length) : length;
    for (int i = from; i >= 0; --i)
        if (text[i] == c)
            return i;
    return -1;
}

int StrFindFirstOf(const char* text, const char* characters, int start)
{
    start = start < 0 ? 0 : start;
    if (start >= StrLength(text))
        return -1;
    // strcspn stops at the terminator when nothing matches, so the result is then the text's
    // length: "abc" with "x" gives 3.
    return start + int(std::strcspn(text + start, characters == nullptr ? "" : characters));
}

int StrCountOccurrences(const char* text, const char* pattern)
{
    // An empty pattern must stop here, because the loop below advances by the pattern's length and
    // would stay in place.
    if (text == nullptr || StrIsEmpty(pattern))
        return 0;
    const int patternLength = StrLength(pattern);
    int count = 0;
    // Matches do not overlap: "aaaa" holds "aa" twice, at 0 and 2. CCharString::Replace relies on
    // this same stepping for its size.
    for (int at = StrFind(text, pattern, 0); at >= 0; at = StrFind(text, pattern, at + patternLength))
        ++count;
    return count;
}

bool StrContainsWord(const char* word, const char* list, char separator)
{
    if (StrIsEmpty(word) || list == nullptr)
        return false;
    const int wordLength = StrLength(word);
    if (wordLength > StrLength(list))
        return false;
    // Skipping a whole word after a rejected match loses nothing while word holds no separator: a
    // match starting inside it would be preceded by one of the word's own bytes.
    for (int at = StrFind(list, word, 0); at >= 0; at = StrFind(list, word, at + wordLength)) {
        const char after = list[at + wordLength];
        // Both neighbours must be a separator or an end of the list. For "cat" in "concat,cat" the
        // match at 3 fails on the 'n' before it, and the one at 7 succeeds.
        if ((at == 0 || list[at - 1] == separator) && (after == 0 || after == separator))
            return true;
    }
    return false;
}

bool StrHasWildcards(const char* text)
{
    return text != nullptr && std::strpbrk(text, "*?") != nullptr;
}

// The walk below is the system's own rule, quirks included: it only remembers the last '*', so
// a '?' after a '*' does not backtrack fully ('ba' does not match '*?').
bool StrMatchWildcard(const char* text, const char* pattern, bool caseSensitive, char terminator)
{
    const char* t = text == nullptr ? "" : text;
    const char* p = pattern == nullptr ? "" : pattern;
    // The terminator ends the text and the pattern just as zero does, so one entry of a longer
    // list can be matched where it stands.
    auto ended = [terminator](const char* at) { return *at == 0 || *at == terminator; };
    auto same = [caseSensitive](char a, char b) { return caseSensitive ? a == b : FoldCase(a) == FoldCase(b); };
    const char* star = nullptr;    // pattern position right after the last '*'
    const char* restart = nullptr; // text position at which that '*' was reached

    for (;;) {
        if (!ended(t)) {
            // A '?' takes exactly one byte, not one UTF-8 character.
            if (!ended(p) && (same(*p, *t) || *p == '?')) {
                ++t;
                ++p;
            } else if (*p == '*') {
                if (ended(p + 1))
                    return true;
                ++p;
                star = p;
                restart = t;
            } else {
                if (star == nullptr)
                    return false;
                // After a mismatch the pattern returns to just behind the '*', but the current
                // byte may already begin a new match. For "aab" with "*ab" the second 'a' fails
                // against 'b', is taken as the pattern's 'a', and the 'b' then matches.
                if (p != star)
                    p = same(*t, *star) ? star + 1 : star;
                ++t;
            }
        } else {
            if (ended(p))
                return true;
            if (*p == '?')
                return false;
            if (*p == '*') {
                ++p;
                continue;
            }
            // The text ran out with pattern left over, so the match is retried from the remembered
            // position. That position moves on with each retry, which ends the loop.
            if (restart == nullptr || ended(restart))
                return false;
            t = restart;
            p = star;
            ++restart;
        }
    }
}

void StrToUpper(char* text)
{
    if (text == nullptr)
        return;
    for (; *text != 0; ++text)
        if (*text >= 'a' && *text <= 'z')
            *text = char(*text - 'a' + 'A');
}

void StrCapitalizeFirst(char* text)
{
    if (text != nullptr && *text >= 'a' && *text <= 'z')
        *text = char(*text - 'a' + 'A');
}

locale_t CCLocaleScope::GetCLocale()
{
    // One object for the process: creating it per call would allocate on every conversion.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return cLocale;
}

// uselocale acts on the calling thread and returns its former locale, so a scope must end on the
// thread that began it. Without a "C" locale object nothing is switched and m_previous stays zero.
CCLocaleScope::CCLocaleScope() : m_previous(GetCLocale() != locale_t(0) ? uselocale(GetCLocale()) : locale_t(0))
{
}

CCLocaleScope::~CCLocaleScope()
{
    if (m_previous != locale_t(0))
        uselocale(m_previous);
}

int StrToDouble(const char* text, double& value)
{
    // A null text leaves value untouched, while a text without a number sets it to 0. Both return
    // 0 bytes consumed.
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const locale_t c = CCLocaleScope::GetCLocale();
    value = c != locale_t(0) ? strtod_l(text, &end, c) : std::strtod(text, &end);
    // Trailing text is no error: "3.5dB" gives 3.5 and 3.
    return int(end - text);
}

int StrToInt(const char* text, int& value, int base)
{
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const locale_t c = CCLocaleScope::GetCLocale();
    const long long read = c != locale_t(0) ? strtoll_l(text, &end, base, c) : std::strtoll(text, &end, base);
    // Read in the wider type and then clamped, so "3000000000" gives INT_MAX with all 10 bytes
    // counted as consumed.
    value = read > INT_MAX ? INT_MAX : read < INT_MIN ? INT_MIN : int(read);
    return int(end - text);
}

} // namespace Tessik::Core
