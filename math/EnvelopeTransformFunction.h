// Maps an input into [min, max]: scaled distance from min, shifted by a part of the range, clamped.
#pragma once

#include "math/Functions.h"

namespace Tessik::Audio::DSP::Functions {

class CEnvelopeTransformFunction : public virtual Math::IFunction
{
public:
    static constexpr char ClassId[] = "{04B682F9-E95D-4c47-846E-E9E4EA5C3BF9}";

    double operator()(double x) const override;
    Math::IFunction* Clone() const override { return new CEnvelopeTransformFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // Owners such as the analyser's pitch outputs set the fields directly.
    void SetAmount(double amount) { m_amount = amount; }
    void SetOffset(double offset) { m_offset = offset; }
    void SetMin(double min) { m_min = min; }
    void SetMax(double max) { m_max = max; }
    void SetReverse(bool reverse) { m_reverse = reverse; }

private:
    double m_amount = 0.0;
    double m_offset = 0.0;
    double m_min = 0.0;
    double m_max = 0.0;
    bool m_reverse = false;
};

} // namespace Tessik::Audio::DSP::Functions
