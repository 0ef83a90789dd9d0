#include "datamodel/ParamInfo.h"

#include "core/CStringUtils.h"

#include <cstring>
#include <memory>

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
    : CObjectInfo(name, comment, metadata), m_type(type), m_unit(Core::StrDuplicate(unit)), m_min(min), m_max(max),
      m_default(defaultValue), m_linearMapper(type, min, max),
      m_converter(converter != nullptr ? converter : NewDefaultConverter(type), true),
      m_mapper(mapper != nullptr ? mapper : &m_linearMapper, mapper != nullptr)
{
}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)), m_type(other.GetType()),
      m_unit(Core::StrDuplicate(other.GetUnit())), m_min(other.GetMin()), m_max(other.GetMax()),
      m_default(other.GetDefault()), m_linearMapper(m_type, m_min, m_max),
      m_converter(CloneConverter(other.GetValueToText(), m_type), true), m_mapper(&m_linearMapper, false)
{
    HoldMapperClone(other.GetPositionMapper());
}

CParamInfo::CParamInfo(const CParamInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstParamInfo(), IParamInfo(), CObjectInfo(other), m_type(other.m_type),
      m_unit(Core::StrDuplicate(other.m_unit)), m_min(other.m_min), m_max(other.m_max), m_default(other.m_default),
      m_linearMapper(m_type, m_min, m_max), m_converter(CloneConverter(other.m_converter.GetObject(), m_type), true),
      m_mapper(&m_linearMapper, false)
{
    HoldMapperClone(other.m_mapper.GetObject());
}

CParamInfo::~CParamInfo()
{
    delete[] m_unit;
}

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
    return m_unit != nullptr ? m_unit : "";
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

} // namespace Tessik::DataModel::Objects
