// The performance counter is the monotonic steady clock in nanoseconds.
#include "platform/kernel/PerformanceCounter.h"

#include <chrono>

namespace Tessik::Platform {

std::int64_t QueryPerformanceCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int QueryPerformanceFrequency(std::int64_t* frequency)
{
    if (frequency)
        *frequency = 1000000000;
    return 1;
}

} // namespace Tessik::Platform
