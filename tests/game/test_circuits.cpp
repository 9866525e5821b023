// Every enemy car driven from its start over the real city map: it settles on a closed circuit, moves in
// every frame, stays in the world and on road-like tiles; cars 0 and 1 circle the top-left rectangle.
#include <gtest/gtest.h>
#include <map>
#include <tuple>

#include "c_enemy.h"
#include "citymap.h"
#include "gamemath.h"

static const int CIRCUIT_SETTLE = 20000; // frames after which every car is on its circuit
static const int CIRCUIT_LIMIT = 40000;  // no lap is longer

typedef std::tuple<float, float, float, float, int> circuit_state;

static circuit_state circuit_of(const c_enemy &car)
{
    return circuit_state(car.x, car.y, car.dx, car.dy, car.turncount);
}

static int circuit_roadlike(float x, float y)
{
    int tile = GetTile(ToPixel(x), ToPixel(y));
    return tile == TILE_ROAD || tile == TILE_SQUARE || tile == TILE_MISSION1 || tile == TILE_MISSION2 ||
           (tile >= TILE_MARKER_FIRST && tile <= TILE_MARKER_LAST);
}

// One frame of the car, with the checks every frame must pass.
static void circuit_step(c_enemy *car, int index, int frame)
{
    c_enemy before = *car;
    car->Drive();
    ASSERT_TRUE(car->x != before.x || car->y != before.y) << "car " << index << " stands in frame " << frame;
    ASSERT_TRUE(car->x >= 0 && car->x < WORLD_WIDTH && car->y >= 0 && car->y < WORLD_HEIGHT)
        << "car " << index << " leaves the world in frame " << frame;
    ASSERT_TRUE(circuit_roadlike(car->x, car->y))
        << "car " << index << " off the road at (" << car->x << ", " << car->y << ") in frame " << frame;
}

class CircuitTest : public testing::TestWithParam<int> {};

TEST_P(CircuitTest, CarSettlesOnAClosedCircuitOfRoads)
{
    int index = GetParam();
    const int *p = enemyplacement[index];
    c_enemy car = {};
    car.Init(p[0], p[1], p[2], p[3]);
    for (int frame = 0; frame < CIRCUIT_SETTLE; frame++)
        ASSERT_NO_FATAL_FAILURE(circuit_step(&car, index, frame));
    circuit_state start = circuit_of(car);
    std::map<circuit_state, int> seen;
    int period = 0;
    while (period == 0 || circuit_of(car) != start) {
        ASSERT_LT(period, CIRCUIT_LIMIT) << "car " << index << " never repeats its state";
        ASSERT_TRUE(seen.emplace(circuit_of(car), period).second) << "a state repeats before the lap ends";
        ASSERT_NO_FATAL_FAILURE(circuit_step(&car, index, CIRCUIT_SETTLE + period));
        period++;
    }
    RecordProperty("period", period);
    printf("car %d: circuit of %d frames\n", index, period);
}

INSTANTIATE_TEST_SUITE_P(AllCars, CircuitTest, testing::Range(0, (int)ENEMY_COUNT));

// Cars 0 and 1 keep to the ring of tiles around the target building, columns 3..16, rows 3..20, and pass
// all four of its corners.
TEST(CircuitShape, TheFirstTwoCarsCircleTheTopLeftRectangle)
{
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const int *p = enemyplacement[index];
        c_enemy car = {};
        car.Init(p[0], p[1], p[2], p[3]);
        int corners = 0;
        for (int frame = 0; frame < 10000; frame++) {
            car.Drive();
            int c = ToPixel(car.x) / LEVEL_TILESIZE, r = ToPixel(car.y) / LEVEL_TILESIZE;
            ASSERT_TRUE((c == 3 || c == 16) ? (r >= 3 && r <= 20) : (c > 3 && c < 16 && (r == 3 || r == 20)))
                << "tile (" << c << ", " << r << ") in frame " << frame;
            if ((c == 3 || c == 16) && (r == 3 || r == 20))
                corners |= 1 << ((c == 16) + 2 * (r == 20));
        }
        EXPECT_EQ(corners, 15);
    }
}
