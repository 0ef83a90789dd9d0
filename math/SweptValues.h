// A number recorded over time, read as a curve y = f(t): t <= 0 is the time in seconds before
// the newest point, interpolated linearly between recorded points.
#pragma once

#include "math/Functions.h"
#include "math/SweptRing.h"

namespace Tessik::Math {
class CSweptValues : public virtual IFunction, public TSweptRing<double>
{
public:
    static constexpr char ClassId[] = "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}";

    CSweptValues() = default;
    CSweptValues(const CSweptValues&) = default;

    // Discards every point; the capacity becomes a power of two.
    void SetCapacity(int n);
    // False, with nothing changed, when time is not later than the newest point's time or
    // when no capacity was set yet.
    bool AddPoint(double time, double value);
    void SetDefaultValue(double value) { m_defaultValue = value; }
    double GetDefaultValue() const { return m_defaultValue; }

    double operator()(double t) const override;
    IFunction* Clone() const override { return new CSweptValues(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    double m_defaultValue = 0.0;
};
} // namespace Tessik::Math
