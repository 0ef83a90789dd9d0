// What a paced benchmark reads of the process: CPU time (user and system, so the machine's load hardly
// matters) of every thread or of the calling one, and the voluntary context switches, one per sleep.
#pragma once

#include <sys/resource.h>

namespace TessikBench {

inline double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline double Sleeps()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_nvcsw);
}

} // namespace TessikBench
