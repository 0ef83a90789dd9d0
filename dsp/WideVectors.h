// Whether the processor has the vector unit twice as wide as the baseline one, asked once per process:
// loops compiled for both pick it at run time. Without fused multiply-adds both give the same results to
// the bit.
#pragma once

namespace Tessik::Audio::DSP {

inline bool HasWideVectors()
{
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}

} // namespace Tessik::Audio::DSP
