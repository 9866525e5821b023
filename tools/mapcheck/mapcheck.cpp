// mapcheck: checks the compiled city map against its fixed facts (tile counts, the hospital and
// target-building blocks, the rims, the target building, the mission places, the turn markers), that
// everything the car must reach can be reached from the start without water, and that every enemy car
// settles on a circuit of road-like tiles.
// Usage: mapcheck [--png file]. Exit status 0 when every check holds, 1 otherwise.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "citymap.h"
#include "mapcircuit.h"
#include "mapimage.h"

// ---- constants ----

struct mc_count {
    int tile, count;
};
// The counts add up to 45000, a whole map of 300 columns by 150 rows, so retyping a single tile
// breaks two entries, or one entry and the sum.
static const mc_count mc_counts[] = {
    {1, 16810}, {2, 21018}, {3, 4595}, {4, 2436}, {5, 45}, {10, 2}, {11, 2}, {12, 50},
    {20, 5},    {21, 6},    {22, 6},   {23, 6},   {24, 5}, {25, 4}, {26, 5}, {27, 5},
};

struct mc_place {
    int column, row, tile;
};
// Holds each mission tile and turn marker that mc_counts allows for, plus the start tile (122, 69)
// as plain road. An extra marker breaks its count, and a moved one leaves its old place wrong.
static const mc_place mc_places[] = {
    {16, 3, 20},    {190, 49, 20},  {196, 104, 20}, {69, 108, 20},  {97, 127, 20}, {16, 20, 21},
    {116, 68, 21},  {196, 102, 21}, {69, 126, 21},  {159, 131, 21}, {97, 138, 21}, {3, 20, 22},
    {191, 62, 22},  {117, 68, 22},  {18, 126, 22},  {98, 131, 22},  {18, 138, 22}, {3, 3, 23},
    {117, 49, 23},  {162, 104, 23}, {18, 108, 23},  {18, 127, 23},  {98, 133, 23}, {119, 70, 24},
    {220, 82, 24},  {211, 113, 24}, {162, 133, 24}, {98, 139, 24},  {114, 70, 25}, {190, 82, 25},
    {196, 113, 25}, {83, 139, 25},  {116, 48, 26},  {114, 68, 26},  {196, 93, 26}, {159, 102, 26},
    {83, 126, 26},  {191, 48, 27},  {220, 62, 27},  {119, 68, 27},  {211, 93, 27}, {98, 126, 27},
    {223, 71, 10},  {224, 71, 10},  {20, 117, 11},  {21, 117, 11},  {122, 69, 3},
};

// Around the start tile: columns 116..128, rows 66..72.
static const int mc_hospital[7][13] = {
    {3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},    {3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {21, 22, 3, 27, 3, 3, 3, 3, 1, 1, 1, 1, 1}, {3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1, 1},
    {3, 3, 3, 24, 3, 3, 3, 3, 1, 1, 1, 1, 1},   {4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1, 1, 1},
    {4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1, 1, 1},
};

// The target building: columns 3..16, rows 3..11.
static const int mc_building[9][14] = {
    {23, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 20},
    {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3},
    {3, 1, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 1, 3},
    {3, 1, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 1, 3},
    {3, 1, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 1, 3},
    {3, 1, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 1, 3},
    {3, 1, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 1, 3},
    {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3},
    {3, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 3},
};

// The picture repeats this tile as plain numbers in its cross and its legend, so moving the start
// means changing mapimage.cpp as well.
static const int mc_startcolumn = 122, mc_startrow = 69;
// Distinct circuits, not cars: several cars may share one. The picture has as many loop colours
// and legend lines.
static const int mc_circuits = 5;

// ---- module state ----

static int mc_failures;

// ---- internal functions ----

static void mc_fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Reports one failed check and carries on, so a single run lists them all; mc_failures then
// decides the closing line and the exit status.
static void mc_fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    printf("mapcheck: FAIL: ");
    vprintf(format, args);
    printf("\n");
    va_end(args);
    mc_failures++;
}

// Tiles are stored row by row: with 300 columns the start tile (122, 69) is entry 69 * 300 + 122 =
// 20822. Both arguments must lie inside the map.
static int mc_tile(int column, int row) { return levelmap[column + row * LEVEL_COLUMNS]; }

