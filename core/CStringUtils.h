// Free functions on zero-terminated UTF-8 byte texts, and the number reading of the whole system,
// which always uses the "C" convention whatever locale the host process has chosen.
#pragma once

#include <clocale>
#include <locale.h>
#include <memory>

namespace Tessik::Core {

// Copying and ownership. Arrays are allocated with new[]; the caller releases them with delete[].
char* StrDuplicate(const char* text);
void StrAssign(char*& target, const char* text);
// The same for a text kept by its owner: null for null.
std::unique_ptr<char[]> StrDuplicateOwned(const char* text);
void StrAssign(std::unique_ptr<char[]>& target, const char* text);

// Measuring and comparing; null is accepted.
int StrLength(const char* text);
bool StrIsEmpty(const char* text);
bool StrEquals(const char* a, const char* b);
int StrCommonPrefixLength(const char* a, const char* b);

// Searching; -1 means not found.
int StrFind(const char* text, const char* pattern, int start);
int StrFindChar(const char* text, char c, int start);
int StrFindLastChar(const char* text, char c, int maxPosition);
int StrFindFirstOf(const char* text, const char* characters, int start);
int StrCountOccurrences(const char* text, const char* pattern);
bool StrContainsWord(const char* word, const char* list, char separator);
bool StrHasWildcards(const char* text);
bool StrMatchWildcard(const char* text, const char* pattern, bool caseSensitive, char terminator);

// ASCII case changes in place; other bytes (UTF-8 sequences included) are left alone.
void StrToUpper(char* text);
void StrCapitalizeFirst(char* text);

// Number reading in the "C" convention; the result is the number of bytes consumed.
int StrToDouble(const char* text, double& value);
int StrToInt(const char* text, int& value, int base);

// Switches the calling thread to the "C" locale while it lives; other threads keep theirs.
class CCLocaleScope
{
public:
    CCLocaleScope();
    ~CCLocaleScope();
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

    // The shared "C" locale object, or (locale_t)0 when it could not be created.
    static locale_t GetCLocale();

private:
    locale_t m_previous;
};

} // namespace Tessik::Core
