// The enemy pass of one game frame (ten cars: bullet and car tests, marker probes, movement) on the real
// city map, and one marker probe alone.
#include <benchmark/benchmark.h>
#include <cstring>

#include "c_enemy.h"
#include "c_player.h"

static void BM_HandleEnemies(benchmark::State &state)
{
    memset(&player, 0, sizeof(player));
    player.x = 5888;
    player.y = 3350;
    PlaceEnemies();
    for (auto _ : state) {
        HandleEnemies();
        benchmark::DoNotOptimize(enemy[0].x);
    }
}
BENCHMARK(BM_HandleEnemies);

static void BM_CheckECollision(benchmark::State &state)
{
    float x = 5587;
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckECollision(x, 3250));
}
BENCHMARK(BM_CheckECollision);

BENCHMARK_MAIN();
