// The ring of recorded points behind the swept kinds: a power-of-two capacity, parallel arrays
// of times and values, and the search for the two points that bracket a moment in the past.
#pragma once

#include "core/DynamicVector.h"
#include "serialization/ContainerSerializers.h"
#include "serialization/DataStream.h"

namespace Tessik::Math {
// Values holds the value slots: GetCount, Resize (count, shrink) and indexing, as the dynamic vector has.
template <typename V,
          typename Values = Core::TDynamicVector<V, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier<V>>>
class TSweptRing
{
public:
    using CTimes = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier<double>>;
    using CValues = Values;

    // What answers for a moment: the default, the newest point, or a mix of two points.
    struct CLocation
    {
        enum EKind
        {
            kDefault,
            kNewest,
            kBetween
        } kind = kDefault;
        int lower = 0;
        int upper = 0;
        double fraction = 0.0;
    };

    int GetCapacity() const { return m_times.GetCount(); }
    int GetPointsCount() const { return m_pointsCount; }
    int GetCurrentIndex() const { return m_currentIndex; }
    double GetDuration() const { return m_duration; }
    double GetPointsPerSecond() const { return m_pointsPerSecond; }
    void SetDuration(double seconds) { m_duration = seconds; }

protected:
    // Below 2 or between powers of two, the next power of two above: 0 gives 1, 3 gives 4.
    static int RoundCapacity(int n);

    // Empties the ring at capacity n; the value slots are reset to V() and so are the times.
    void ResetRing(int n);

    // The slot for a point at time, or -1 when the ring has no slot or time is not later
    // than the newest point's time. Advances the ring and the recording rate.
    int Advance(double time);

    CLocation Locate(double t) const;

    // After restoring: a consistent power-of-two ring, or false.
    bool IsConsistent() const;
    // Brings restored indices inside the ring, so that evaluation never leaves the arrays.
    void ClampIndices();

    // Reads the ring's indices and rates; a value the stream lacks keeps its current value in an
    // incremental stream and is reset to 0 in a full one. True when every value was read.
    bool ReadRingFields(Serialization::IReadDataStream& stream);

