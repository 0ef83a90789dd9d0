// Curves recorded over time, read as a surface z = f(t, x): the recorded curve at t seconds before
// the newest one, evaluated at x, mixed linearly between the two recorded curves around t.
#pragma once

#include "math/Functions.h"
#include "math/SweptRing.h"

#include <memory>
#include <vector>

namespace Tessik::Math {
// The recorded curves, one owned curve (or none) a slot; a copy holds clones.
class CSweptCurveSlots
{
public:
    CSweptCurveSlots() = default;
    CSweptCurveSlots(const CSweptCurveSlots& other);
    CSweptCurveSlots& operator=(const CSweptCurveSlots&) = delete;

    int GetCount() const { return static_cast<int>(m_curves.size()); }
    // Keeps the curves of the slots that remain; new slots are empty.
    void Resize(int count, bool shrink);
    std::unique_ptr<IFunction>& operator[](int slot) { return m_curves[static_cast<std::size_t>(slot)]; }
    const std::unique_ptr<IFunction>& operator[](int slot) const { return m_curves[static_cast<std::size_t>(slot)]; }

private:
    std::vector<std::unique_ptr<IFunction>> m_curves;
};

class CSweptCurvesFunction : public virtual IBinaryFunction,
                             public TSweptRing<std::unique_ptr<IFunction>, CSweptCurveSlots>
{
public:
    static constexpr char ClassId[] = "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}";

    CSweptCurvesFunction();
    CSweptCurvesFunction(const CSweptCurvesFunction& other);
    CSweptCurvesFunction& operator=(const CSweptCurvesFunction&) = delete;
    ~CSweptCurvesFunction() override;

    // Discards every recorded curve; the capacity becomes a power of two.
    void SetCapacity(int n);
    // Records a clone of curve; false, with nothing changed, when time is not later than the
    // newest point's time or when no capacity was set yet.
    bool AddPoint(double time, const IFunction& curve);
    void SetDefaultValue(const IFunction& curve);

    // t is the time, x the abscissa given to the recorded curves. A slot without a curve
    // answers as the default curve.
    double operator()(double t, double x) const override;
    IBinaryFunction* Clone() const override { return new CSweptCurvesFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    double CurveAt(int slot, double x) const;
    void ResetDefault();
    bool ReadCurves(Serialization::IReadDataStream& stream);
    bool ReadDefault(Serialization::IReadDataStream& stream);

    std::unique_ptr<IFunction> m_defaultValue;
};
} // namespace Tessik::Math
