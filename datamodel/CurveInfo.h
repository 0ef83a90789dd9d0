// The description of a curve y = f(x): what its two axes mean, and its default function.
#pragma once

#include "datamodel/FunctionInfo.h"
#include "math/Constants.h"
#include "math/Functions.h"

namespace Tessik::DataModel::Objects {

class IConstCurveInfo : public virtual IConstObjectInfo
{
public:
    virtual const IConstParamInfo& GetXInfo() const = 0;
    // The value axis.
    virtual const IConstParamInfo& GetYInfo() const = 0;
    virtual const Math::IFunction& GetDefault() const = 0;
};

class ICurveInfo : public virtual IConstCurveInfo, public virtual IObjectInfo
{
public:
    using IObjectInfo::CopyFrom;
    virtual void SetXInfo(const IConstParamInfo& info) = 0;
    virtual void SetYInfo(const IConstParamInfo& info) = 0;
    virtual void SetDefault(const Math::IFunction& function) = 0;
    virtual void CopyFrom(const IConstCurveInfo& other) = 0;
};

class CCurveInfo : public TFunctionInfo<ICurveInfo, Math::IFunction, Math::CConstantFunction, 2>
{
    using Base = TFunctionInfo<ICurveInfo, Math::IFunction, Math::CConstantFunction, 2>;

public:
    // Continuous axes from 0 to 0 and a flat default.
    explicit CCurveInfo(const char* name = nullptr, const char* comment = nullptr) : Base(name, comment) {}
    CCurveInfo(const char* name, const char* comment, const IConstParamInfo& x, const IConstParamInfo& y,
               const Math::IFunction* defaultFunction = nullptr)
        : Base(name, comment, {&x, &y}, defaultFunction)
    {
    }
    // Fixes the other's default, flat or not, as an explicit one.
    explicit CCurveInfo(const IConstCurveInfo& other)
        : Base(other, {&other.GetXInfo(), &other.GetYInfo()}, &other.GetDefault())
    {
    }
    // A flat default stays flat and follows the copy's value axis.
    CCurveInfo(const CCurveInfo& other)
        : IConstObjectInfo(), IObjectInfo(), IConstCurveInfo(), ICurveInfo(),
          Base(other, {&other.GetAxis(0), &other.GetAxis(1)}, other.GetExplicitDefault())
    {
    }

    const IConstParamInfo& GetXInfo() const override { return GetAxis(0); }
    const IConstParamInfo& GetYInfo() const override { return GetAxis(1); }
    void SetXInfo(const IConstParamInfo& info) override { SetAxis(0, info); }
    void SetYInfo(const IConstParamInfo& info) override { SetAxis(1, info); }
    using Base::CopyFrom;
    void CopyFrom(const IConstCurveInfo& other) override
    {
        CopyAll(other, {&other.GetXInfo(), &other.GetYInfo()}, other.GetDefault());
    }
};

} // namespace Tessik::DataModel::Objects
