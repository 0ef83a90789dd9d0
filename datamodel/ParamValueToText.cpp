#include "datamodel/ParamValueToText.h"

#include "core/CStringUtils.h"
#include "datamodel/RoundValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessik::DataModel::Objects {

namespace {

const char kFlagCharacters[] = ".#+- 0123456789";
const char kFallbackFormat[] = "%.2f";
// Bounds of the one conversion: wider or more precise output is no use on a control and only risks size.
const int kMaxWidth = 64;
const int kMaxPrecision = 64;
const int kUsualNumberLength = 31;

bool IsFlagCharacter(char c)
{
    return c != '\0' && std::strchr(kFlagCharacters, c) != nullptr;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads at most two digits; false when more follow or the number exceeds the bound.
bool ReadBoundedNumber(const char*& p, int bound)
{
    int value = 0;
    int count = 0;
    while (IsDigit(*p)) {
        if (++count > 2)
            return false;
        value = value * 10 + (*p - '0');
        ++p;
    }
    return value <= bound;
}

// Parses one conversion after its '%'; true when it is a bounded floating conversion.
bool ReadFloatingConversion(const char*& p)
{
    int flags = 0;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) {
        if (++flags > 5)
            return false;
        ++p;
    }
    if (!ReadBoundedNumber(p, kMaxWidth))
        return false;
    if (*p == '.') {
        ++p;
        if (!ReadBoundedNumber(p, kMaxPrecision))
            return false;
    }
    // "l" has no effect on a double conversion and is common in hand-written formats.
    if (*p == 'l')
        ++p;
    if (*p == '\0' || std::strchr("fFeEgGaA", *p) == nullptr)
        return false;
    ++p;
    return true;
}

// Removes trailing zeros of a printed number, keeping the first keep characters, then a bare point.
void DropTrailingZeros(Core::CCharString& text, int keep)
{
    if (text.Find('.') < 0)
        return;
    int length = text.GetLength();
    const char* s = text.GetCString();
    while (length > keep && s[length - 1] == '0')
        --length;
    if (length > 0 && s[length - 1] == '.')
        --length;
    text.Truncate(length);
}

const char* SIPrefixLetter(int group)
{
    switch (group) {
    case 1:
        return "k";
    case 2:
        return "M";
    case 3:
        return "G";
    case 4:
        return "T";
    case -1:
        return "m";
    case -2:
        return "u";
    case -3:
        return "n";
    default:
        return nullptr;
    }
}

double SIPrefixFactor(char letter)
{
    switch (letter) {
    case 'k':
        return 1e3;
    case 'M':
        return 1e6;
    case 'G':
        return 1e9;
    case 'T':
        return 1e12;
    case 'm':
        return 1e-3;
    case 'u':
        return 1e-6;
    case 'n':
        return 1e-9;
    default:
        return 1;
    }
}

} // namespace

CParamValueToText::CParamValueToText(const char* numberFormat, bool siPrefix, const char* textTemplate)
    : m_template(textTemplate), m_numberFormat(IsValidFormat(numberFormat) ? numberFormat : kFallbackFormat),
      m_siPrefix(siPrefix)
{
}

CParamValueToText::CParamValueToText(const CParamValueToText& other)
    : IParamValueToText(), m_template(other.m_template), m_numberFormat(other.m_numberFormat),
      m_siPrefix(other.m_siPrefix), m_significantDigits(other.m_significantDigits),
      m_dropTrailingZeros(other.m_dropTrailingZeros), m_addSpaceAfterValue(other.m_addSpaceAfterValue)
{
}

bool CParamValueToText::IsValidFormat(const char* format)
{
    if (format == nullptr)
        return false;
    int conversions = 0;
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            ++p;
            continue;
        }
        ++p;
        if (*p == '%') {
            ++p;
            continue;
        }
        if (!ReadFloatingConversion(p) || ++conversions > 1)
            return false;
    }
    return conversions == 1;
}

bool CParamValueToText::IsValidValueFormat(const char* valueFormat)
{
    if (Core::StrIsEmpty(valueFormat))
        return true;
    if (!IsFlagCharacter(valueFormat[0]))
        return false;
    Core::CCharString format("%");
    format.Append(valueFormat);
    format.Append("f");
    return IsValidFormat(format.GetCString());
}

void CParamValueToText::SetFormat(const char* format)
{
    if (m_numberFormat == format || !IsValidFormat(format))
        return;
    m_numberFormat = format;
    if (m_numberFormat.GetLength() >= 3 && IsFlagCharacter(format[1]))
        m_valueFormat = format + 1;
    else
        m_valueFormat.Clear();
    m_changedEvent.Notify();
}

void CParamValueToText::SetValueFormat(const char* valueFormat)
{
    const bool empty = Core::StrIsEmpty(valueFormat) || !IsFlagCharacter(valueFormat[0]);
    const char* flags = empty ? "" : valueFormat;
    if (m_valueFormat == flags)
        return;
    Core::CCharString format("%.1f");
    if (!empty) {
        format = "%";
        format.Append(flags);
        format.Append("f");
        if (!IsValidFormat(format.GetCString()))
            return;
    }
    m_valueFormat = flags;
    m_numberFormat = format;
    m_changedEvent.Notify();
}

