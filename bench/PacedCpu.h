// What a paced benchmark reads of the process: CPU time (user and system, so the machine's load hardly
// matters) of every thread or of the calling one, and the voluntary context switches, one per sleep.
#pragma once

#include <benchmark/benchmark.h>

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

// The csv output of Google Benchmark needs the same counters in every run of an executable, whatever
// order the runs are interleaved in: benchmarks that are not paced report them as 0.
inline void SetPacedCounters(benchmark::State& state, double audioThreadCpu = 0, double sleepsPerSecond = 0)
{
    state.counters["audio_thread_cpu"] = audioThreadCpu;
    state.counters["sleeps_per_s"] = sleepsPerSecond;
}

} // namespace TessikBench