    CValues m_values;
    CTimes m_times;
    int m_currentIndex = -1;
    int m_mask = 0;
    int m_pointsCount = 0;
    double m_duration = 0.0;
    double m_pointsPerSecond = 0.0;
};

template <typename V, typename Values>
int TSweptRing<V, Values>::RoundCapacity(int n)
{
    if (n >= 2 && (n & (n - 1)) == 0)
        return n;
    if (n > (1 << 30))
        return 1 << 30;
    int bits = 0;
    for (unsigned v = n > 0 ? static_cast<unsigned>(n) : 0u; v != 0; v >>= 1)
        ++bits;
    return 1 << bits;
}

template <typename V, typename Values>
void TSweptRing<V, Values>::ResetRing(int n)
{
    m_values.Resize(0, true);
    m_times.Resize(0, true);
    m_values.Resize(n, true);
    m_times.Resize(n, true);
    for (int i = 0; i < n; ++i) {
        m_values[i] = V();
        m_times[i] = 0.0;
    }
    m_pointsCount = 0;
    m_mask = n - 1;
    m_currentIndex = -1;
}

template <typename V, typename Values>
int TSweptRing<V, Values>::Advance(double time)
{
    const int capacity = m_times.GetCount();
    // No slot to write before a capacity was set (objects made by the registry start so).
    if (capacity <= 0 || m_values.GetCount() != capacity)
        return -1;
    if (m_currentIndex != -1 && !(time > m_times[m_currentIndex & m_mask]))
        return -1;
    m_pointsCount = m_pointsCount + 1 < capacity ? m_pointsCount + 1 : capacity;
    m_currentIndex = (m_currentIndex + 1) & m_mask;
    m_times[m_currentIndex] = time;
    if (m_pointsCount > 1)
        m_pointsPerSecond =
            (m_pointsCount - 1) / (m_times[m_currentIndex] - m_times[(m_currentIndex - m_pointsCount + 1) & m_mask]);
    return m_currentIndex;
}

template <typename V, typename Values>
typename TSweptRing<V, Values>::CLocation TSweptRing<V, Values>::Locate(double t) const
{
    CLocation location;
    if (m_pointsCount <= 0 || m_currentIndex < 0)
        return location;
    const int newest = m_currentIndex & m_mask;
    if (t >= 0.0) {
        location.kind = CLocation::kNewest;
        location.lower = newest;
        return location;
    }
    if (m_pointsCount == 1)
        return location;

    const double target = t + m_times[newest];
    const int first = m_currentIndex - m_pointsCount;
    // Guess the slot from the recording rate, then correct it by short scans.
    const double guess = t * m_pointsPerSecond + 0.5;
    int i = first + 1;
    if (guess > -2147483648.0 && guess < 2147483648.0) {
        const int offset = static_cast<int>(guess);
        if (offset > first + 1 - m_currentIndex)
            i = m_currentIndex + (offset < 0 ? offset : 0);
    }
    while (i < m_currentIndex - 1 && target > m_times[i & m_mask])
        ++i;
    while (i > first && !(target >= m_times[i & m_mask]))
        --i;
    if (i <= first)
        return location;
    if (i >= m_currentIndex)
        i = m_currentIndex - 1;
    const double lowerTime = m_times[i & m_mask];
    location.kind = CLocation::kBetween;
    location.lower = i & m_mask;
    location.upper = (i + 1) & m_mask;
    location.fraction = (target - lowerTime) / (m_times[location.upper] - lowerTime);
    return location;
}

template <typename V, typename Values>
bool TSweptRing<V, Values>::ReadRingFields(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    auto readInt = [&](const char* name, int& field) {
        if (stream.ReadInt(name, &field))
            return true;
        if (!incremental)
            field = 0;
        return false;
    };
    auto readDouble = [&](const char* name, double& field) {
        if (stream.ReadDouble(name, &field))
            return true;
        if (!incremental)
            field = 0.0;
        return false;
    };
    bool ok = readInt("currentIndex", m_currentIndex);
    ok = readInt("mask", m_mask) && ok;
    ok = readInt("pointsCount", m_pointsCount) && ok;
    ok = readDouble("duration", m_duration) && ok;
    ok = readDouble("pointsPerSecond", m_pointsPerSecond) && ok;
    return ok;
}

template <typename V, typename Values>
bool TSweptRing<V, Values>::IsConsistent() const
{
    const int capacity = m_mask + 1;
    return m_values.GetCount() == m_times.GetCount() && m_times.GetCount() == capacity && capacity >= 2 &&
           (capacity & (capacity - 1)) == 0;
}

template <typename V, typename Values>
void TSweptRing<V, Values>::ClampIndices()
{
    const int capacity = m_times.GetCount();
    if (m_pointsCount < 0)
        m_pointsCount = 0;
    if (m_pointsCount > capacity)
        m_pointsCount = capacity;
    if (m_currentIndex < -1 || m_currentIndex > m_mask)
        m_currentIndex = -1;
    if (m_currentIndex == -1)
        m_pointsCount = 0;
}

// The saved arrays of times and values: prefix + "Count" and one number per element, prefix + index.
using CSweptNumbers = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier<double>>;

inline bool WriteNumbers(Serialization::IWriteDataStream& stream, const char* name, const char* prefix,
                         const CSweptNumbers& numbers)
{
    return stream.WriteObject(name, Serialization::TVectorSerializer<CSweptNumbers>(numbers, prefix));
}

inline bool ReadNumbers(Serialization::IReadDataStream& stream, const char* name, const char* prefix,
                        CSweptNumbers& numbers)
{
    Serialization::TDynamicVectorDeSerializer<CSweptNumbers> reader(numbers, prefix);
    return stream.ReadObject(name, reader);
}
} // namespace Tessik::Math