void CParamValueToText::SetPrefixMode(bool siPrefix)
{
    if (m_siPrefix == siPrefix)
        return;
    m_siPrefix = siPrefix;
    m_changedEvent.Notify();
}

void CParamValueToText::SetDropTrailingZeros(bool drop)
{
    if (m_dropTrailingZeros == drop)
        return;
    m_dropTrailingZeros = drop;
    m_changedEvent.Notify();
}

void CParamValueToText::SetAddSpaceAfterValue(bool add)
{
    if (m_addSpaceAfterValue == add)
        return;
    m_addSpaceAfterValue = add;
    m_changedEvent.Notify();
}

void CParamValueToText::SetSignificantDigits(int digits)
{
    if (m_significantDigits == digits)
        return;
    m_significantDigits = digits;
    m_changedEvent.Notify();
}

void CParamValueToText::FormatNumber(double value, Core::CCharString& out) const
{
    if (m_significantDigits > 0)
        value = Math::RoundValue(value, m_significantDigits);
    const char* letter = nullptr;
    // Zero, negative and non-finite values have no usable logarithm and take no letter.
    if (m_siPrefix && value > 0 && std::isfinite(value)) {
        const int group = int(std::log10(value)) / 3;
        letter = SIPrefixLetter(group);
        if (letter != nullptr)
            value *= double(std::pow(10.0f, float(-3 * group)));
    }
    {
        const Core::CCLocaleScope cLocale;
        // The format was checked to hold exactly one double conversion; the string grows to fit the output.
        // Room for the usual number first, so that printf runs once rather than once to measure and once to write.
        out.Reserve(kUsualNumberLength);
        out.FormatInPlace(m_numberFormat.GetCString(), value);
    }
    if (m_dropTrailingZeros)
        DropTrailingZeros(out, m_significantDigits > 0 ? m_significantDigits + 1 : 1);
    if (m_addSpaceAfterValue)
        out.Append(" ");
    if (letter != nullptr)
        out.Append(letter);
}

void ExpandTextTemplate(const Core::CCharString& tpl,
                        const std::function<bool(const char* token, int length, Core::CCharString& out)>& replace,
                        Core::CCharString& result)
{
    const char* s = tpl.GetCString();
    const int length = tpl.GetLength();
    result.Reserve(result.GetLength() + length + 16);
    int literal = 0; // next character to copy
    int search = 0;  // where the next '{' is looked for
    const auto copyUpTo = [&](int end) {
        if (end > literal) {
            result.Append(s + literal, end - literal);
            literal = end;
        }
    };
    for (;;) {
        const int open = tpl.Find('{', search);
        if (open < 0) {
            copyUpTo(length);
            break;
        }
        copyUpTo(open);
        if (s[open + 1] == '{') {
            result.Append("{");
            literal = std::max(literal, open + 2);
            search = open + 2;
            continue;
        }
        const int close = tpl.Find('}', open);
        if (close < 0) {
            copyUpTo(length);
            break;
        }
        const int tokenLength = close - open + 1;
        if (!replace(s + open, tokenLength, result))
            result.Append(s + open, tokenLength);
        literal = std::max(literal, close + 1);
        // A '{' inside an unrecognised token starts another token.
        search = open + 1;
    }
}

char* CParamValueToText::ValueToText(double value, char*& text) const
{
    static const char kPlaceholder[] = "{value}";
    Core::CCharString result;
    // The usual template is the number alone.
    if (m_template == kPlaceholder) {
        FormatNumber(value, result);
        text = result.Duplicate();
        return text;
    }
    ExpandTextTemplate(
        m_template,
        [&](const char* token, int length, Core::CCharString& out) {
            if (length != int(sizeof(kPlaceholder)) - 1 || std::strncmp(token, kPlaceholder, length) != 0)
                return false;
            Core::CCharString number;
            FormatNumber(value, number);
            out.Append(number);
            return true;
        },
        result);
    text = result.Duplicate();
    return text;
}

bool CParamValueToText::TextToValue(const char* text, double* value) const
{
    double parsed = 0;
    if (!Core::ParseValue(text, parsed, 2))
        return false;
    // The letter as printed: right after the number or after a space, a word of its own ("4.5k", "4.5 k ms");
    // the "m" of "4.5 ms" starts a unit.
    if (m_siPrefix && !Core::StrIsEmpty(text)) {
        const char* p = text;
        while (*p != '\0' && std::strchr("0123456789.,+- ", *p) != nullptr)
            ++p;
        if (*p != '\0' && (p[1] == '\0' || p[1] == ' '))
            parsed *= SIPrefixFactor(*p);
    }
    if (value != nullptr)
        *value = parsed;
    return true;
}

} // namespace Tessik::DataModel::Objects
