// bench_loadgraphics: the game's LoadGraphics as a whole, SD and HD city, and its stages for one 7200 x 7200
// city picture: reading the file (corefile_readall), decoding it into a new bitmap's store (tga_readheader
// and tga_decode), creating a bitmap of that size with its texture (ZEB_CreateBitmap), loading the store into
// a new bitmap's texture (ZEB_UpdateTexture), drawing that bitmap the first time into the 1920 x 1200
// render target, and the whole load of a picture only drawn (ZEB_LoadPicture). Every iteration times its
// stage alone, up to glFinish where OpenGL takes part (manual time); what the stage needs is made before the
// timing and the graphics are flushed after it. The window is the 1920 x 1200 one of bench_gameframe. Needs a
// display and res/.
// The game meets START NEW GAME once, in a process whose memory is fresh, and the first write of fresh
// memory costs more than that of memory a process used and gave back (on a virtual machine the host backs a
// page only then). The *FreshProcess benchmarks therefore start this program again for every iteration
// (--fresh): the new process opens its window, loads what the title screen holds and times, once, START
// NEW GAME up to the first city frame (with its resident memory then and its peak), or each stage of one
// city picture.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap_tga_local.h"
#include "citymap.h"
#include "corefile_local.h"
#include "game.h"
#include "gamewindow.h"
#include "savegame.h"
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
        ZEB_FinishDrawing();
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
        ZEB_FinishDrawing();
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
        ZEB_FinishDrawing();
        auto start = Clock::now();
        timed(bitmap);
        ZEB_FinishDrawing();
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

// The whole load of a city picture only drawn (ZEB_LoadPicture): on the GL its file read in pieces and
// decoded in bands straight into its texture, which stands for reading, decoding and uploading above.
void BM_LoadCityPicture(benchmark::State &state, const char *name)
{
    for (auto _ : state) {
        s_bitmap bitmap;
        auto start = Clock::now();
        ZEB_LoadPicture(const_cast<char *>(name), &bitmap);
        ZEB_FinishDrawing();
        state.SetIterationTime(secondsSince(start));
        if (!bitmap.texture) {
            state.SkipWithError("picture not in res/");
            break;
        }
        ZEB_FlushGraphics();
    }
    state.SetLabel(ZEB_RendererName());
}
BENCHMARK_CAPTURE(BM_LoadCityPicture, background1, "background1.tga")->Apply(stageTime)->Iterations(6);
BENCHMARK_CAPTURE(BM_LoadCityPicture, background1_HD, "background1_HD.tga")->Apply(stageTime)->Iterations(6);

// ---- fresh processes ----

const int kFreshFigures = 6;
const unsigned int kTitleSeconds = 4;

// What TitleScreen holds when START NEW GAME is chosen: its pictures and fonts.
void loadTitleGraphics()
{
    static s_bitmap title, black;
    static s_sprite logo;
    static s_font menu, small, large;
    ZEB_InitFont(const_cast<char *>("menu_kaz.tga"), &menu);
    ZEB_LoadBitmap(const_cast<char *>("title.tga"), &title);
    ZEB_LoadSprite(const_cast<char *>("logo.tga"), &logo);
    ZEB_InitFont(const_cast<char *>("font_heat.tga"), &small);
    ZEB_InitFont(const_cast<char *>("font_kaz.tga"), &large);
    ZEB_LoadBitmap(const_cast<char *>("black.tga"), &black);
    ZEB_FinishDrawing();
}

// The seconds a player spends on the title before choosing: memory that the previous fresh process gave back
// has by then become as fresh as the game meets it.
void titleDwell() { sleep(kTitleSeconds); }

// The process's resident memory and its peak so far, in MiB (0 where /proc does not say).
void residentMiB(double *resident, double *peak)
{
    *resident = *peak = 0;
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        if (!strncmp(line, "VmRSS:", 6))
            *resident = atof(line + 6) / 1024;
        if (!strncmp(line, "VmHWM:", 6))
            *peak = atof(line + 6) / 1024;
    }
    fclose(f);
}