static void mc_checkcounts()
{
    int found[256] = {};
    int other = 0;
    for (int tile : levelmap) {
        if (tile >= 0 && tile < 256)
            found[tile]++;
        else
            other++;
    }
    int known = 0;
    for (const mc_count &c : mc_counts) {
        known += found[c.tile];
        if (found[c.tile] != c.count)
            mc_fail("tile %d: %d tiles, %d expected", c.tile, found[c.tile], c.count);
    }
    // True exactly when some tile has a value the table does not list. If one tile 3 became 6, its
    // count above would fail and known would be 44999, giving "1 tiles" here.
    if (known + other != LEVEL_COLUMNS * LEVEL_ROWS || other)
        mc_fail("%d tiles hold values outside the table", LEVEL_COLUMNS * LEVEL_ROWS - known);
}

// Takes the cells as one flat array, row after row, so tables of different widths can share it; w
// and h must be the table's real width and height.
static void mc_checkexcerpt(const char *name, const int *cells, int column0, int row0, int w, int h)
{
    for (int r = 0; r < h; r++) {
        for (int c = 0; c < w; c++) {
            int want = cells[r * w + c], got = mc_tile(column0 + c, row0 + r);
            if (got != want)
                mc_fail("%s excerpt: tile (%d, %d) is %d, %d expected", name, column0 + c, row0 + r, got,
                        want);
        }
    }
}

static void mc_checkrims()
{
    for (int c = 0; c < LEVEL_COLUMNS; c++) {
        for (int r : {148, 149}) {
            if (mc_tile(c, r) != TILE_WATER)
                mc_fail("bottom rim: tile (%d, %d) is not water", c, r);
        }
        // Slow ground up to column 61, then water; the left column changes in the same way after
        // row 52. Both loops test the corners, and their rules agree there.
        int top = c <= 61 ? TILE_SLOW : TILE_WATER;
        if (mc_tile(c, 0) != top)
            mc_fail("top row: tile (%d, 0) is %d, %d expected", c, mc_tile(c, 0), top);
    }
    for (int r = 0; r < LEVEL_ROWS; r++) {
        if (mc_tile(LEVEL_COLUMNS - 1, r) != TILE_WATER)
            mc_fail("right rim: tile (299, %d) is not water", r);
        int left = r <= 52 ? TILE_SLOW : TILE_WATER;
        if (mc_tile(0, r) != left)
            mc_fail("left column: tile (0, %d) is %d, %d expected", r, mc_tile(0, r), left);
    }
}

static void mc_checkplaces()
{
    for (const mc_place &p : mc_places) {
        if (mc_tile(p.column, p.row) != p.tile)
            mc_fail("tile (%d, %d) is %d, %d expected", p.column, p.row, mc_tile(p.column, p.row), p.tile);
    }
}

// Slow ground counts as drivable, so a tile that can be reached need not be reachable by road
// alone.
static int mc_drivable(int tile) { return tile != TILE_WATER && tile != TILE_WALL && tile != TILE_TARGET; }

// Every road-like tile, among them the mission places and the road beside the target building, reached
// from the start over tiles the car may drive on.
static void mc_checkreach()
{
    // A breadth-first flood fill in four directions. A tile is marked when it is queued, not when
    // it is taken out, so it enters the queue at most once and the loop ends.
    std::vector<char> seen(LEVEL_COLUMNS * LEVEL_ROWS, 0);
    std::deque<int> queue = {mc_startcolumn + mc_startrow * LEVEL_COLUMNS};
    seen[queue.front()] = 1;
    while (!queue.empty()) {
        int at = queue.front();
        queue.pop_front();
        int c = at % LEVEL_COLUMNS, r = at / LEVEL_COLUMNS;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto &s : steps) {
            int nc = c + s[0], nr = r + s[1];
            // Without the column test, a step right from column 299 would wrap to column 0 of the
            // next row.
            if (nc < 0 || nr < 0 || nc >= LEVEL_COLUMNS || nr >= LEVEL_ROWS)
                continue;
            int next = nc + nr * LEVEL_COLUMNS;
            if (!seen[next] && mc_drivable(levelmap[next])) {
                seen[next] = 1;
                queue.push_back(next);
            }
        }
    }
    int missed = 0;
    for (int i = 0; i < LEVEL_COLUMNS * LEVEL_ROWS; i++) {
        // Only the first ten missed tiles are reported and counted as failures, so one cut in a
        // road does not flood the output.
        if (CircuitRoadLike(levelmap[i]) && !seen[i] && missed++ < 10)
            mc_fail("tile (%d, %d) (%d) cannot be reached from the start", i % LEVEL_COLUMNS,
                    i / LEVEL_COLUMNS, levelmap[i]);
    }
    // These ten tiles are the road in the bottom row of mc_building. A check of their own names
    // them even when the ten lines above are used up.
    for (int c = 5; c <= 14; c++) {
        if (!seen[c + 11 * LEVEL_COLUMNS])
            mc_fail("the road beside the target building at (%d, 11) cannot be reached", c);
    }
}

