// frametimes: the wall time of every pass of a frame loop, summed up as counters. Other work on a shared
// machine slows some frames down, and the renderer's threads drift between a fast and a slow pace for
// seconds at a time, so the mean of a run moves a lot; the median and the 10th percentile of the frames
// stay close to what a frame costs. Each pass is timed from the end of the last one, so nothing the loop
// does between frames is lost, except the waits for a partner's turns (turns.h).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "pacing.h"
#include "turns.h"

struct s_frametimes {
    std::vector<double> ms;
    std::chrono::steady_clock::time_point last;
};

inline void frametimes_start(s_frametimes *times)
{
    times->ms.clear();
    times->last = std::chrono::steady_clock::now();
}

// Ends one frame: its time is the time since the last frame ended (or since the start). Then, now and
// then, the partner's turn.
inline void frametimes_mark(s_frametimes *times, benchmark::State &state)
{
    auto now = std::chrono::steady_clock::now();
    times->ms.push_back(std::chrono::duration<double, std::milli>(now - times->last).count());
    turns_frame(state);
    times->last = std::chrono::steady_clock::now();
}

// Adds median_ms and p10_ms to the benchmark's counters.
inline void frametimes_report(const s_frametimes &times, benchmark::State &state)
{
    if (times.ms.empty())
        return;
    std::vector<double> sorted = times.ms;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = pacing_percentile(sorted, 0.5);
    state.counters["p10_ms"] = pacing_percentile(sorted, 0.1);
}
