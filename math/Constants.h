// The constant kinds: one value for a curve, a surface and a formula constant.
#pragma once

#include "math/Functions.h"

namespace Tessik::Math {

// Shared body of the three constant kinds: one saved double "value".
template <class I>
class TConstantKind : public virtual I
{
public:
    // The default of 0 is also what a full read without a value falls back to.
    explicit TConstantKind(double value = 0.0) : m_value(value) {}
    TConstantKind(const TConstantKind& other) = default;

    double GetValue() const { return m_value; }
    // Parametrized formulas push a parameter's value into its placeholders here.
    void SetValue(double value) { m_value = value; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteDouble("value", m_value);
    }

    // A constant of 3 read from a stream without "value" stays 3 and succeeds if the stream is
    // incremental; otherwise it becomes 0 and the read fails.
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        if (stream.ReadDouble("value", &m_value))
            return true;
        if (!stream.IsIncremental())
            m_value = 0.0;
        return stream.IsIncremental();
    }

protected:
    double m_value;
};

// All three kinds save the same body, a single "value", so only the type id tells their data
// apart; the ids must stay distinct.
class CConstantFunction : public TConstantKind<IFunction>
{
public:
    static constexpr char ClassId[] = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";
    using TConstantKind::TConstantKind;

    double operator()(double) const override { return m_value; }
    // The clone takes the value of this moment; a later SetValue on the original does not reach
    // it. The caller owns the clone.
    IFunction* Clone() const override { return new CConstantFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

class CConstantBinaryFunction : public TConstantKind<IBinaryFunction>
{
public:
    static constexpr char ClassId[] = "{D21815E0-885C-4996-B493-90E08E953055}";
    using TConstantKind::TConstantKind;

    double operator()(double, double) const override { return m_value; }
    IBinaryFunction* Clone() const override { return new CConstantBinaryFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

// The kind without arguments: its value changes only through SetValue, DeSerialize or assignment.
class CConstant : public TConstantKind<IConstant>
{
public:
    static constexpr char ClassId[] = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";
    using TConstantKind::TConstantKind;

    double operator()() const override { return m_value; }
    IConstant* Clone() const override { return new CConstant(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

} // namespace Tessik::Math
