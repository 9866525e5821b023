// pacing: the spread of ZEB_WaitRefresh's pass intervals, measured with the steady clock between the
// returns of consecutive waits at refresh rate 60. Shared by bench_frame's BM_WaitRefreshSpread60 and the
// plain pacing program of builds without Google Benchmark; free of it, so both measure alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "zeb.h"

struct s_pacingspread {
    double median, p99, min, max, mean; // milliseconds
};

// The value at fraction p of sorted values (nearest rank).
inline double pacing_percentile(const std::vector<double> &sorted, double p)
{
    size_t index = (size_t)(p * (double)(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

// The intervals of passes waits at refresh rate 60, after one wait to start from a tick.
inline std::vector<double> pacing_intervals(int passes)
{
    std::vector<double> intervals;
    ZEB_SetRefreshRate(60);
    ZEB_WaitRefresh();
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; i++) {
        ZEB_WaitRefresh();
        auto now = std::chrono::steady_clock::now();
        intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    return intervals;
}

inline s_pacingspread pacing_spread(const std::vector<double> &intervals)
{
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (double interval : intervals)
        sum += interval;
    return {pacing_percentile(sorted, 0.5), pacing_percentile(sorted, 0.99), sorted.front(), sorted.back(),
            sum / (double)intervals.size()};
}
