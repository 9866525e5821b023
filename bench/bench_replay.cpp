// bench_replay: kazreplay's work on the null backends: whole recordings played as fast as they go (passes
// per second, and the wall time of one run), and the recorder's cost per pass at the key mask. The
// recording is BENCH_REPLAY when that names one (the stored whole-game recording, say), else a built-in
// play of about 9,000 passes: the title, a new game, laps of driving with shots and wrecks, a save and the
// end screen. Needs res/; runs in a temporary folder holding a link to it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "driver_null.h"
#include "gamepass.h"
#include "input.h"
#include "replaymode.h"

namespace
{

const std::string kRes = ZEB_SOURCE_DIR "/res";

void hold(s_replay *r, int mask, int count)
{
    for (int i = 0; i < count; i++)
        ReplayAppend(r, mask);
}

// The built-in play: ENTER through the logo and the menu, then laps of throttle, turns and shots; the
// pause menu's SAVE GAME and EXIT at the end and ENTER on the end screen.
s_replay builtinPlay()
{
    s_replay r;
    ReplayInit(&r, 0);
    const int steps[][2] = {{0, 2}, {ZEB_KEY_ENTER, 1}, {0, 1}, {ZEB_KEY_ENTER, 1}, {0, 1}};
    for (const auto &s : steps)
        hold(&r, s[0], s[1]);
    for (int lap = 0; lap < 40; lap++) {
        hold(&r, ZEB_KEY_UP, 120);
        hold(&r, ZEB_KEY_UP | ZEB_KEY_LEFT, 45);
        hold(&r, ZEB_KEY_CTRL, 1);
        hold(&r, ZEB_KEY_ENTER, 1); // leaves a wreck or water screen; nothing elsewhere
        hold(&r, ZEB_KEY_DOWN | ZEB_KEY_RIGHT, 50);
        hold(&r, 0, 3);
    }
    const int end[][2] = {{ZEB_KEY_ESC, 1},   {0, 1}, {ZEB_KEY_RIGHT, 1}, {0, 12},
                          {ZEB_KEY_RIGHT, 1}, {0, 1}, {ZEB_KEY_ENTER, 1}, {0, 12},
                          {ZEB_KEY_ENTER, 1}, {0, 1}, {ZEB_KEY_ESC, 1},   {0, 12},
                          {ZEB_KEY_RIGHT, 1}, {0, 1}, {ZEB_KEY_ENTER, 1}, {0, 12},
                          {ZEB_KEY_ENTER, 1}, {0, 3}, {ZEB_KEY_ENTER, 1}};
    for (const auto &s : end)
        hold(&r, s[0], s[1]);
    return r;
}

s_replay theRecording()
{
    const char *path = getenv("BENCH_REPLAY");
    if (!path)
        return builtinPlay();
    s_replay r;
    char why[REPLAY_WHYSIZE];
    if (!ReplayReadFile(path, &r, why)) {
        fprintf(stderr, "bench_replay: %s\n", why);
        exit(1);
    }
    return r;
}

void BM_ReplayRun(benchmark::State &state)
{
    static const s_replay r = theRecording();
    s_replayend end = {};
    uint64_t passes = 0;
    for (auto _ : state) {
        ReplayRun(&r, nullptr, nullptr, &end);
        passes += end.passes;
    }
    state.counters["passes"] = end.passes;
    state.counters["passes_per_s"] = benchmark::Counter((double)passes, benchmark::Counter::kIsRate);
    state.SetLabel(getenv("BENCH_REPLAY") ? getenv("BENCH_REPLAY") : "built-in play");
}
BENCHMARK(BM_ReplayRun)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int alternating()
{
    static int n = 0;
    return (++n >> 3) & (ZEB_KEY_UP | ZEB_KEY_LEFT);
}

// ZEB_GetKeys fed by a mask source, without (0) and with (1) the recorder tapping each mask.
void BM_KeyMask(benchmark::State &state)
{
    s_replay r;
    ReplayInit(&r, 0);
    ZEB_SetKeyMaskSource(alternating);
    if (state.range(0))
        ReplayRecordStart(&r);
    for (auto _ : state) {
        int pressed;
        benchmark::DoNotOptimize(ZEB_GetKeys(nullptr, &pressed));
    }
    ReplayRecordEnd();
    ZEB_SetKeyMaskSource(nullptr);
    state.SetLabel(state.range(0) ? "recording" : "not recording");
    state.counters["runs"] = (double)r.runs.size();
}
BENCHMARK(BM_KeyMask)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    char dir[] = "/tmp/bench_replay_XXXXXX";
    if (access((kRes + "/title.tga").c_str(), R_OK) != 0 || !mkdtemp(dir) ||
        symlink(kRes.c_str(), (std::string(dir) + "/res").c_str()) != 0 || chdir(dir) != 0) {
        fprintf(stderr, "bench_replay: needs the generated res/ (make res) and a temporary folder\n");
        return 1;
    }
    // The report keeps the original output; the engine's loader lines, which would bury it, go nowhere.
    fflush(stdout);
    int report = dup(1);
    std::ofstream out("/proc/self/fd/" + std::to_string(report));
    if (report < 0 || !out || !freopen("/dev/null", "w", stdout))
        return 1;
    driver_null_setmillistep(15);
    GameStartup(&GAMESTARTUP_DEFAULTS);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    unlink((std::string(dir) + "/res").c_str());
    rmdir(dir);
    return 0;
}
