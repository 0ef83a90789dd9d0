// Stand-ins for a curve or a surface supplied later; unset they are the identity or the average.
#pragma once

#include "math/HeldDefaults.h"

namespace Tessik::Math {

// The derived kinds call the held object without a null check, which is why both the constructor
// and DeSerialize fall back to the default.
template <class T>
class TFunctionProxy : public virtual T
{
public:
    explicit TFunctionProxy(const T* function = nullptr, bool owned = true) : m_value(function, owned)
    {
        if (!function)
            SetDefaultHeld(m_value);
    }

    TFunctionProxy(const TFunctionProxy& other) = default;

    // Every proxy of one parameter name gets one clone; only the first owns it.
    void SetFunction(const T* function, bool owned) { m_value.Set(function, owned); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const Serialization::CTypeSerializer writer(m_value.GetObject());
        return stream.WriteObject("value", writer);
    }

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        Serialization::TOwnershipWithCloneTypeDeSerializer<T> reader(m_value);
        const bool ok = stream.ReadObject("value", reader);
        // Two cases lead to the default: a failed read on a full stream, and a null object
        // whatever the read reported. A failed incremental read leaves an object that is still
        // held in place.
        if ((!ok && !stream.IsIncremental()) || !m_value.GetObject())
            SetDefaultHeld(m_value);
        // A value absent from an incremental stream counts as unchanged, not as an error.
        return ok || stream.IsIncremental();
    }

protected:
    Core::TOwnershipWithClone<T> m_value;
};

class CFunctionProxy : public TFunctionProxy<IFunction>
{
public:
    static constexpr char ClassId[] = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";
    using TFunctionProxy::TFunctionProxy;

    double operator()(double x) const override { return (*m_value.GetObject())(x); }
    // Hands the whole run on, so that a held table can answer it in one call; the inherited loop
    // would make one call per argument.
    void Evaluate(const double* x, double* y, int count) const override { m_value.GetObject()->Evaluate(x, y, count); }
    // The inherited version ignores the edges, so without this override the held function's own
    // sample points, and with them narrow peaks, would be lost.
    void EvaluatePeaks(const double* x, const double* edges, double* y, int count) const override
    {
        m_value.GetObject()->EvaluatePeaks(x, edges, y, count);
    }
    IFunction* Clone() const override { return new CFunctionProxy(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

class CBinaryFunctionProxy : public TFunctionProxy<IBinaryFunction>
{
public:
    static constexpr char ClassId[] = "{3F409A8F-20F5-4531-80DA-99441215C125}";
    using TFunctionProxy::TFunctionProxy;

    double operator()(double x, double y) const override { return (*m_value.GetObject())(x, y); }
    IBinaryFunction* Clone() const override { return new CBinaryFunctionProxy(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

} // namespace Tessik::Math
