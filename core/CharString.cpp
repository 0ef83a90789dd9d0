// The framework string, its tokenizer, parameter value texts and wildcard translation.
#include "core/CharString.h"

#include "core/CStringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

namespace Tessik::Core {

namespace {

// Handed out for every empty shape, so that no reader ever sees null.
const char kEmptyText[1] = "";

} // namespace

CCharString::CCharString(const char* text)
{
    if (text != nullptr)
        Assign(text, true);
}

CCharString::CCharString(const CCharString& other) : Vector()
{
    // Copied as a zero-terminated text, so bytes behind an embedded zero are not taken over.
    Assign(other, true);
}

CCharString::CCharString(CCharString&& other) noexcept : Vector(std::move(other))
{
}

CCharString::CCharString(char* buffer, bool adopt)
{
    // An adopted buffer must come from new[], since this string will release it. Otherwise the
    // bytes are copied and the buffer stays with the caller.
    if (adopt)
        Adopt(buffer);
    else
        Assign(buffer, true);
}

CCharString& CCharString::operator=(const CCharString& other)
{
    Assign(other, true);
    return *this;
}

CCharString& CCharString::operator=(CCharString&& other) noexcept
{
    Vector::operator=(std::move(other));
    return *this;
}

CCharString& CCharString::operator=(const char* text)
{
    Assign(text, true);
    return *this;
}

void CCharString::Assign(const CCharString& other, bool shrink)
{
    if (&other != this)
        Assign(other.GetCString(), shrink);
}

void CCharString::Assign(const char* text, bool shrink)
{
    // Null drops the array altogether, whereas "" is stored as a lone terminator with a count of
    // 1.
    if (text == nullptr)
        ReleaseArray();
    else
        SetBytes(text, int(std::strlen(text)), shrink, false);
}

void CCharString::Adopt(char* buffer)
{
    // The string's own array comes back, for instance after being written to directly. Only the
    // count is measured again; releasing first would free the very buffer being adopted.
    if (buffer != nullptr && buffer == m_data.get()) {
        m_count = int(std::strlen(buffer)) + 1;
        return;
    }
    ReleaseArray();
    if (buffer != nullptr) {
        m_data.reset(buffer);
        // The buffer's real size is unknown here, so only the text and its terminator are counted
        // as capacity.
        m_count = m_capacity = int(std::strlen(buffer)) + 1;
    }
}

char* CCharString::Detach()
{
    // Ownership passes to the caller, who releases the array with delete[]. The result is null if
    // there was no array.
    char* buffer = m_data.release();
    // A cleared string still holds its old bytes: hand out the empty text it stands for.
    if (buffer != nullptr && m_count == 0)
        buffer[0] = 0;
    m_count = m_capacity = 0;
    return buffer;
}

char* CCharString::Duplicate() const
{
    // Unlike Detach, this gives an array even for an empty string, and leaves the string as it is.
    const int length = GetLength();
    char* copy = new char[length + 1];
    std::memcpy(copy, GetCString(), std::size_t(length) + 1);
    return copy;
}

const char* CCharString::GetCString() const
{
    // The count includes the terminator: "abc" has 4, an empty text 1 and a cleared string 0. The
    // last two share one constant text.
    return m_count < 2 ? kEmptyText : m_data.get();
}

int CCharString::GetLength() const
{
    return m_count >= 1 ? m_count - 1 : 0;
}

bool CCharString::IsEmpty() const
{
    // The first byte is tested as well as the count, because a zero written through GetAt does not
    // change the count.
    return m_count == 0 || m_data[0] == 0;
}

char* CCharString::GetAt(int index)
{
    // An index equal to the length is valid and reaches the terminator. Outside that range the
    // shared empty text is returned, which is for reading only.
    if (m_count == 0 || index < 0 || index > GetLength())
        return const_cast<char*>(kEmptyText);
    return m_data.get() + index;
}

bool CCharString::operator==(const CCharString& other) const
{
    return std::strcmp(GetCString(), other.GetCString()) == 0;
}

bool CCharString::operator==(const char* text) const
{
    // Null compares equal to an empty string here, unlike in StrEquals.
    return std::strcmp(GetCString(), text == nullptr ? kEmptyText : text) == 0;
}

bool CCharString::operator<(const CCharString& other) const
{
    // strcmp compares as unsigned char.
    return std::strcmp(GetCString(), other.GetCString()) < 0;
}

int CCharString::Find(char c, int start) const
{
    return StrFindChar(GetCString(), c, start);
}

int CCharString::Find(const char* pattern, int start) const
{
    return StrFind(GetCString(), pattern, start);
}

int CCharString::FindLast(char c, int start) const
{
    // Unlike StrFindLastChar, a start of 0 looks at the first byte only.
    if (start == 0)
        return GetCString()[0] == c ? 0 : -1;
    // A negative start becomes 0, which StrFindLastChar takes as a search from the end.
    return StrFindLastChar(GetCString(), c, start < 0 ? 0 : start);
}

int CCharString::CountOccurrences(const char* pattern) const
{
    return StrCountOccurrences(GetCString(), pattern);
}

void CCharString::Append(const CCharString& other, bool shrink)
{
    Append(other.GetCString(), shrink);
}

void CCharString::Append(const char* text, bool shrink)
{
    if (!StrIsEmpty(text))
        Append(text, int(std::strlen(text)), shrink);
}

void CCharString::Append(const char* bytes, int length, bool shrink)
{
    if (length < 0 || (bytes == nullptr && length > 0))
        return;
    if (Overlaps(bytes)) {
        // The resize may free the bytes being appended.
        CCharString copy;
        copy.SetBytes(bytes, length, true, false);
        Append(copy.m_data.get(), length, shrink);
        return;
    }
    // Taken before the resize changes the count. Appending "cd" to "ab" starts at 2, over the old
    // terminator, resizes to 5 and puts the new terminator at index 4.
    const int oldLength = GetLength();
    Vector::Resize(oldLength + length + 1, shrink);
    if (length > 0)
        std::memcpy(m_data.get() + oldLength, bytes, std::size_t(length));
    m_data[oldLength + length] = 0;
}

void CCharString::Insert(const char* text, int position)
{
    const int length = GetLength();
    if (text == nullptr || position < 0 || position > length)
        return;
    // The resize may free the inserted bytes and the shift below would move them, so a text from
    // this string is copied first.
    if (Overlaps(text)) {
        const CCharString copy(text);
        Insert(copy.GetCString(), position);
        return;
    }
    const int textLength = int(std::strlen(text));
    Vector::Resize(length + textLength + 1, false);
    // The tail moves before the gap is filled, and by memmove because the ranges may overlap.
    // Inserting "cd" into "abef" at 2 moves "ef" to 4 and then writes "cd" at 2.
    std::memmove(m_data.get() + position + textLength, m_data.get() + position, std::size_t(length - position));
    std::memcpy(m_data.get() + position, text, std::size_t(textLength));
    m_data[length + textLength] = 0;
}

int CCharString::Replace(const char* pattern, const char* replacement)
{
    // Counting first gives the exact size for one allocation. A null or empty pattern counts 0 and
    // returns before strlen reads it.
    const int n = CountOccurrences(pattern);
    if (n == 0)
        return 0;
    if (replacement == nullptr)
        replacement = kEmptyText;
    const int length = GetLength();
    const int patternLength = int(std::strlen(pattern));
    const int replacementLength = int(std::strlen(replacement));
    // Each match changes the length by the same amount: "a-b-c" with "-" replaced by "--" gives 5
    // + 2 * (2 - 1) = 7.
    const int newLength = length + n * (replacementLength - patternLength);
    if (newLength == 0) {
        ReleaseArray();
        return n;
    }
    // Built aside, so pattern and replacement may even point into this string.
    auto buffer = std::make_unique<char[]>(std::size_t(newLength) + 1);
    const char* text = m_data.get();
    int from = 0;
    int to = 0;
    while (from < length) {
        const int match = StrFind(text, pattern, from);
        if (match < 0)
            break;
        std::memcpy(buffer.get() + to, text + from, std::size_t(match - from));
        to += match - from;
        std::memcpy(buffer.get() + to, replacement, std::size_t(replacementLength));
        to += replacementLength;
        from = match + patternLength;
    }
    // Copies what follows the last match; the extra byte brings the terminator along.
    std::memcpy(buffer.get() + to, text + from, std::size_t(length - from) + 1);
    m_data = std::move(buffer);
    m_count = m_capacity = newLength + 1;
    return n;
}

void CCharString::AssignSubString(const CCharString& source, int first, int last, bool shrink)
{
    const int sourceLength = source.GetLength();
    if (first < 0)
        first = 0;
    // Starting behind the source's end frees the array, while a reversed range further down only
    // sets the count to 0.
    if (first >= sourceLength) {
        ReleaseArray();
        return;
    }
    // Both ends are inclusive and -1 means up to the last byte: 1 to 3 of "abcdef" is "bcd".
    // Callers computing last must not reach -1 by accident.
    if (last == -1 || last >= sourceLength)
        last = sourceLength - 1;
    if (last < first) {
        Vector::Resize(0, shrink);
        return;
    }
    // The source may be this very string: SetBytes notices the overlap and works from a copy.
    SetBytes(source.m_data.get() + first, last - first + 1, shrink, true);
}

void CCharString::GetSubString(int first, int last, CCharString& out) const
{
    out.AssignSubString(*this, first, last, false);
}

void CCharString::AssignLeft(const CCharString& source, int count, bool shrink)
{
    const int n = count < source.GetLength() ? count : source.GetLength();
    if (n <= 0)
        ReleaseArray();
    else
        SetBytes(source.m_data.get(), n, shrink, true);
}

void CCharString::Truncate(int length, bool shrink)
{
    if (length < 0)
        length = 0;
    // Only ever shortens; a length at or beyond the current one changes nothing.
    if (length < GetLength()) {
        Vector::Resize(length + 1, shrink);
        m_data[length] = 0;
    }
}

void CCharString::Clear(bool shrink)
{
    Vector::Resize(0, shrink);
}

void CCharString::Reserve(int length, bool shrink)
{
    // At least one element is counted, because the reserved string must hold a terminator even
    // when it had no text.
    const int count = m_count > 0 ? m_count : 1;
    int capacity = m_strategy.GetCapacity(m_capacity, length + 1);
    if (capacity < m_capacity && !shrink)
        capacity = m_capacity;
    // Even when shrinking, the capacity stays large enough for the present text and its
    // terminator.
    if (capacity < count)
        capacity = count;
    if (capacity != m_capacity)
        KeepingReallocate(capacity, m_count);
    // The array may be fresh or hold the old bytes of a cleared string, so the terminator is
    // written before the count becomes 1.
    if (m_count == 0)
        m_data[0] = 0;
    m_count = count;
}

void CCharString::FormatInPlace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    for (;;) {
        va_list attempt;
        // Formatting uses up an argument list, so each attempt needs its own copy for a retry to
        // read the arguments from the start.
        va_copy(attempt, args);
        // Writes straight into this string's array, so no argument may point into it. With no
        // array the capacity is 0, and vsnprintf only measures.
        const int n = std::vsnprintf(m_data.get(), std::size_t(m_capacity), format, attempt);
        va_end(attempt);
        if (n < 0) {
            // Unencodable argument: leave the empty text rather than a partial one.
            SetBytes(kEmptyText, 0, false, false);
            break;
        }
        // n leaves out the terminator, so n equal to the capacity is already too long. With
        // capacity 4, "12345" returns 5, and Reserve asks for 6 before the next attempt.
        if (n < m_capacity) {
            Vector::Resize(n + 1, false);
            break;
        }
        Reserve(n, false);
    }
    va_end(args);
}