static void mc_checkcircuits(s_circuitrun runs[ENEMY_COUNT], int circuit[ENEMY_COUNT])
{
    int named = 0;
    for (int i = 0; i < ENEMY_COUNT; i++) {
        c_enemy car = {};
        car.Init(enemyplacement[i][0], enemyplacement[i][1], enemyplacement[i][2], enemyplacement[i][3]);
        runs[i] = CircuitFollow(car);
        const s_circuitrun &run = runs[i];
        // Without a repeated state there is no lap to measure, so the other checks are skipped;
        // the 0 only gives the entry a defined value.
        if (run.settle < 0) {
            mc_fail("enemy %d: no state repeats within %d frames", i, (int)CIRCUIT_MAXFRAMES);
            circuit[i] = 0;
            continue;
        }
        // Starts from the next free number and takes over an earlier car's if both have the same
        // first state. That state is the smallest of the whole circuit, so cars joining one loop
        // at different points still match. With circuits 0 and 1 known, named is 2: a 2 left
        // standing means a new loop.
        circuit[i] = named;
        for (int j = 0; j < i; j++) {
            if (runs[j].settle >= 0 && CircuitSameState(&runs[j].first, &run.first))
                circuit[i] = circuit[j];
        }
        if (circuit[i] == named)
            named++;
        // Printed from 1, to agree with the LOOP labels in the picture. The columns and rows cover
        // the circuit alone; the three fault counts below also cover the way to it.
        printf("mapcheck: enemy %d: circuit %d, settles after %d frames, period %d frames, columns %d..%d, "
               "rows %d..%d\n",
               i, circuit[i] + 1, run.settle, run.period, run.col0, run.col1, run.row0, run.row1);
        if (run.stood)
            mc_fail("enemy %d stands still in %d frames", i, run.stood);
        if (run.outside)
            mc_fail("enemy %d leaves the world in %d frames", i, run.outside);
        if (run.offroad)
            mc_fail("enemy %d is off the road in %d frames", i, run.offroad);
    }
    if (named != mc_circuits)
        mc_fail("%d circuits, %d expected", named, mc_circuits);
    // The rectangle's corners are the turn markers 23, 20, 21 and 22 in mc_places. Comparing with
    // circuit[0] matters for car 1 alone, which has to share the loop of car 0.
    for (int i : {0, 1}) {
        const s_circuitrun &r = runs[i];
        if (circuit[i] != circuit[0] || r.col0 != 3 || r.col1 != 16 || r.row0 != 3 || r.row1 != 20)
            mc_fail("enemy %d does not circle the rectangle of columns 3..16, rows 3..20", i);
    }
}

// ---- public functions ----

int main(int argc, char **argv)
{
    const char *png = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else {
            printf("usage: mapcheck [--png file]\n");
            return 1;
        }
    }
    mc_checkcounts();
    mc_checkexcerpt("hospital", &mc_hospital[0][0], 116, 66, 13, 7);
    mc_checkexcerpt("target building", &mc_building[0][0], 3, 3, 14, 9);
    mc_checkrims();
    mc_checkplaces();
    mc_checkreach();
    s_circuitrun runs[ENEMY_COUNT];
    int circuit[ENEMY_COUNT];
    mc_checkcircuits(runs, circuit);
    // Must follow mc_checkcircuits, which fills both arrays; it runs even when checks have failed.
    // MapImageWrite prints its own message, so only the count is raised here.
    if (png && !MapImageWrite(png, runs, circuit))
        mc_failures++;
    printf("mapcheck: %s (%d failed)\n", mc_failures ? "FAILED" : "all checks hold", mc_failures);
    return mc_failures ? 1 : 0;
}
