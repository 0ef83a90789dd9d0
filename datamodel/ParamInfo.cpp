#include "datamodel/ParamInfo.h"

#include "core/CStringUtils.h"
#include "core/QuantizeValue.h"
#include "datamodel/ParamValueToText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Tessik::DataModel::Objects {

namespace {

IParamValueToText* NewDefaultConverter(int type)
{
    return new CParamValueToText(GetDefaultNumberFormat(type), false, "{value}");
}

// A description always holds a converter: a source without one gives the kind's default.
IParamValueToText* CloneConverter(const IParamValueToText* converter, int type)
{
    return converter != nullptr ? converter->Clone() : NewDefaultConverter(type);
}

} // namespace

const char* GetDefaultNumberFormat(int type)
{
    return type == 0 || type == 1 || type == 3 ? "%.0f" : "%.2f";
}

CParamInfo::CParamInfo(int type, double min, double max, double defaultValue, const char* name, const char* unit,
                       const char* comment, IParamValueToText* converter, IParamPositionMapper* mapper,
                       const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata), m_type(type), m_unit(Core::StrDuplicateOwned(unit)), m_min(min), m_max(max),
      m_default(defaultValue), m_linearMapper(type, min, max),
      m_converter(converter != nullptr ? converter : NewDefaultConverter(type), true),
      m_mapper(mapper != nullptr ? mapper : &m_linearMapper, mapper != nullptr)
{
}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)), m_type(other.GetType()),
      m_unit(Core::StrDuplicateOwned(other.GetUnit())), m_min(other.GetMin()), m_max(other.GetMax()),
      m_default(other.GetDefault()), m_linearMapper(m_type, m_min, m_max),
      m_converter(CloneConverter(other.GetValueToText(), m_type), true), m_mapper(&m_linearMapper, false)
{
    HoldMapperClone(other.GetPositionMapper());
}

CParamInfo::CParamInfo(const CParamInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstParamInfo(), IParamInfo(), CObjectInfo(other), m_type(other.m_type),
      m_unit(Core::StrDuplicateOwned(other.m_unit.get())), m_min(other.m_min), m_max(other.m_max),
      m_default(other.m_default), m_linearMapper(m_type, m_min, m_max),
      m_converter(CloneConverter(other.m_converter.GetObject(), m_type), true), m_mapper(&m_linearMapper, false)
{
    HoldMapperClone(other.m_mapper.GetObject());
}

CParamInfo::~CParamInfo() = default;

CParamInfo& CParamInfo::operator=(const CParamInfo& other)
{
    CopyFrom(static_cast<const IConstParamInfo&>(other));
    return *this;
}

CParamInfo& CParamInfo::operator=(const IConstParamInfo& other)
{
    CopyFrom(other);
    return *this;
}

const char* CParamInfo::GetUnit() const
{
    return m_unit != nullptr ? m_unit.get() : "";
}

void CParamInfo::SetType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_linearMapper.SetType(type);
    NotifyInfoChanged();
}

void CParamInfo::SetUnit(const char* unit)
{
    Core::StrAssign(m_unit, unit);
    NotifyInfoChanged();
}

void CParamInfo::SetMin(double min)
{
    if (min == m_min)
        return;
    m_min = min;
    m_linearMapper.SetMin(min);
    NotifyInfoChanged();
}

void CParamInfo::SetDefault(double value)
{
    if (value == m_default)
        return;
    m_default = value;
    NotifyInfoChanged();
}

void CParamInfo::SetMax(double max)
{
    if (max == m_max)
        return;
    m_max = max;
    m_linearMapper.SetMax(max);
    NotifyInfoChanged();
}

void CParamInfo::SetValueToText(IParamValueToText* converter, bool owned)
{
    m_converter.Set(converter, owned);
    NotifyInfoChanged();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper* mapper, bool owned)
{
    m_mapper.Set(mapper, owned && mapper != &m_linearMapper);
    NotifyInfoChanged();
}

void CParamInfo::CopyParamQuietly(const IConstParamInfo& other)
{
    if (&other == static_cast<const IConstParamInfo*>(this))
        return;
    m_default = other.GetDefault();
    m_max = other.GetMax();
    m_min = other.GetMin();
    m_type = other.GetType();
    m_linearMapper = CLinearPositionMapper(m_type, m_min, m_max);
    Core::StrAssign(m_unit, other.GetUnit());
    m_converter.Set(CloneConverter(other.GetValueToText(), m_type), true);
    HoldMapperClone(other.GetPositionMapper());
}

void CParamInfo::HoldMapperClone(const IParamPositionMapper* mapper)
{
    if (mapper != nullptr)
        m_mapper.Set(mapper->Clone(), true);
    else
        m_mapper.Set(&m_linearMapper, false);
}

void CParamInfo::CopyFrom(const IConstParamInfo& other)
{
    CopyAllQuietly(other);
    CopyParamQuietly(other);
    NotifyInfoChanged();
}

void CParamInfo::AssignParam(const IConstParamInfo& other)
{
    CopyNameAndCommentQuietly(other);
    CopyParamQuietly(other);
    NotifyInfoChanged();
}

char* FormatValue(const IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText()->ValueToText(value, text);
    const char* unit = info.GetUnit();
    if (Core::StrIsEmpty(unit))
        return text;
    // One allocation for the number, the space and the unit.
    const std::unique_ptr<char[]> number(text);
    const char* digits = number != nullptr ? number.get() : "";
    const std::size_t numberLength = std::strlen(digits);
    const std::size_t unitLength = std::strlen(unit);
    char* result = new char[numberLength + 1 + unitLength + 1];
    std::memcpy(result, digits, numberLength);
    result[numberLength] = ' ';
    std::memcpy(result + numberLength + 1, unit, unitLength + 1);
    return result;
}