void CCharString::ToLower()
{
    for (int i = 0; i < GetLength(); ++i)
        if (m_data[i] >= 'A' && m_data[i] <= 'Z')
            m_data[i] = char(m_data[i] - 'A' + 'a');
}

bool CCharString::ToDouble(double& value) const
{
    // Without an array value is left alone; with one it is set even on failure, to 0. ToInt below
    // sets it in both cases.
    if (m_data == nullptr)
        return false;
    double read = 0;
    const bool consumed = StrToDouble(GetCString(), read) > 0;
    value = read;
    return consumed;
}

bool CCharString::ToInt(int& value, int base) const
{
    int read = 0;
    const bool consumed = StrToInt(GetCString(), read, base) > 0;
    value = read;
    return consumed;
}

bool CCharString::Overlaps(const char* bytes) const
{
    // std::less orders pointers into unrelated arrays, which the plain operator does not promise.
    // The whole capacity is checked, not just the counted part, since a resize may free all of it.
    const std::less<const char*> before;
    return m_data != nullptr && !before(bytes, m_data.get()) && before(bytes, m_data.get() + m_capacity);
}

void CCharString::SetBytes(const char* bytes, int length, bool shrink, bool keep)
{
    if (Overlaps(bytes)) {
        CCharString copy;
        copy.SetBytes(bytes, length, true, false);
        // The copy lies outside this array, so this second call goes straight on to the resize.
        SetBytes(copy.m_data.get(), length, shrink, keep);
        return;
    }
    if (keep)
        Vector::Resize(length + 1, shrink);
    else
        TNCDynamicVector::Resize(length + 1, shrink);
    if (length > 0)
        std::memcpy(m_data.get(), bytes, std::size_t(length));
    m_data[length] = 0;
}

