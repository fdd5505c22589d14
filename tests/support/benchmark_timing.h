#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

#include <sys/resource.h>

// Timing helpers for the benchmarks. The machine is shared: processor time of the calling
// thread is not inflated by other programs, and the fastest repetition shows the cost of
// the code itself.
namespace zaz::BenchmarkTiming {

inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Pages the process has faulted in so far without reading the disk: the price of memory
// it had not touched, or had given back to the system.
inline double minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

// For ComputeStatistics("min", fastest).
inline double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

} // namespace zaz::BenchmarkTiming
