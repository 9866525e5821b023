// bench_loadgraphics: the game's LoadGraphics as a whole, SD and HD city, and its stages for one 7200 x 7200
// city picture: reading the file (corefile_readall), decoding it into a new bitmap's store (tga_readheader
// and tga_decode), creating a bitmap of that size with its texture (ZEB_CreateBitmap), loading the store into
// a new bitmap's texture (ZEB_UpdateTexture) and drawing that bitmap the first time into the 1920 x 1200
// render target. Every iteration times its stage alone, up to glFinish where OpenGL takes part (manual time);
// what the stage needs is made before the timing and the graphics are flushed after it. The window is the
// 1920 x 1200 one of bench_gameframe. Needs a display and res/.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bitmap_tga_local.h"
#include "citymap.h"
#include "corefile_local.h"
#include "gamewindow.h"
#include "zeb.h"

namespace
{

using Clock = std::chrono::steady_clock;

const int kCity = 7200;
// The picture the texture stages load; every city picture has the same size.
const char *const kStagePicture = "background1.tga";

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every benchmark here reports milliseconds of the stage's own time. Stages whose set-up outweighs them run
// a fixed number of iterations, since a minimum time counts only the stage and its trial runs would
// repeat the set-up many times over.
void stageTime(benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->UseManualTime(); }

// A city picture's file in memory with its header, or data null when res/ does not hold it.
struct CityFile {
    uint8_t *data;
    size_t size;
    s_tgaheader header;
};

CityFile readCityFile(const char *name)
{
    CityFile file = {};
    int size = 0;
    file.data = (uint8_t *)corefile_readall(name, &size);
    file.size = size > 0 ? (size_t)size : 0;
    if (file.data && !tga_readheader(file.data, file.size, &file.header)) {
        free(file.data);
        file.data = nullptr;
    }
    return file;
}

// The decoded pixels of the stage picture in a block of its own, or null when res/ does not hold it.
uint32_t *decodeStagePicture()
{
    CityFile file = readCityFile(kStagePicture);
    if (!file.data)
        return nullptr;
    uint32_t *pixels = nullptr;
    if (file.header.width == kCity && file.header.height == kCity) {
        pixels = (uint32_t *)malloc((size_t)kCity * kCity * 4);
        tga_decode(file.data, file.size, &file.header, pixels);
    }
    free(file.data);
    return pixels;
}

// A new city-sized bitmap holding the stage picture in its store.
void makeStageBitmap(const uint32_t *pixels, s_bitmap *bitmap)
{
    ZEB_CreateBitmap(kCity, kCity, bitmap);
    memcpy(bitmap->pixels, pixels, (size_t)kCity * kCity * 4);
}

void BM_LoadGraphics(benchmark::State &state)
{
    bgsettings = (int)state.range(0);
    for (auto _ : state) {
        ZEB_FlushGraphics();
        auto start = Clock::now();
        LoadGraphics();
        glFinish();
        state.SetIterationTime(secondsSince(start));
    }
    ZEB_FlushGraphics();
    state.SetLabel(bgsettings == 2 ? "HD city" : "SD city");
}
BENCHMARK(BM_LoadGraphics)->Arg(1)->Arg(2)->Apply(stageTime)->Iterations(4);

void BM_ReadCityPicture(benchmark::State &state, const char *name)
{
    size_t bytes = 0;
    for (auto _ : state) {
        int size = 0;
        auto start = Clock::now();
        void *data = corefile_readall(name, &size);
        state.SetIterationTime(secondsSince(start));
        if (!data) {
            state.SkipWithError("picture not in res/");
            break;
        }
        free(data);
        bytes = (size_t)size;
    }
    state.SetLabel(std::to_string(bytes) + " bytes");
}

void BM_DecodeCityPicture(benchmark::State &state, const char *name)
{
    CityFile file = readCityFile(name);
    if (!file.data) {
        state.SkipWithError("picture not in res/");
        return;
    }
    for (auto _ : state) {
        s_bitmap bitmap;
        ZEB_CreateBitmap(file.header.width, file.header.height, &bitmap);
        auto start = Clock::now();
        s_tgaheader header;
        tga_readheader(file.data, file.size, &header);
        tga_decode(file.data, file.size, &header, bitmap.pixels);
        state.SetIterationTime(secondsSince(start));
        ZEB_FlushGraphics();
    }
    free(file.data);
}

BENCHMARK_CAPTURE(BM_ReadCityPicture, background1, "background1.tga")->Apply(stageTime)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ReadCityPicture, background2, "background2.tga")->Apply(stageTime)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ReadCityPicture, background1_HD, "background1_HD.tga")->Apply(stageTime)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ReadCityPicture, background2_HD, "background2_HD.tga")->Apply(stageTime)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_DecodeCityPicture, background1, "background1.tga")->Apply(stageTime)->Iterations(6);
BENCHMARK_CAPTURE(BM_DecodeCityPicture, background2, "background2.tga")->Apply(stageTime)->Iterations(6);
BENCHMARK_CAPTURE(BM_DecodeCityPicture, background1_HD, "background1_HD.tga")
    ->Apply(stageTime)
    ->Iterations(6);
BENCHMARK_CAPTURE(BM_DecodeCityPicture, background2_HD, "background2_HD.tga")
    ->Apply(stageTime)
    ->Iterations(6);

void BM_CreateCityBitmap(benchmark::State &state)
{
    for (auto _ : state) {
        s_bitmap bitmap;
        auto start = Clock::now();
        ZEB_CreateBitmap(kCity, kCity, &bitmap);
        glFinish();
        state.SetIterationTime(secondsSince(start));
        ZEB_FlushGraphics();
    }
}
BENCHMARK(BM_CreateCityBitmap)->Apply(stageTime)->Iterations(10);

// Each iteration: a new city-sized bitmap holding the stage picture in its store (its texture loaded first
// when uploaded is set), then timed(bitmap) alone up to glFinish, then the flush.
template <class F> void stageLoop(benchmark::State &state, bool uploaded, F timed)
{
    uint32_t *pixels = decodeStagePicture();
    if (!pixels) {
        state.SkipWithError("picture not in res/");
        return;
    }
    for (auto _ : state) {
        s_bitmap bitmap;
        makeStageBitmap(pixels, &bitmap);
        if (uploaded)
            ZEB_UpdateTexture(bitmap);
        glFinish();
        auto start = Clock::now();
        timed(bitmap);
        glFinish();
        state.SetIterationTime(secondsSince(start));
        ZEB_FlushGraphics();
    }
    free(pixels);
    state.SetLabel(kStagePicture);
}

void BM_UploadCityPicture(benchmark::State &state)
{
    stageLoop(state, false, [](s_bitmap bitmap) { ZEB_UpdateTexture(bitmap); });
}
BENCHMARK(BM_UploadCityPicture)->Apply(stageTime)->Iterations(10);

void BM_FirstDrawCityPicture(benchmark::State &state)
{
    stageLoop(state, true, [](s_bitmap bitmap) { ZEB_DrawBitmap(0, 0, bitmap); });
}
BENCHMARK(BM_FirstDrawCityPicture)->Apply(stageTime)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!bench_opengamewindow("bench_loadgraphics"))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
