// tick: whether the game keeps its tick while it draws. Opens the benchmarks' 1920 x 1200 window, plays the
// logo slide, then 400 passes of the title menu with no key held, then a new SD game's 400 frames with a
// fixed drive (the car put back at the hospital whenever it wrecks or drowns), each pass waiting for the
// tick as the game's own loop does. Prints the intervals between consecutive passes (the steady clock
// after each present) on the title and in the city as "tick <scene> <passes> passes: median ... p99 ...
// min ... max ... mean ... ms". A plain program, so the Windows build has it too; either renderer draws,
// as ZEB_VIDEO chooses. Needs a display and res/.
#include <chrono>
#include <cstdio>
#include <vector>

#include "c_player.h"
#include "citymap.h"
#include "drivekeys.h"
#include "game.h"
#include "gamescreens.h"
#include "gamewindow.h"
#include "pacing.h"
#include "savegame.h"
#include "zeb.h"

static const int TICK_PASSES = 400;

static int tick_frame = 0; // city frame being played

static int tick_nokeys(int) { return 0; }

static int tick_drivekeys(int vkey) { return drivekeys_down(tick_frame, vkey); }

// The interval since *last, in milliseconds; *last becomes now.
static double tick_since(std::chrono::steady_clock::time_point *last)
{
    auto now = std::chrono::steady_clock::now();
    double interval = std::chrono::duration<double, std::milli>(now - *last).count();
    *last = now;
    return interval;
}

static void tick_print(const char *scene, const std::vector<double> &intervals)
{
    s_pacingspread spread = pacing_spread(intervals);
    printf("tick %s %d passes: median %.3f p99 %.3f min %.3f max %.3f mean %.3f ms\n", scene,
           (int)intervals.size(), spread.median, spread.p99, spread.min, spread.max, spread.mean);
}

static std::vector<double> tick_title()
{
    std::vector<double> intervals;
    ZEB_SetKeyStateSource(tick_nokeys);
    TitleStart();
    while (!TitleIntroPass()) {
    }
    auto last = std::chrono::steady_clock::now();
    TitleMenuScreenPass();
    tick_since(&last);
    for (int i = 0; i < TICK_PASSES; i++) {
        TitleMenuScreenPass();
        intervals.push_back(tick_since(&last));
    }
    ZEB_SetKeyStateSource(nullptr);
    return intervals;
}

static std::vector<double> tick_city()
{
    std::vector<double> intervals;
    bgsettings = 1;
    LoadGraphics();
    NewGame();
    ZEB_SetKeyStateSource(tick_drivekeys);
    auto last = std::chrono::steady_clock::now();
    for (tick_frame = 0; tick_frame <= TICK_PASSES; tick_frame++) {
        ZEB_WaitRefresh();
        GameFrame();
        if (wallcrash)
            WreckStep(ZEB_KEY_ENTER);
        if (watercrash)
            WaterStep(ZEB_KEY_ENTER);
        pauze = 0;
        double interval = tick_since(&last);
        if (tick_frame > 0)
            intervals.push_back(interval);
    }
    ZEB_SetKeyStateSource(nullptr);
    return intervals;
}

int main()
{
    if (!bench_opengamewindow("tick"))
        return 1;
    std::vector<double> title = tick_title();
    std::vector<double> city = tick_city();
    // On lines of their own: the engine's loader messages do not all end theirs.
    printf("\n");
    tick_print("title", title);
    tick_print("city", city);
    return 0;
}
