// Lookup tables: evenly spaced samples of a curve over [min, max], read back through an
// interpolator. The storage behind every lookup-table function kind and the analyser's spectra.
#pragma once

#include "core/Containers.h"
#include "core/DynamicVector.h"

#include <cmath>
#include <cstring>

namespace Tessik::Core {
// Each interpolator reads pad elements around the samples instead of testing the ends:
// storage element kLeadingPads + k is sample k, followed by kTrailingPads copies of the last.
template <typename T, typename TPosition>
struct TNearestInterpolator
{
    static constexpr int kLeadingPads = 0;
    static constexpr int kTrailingPads = 0;

    static T Interpolate(const T* storage, TPosition position)
    {
        // Halfway between two samples takes the upper one.
        return storage[static_cast<int>(position + TPosition(0.5))];
    }
};

template <typename T, typename TPosition>
struct TLinearInterpolator
{
    static constexpr int kLeadingPads = 0;
    static constexpr int kTrailingPads = 1;

    static T Interpolate(const T* storage, TPosition position)
    {
        const int i = static_cast<int>(position);
        const T f = static_cast<T>(position - static_cast<TPosition>(i));
        return (storage[i + 1] - storage[i]) * f + storage[i];
    }
};

// Cubic Hermite segments with harmonic-mean end slopes: passes through every sample, keeps
// monotone runs monotone and never overshoots a local extremum.
template <typename T, typename TPosition>
struct TConstrainedSplineInterpolator
{
    static constexpr int kLeadingPads = 1;
    static constexpr int kTrailingPads = 2;

    // The cubic between y1 and y2, for readers of many fractions in one segment.
    struct CSegment
    {
        T d1, a, b, y1;
    };
    // The order of operations is part of the result.
    static CSegment Segment(T y0, T y1, T y2, T y3) { return FromSlopes(Slope(y0, y1, y2), Slope(y1, y2, y3), y1, y2); }
    // The slope at y1 of both segments that meet there (a product of the same two differences, whichever
    // segment asks), so that a reader of consecutive segments works it out once.
    static T Slope(T y0, T y1, T y2)
    {
        const T k = static_cast<T>(2.0 / 3.0);
        const T p = (y1 - y0) * (y2 - y1);
        return p > T(0) ? (p * k) / (y2 - y0) : T(0);
    }
    // The segment between y1 and y2 with the slopes s1 and s2 there.
    static CSegment FromSlopes(T s1, T s2, T y1, T y2)
    {
        const T d1 = y2 - y1;
        const T a = d1 - (s1 + s1 + s2);
        const T b = s2 + s2 + s1 - d1 - a;
        return {d1, a, b, y1};
    }
    // The cubic's terms that do not depend on the fraction, for readers of a segment at many fractions.
    struct CTerms
    {
        T linear, a3, b, y1;
    };
    static CTerms Terms(const CSegment& s)
    {
        const T a3 = s.a * T(3);
        return {s.d1 - a3 - s.b, a3, s.b, s.y1};
    }
    static T At(const CTerms& c, T t) { return c.linear * t + (c.b * t + c.a3) * (t * t) + c.y1; }
    static T At(const CSegment& s, T t) { return At(Terms(s), t); }

    // The value between y1 and y2 at the fraction t.
    static T Kernel(T y0, T y1, T y2, T y3, T t) { return At(Segment(y0, y1, y2, y3), t); }

    // The storage index of a position's segment (its y1), and the fraction into it.
    static int Locate(TPosition position, T& t)
    {
        const TPosition p = position + TPosition(1);
        const int i = static_cast<int>(p);
        t = static_cast<T>(p - static_cast<TPosition>(i));
        return i;
    }

    static T Interpolate(const T* storage, TPosition position)
    {
        T t;
        const int i = Locate(position, t);
        return Kernel(storage[i - 1], storage[i], storage[i + 1], storage[i + 2], t);
    }
};

template <typename T, typename TInterpolator>
class TLookupTable : public virtual Containers::ICount, public virtual Containers::IConstCount
{
public:
    using ValueType = T;
    using Interpolator = TInterpolator;
    static constexpr int kPads = TInterpolator::kLeadingPads + TInterpolator::kTrailingPads;

    TLookupTable(int count = 0, T (*function)(T) = nullptr, T min = T(0), T max = T(0))
        : m_count(count < 0 ? 0 : count), m_storage(m_count + kPads), m_values(Data()), m_min(T(0)), m_max(T(0)),
          m_scale(T(0))
    {
        SetMin(min);
        SetMax(max);
        if (function)
            Sample(function);
        else
            Zero(0, m_count + kPads);
    }

