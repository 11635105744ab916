#pragma once
// Small measuring tools shared by the benchmarks.
#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace qs::bench {

// The number of records a benchmark's file holds: QS_BENCH_RECORDS when
// set (1000, 100000 …), else `fallback`.
inline int RecordsToMeasure(int fallback) {
    const char* chosen = std::getenv("QS_BENCH_RECORDS");
    const int records = chosen ? std::atoi(chosen) : 0;
    return records > 0 ? records : fallback;
}

inline double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Median wall time in milliseconds of `rounds` runs of `work`; `between`
// runs untimed before each.
inline double MedianMs(int rounds, const std::function<void()>& work, const std::function<void()>& between = {}) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        if (between) between();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(std::move(times));
}

// Wall-clock and processor milliseconds of one run of `work`. On a machine
// shared with other work the processor time is the steadier figure.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

inline double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

inline Timing Time(const std::function<void()>& work) {
    const double cpu = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            ProcessCpuMs() - cpu};
}

// The process's peak resident memory since its program started (VmHWM), in
// kilobytes; unlike getrusage, not carried over from a parent across exec.
inline long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// The process's peak resident memory so far, in kilobytes.
inline long PeakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace qs::bench
