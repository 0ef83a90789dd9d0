// The description of a surface z = f(x, y): what its three axes mean, and its default surface.
#pragma once

#include "datamodel/FunctionInfo.h"
#include "math/Constants.h"
#include "math/Functions.h"

namespace Tessik::DataModel::Objects {

class IConstSurfaceInfo : public virtual IConstObjectInfo
{
public:
    virtual const IConstParamInfo& GetXInfo() const = 0;
    virtual const IConstParamInfo& GetYInfo() const = 0;
    // The value axis.
    virtual const IConstParamInfo& GetZInfo() const = 0;
    virtual const Math::IBinaryFunction& GetDefault() const = 0;
};

class ISurfaceInfo : public virtual IConstSurfaceInfo, public virtual IObjectInfo
{
public:
    using IObjectInfo::CopyFrom;
    virtual void SetXInfo(const IConstParamInfo& info) = 0;
    virtual void SetYInfo(const IConstParamInfo& info) = 0;
    virtual void SetZInfo(const IConstParamInfo& info) = 0;
    virtual void SetDefault(const Math::IBinaryFunction& function) = 0;
    // A call with a surface description selects this overload; one through a plain
    // IConstObjectInfo reference selects the inherited one, whose parameter type gives no access
    // to axes or default.
    virtual void CopyFrom(const IConstSurfaceInfo& other) = 0;
};

// The base keeps the three axes by index: 0 is x, 1 is y, 2 is z. The accessors and axis lists
// below rely on this order; a swapped pair would still compile, since the axes share the type
// IConstParamInfo, and would silently exchange their meanings.
class CSurfaceInfo : public TFunctionInfo<ISurfaceInfo, Math::IBinaryFunction, Math::CConstantBinaryFunction, 3>
{
    using Base = TFunctionInfo<ISurfaceInfo, Math::IBinaryFunction, Math::CConstantBinaryFunction, 3>;

public:
    explicit CSurfaceInfo(const char* name = nullptr, const char* comment = nullptr) : Base(name, comment) {}
    // Fixes the other's default as an explicit one.
    explicit CSurfaceInfo(const IConstSurfaceInfo& other)
        : Base(other, {&other.GetXInfo(), &other.GetYInfo(), &other.GetZInfo()}, &other.GetDefault())
    {
    }
    // Passes on GetExplicitDefault instead of GetDefault, so copying does not fix a default that
    // was never set, unlike the constructor from the interface. The interfaces are virtual bases,
    // which the most derived class constructs itself; hence they are named here and not left to
    // Base.
    CSurfaceInfo(const CSurfaceInfo& other)
        : IConstObjectInfo(), IObjectInfo(), IConstSurfaceInfo(), ISurfaceInfo(),
          Base(other, {&other.GetAxis(0), &other.GetAxis(1), &other.GetAxis(2)}, other.GetExplicitDefault())
    {
    }

    const IConstParamInfo& GetXInfo() const override { return GetAxis(0); }
    const IConstParamInfo& GetYInfo() const override { return GetAxis(1); }
    const IConstParamInfo& GetZInfo() const override { return GetAxis(2); }
    void SetXInfo(const IConstParamInfo& info) override { SetAxis(0, info); }
    void SetYInfo(const IConstParamInfo& info) override { SetAxis(1, info); }
    void SetZInfo(const IConstParamInfo& info) override { SetAxis(2, info); }
    using Base::CopyFrom;
    // Accepts any implementation of the interface, which offers only GetDefault, so whether the
    // source's default was set explicitly cannot be seen here.
    void CopyFrom(const IConstSurfaceInfo& other) override
    {
        CopyAll(other, {&other.GetXInfo(), &other.GetYInfo(), &other.GetZInfo()}, other.GetDefault());
    }
};

} // namespace Tessik::DataModel::Objects
