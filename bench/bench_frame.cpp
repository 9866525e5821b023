// bench_frame: the frame path on the OpenGL at hand (Mesa under Xvfb here), in a 1280 x 800 window with the
// game's 1920 x 1200 render target. Unpaced loops: the floor that only clears and presents, and a frame that
// draws two 7200 x 7200 bitmaps at a moving scroll position plus 30 small quads. Then the pass-interval
// spread of ZEB_WaitRefresh at refresh rate 60 over 2000 passes. Needs a display.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "driver_local.h"
#include "frametimes.h"
#include "zeb.h"

namespace
{

const int kCity = 7200;
s_bitmap cityLeft, cityRight, car;

void fillCity(s_bitmap *bitmap, uint32_t tint)
{
    ZEB_CreateBitmap(kCity, kCity, bitmap);
    for (int y = 0; y < kCity; y++) {
        uint32_t *row = bitmap->pixels + (size_t)y * kCity;
        for (int x = 0; x < kCity; x++)
            row[x] = 0xFF000000u | tint | (uint32_t)(((x / 48 + y / 48) & 1) * 0x303030);
    }
    ZEB_UpdateBitmap(*bitmap);
}

void loadPictures()
{
    fillCity(&cityLeft, 0x204020);
    fillCity(&cityRight, 0x202040);
    ZEB_CreateBitmap(32, 32, &car);
    ZEB_ClearColorBitmap(car, (int)0xFF2080FF);
}

void clearFrame() { ZEB_ClearFramebuffer(); }

void BM_FloorClearAndPresent(benchmark::State &state)
{
    s_frametimes times;
    frametimes_start(&times);
    for (auto _ : state) {
        clearFrame();
        ZEB_SwapBuffers();
        frametimes_mark(&times, state);
    }
    ZEB_FinishDrawing();
    frametimes_report(times, state);
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorClearAndPresent)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

void BM_FrameTwoCityBitmapsAnd30Quads(benchmark::State &state)
{
    int frame = 0;
    s_frametimes times;
    frametimes_start(&times);
    for (auto _ : state) {
        // The scroll sweeps the 14400 x 7200 world diagonally, 7 pixels per frame.
        int scrollx = (frame * 7) % (2 * kCity - 1920);
        int scrolly = (frame * 3) % (kCity - 1200);
        clearFrame();
        ZEB_DrawBitmap(-scrollx, -scrolly, cityLeft);
        ZEB_DrawBitmap(kCity - scrollx, -scrolly, cityRight);
        ZEB_EnableRenderState(ZEB_RS_ALPHATEST);
        ZEB_BindTexture(car.texture);
        for (int i = 0; i < 30; i++)
            ZEB_DrawRotatedQuad((float)(60 * i), (float)(100 + 30 * (i % 7)), 32.0f, 32.0f, 0.0f, 0.0f, 1.0f,
                                1.0f, (float)(frame * 2 + i * 12));
        ZEB_SwapBuffers();
        frame++;
        frametimes_mark(&times, state);
    }
    ZEB_FinishDrawing();
    frametimes_report(times, state);
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameTwoCityBitmapsAnd30Quads)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

// Intervals between the returns of consecutive waits, measured with the steady clock (pacing.h).
void BM_WaitRefreshSpread60(benchmark::State &state)
{
    std::vector<double> intervals;
    for (auto _ : state)
        intervals = pacing_intervals(2000);
    s_pacingspread spread = pacing_spread(intervals);
    state.counters["median_ms"] = spread.median;
    state.counters["p99_ms"] = spread.p99;
    state.counters["max_ms"] = spread.max;
    state.counters["min_ms"] = spread.min;
    state.counters["mean_ms"] = spread.mean;
}
BENCHMARK(BM_WaitRefreshSpread60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!turns_begin("bench_frame"))
        return 1;
    if (!driver_openwindow()) {
        turns_end();
        return 1;
    }
    ZEB_InitVideo(1280, 800, 0);
    ZEB_SetFramebuffer(ZEB_InitFramebuffer(1920, 1200));
    loadPictures();
    benchmark::RunSpecifiedBenchmarks();
    turns_end();
    benchmark::Shutdown();
    return 0;
}
