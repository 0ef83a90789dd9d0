// Capacity rules of the dynamic vectors: a step rule for the small, mostly fixed-size vectors and an
// exponential one for the string, whose appends must stay amortised.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Tessik::Core {

// Grows to exactly what is asked (at least one step); shrinks once the count is a step below the capacity.
class CStepGrowthStrategy
{
public:
    int GetCapacity(int oldCapacity, int newCount) const
    {
        if (newCount > oldCapacity)
            return std::max(newCount, oldCapacity + m_step);
        return newCount < oldCapacity - m_step ? newCount : oldCapacity;
    }

private:
    int m_step = 1;
};

// Grows by at least half, in steps of 4; gives memory back only below two thirds of the capacity.
class CExpGrowthStrategy
{
public:
    int GetCapacity(int oldCapacity, int newCount) const
    {
        if (newCount > oldCapacity) {
            const std::int64_t half = (std::int64_t(3) * oldCapacity) / 2;
            return RoundUp(std::max<std::int64_t>(newCount, half));
        }
        if (newCount >= (2 * std::int64_t(oldCapacity)) / 3)
            return oldCapacity;
        return RoundUp(newCount);
    }

private:
    static int RoundUp(std::int64_t count) { return count <= 0 ? 0 : int(((count - 1) / 4) * 4 + 4); }
};

} // namespace Tessik::Core
