// Vectors of parameter values: a growable one (input value sets), a fixed-size one (a filter's output
// values) and the concatenation of two (a stereo wrapper's outputs).
#pragma once

#include "core/Containers.h"
#include "core/DynamicVector.h"
#include "dsp/Array.h"

namespace Tessik::Audio::DSP {

// No index checks: the caller stays below the count.
class CDynamicParamsValues : public virtual Containers::IValueVector<double>,
                             public virtual Containers::IConstValueVector<double>,
                             public virtual Containers::IConstCount
{
public:
    CDynamicParamsValues() = default;
    explicit CDynamicParamsValues(int count) { Resize(count); }
    CDynamicParamsValues(const CDynamicParamsValues& other) : m_values(other.m_values) {}
    CDynamicParamsValues& operator=(const CDynamicParamsValues& other)
    {
        m_values = other.m_values;
        return *this;
    }

    int GetCount() const override { return m_values.GetCount(); }
    double GetValue(int index) const override { return m_values[index]; }
    void SetValue(int index, double value) override { m_values[index] = value; }

    // Entries that stay keep their values.
    void Resize(int count) { m_values.Resize(count, true); }

private:
    Core::TDynamicVector<double> m_values;
};

// Writes outside the count are ignored and reads outside it answer 0.
class CParamsValues : public virtual Containers::IValueVector<double>,
                      public virtual Containers::IConstValueVector<double>,
                      public virtual Containers::IConstCount
{
public:
    // Zeroes when no initial values are given.
    explicit CParamsValues(int count = 0, const double* values = nullptr) : m_values(count, values) {}
    CParamsValues(const CParamsValues& other) = default;
    CParamsValues& operator=(const CParamsValues& other) = default;

    int GetCount() const override { return m_values.GetCount(); }
    double GetValue(int index) const override
    {
        return index >= 0 && index < m_values.GetCount() ? m_values[index] : 0.0;
    }
    void SetValue(int index, double value) override
    {
        if (index >= 0 && index < m_values.GetCount())
            m_values[index] = value;
    }

private:
    Core::Array<double> m_values;
};

// first's values, then second's; owns neither.
class CConstParamsValuesMux : public virtual Containers::IConstValueVector<double>,
                              public virtual Containers::IConstCount
{
public:
    using IValues = Containers::IConstValueVector<double>;

    CConstParamsValuesMux(const IValues* first = nullptr, const IValues* second = nullptr)
        : m_first(first), m_second(second)
    {
    }

    void SetSources(const IValues* first, const IValues* second)
    {
        m_first = first;
        m_second = second;
    }

    int GetCount() const override { return CountOf(m_first) + CountOf(m_second); }
    double GetValue(int index) const override
    {
        const int firstCount = CountOf(m_first);
        return index < firstCount ? m_first->GetValue(index) : m_second->GetValue(index - firstCount);
    }

private:
    static int CountOf(const IValues* values) { return values == nullptr ? 0 : values->GetCount(); }

    const IValues* m_first;
    const IValues* m_second;
};

} // namespace Tessik::Audio::DSP
