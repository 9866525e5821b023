// bench_sincos: the game's correctly rounded sin and cos pair (coremath) against the C library's, per call
// over headings as play makes them (whole and half degrees and float headings, as radians), and the
// engine's float turn against sinf and cosf.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "coremath.h"

namespace
{

const double kDegToRad = 0.017453292519943295;

// 4096 headings: whole and half degrees over +-1000, and float headings up to 2^20 degrees.
const std::vector<double> &headings()
{
    static const std::vector<double> h = [] {
        std::vector<double> v;
        uint64_t seed = 1;
        for (int i = 0; i < 4096; i++) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            double degrees =
                i % 2 ? (double)(int)(seed >> 54) / 2.0 - 1000.0 : (float)((seed >> 11) * 0x1p-33);
            v.push_back(degrees * kDegToRad);
        }
        return v;
    }();
    return h;
}

void BM_SinCosCoremath(benchmark::State &state)
{
    const std::vector<double> &h = headings();
    size_t i = 0;
    for (auto _ : state) {
        double s, c;
        coremath_sincos(h[i++ & 4095], &s, &c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_SinCosCoremath);

void BM_SinCosLibrary(benchmark::State &state)
{
    const std::vector<double> &h = headings();
    size_t i = 0;
    for (auto _ : state) {
        double x = h[i++ & 4095];
        double s = sin(x), c = cos(x);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_SinCosLibrary);

void BM_SinCosfCoremath(benchmark::State &state)
{
    const std::vector<double> &h = headings();
    size_t i = 0;
    for (auto _ : state) {
        float s, c;
        coremath_sincosf((float)h[i++ & 4095], &s, &c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_SinCosfCoremath);

void BM_SinCosfLibrary(benchmark::State &state)
{
    const std::vector<double> &h = headings();
    size_t i = 0;
    for (auto _ : state) {
        float x = (float)h[i++ & 4095];
        float s = sinf(x), c = cosf(x);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_SinCosfLibrary);

} // namespace

BENCHMARK_MAIN();