namespace {

double PrefixFactor(const std::string& prefix)
{
    static const struct
    {
        const char* letter;
        double factor;
    } prefixes[] = {{"", 1.0},   {"k", 1e3},  {"M", 1e6},         {"G", 1e9}, {"T", 1e12},
                    {"m", 1e-3}, {"u", 1e-6}, {"\xC2\xB5", 1e-6}, {"n", 1e-9}};
    for (const auto& p : prefixes)
        if (prefix == p.letter)
            return p.factor;
    return 0.0;
}

// The factor from the typed unit to the parameter's when both are one base unit with SI prefixes; 0 otherwise.
double UnitFactor(const std::string& typed, const std::string& unit)
{
    for (const char* own : {"", "k", "M", "G", "T", "m", "u", "\xC2\xB5", "n"}) {
        const std::string ownPrefix = own;
        if (unit.size() <= ownPrefix.size() || unit.compare(0, ownPrefix.size(), ownPrefix) != 0)
            continue;
        const std::string base = unit.substr(ownPrefix.size());
        if (typed.size() < base.size() || typed.compare(typed.size() - base.size(), base.size(), base) != 0)
            continue;
        const double factor = PrefixFactor(typed.substr(0, typed.size() - base.size()));
        if (factor != 0.0)
            return factor / PrefixFactor(ownPrefix);
    }
    return 0.0;
}

// A prefix-mode number prints its letter apart from the unit ("4.5k ms", "1.50k Hz"): the letter's factor times
// that of the unit after it; 0 when the text is not of that form.
double SeparatedPrefixFactor(const std::string& typed, const std::string& unit)
{
    const std::size_t space = typed.find(' ');
    if (space == std::string::npos || space == 0)
        return 0.0;
    const double prefix = PrefixFactor(typed.substr(0, space));
    std::size_t start = space;
    while (start < typed.size() && typed[start] == ' ')
        ++start;
    const double rest = UnitFactor(typed.substr(start), unit);
    return prefix * rest;
}

std::string Trimmed(const char* begin, const char* end)
{
    while (begin < end && *begin == ' ')
        ++begin;
    while (end > begin && end[-1] == ' ')
        --end;
    return std::string(begin, end);
}

// Whether the converter prints value as text: a label that starts with a number ("1/2") is read whole.
bool IsConvertersText(const IParamValueToText& converter, double value, const std::string& text)
{
    char* printed = nullptr;
    converter.ValueToText(value, printed);
    const std::unique_ptr<char[]> owned(printed);
    return printed != nullptr && text == printed;
}

} // namespace

bool ParseTypedValue(const IConstParamInfo& info, const char* text, double& value)
{
    double parsed = 0;
    const IParamValueToText* converter = info.GetValueToText();
    if (text == nullptr || converter == nullptr || !converter->TextToValue(text, &parsed) || std::isnan(parsed))
        return false;
    const auto* numeric = dynamic_cast<const CParamValueToText*>(converter);
    const char* end = text + std::strlen(text);
    const char* p = text;
    while (p < end && *p == ' ')
        ++p;
    const bool plus = p < end && *p == '+';
    double number = 0;
    const auto [after, error] = std::from_chars(plus ? p + 1 : p, end, number);
    const std::string rest = error == std::errc() ? Trimmed(after, end) : std::string();
    const auto accept = [&](double typed) {
        // What the kind allows: a switch's "0.6" is the state a host's 0.6 gives.
        // Plus zero: a typed "-0" would show and save as "-0.0".
        value = Math::QuantizeValue(typed, info.GetMin(), info.GetMax(), info.GetType()) + 0.0;
        return !std::isnan(value);
    };
    // No number first: a label or a template's text the converter read.
    if (error != std::errc())
        return accept(parsed);
    if (numeric == nullptr) {
        // A list's or a switch's index, whole: its converter reads only the integer part.
        if (rest.empty())
            return accept(IsConvertersText(*converter, parsed, Trimmed(p, end)) ? parsed : number);
        return IsConvertersText(*converter, parsed, Trimmed(p, end)) && accept(parsed);
    }
    const std::string pattern = numeric->GetTemplate();
    const std::size_t slot = pattern.find("{value}");
    const std::string suffix =
        slot != std::string::npos ? Trimmed(pattern.c_str() + slot + 7, pattern.c_str() + pattern.size()) : "";
    // The converter's own reading: nothing after the number or its template's text.
    if (rest.empty() || (!suffix.empty() && rest == suffix))
        return accept(parsed);
    const char* unit = info.GetUnit();
    if (!Core::StrIsEmpty(unit) && rest == unit)
        return accept(number);
    // A prefix letter alone, as a prefix-mode converter prints the number ("4.50k"), whatever this one prints.
    if (PrefixFactor(rest) != 0.0)
        return accept(number * PrefixFactor(rest));
    // A number without a unit takes none.
    if (Core::StrIsEmpty(unit))
        return false;
    double factor = UnitFactor(rest, info.GetUnit());
    // A prefix letter printed apart from the unit ("4.5k ms") is read whatever this converter prints.
    if (factor == 0.0)
        factor = SeparatedPrefixFactor(rest, info.GetUnit());
    if (factor == 0.0)
        return false;
    return accept(number * factor);
}

} // namespace Tessik::DataModel::Objects
