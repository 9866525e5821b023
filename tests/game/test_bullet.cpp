// Bullet flight on real places of the city map: the start tile above the wall rows 71-72, the road along
// row 3 above the target building (columns 5..14, rows 5..9), the water of the left column below row 52.
#include <gtest/gtest.h>

#include <cmath>

#include "c_bullet.h"
#include "play_test.h"
#include "storyline.h"

namespace
{

class BulletTest : public ::testing::Test {
  protected:
    void SetUp() override { PlayResetWorld(); }

    // Moves until spent, at most limit steps; the number of steps taken.
    static int FlyOut(c_bullet *b, int limit)
    {
        int steps = 0;
        while (b->active && steps < limit) {
            b->Move();
            steps++;
        }
        return steps;
    }
};

TEST_F(BulletTest, NeverFiredRecordIsIdleAtTheOrigin)
{
    c_bullet idle = {};
    idle.Move();
    EXPECT_EQ(idle.active, 0);
    EXPECT_EQ(idle.x, 0.0f);
    EXPECT_EQ(idle.y, 0.0f);
    EXPECT_EQ(bullet.active, 0);
    EXPECT_EQ(bullet.x, 0.0f);
}

TEST_F(BulletTest, HeadingNinetyFliesRightAtTwelvePerFrame)
{
    c_bullet b = {};
    b.Init(5888.0f, 3350.0f, 0.0f, -8.0f, 90.0f);
    EXPECT_EQ(b.speed, 12.0f);
    EXPECT_EQ(b.vx, 12.0f);
    EXPECT_LT(std::fabs(b.vy), 1e-15);
    b.Move();
    b.Move();
    EXPECT_EQ(b.x, 5912.0f);
    EXPECT_EQ(b.y, 3350.0f);
    EXPECT_EQ(b.active, 1);
}

TEST_F(BulletTest, HeadingOneEightyFliesDown)
{
    c_bullet b = {};
    b.Init(100.0f, 100.0f, 0.0f, -8.0f, 180.0f);
    EXPECT_LT(std::fabs(b.vx), 1e-14);
    EXPECT_EQ(b.vy, 12.0f);
}

TEST_F(BulletTest, FirstSampleOnAWallStopsIt)
{
    // From y 3350 down: 3362 .. 3398 lie in row 70 (road), 3410 is the first sample in row 71 (wall).
    c_bullet b = {};
    b.Init(5888.0f, 3350.0f, 0.0f, -8.0f, 180.0f);
    EXPECT_EQ(FlyOut(&b, 100), 5);
    EXPECT_EQ(b.y, 3410.0f);
    EXPECT_EQ(Bhit, 100);
}

TEST_F(BulletTest, WaterRoadAndMarkersLetItFlyOn)
{
    // Row 68 holds the markers 27, 22 and 21 at columns 119, 117, 116, with road between.
    c_bullet along = {};
    along.Init(5888.0f, 68 * 48 + 24, 0.0f, -8.0f, 270.0f);
    while (along.x - 12.0f >= 116 * 48) {
        along.Move();
        ASSERT_EQ(along.active, 1) << along.x;
    }
    // Column 0 is water from row 53 to the bottom rim: the bullet leaves the world at the bottom edge.
    c_bullet down = {};
    down.Init(24.0f, 2600.0f, 0.0f, -8.0f, 180.0f);
    FlyOut(&down, 1000);
    EXPECT_GE(down.y, 7200.0f);
    EXPECT_EQ(Bhit, 100);
}

TEST_F(BulletTest, FiftyHitsTakeTheBuildingFromHundredToZero)
{
    for (int shot = 0; shot < 50; shot++) {
        c_bullet b = {};
        b.Init(480.0f, 150.0f, 0.0f, -8.0f, 180.0f);
        FlyOut(&b, 100);
        ASSERT_EQ(Bhit, 98 - 2 * shot);
        EXPECT_EQ(b.y, 246.0f);
    }
    EXPECT_EQ(Bhit, 0);
}

TEST_F(BulletTest, HitsCountWhateverTheMission)
{
    level = 0;
    Bhit = 0;
    c_bullet b = {};
    b.Init(480.0f, 150.0f, 0.0f, -8.0f, 180.0f);
    FlyOut(&b, 100);
    EXPECT_EQ(Bhit, -2);
}

struct EdgeCase {
    const char *name;
    float x, y, angle;
    float endx, endy; // where the spent bullet stays
};

TEST_F(BulletTest, LeavingTheWorldSpendsItInThatStep)
{
    const EdgeCase cases[] = {
        {"left edge", 5.0f, 3000.0f, 270.0f, -7.0f, 3000.0f},
        {"exactly on the left edge", 12.0f, 3000.0f, 270.0f, 0.0f, 3000.0f},
        {"right edge", 14395.0f, 3000.0f, 90.0f, 14407.0f, 3000.0f},
        {"top edge", 3000.0f, 5.0f, 0.0f, 3000.0f, -7.0f},
        {"bottom edge", 3000.0f, 7195.0f, 180.0f, 3000.0f, 7207.0f},
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        c_bullet b = {};
        b.Init(c.x, c.y, 0.0f, -8.0f, c.angle);
        b.Move();
        EXPECT_EQ(b.active, 0);
        EXPECT_NEAR(b.x, c.endx, 1e-3);
        EXPECT_NEAR(b.y, c.endy, 1e-3);
        float vx = b.vx;
        b.Move();
        EXPECT_NEAR(b.x, c.endx, 1e-3);
        EXPECT_EQ(b.vx, vx);
    }
    EXPECT_EQ(Bhit, 100);
}

TEST_F(BulletTest, PositionsNoIntCanHoldAreSpent)
{
    const float starts[] = {INFINITY, -INFINITY, 3e38f, NAN};
    for (float start : starts) {
        SCOPED_TRACE(start);
        c_bullet b = {};
        b.Init(start, 3000.0f, 0.0f, -8.0f, 90.0f);
        b.Move();
        EXPECT_EQ(b.active, 0);
    }
}

TEST_F(BulletTest, RefiringAFlyingBulletRestartsIt)
{
    c_bullet b = {};
    b.Init(5888.0f, 3350.0f, 0.0f, -8.0f, 90.0f);
    b.Move();
    b.Init(5000.0f, 3300.0f, 0.0f, -8.0f, 0.0f);
    EXPECT_EQ(b.x, 5000.0f);
    EXPECT_EQ(b.vy, -12.0f);
    EXPECT_EQ(b.active, 1);
}

} // namespace
