#pragma once
// Small measuring tools shared by the benchmarks.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace qs::bench {

inline double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Median wall time in milliseconds of `rounds` runs of `work`; `between`
// runs untimed before each.
inline double MedianMs(int rounds, const std::function<void()>& work,
                       const std::function<void()>& between = {}) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        if (between) between();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(std::move(times));
}

// The process's peak resident memory so far, in kilobytes.
inline long PeakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace qs::bench
