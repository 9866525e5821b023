// The tile lookup inside, on and beyond the edges of the world, float positions, and the scroll clamps.
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

#include "citymap.h"
#include "gamemath.h"

struct TileCase {
    int x, y, tile;
};

TEST(CityMap, GetTileAtKnownPlaces)
{
    // Tiles are 48 pixels wide and high: the last case lies 5 pixels into column 16 and 40 into
    // row 3, and (14399, 7199) is in column 299, row 149.
    const TileCase cases[] = {
        {0, 0, TILE_SLOW},         // top-left tile
        {14399, 7199, TILE_WATER}, // bottom-right tile
        {5888, 3350, TILE_ROAD},   // the car's start
        {10728, 3410, TILE_MISSION1},
        {300, 300, TILE_TARGET}, // inside the building block
        {16 * 48 + 5, 3 * 48 + 40, 20},
    };
    for (const TileCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(GetTile(c.x, c.y), c.tile);
    }
}

TEST(CityMap, NegativePositionsDownToMinus47TruncateIntoTheFirstColumnAndRow)
{
    // Integer division rounds towards zero, so -47 / 48 is 0, while -48 / 48 is -1 and falls
    // outside the grid.
    for (int v = -47; v <= -1; v++) {
        EXPECT_EQ(GetTile(v, 100), GetTile(0, 100));
        EXPECT_EQ(GetTile(100, v), GetTile(100, 0));
    }
    EXPECT_EQ(GetTile(-47, -47), TILE_SLOW);
}

TEST(CityMap, EverythingBeyondTheGridIsWater)
{
    // The first four cases are the nearest positions outside each edge: 14400 is 300 * 48 and 7200
    // is 150 * 48.
    const TileCase cases[] = {
        {-48, 100, TILE_WATER},   {100, -48, TILE_WATER},   {14400, 100, TILE_WATER},
        {100, 7200, TILE_WATER},  {INT_MIN, 0, TILE_WATER}, {0, INT_MIN, TILE_WATER},
        {INT_MAX, 0, TILE_WATER}, {0, INT_MAX, TILE_WATER}, {INT_MIN, INT_MAX, TILE_WATER},
    };
    for (const TileCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(GetTile(c.x, c.y), c.tile);
    }
}

TEST(CityMap, ToPixelTruncatesTowardsZeroAndIsDefinedForEveryFloat)
{
    EXPECT_EQ(ToPixel(5888.9f), 5888);
    EXPECT_EQ(ToPixel(-0.9f), 0);
    EXPECT_EQ(ToPixel(-47.5f), -47);
    // Converting NaN or a float beyond the int range is undefined in C++, and 3e9 already exceeds
    // INT_MAX, so ToPixel has to handle these itself.
    const float wild[] = {NAN, -NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3e9f, -3e9f};
    for (float v : wild) {
        SCOPED_TRACE(v);
        int p = ToPixel(v);
        // Either sign will do, as long as the result is far enough out for GetTile to answer
        // water.
        EXPECT_TRUE(p <= -1000000000 || p >= 1000000000);
        EXPECT_EQ(GetTile(p, 100), TILE_WATER);
        EXPECT_EQ(GetTile(100, p), TILE_WATER);
    }
}

struct ScrollCase {
    float x, y;
    int scrollx, scrolly;
};

TEST(CityMap, ScrollFollowsTheCarWithinTheClamps)
{
    // The scroll is the car's place less (980, 600), truncated: 5888 - 980 = 4908 and 3350 - 600 =
    // 2750. It is held within 0..12480 across and 0..6600 down, so 14000 - 980 = 13020 becomes
    // 12480, while 7190 - 600 = 6590 still passes. NaN has to end at 0.
    const ScrollCase cases[] = {
        {5888, 3350, 4908, 2750},          {500, 300, 0, 0},       {14000, 7000, 12480, 6400},
        {14000, 7190, 12480, 6590},        {980.9f, 600.9f, 0, 0}, {981.5f, 601.5f, 1, 1},
        {20000, 9000, 12480, 6600},        {-5000, -5000, 0, 0},   {NAN, NAN, 0, 0},
        {INFINITY, INFINITY, 12480, 6600},
    };
    for (const ScrollCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "car (" << c.x << ", " << c.y << ")");
        ScrollTo(c.x, c.y);
        EXPECT_EQ(scrollx, c.scrollx);
        EXPECT_EQ(scrolly, c.scrolly);
    }
}
