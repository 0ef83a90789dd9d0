// The framework's one text type: UTF-8 bytes plus one terminating zero in a dynamic vector of char.
// It never hands out a null text and can give its buffer away or take one over.
#pragma once

#include "core/DynamicVector.h"

namespace Tessik::Core {

class CCharString : public TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier<char>>
{
    using Vector = TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier<char>>;

public:
    CCharString() = default;
    CCharString(const char* text);
    CCharString(const CCharString& other);
    CCharString(CCharString&& other) noexcept;
    CCharString(char* buffer, bool adopt);

    CCharString& operator=(const CCharString& other);
    CCharString& operator=(CCharString&& other) noexcept;
    CCharString& operator=(const char* text);

    void Assign(const CCharString& other, bool shrink = true);
    // A null text releases the buffer.
    void Assign(const char* text, bool shrink = true);
    // Takes over a new[] buffer.
    void Adopt(char* buffer);
    // Gives the buffer away (the caller releases it with delete[]); null when there is none.
    char* Detach();
    // A new[] copy of the text, never null.
    char* Duplicate() const;

    const char* GetCString() const;
    int GetLength() const;
    bool IsEmpty() const;
    // The byte at 0..length (length is the terminator); a shared read-only empty text otherwise.
    char* GetAt(int index);

    bool operator==(const CCharString& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const CCharString& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }
    // Unsigned byte order: the order of every text-keyed map.
    bool operator<(const CCharString& other) const;

    int Find(char c, int start = 0) const;
    int Find(const char* pattern, int start = 0) const;
    int FindLast(char c, int start = -1) const;
    int CountOccurrences(const char* pattern) const;

    void Append(const CCharString& other, bool shrink = false);
    void Append(const char* text, bool shrink = false);
    // Appends exactly length bytes, whatever they are.
    void Append(const char* bytes, int length, bool shrink = false);
    void Insert(const char* text, int position);
    int Replace(const char* pattern, const char* replacement);
    // Bytes first..last of source, both inclusive; last -1 means up to the end.
    void AssignSubString(const CCharString& source, int first, int last, bool shrink = false);
    void GetSubString(int first, int last, CCharString& out) const;
    void AssignLeft(const CCharString& source, int count, bool shrink = false);
    void Truncate(int length, bool shrink = false);
    void Clear(bool shrink = false);
    void Reserve(int length, bool shrink = false);
    // printf into the buffer, bounded by its capacity; grows and formats again when the text is longer.
    // Uses the thread's current locale. No argument may point into this string.
    void FormatInPlace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ToLower();

    // "C" convention; true when at least one byte was read.
    bool ToDouble(double& value) const;
    bool ToInt(int& value, int base = 10) const;

private:
    bool Overlaps(const char* bytes) const;
    // Makes the text the given bytes; keep selects the resize that keeps the old elements.
    void SetBytes(const char* bytes, int length, bool shrink, bool keep);
};

// Splits a string at a separator; empty pieces are tokens too. Walks forward or backward.
class CCharStringTokenizer
{
public:
    CCharStringTokenizer(const CCharString& source, char separator);

    void First();
    void Next();
    void Last();
    void Previous();
    bool IsDone() const { return m_done; }
    const CCharString& GetToken() const { return m_token; }
    void SetDone();

private:
    void StepForward();
    void StepBackward();

    CCharString m_token;
    const CCharString* m_source;
    char m_separator;
    int m_position = 0;
    int m_direction = 0;
    bool m_done = false;
};

// Parameter value texts; valueType is the data model's parameter type
// (0 boolean, 1 integer, 2 continuous, 3 two-state). text receives a new[] array.
void FormatValue(double value, char*& text, int valueType);
bool ParseValue(const char* text, double& value, int valueType);
// The value as streams write a double: "C" locale, 20 significant digits, general notation.
void DoubleToString(double value, CCharString& out);

// Moves what each wildcard of sourcePattern captured in text into the wildcards of targetPattern.
// text must match sourcePattern (StrMatchWildcard).
CCharString TranslateWildcardMatch(const char* text, const CCharString& sourcePattern, const CCharString& targetPattern,
                                   char wildcard, bool singleCharacter);

// A text that takes over a new[] buffer handed out by a framework function (null gives an empty text), so
// that no caller deletes it by hand.
inline CCharString AdoptText(char* buffer)
{
    return CCharString(buffer, true);
}

} // namespace Tessik::Core
