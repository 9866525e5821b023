// pacing: the pass-interval spread of ZEB_WaitRefresh at refresh rate 60 over 2000 passes, measured as
// bench_frame's BM_WaitRefreshSpread60 measures it (the steady clock between the returns of consecutive
// waits, after the platform's window is open), as a plain program for builds without Google Benchmark (the
// Windows build, run under wine). Prints "pacing <passes> passes: median ... p99 ... min ... max ... mean
// ... ms". Needs a display.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "driver_local.h"
#include "zeb.h"

static const int PACING_PASSES = 2000;

// The value at fraction p of the sorted intervals, as the benchmarks' frametimes_percentile picks it.
static double pacing_percentile(const std::vector<double> &sorted, double p)
{
    size_t index = (size_t)(p * (double)(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

int main()
{
    if (!driver_openwindow())
        return 1;
    std::vector<double> intervals;
    ZEB_SetRefreshRate(60);
    ZEB_WaitRefresh();
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < PACING_PASSES; i++) {
        ZEB_WaitRefresh();
        auto now = std::chrono::steady_clock::now();
        intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (double interval : intervals)
        sum += interval;
    printf("pacing %d passes: median %.3f p99 %.3f min %.3f max %.3f mean %.3f ms\n", PACING_PASSES,
           pacing_percentile(sorted, 0.5), pacing_percentile(sorted, 0.99), sorted.front(), sorted.back(),
           sum / (double)intervals.size());
    return 0;
}