// In the fresh process: START NEW GAME as the game thread meets it, the title's graphics flushed, a new game,
// the game's graphics, the first game frame presented. Milliseconds: the whole, LoadGraphics, the first
// frame; then the resident memory at the first frame and its peak, in MiB.
void freshNewGame(double *ms)
{
    bgsettings = 1;
    loadTitleGraphics();
    titleDwell();
    auto start = Clock::now();
    ZEB_FlushGraphics();
    NewGame();
    LoadGraphics();
    ZEB_FinishDrawing();
    double loaded = secondsSince(start);
    GameFrame();
    ZEB_FinishDrawing();
    ms[0] = secondsSince(start) * 1000;
    ms[1] = loaded * 1000;
    ms[2] = ms[0] - ms[1];
    residentMiB(&ms[3], &ms[4]);
}

// In the fresh process, each stage of the stage picture once: reading its file, creating a city-sized bitmap
// (store and texture), decoding into that bitmap's store, loading its texture. Milliseconds.
void freshStages(double *ms)
{
    auto start = Clock::now();
    CityFile file = readCityFile(kStagePicture);
    ms[0] = secondsSince(start) * 1000;
    if (!file.data)
        return;
    s_bitmap bitmap;
    start = Clock::now();
    ZEB_CreateBitmap(file.header.width, file.header.height, &bitmap);
    ZEB_FinishDrawing();
    ms[1] = secondsSince(start) * 1000;
    start = Clock::now();
    tga_decode(file.data, file.size, &file.header, bitmap.pixels);
    ms[2] = secondsSince(start) * 1000;
    start = Clock::now();
    ZEB_UpdateTexture(bitmap);
    ZEB_FinishDrawing();
    ms[3] = secondsSince(start) * 1000;
    free(file.data);
}

// The fresh process's side: runs what mode names and prints its figures on one line.
int freshChild(const char *mode)
{
    double ms[kFreshFigures] = {};
    if (!bench_opengamewindow("bench_loadgraphics"))
        return 1;
    if (strcmp(mode, "newgame"))
        titleDwell();
    if (!strcmp(mode, "newgame"))
        freshNewGame(ms);
    else
        freshStages(ms);
    printf("fresh");
    for (double v : ms)
        printf(" %.3f", v);
    printf("\n");
    return 0;
}

// Starts this program with --fresh mode and reads its figures; false when it fails.
bool runFresh(const char *mode, double *ms)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char self[] = "/proc/self/exe", flag[] = "--fresh";
    char *argv[] = {self, flag, const_cast<char *>(mode), nullptr};
    pid_t child;
    int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while (spawned == 0 && (got = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, (size_t)got);
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status))
        return false;
    size_t at = text.rfind("fresh ");
    return at != std::string::npos && sscanf(text.c_str() + at, "fresh %lf %lf %lf %lf %lf %lf", &ms[0],
                                             &ms[1], &ms[2], &ms[3], &ms[4], &ms[5]) == kFreshFigures;
}

// Each iteration one fresh process; the first figure is the iteration's time, the others are counters
// (milliseconds or MiB, averaged over the iterations).
void freshLoop(benchmark::State &state, const char *mode, const std::vector<const char *> &names)
{
    std::vector<double> sums(names.size(), 0.0);
    for (auto _ : state) {
        double ms[kFreshFigures] = {};
        if (!runFresh(mode, ms)) {
            state.SkipWithError("the fresh process failed (display, res/)");
            return;
        }
        state.SetIterationTime(ms[0] / 1000);
        for (size_t i = 0; i < names.size(); i++)
            sums[i] += ms[i + 1];
    }
    for (size_t i = 0; i < names.size(); i++)
        state.counters[names[i]] = sums[i] / (double)state.iterations();
}

void BM_NewGameToCityFreshProcess(benchmark::State &state)
{
    freshLoop(state, "newgame", {"LoadGraphics_ms", "first_frame_ms", "resident_MiB", "peak_MiB"});
    state.SetLabel("SD city, to the first frame");
}
BENCHMARK(BM_NewGameToCityFreshProcess)->Apply(stageTime)->Iterations(6);

void BM_CityPictureStagesFreshProcess(benchmark::State &state)
{
    freshLoop(state, "stages", {"create_ms", "decode_ms", "upload_ms"});
    state.SetLabel("read, then counters");
}
BENCHMARK(BM_CityPictureStagesFreshProcess)->Apply(stageTime)->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && !strcmp(argv[1], "--fresh"))
        return freshChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (!bench_opengamewindow("bench_loadgraphics"))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