// Tokenizer

CCharStringTokenizer::CCharStringTokenizer(const CCharString& source, char separator)
    : m_source(&source), m_separator(separator)
{
}

void CCharStringTokenizer::First()
{
    if (m_source->GetLength() == 0) {
        SetDone();
        return;
    }
    // Set before Next, which would otherwise see a change of direction and step twice.
    m_direction = 1;
    m_done = false;
    m_token.Clear(false);
    // A leading separator means an empty first token, so ",a" yields "" and then "a".
    if (m_source->GetCString()[0] == m_separator) {
        m_position = 0;
        return;
    }
    m_position = -1;
    Next();
}

void CCharStringTokenizer::Next()
{
    if (m_done)
        return;
    // m_position is the separator behind the token when going forward and the one before it when
    // going back. In "a,b,c", after Last and Previous the token is "b" with position 1: one step
    // forward gives "b" again with position 3, the second gives "c".
    if (m_direction == -1) {
        // The first step lands on the current token again.
        m_direction = 1;
        StepForward();
    }
    StepForward();
}

void CCharStringTokenizer::Last()
{
    if (m_source->GetLength() == 0) {
        SetDone();
        return;
    }
    m_direction = -1;
    m_done = false;
    m_token.Clear(false);
    // The end of the text stands in for a separator behind the last token.
    m_position = m_source->GetLength();
    Previous();
}

