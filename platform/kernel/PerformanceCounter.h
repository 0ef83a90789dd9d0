// The high-resolution performance counter: a monotonic count and its ticks per second.
#pragma once

#include <cstdint>

namespace Tessik::Platform {

std::int64_t QueryPerformanceCounter();
// Ticks per second; fills frequency and returns non-zero when the counter is available.
int QueryPerformanceFrequency(std::int64_t* frequency);

} // namespace Tessik::Platform
