// pacing: the pass-interval spread of ZEB_WaitRefresh at refresh rate 60 over 2000 passes, measured as
// bench_frame's BM_WaitRefreshSpread60 measures it (the steady clock between the returns of consecutive
// waits, after the platform's window is open), as a plain program for builds without Google Benchmark (the
// Windows build, run under wine). Prints "pacing <passes> passes: median ... p99 ... min ... max ... mean
// ... ms". Needs a display.
#include <cstdio>

#include "driver_local.h"
#include "pacing.h"

static const int PACING_PASSES = 2000;

int main()
{
    if (!driver_openwindow())
        return 1;
    s_pacingspread spread = pacing_spread(pacing_intervals(PACING_PASSES));
    printf("pacing %d passes: median %.3f p99 %.3f min %.3f max %.3f mean %.3f ms\n", PACING_PASSES,
           spread.median, spread.p99, spread.min, spread.max, spread.mean);
    return 0;
}