void CCharStringTokenizer::Previous()
{
    if (m_done)
        return;
    if (m_direction == 1) {
        m_direction = -1;
        StepBackward();
    }
    StepBackward();
}

void CCharStringTokenizer::SetDone()
{
    m_token.Clear(false);
    m_direction = 0;
    // Next and Previous do nothing from here on, until First or Last starts a new walk.
    m_done = true;
    m_position = m_source->GetLength() + 1;
}

void CCharStringTokenizer::StepForward()
{
    const int length = m_source->GetLength();
    const int a = m_position;
    // Only a position at the very end finishes the walk. In "a," the separator at 1 is still
    // before the end at 2, so an empty token follows "a".
    if (a >= length) {
        SetDone();
        return;
    }
    int b = m_source->Find(m_separator, a + 1);
    if (b < 0 || b > length)
        b = length;
    m_position = b;
    // An empty token needs its own branch: for one at the start of the text, b - 1 would be -1,
    // which AssignSubString reads as the whole rest.
    if (b == a + 1)
        m_token.Clear(false);
    else
        m_token.AssignSubString(*m_source, a + 1, b - 1, false);
}

void CCharStringTokenizer::StepBackward()
{
    const int a = m_position;
    if (a < 0) {
        SetDone();
        return;
    }
    // At position 0 there is nothing further left to search, and FindLast would take -1 as a
    // search from the end.
    const int b = a == 0 ? -1 : m_source->FindLast(m_separator, a - 1);
    m_position = b;
    if (a == b + 1)
        m_token.Clear(false);
    else
        m_token.AssignSubString(*m_source, b + 1, a - 1, false);
}

// Value texts

