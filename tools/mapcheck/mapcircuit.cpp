// mapcircuit: follows an enemy car over the compiled city map with Brent's cycle search, then walks its
// circuit once to measure it. Driving state only: position, step and turn count.
#include "mapcircuit.h"

#include <algorithm>

#include "citymap.h"
#include "gamemath.h"

// ---- internal functions ----

static int circuit_less(const c_enemy *a, const c_enemy *b)
{
    if (a->x != b->x)
        return a->x < b->x;
    if (a->y != b->y)
        return a->y < b->y;
    if (a->dx != b->dx)
        return a->dx < b->dx;
    if (a->dy != b->dy)
        return a->dy < b->dy;
    return a->turncount < b->turncount;
}

// Brent: the period of the first repeated state reached from start, or 0 within the frame limit.
static int circuit_period(const c_enemy &start)
{
    int power = 1, period = 1;
    c_enemy tortoise = start, hare = start;
    hare.Drive();
    for (int frames = 1; !CircuitSameState(&tortoise, &hare); frames++, period++) {
        if (frames > CIRCUIT_MAXFRAMES)
            return 0;
        if (power == period) {
            tortoise = hare;
            power *= 2;
            period = 0;
        }
        hare.Drive();
    }
    return period;
}

// Frames until the first state that comes back after period frames.
static int circuit_settle(const c_enemy &start, int period)
{
    c_enemy tortoise = start, hare = start;
    for (int i = 0; i < period; i++)
        hare.Drive();
    int settle = 0;
    while (!CircuitSameState(&tortoise, &hare)) {
        tortoise.Drive();
        hare.Drive();
        settle++;
    }
    return settle;
}

// Counts the faults of one frame's step from before to after.
static void circuit_frame(s_circuitrun *run, const c_enemy &before, const c_enemy &after, int oncircuit)
{
    if (before.x == after.x && before.y == after.y)
        run->stood++;
    if (!(after.x >= 0 && after.x < WORLD_WIDTH && after.y >= 0 && after.y < WORLD_HEIGHT))
        run->outside++;
    else if (!CircuitRoadLike(GetTile(ToPixel(after.x), ToPixel(after.y))))
        run->offroad++;
    if (!oncircuit)
        return;
    int col = ToPixel(after.x) / LEVEL_TILESIZE, row = ToPixel(after.y) / LEVEL_TILESIZE;
    run->col0 = std::min(run->col0, col);
    run->col1 = std::max(run->col1, col);
    run->row0 = std::min(run->row0, row);
    run->row1 = std::max(run->row1, row);
    if (circuit_less(&after, &run->first))
        run->first = after;
}

// ---- public functions ----

int CircuitRoadLike(int tile)
{
    return tile == TILE_ROAD || tile == TILE_SQUARE || tile == TILE_MISSION1 || tile == TILE_MISSION2 ||
           (tile >= TILE_MARKER_FIRST && tile <= TILE_MARKER_LAST);
}

int CircuitSameState(const c_enemy *a, const c_enemy *b)
{
    return a->x == b->x && a->y == b->y && a->dx == b->dx && a->dy == b->dy && a->turncount == b->turncount;
}

s_circuitrun CircuitFollow(c_enemy car)
{
    s_circuitrun run = {};
    run.settle = -1;
    run.period = circuit_period(car);
    if (run.period == 0)
        return run;
    run.settle = circuit_settle(car, run.period);
    run.col0 = run.row0 = 1 << 30;
    run.col1 = run.row1 = -1;
    for (int frame = 0; frame < run.settle + run.period; frame++) {
        c_enemy before = car;
        car.Drive();
        if (frame == run.settle)
            run.first = car;
        circuit_frame(&run, before, car, frame >= run.settle);
    }
    return run;
}
