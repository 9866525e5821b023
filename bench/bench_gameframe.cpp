// bench_gameframe: one real game frame (background, enemies, story, car, gauges, time display, present)
// without the tick wait, beside the floor of a frame that only clears and presents. The game's pictures
// come from the generated res/, SD or HD city; the car drives with UP and RIGHT held and is put back at the
// hospital whenever it wrecks or drowns. A 1920 x 1200 window, as the game's full screen here. Needs a
// display and res/.
#include <benchmark/benchmark.h>

#include "c_player.h"
#include "citymap.h"
#include "frametimes.h"
#include "game.h"
#include "gamewindow.h"
#include "savegame.h"
#include "zeb.h"

namespace
{

int heldKeys(int vkey) { return vkey == ZEB_VK_UP || vkey == ZEB_VK_RIGHT; }

void BM_FloorClearAndPresent(benchmark::State &state)
{
    s_frametimes times;
    frametimes_start(&times);
    for (auto _ : state) {
        ZEB_ClearFramebuffer();
        ZEB_SwapBuffers();
        frametimes_mark(&times, state);
    }
    ZEB_FinishDrawing();
    frametimes_report(times, state);
}
BENCHMARK(BM_FloorClearAndPresent)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

void BM_GameFrame(benchmark::State &state)
{
    ZEB_FlushGraphics();
    bgsettings = (int)state.range(0);
    LoadGraphics();
    NewGame();
    ZEB_SetKeyStateSource(heldKeys);
    s_frametimes times;
    frametimes_start(&times);
    for (auto _ : state) {
        GameFrame();
        if (wallcrash || watercrash || pauze) {
            WreckStep(ZEB_KEY_ENTER);
            watercrash = 0;
            pauze = 0;
        }
        frametimes_mark(&times, state);
    }
    ZEB_FinishDrawing();
    frametimes_report(times, state);
    ZEB_SetKeyStateSource(nullptr);
    state.SetLabel(bgsettings == 2 ? "HD city" : "SD city");
}
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!turns_begin("bench_gameframe"))
        return 1;
    if (!bench_opengamewindow("bench_gameframe")) {
        turns_end();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    turns_end();
    benchmark::Shutdown();
    return 0;
}