void FormatValue(double value, char*& text, int valueType)
{
    // These types are rounded to a whole number, the others keep two decimals: 2.7 becomes "3" or
    // "2.70".
    const bool whole = valueType == 0 || valueType == 1 || valueType == 3;
    const char* format = whole ? "%.0f" : "%.2f";
    // Must live through both snprintf calls, so that the measured length and the written text use
    // the same decimal point.
    const CCLocaleScope cLocale;
    const int length = std::snprintf(nullptr, 0, format, value);
    // The caller owns the new array and releases it with delete[]. Whatever text pointed to before
    // is overwritten, not freed.
    text = new char[length + 1];
    std::snprintf(text, std::size_t(length) + 1, format, value);
}

bool ParseValue(const char* text, double& value, int valueType)
{
    const bool integer = valueType == 0 || valueType == 1 || valueType == 3;
    if (!integer) {
        double d = 0;
        // A leading number is enough and the rest is ignored. On failure value keeps what it had.
        if (StrToDouble(text, d) == 0)
            return false;
        value = d;
        return true;
    }
    int i = 0;
    if (StrToInt(text, i, 10) > 0) {
        value = i;
        return true;
    }
    // Type 1 takes numbers only, while 0 and 3 also accept the words below, in exactly this
    // lower-case spelling.
    if (valueType == 1)
        return false;
    if (StrEquals(text, "true") || StrEquals(text, "yes")) {
        value = 1;
        return true;
    }
    if (StrEquals(text, "false") || StrEquals(text, "no")) {
        value = 0;
        return true;
    }
    return false;
}

// Wildcard translation

CCharString TranslateWildcardMatch(const char* text, const CCharString& sourcePattern, const CCharString& targetPattern,
                                   char wildcard, bool singleCharacter)
{
    CCharString result;
    CCharStringTokenizer source(sourcePattern, wildcard);
    CCharStringTokenizer target(targetPattern, wildcard);
    // Both patterns are cut at the wildcards and walked in step, each target piece followed by the
    // text its wildcard captured. "kick_01.wav" with "*_*.wav" and "*-*.mp3" captures "kick" and
    // "01" and gives "kick-01.mp3".
    source.First();
    target.First();
    auto appendRemainingTargets = [&] {
        for (; !target.IsDone(); target.Next())
            result.Append(target.GetToken());
    };
    if (source.IsDone()) {
        appendRemainingTargets();
        return result;
    }

    const int textLength = StrLength(text);
    int pos = StrFind(text, source.GetToken().GetCString(), 0) + source.GetToken().GetLength();
    source.Next();
    for (;;) {
        if (source.IsDone()) {
            appendRemainingTargets();
            break;
        }
        // With fewer wildcards in the target than in the source, the remaining captures are
        // dropped.
        if (target.IsDone())
            break;
        result.Append(target.GetToken());
        int end;
        const CCharString& piece = source.GetToken();
        if (!piece.IsEmpty()) {
            end = StrFind(text, piece.GetCString(), pos < 1 ? 0 : pos);
        } else if (singleCharacter) {
            // An empty piece between two single-character wildcards means this one captures
            // exactly one byte.
            end = pos + 1;
        } else {
            // Adjacent wildcards act as one; a trailing one captures the rest of the text.
            source.Next();
            if (!source.IsDone()) {
                target.Next();
                continue;
            }
            end = textLength;
        }
        // Bounded by the text: a text that does not match the pattern must not read past its end.
        const int captureEnd = end < textLength ? end : textLength;
        if (pos >= 0 && captureEnd > pos)
            result.Append(text + pos, captureEnd - pos);
        // Continues behind the fixed piece just found. If the trailing wildcard branch has used up
        // the source, there is no piece to skip.
        pos = end + (source.IsDone() ? 0 : source.GetToken().GetLength());
        source.Next();
        target.Next();
    }
    return result;
}

void DoubleToString(double value, CCharString& out)
{
    CCLocaleScope locale;
    // 17 significant digits already identify a double, so 20 let it be read back unchanged. The
    // price is visible binary rounding: 0.1 becomes "0.10000000000000000555", while 3 stays "3".
    out.FormatInPlace("%.20g", value);
}

} // namespace Tessik::Core
