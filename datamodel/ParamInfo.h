// The description of a parameter: kind, range, default, unit, a value-to-text converter and a position
// mapper. Kinds: 0 boolean, 1 integer, 2 continuous, 3 two-state; any other kind counts as continuous.
#pragma once

#include "datamodel/LinearPositionMapper.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/ParamValueToText.h"
#include "math/ParamPositionMapper.h"

namespace Tessik::DataModel::Objects {

class IConstParamInfo : public virtual IConstObjectInfo
{
public:
    virtual int GetType() const = 0;
    // Never null.
    virtual const char* GetUnit() const = 0;
    virtual IParamValueToText* GetValueToText() const = 0;
    virtual IParamPositionMapper* GetPositionMapper() const = 0;
    virtual double GetMin() const = 0;
    virtual double GetDefault() const = 0;
    virtual double GetMax() const = 0;
};

class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo
{
public:
    using IObjectInfo::CopyFrom;
    virtual void SetType(int type) = 0;
    virtual void SetUnit(const char* unit) = 0;
    virtual void SetMin(double min) = 0;
    virtual void SetDefault(double value) = 0;
    virtual void SetMax(double max) = 0;
    // Neither may be null.
    virtual void SetValueToText(IParamValueToText* converter, bool owned) = 0;
    virtual void SetPositionMapper(IParamPositionMapper* mapper, bool owned) = 0;
    virtual void CopyFrom(const IConstParamInfo& other) = 0;
};

// Numbers notify only on a change; texts and objects on every call. Only the built-in linear mapper follows
// the kind and range; an installed or copied mapper keeps the ones it was made with.
class CParamInfo : public CObjectInfo, public virtual IParamInfo
{
public:
    // A null converter gives a "{value}" converter of the kind's default format; a null mapper the built-in
    // linear one. Given ones are adopted and owned.
    CParamInfo(int type = 2, double min = 0, double max = 0, double defaultValue = 0, const char* name = nullptr,
               const char* unit = nullptr, const char* comment = nullptr, IParamValueToText* converter = nullptr,
               IParamPositionMapper* mapper = nullptr, const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    explicit CParamInfo(const IConstParamInfo& other);
    CParamInfo(const CParamInfo& other);
    ~CParamInfo() override;

    // All but the metadata; one notification.
    virtual void AssignParam(const IConstParamInfo& other);
    CParamInfo& operator=(const CParamInfo& other);
    CParamInfo& operator=(const IConstParamInfo& other);
    using CObjectInfo::Assign;

    int GetType() const override { return m_type; }
    const char* GetUnit() const override;
    IParamValueToText* GetValueToText() const override { return m_converter.GetObject(); }
    IParamPositionMapper* GetPositionMapper() const override { return m_mapper.GetObject(); }
    double GetMin() const override { return m_min; }
    double GetDefault() const override { return m_default; }
    double GetMax() const override { return m_max; }

    void SetType(int type) override;
    void SetUnit(const char* unit) override;
    void SetMin(double min) override;
    void SetDefault(double value) override;
    void SetMax(double max) override;
    void SetValueToText(IParamValueToText* converter, bool owned) override;
    void SetPositionMapper(IParamPositionMapper* mapper, bool owned) override;
    void CopyFrom(const IConstObjectInfo& other) override { CObjectInfo::CopyFrom(other); }
    void CopyFrom(const IConstParamInfo& other) override;

private:
    void CopyParamQuietly(const IConstParamInfo& other);
    // An owned clone; without a mapper the built-in one.
    void HoldMapperClone(const IParamPositionMapper* mapper);

    int m_type;
    std::unique_ptr<char[]> m_unit;
    double m_min;
    double m_max;
    double m_default;
    CLinearPositionMapper m_linearMapper;
    Core::TOwnership<IParamValueToText> m_converter;
    Core::TOwnership<IParamPositionMapper> m_mapper;
};

// The converter's text of the value, then a space and the unit when there is one; the caller frees it.
char* FormatValue(const IConstParamInfo& info, double value);

// A typed text's value, as the user means it: the converter reads it, and a unit typed after the number is
// the parameter's own or the same unit with another SI prefix ("2 s" is 2000 for a parameter in ms; "4.5k ms"
// as a prefix-mode converter prints it). A list or a switch reads its labels and its index alone; a number
// without a unit takes nothing after it but its converter's own text. Other text after the number is refused,
// as is a text without a number or NaN (false, value unchanged). The value is snapped as the kind allows
// (a switch's "0.6" is on, as a host's 0.6 is).
bool ParseTypedValue(const IConstParamInfo& info, const char* text, double& value);

// The number format a kind uses when no converter is given: "%.0f" for boolean, integer and two-state.
const char* GetDefaultNumberFormat(int type);

} // namespace Tessik::DataModel::Objects