    TLookupTable(const TLookupTable& other)
        : m_count(other.m_count), m_storage(other.m_storage), m_values(Data()), m_min(other.m_min), m_max(other.m_max),
          m_scale(other.m_scale)
    {
    }

    TLookupTable& operator=(const TLookupTable& other)
    {
        if (this != &other) {
            SetCount(other.m_count);
            if (m_values && other.m_values)
                std::memcpy(static_cast<void*>(m_values), other.m_values,
                            sizeof(T) * static_cast<size_t>(m_count + kPads));
            m_min = other.m_min;
            m_max = other.m_max;
            m_scale = other.m_scale;
        }
        return *this;
    }

    int GetCount() const override { return m_count; }

    // When the count changes, everything past the surviving samples is zeroed: a table restored
    // with a short block never evaluates stale or uninitialised memory.
    void SetCount(int count) override
    {
        if (count < 0)
            count = 0;
        const int before = m_count;
        m_storage.Resize(count + kPads, true);
        m_count = count;
        m_values = Data();
        if (count != before) {
            const int kept = count < before ? count : before;
            Zero(kept > 0 ? TInterpolator::kLeadingPads + kept : 0, m_storage.GetCount());
        }
        UpdateScale();
    }

    void SetMin(T min)
    {
        m_min = min;
        UpdateScale();
    }
    void SetMax(T max)
    {
        m_max = max;
        UpdateScale();
    }
    T GetMin() const { return m_min; }
    T GetMax() const { return m_max; }
    T GetScale() const { return m_scale; }

    // The first storage element: for the spline the leading pad, sample k at index k + 1.
    T* GetValues() { return m_values; }
    const T* GetValues() const { return m_values; }

    void SetValues(const T* values, int count)
    {
        SetCount(count);
        if (m_count == 0 || !values)
            return;
        std::memcpy(static_cast<void*>(m_values + TInterpolator::kLeadingPads), values,
                    sizeof(T) * static_cast<size_t>(m_count));
        FillPads();
    }

    // NaN reads at min, arguments outside the range at the nearer bound; an empty table is 0.
    T Evaluate(T x) const
    {
        if (m_count <= 0)
            return T(0);
        return TInterpolator::Interpolate(m_values, Position(x));
    }

    // The clamped sample position of x, in [0, count - 1] whatever the range and scale hold.
    T Position(T x) const
    {
        if (std::isnan(x))
            x = m_min;
        const T c = x > m_max ? m_max : (m_min > x ? m_min : x);
        return ClampPosition((c - m_min) * m_scale);
    }

    T ClampPosition(T position) const
    {
        const T last = static_cast<T>(m_count - 1);
        if (!(position <= last))
            return last > T(0) ? last : T(0);
        return position > T(0) ? position : T(0);
    }

    // Copies the first and last samples into the pads, after direct writes through GetValues.
    void FillPads()
    {
        if (m_count <= 0)
            return;
        const int first = TInterpolator::kLeadingPads;
        const int last = first + m_count - 1;
        for (int i = 0; i < first; ++i)
            m_values[i] = m_values[first];
        for (int i = 1; i <= TInterpolator::kTrailingPads; ++i)
            m_values[last + i] = m_values[last];
    }

private:
    void Zero(int from, int to)
    {
        for (int i = from; i < to; ++i)
            m_values[i] = T(0);
    }

    T* Data() { return m_storage.GetCount() > 0 ? m_storage.GetData() : nullptr; }

    void UpdateScale()
    {
        // An ordered comparison: a NaN bound counts as equal and keeps the previous scale.
        if (m_max > m_min || m_max < m_min)
            m_scale = static_cast<T>(m_count - 1) / (m_max - m_min);
    }

    void Sample(T (*function)(T))
    {
        const int first = TInterpolator::kLeadingPads;
        // One sample has no step: it is taken at min.
        const T step = m_count > 1 ? T(1) / static_cast<T>(m_count - 1) : T(0);
        for (int i = 0; i < first; ++i)
            m_values[i] = function(m_min);
        for (int k = 0; k < m_count; ++k)
            m_values[first + k] = function((static_cast<T>(k) * step) * (m_max - m_min) + m_min);
        for (int i = 0; i < TInterpolator::kTrailingPads; ++i)
            m_values[first + m_count + i] = function(m_max);
    }

    int m_count;
    TDynamicVector<T, CStepGrowthStrategy, TMemoryCopier<T>> m_storage;
    T* m_values;
    T m_min;
    T m_max;
    T m_scale;
};
} // namespace Tessik::Core
