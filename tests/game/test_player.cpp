// The car's step against the figures of its description, on real places of the city map: the start tile
// (122, 69) on the road above the wall block of rows 71-72 (columns 116..123, slow ground from 124), and the
// left column, slow ground down to row 52 and water below.
#include <gtest/gtest.h>

#include <cmath>

#include "c_bullet.h"
#include "c_player.h"
#include "citymap.h"
#include "play_test.h"
#include "storyline.h"
#include "zeb.h"

namespace
{

// Tiles are 48 pixels wide and high: 5888 / 48 lies in column 122 and 3350 / 48 in row 69.
const float START_X = 5888.0f;
const float START_Y = 3350.0f;

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override { PlayResetWorld(); }

    // Steps with keys held, putting the car back on the start tile before each step so the ground stays road.
    void StepOnRoad(int mask, int frames)
    {
        // Only the position is put back. Speed, heading and timers carry over from frame to frame,
        // so speed can build up without the car leaving the tile.
        for (int i = 0; i < frames; i++) {
            player.x = START_X;
            player.y = START_Y;
            PlayStep(mask);
        }
    }

    // Sets the pose alone. Health, timers and crash flags keep what PlayResetWorld or earlier
    // steps left in them.
    void Place(float x, float y, float angle, float speed)
    {
        player.x = x;
        player.y = y;
        player.angle = angle;
        player.speed = speed;
    }
};

// One row of the throttle table: keys held for a number of frames from standstill, then the speed
// and the dial needle they must give.
struct ThrottleCase {
    const char *name;
    int keys;
    int frames;
    float speed; // stored speed after the frames
    float tolerance;
    int needle;
};

TEST_F(PlayerTest, ThrottleReachesTheFiguresOnRoad)
{
    // The figures follow from adding 0.2 per frame for UP and then keeping 97 percent: (0 + 0.2) *
    // 0.97 = 0.194, settling at 0.2 * 0.97 / 0.03 = 6.4667. DOWN settles at half of that,
    // backwards. The needle fits 15 times the size of the speed, cut to a whole number: 5.427 * 15
    // = 81.4 gives 81, and reverse gives a positive 48.
    const ThrottleCase cases[] = {
        {"one frame of UP", ZEB_KEY_UP, 1, 0.194f, 1e-6f, 2},
        {"ten frames of UP", ZEB_KEY_UP, 10, 1.698f, 5e-4f, 25},
        {"sixty frames of UP", ZEB_KEY_UP, 60, 5.427f, 5e-4f, 81},
        {"UP until settled", ZEB_KEY_UP, 2000, 6.4667f, 5e-4f, 96},
        {"DOWN from standstill until settled", ZEB_KEY_DOWN, 2000, -3.233f, 5e-4f, 48},
    };
    for (const ThrottleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Without a reset per case, the speed reached in one row would be the starting speed of
        // the next.
        PlayResetWorld();
        StepOnRoad(c.keys, c.frames);
        EXPECT_NEAR(player.speed, c.speed, c.tolerance);
        EXPECT_EQ(player.needleangle, c.needle);
    }
}

TEST_F(PlayerTest, FrictionAloneTakesTopSpeedBelowHalfIn85Frames)
{
    StepOnRoad(ZEB_KEY_UP, 2000);
    // With no keys only the factor 0.97 acts: 6.4667 * 0.97^84 is about 0.5007, and one more frame
    // brings it to about 0.486.
    StepOnRoad(0, 84);
    EXPECT_GE(player.speed, 0.5f);
    StepOnRoad(0, 1);
    EXPECT_LT(player.speed, 0.5f);
}

TEST_F(PlayerTest, MovementUsesTheSpeedBeforeFriction)
{
    // The frame adds 0.2, moves the car by that 0.2 and only then applies friction, so the step is
    // 0.2 while the stored speed is 0.194. Up the screen is negative y.
    PlayStep(ZEB_KEY_UP);
    EXPECT_FLOAT_EQ(player.vy, -0.2f);
    EXPECT_FLOAT_EQ(player.y, START_Y - 0.2f);
    EXPECT_FLOAT_EQ(player.speed, 0.194f);
}

TEST_F(PlayerTest, ReversingMovesBackAlongTheHeading)
{
    // Heading 90 points right, so a negative speed has to lower x and leave y alone.
    Place(START_X, START_Y, 90.0f, 0.0f);
    for (int i = 0; i < 5; i++)
        PlayStep(ZEB_KEY_DOWN);
    EXPECT_LT(player.x, START_X);
    EXPECT_FLOAT_EQ(player.y, START_Y);
    EXPECT_LT(player.speed, 0.0f);
}

TEST_F(PlayerTest, SteeringTurnsOnTheSpotAndIsNeverWrapped)
{
    for (int i = 0; i < 200; i++)
        PlayStep(ZEB_KEY_RIGHT);
    // Steering is 2 degrees per frame from a reset heading of 360: 200 frames right give 760, and
    // 400 frames left from there give -40. Both keys together cancel out.
    EXPECT_FLOAT_EQ(player.angle, 760.0f);
    EXPECT_FLOAT_EQ(player.x, START_X);
    EXPECT_FLOAT_EQ(player.y, START_Y);
    PlayStep(ZEB_KEY_LEFT | ZEB_KEY_RIGHT);
    EXPECT_FLOAT_EQ(player.angle, 760.0f);
    for (int i = 0; i < 400; i++)
        PlayStep(ZEB_KEY_LEFT);
    EXPECT_FLOAT_EQ(player.angle, -40.0f);

    // Headings that differ by whole turns move the car alike.
    const float headings[] = {40.0f, 400.0f, 760.0f, -320.0f};
    // All four are 40 plus whole turns. The tolerance of 1e-5 leaves room for the rounding of sine
    // and cosine at larger angles.
    for (float heading : headings) {
        SCOPED_TRACE(heading);
        Place(START_X, START_Y, heading, 3.0f);
        PlayStep(0);
        EXPECT_NEAR(player.vx, 3.0f * std::sin(40.0 * M_PI / 180), 1e-5);
        EXPECT_NEAR(player.vy, -3.0f * std::cos(40.0 * M_PI / 180), 1e-5);
    }
}

// The offsets run from the target to the car, so their signs are the reverse of the arrow's
// direction: dx -100 puts the car left of the target and the arrow must point right, 90.
struct ArrowCase {
    const char *name;
    float dx, dy; // car position relative to the target of mission 0
    int angle;
};

TEST_F(PlayerTest, ArrowPointsFromTheCarToTheTarget)
{
    const ArrowCase cases[] = {
        {"target above", 0, 100, 0},
        {"target to the right", -100, 0, 90},
        {"target to the left", 100, 0, -90},
        {"target below", 0, -100, 180},
        {"target up and right", -100, 100, 45},
    };
    for (const ArrowCase &c : cases) {
        SCOPED_TRACE(c.name);
        Place(missionx[0] + c.dx, missiony[0] + c.dy, 0.0f, 0.0f);
        PlayStep(0);
        EXPECT_EQ(player.arrowangle, c.angle);
    }
}

// One collision case. The health is charged per axis, so a car blocked in x and y in the same
// frame loses two points.
struct WallCase {
    const char *name;
    float x, y, angle, speed;
    int keys;
    int frames;
    int lives; // at the start
    int livesafter;
    int wrecked;
};

TEST_F(PlayerTest, WallsCostOneHealthPerBlockedAxis)
{
    // In the first row the step of about 3.2 would take the centre from 3396 past 3398, where the
    // ring touches the wall. The move is refused in each of the five frames, and the health falls
    // from 100 to 95. Heading 225 at speed 4 moves about 2.83 left and down, which blocks both
    // axes. From health 1 that ends at -1: the value is not held at zero, and zero or less counts
    // as wrecked.
    const WallCase cases[] = {
        {"straight down into the wall, pressing", START_X, 3396.0f, 180.0f, 3.0f, ZEB_KEY_UP, 5, 100, 95, 0},
        {"diagonally into the block's corner", 5953.0f, 3399.0f, 225.0f, 4.0f, 0, 1, 100, 98, 0},
        {"corner with health 1", 5953.0f, 3399.0f, 225.0f, 4.0f, 0, 1, 1, -1, 1},
        {"straight down with health 1", START_X, 3396.0f, 180.0f, 3.0f, 0, 1, 1, 0, 1},
        {"free road", START_X, START_Y, 90.0f, 3.0f, 0, 1, 100, 100, 0},
    };
    for (const WallCase &c : cases) {
        SCOPED_TRACE(c.name);
        PlayResetWorld();
        Place(c.x, c.y, c.angle, c.speed);
        // Has to follow PlayResetWorld, which would put the full health back.
        player.lives = c.lives;
        for (int i = 0; i < c.frames; i++)
            PlayStep(c.keys);
        EXPECT_EQ(player.lives, c.livesafter);
        EXPECT_EQ(wallcrash, c.wrecked);
    }
}

TEST_F(PlayerTest, BlockedAxisStaysAndTheFreeAxisSlides)
{
    // Heading 135 at speed 5 asks for about 3.54 right and down. Down would reach 3399.5 and is
    // refused, right is taken. The wall costs one health but no speed: only the usual friction is
    // left in it.
    Place(START_X, 3396.0f, 135.0f, 5.0f);
    PlayStep(0);
    EXPECT_FLOAT_EQ(player.y, 3396.0f);
    EXPECT_GT(player.x, START_X);
    EXPECT_EQ(player.lives, 99);
    EXPECT_FLOAT_EQ(player.speed, 5.0f * 0.97f);
}

TEST_F(PlayerTest, CollisionProbesTheRingNotTheCentre)
{
    // Row 71 (y 3408..) is wall: a centre 10 pixels above it touches, 10.5 above does not.
    EXPECT_EQ(CheckCollision(START_X, 3398.0f), 1);
    // The ring has a radius of 10: 3398 + 10 = 3408 is the first line of the wall, while 3397.5 +
    // 10 = 3407.5 is still in row 70.
    EXPECT_EQ(CheckCollision(START_X, 3397.5f), 0);
    // The target building, columns 5..14 from x 240.
    EXPECT_EQ(CheckCollision(230.0f, 300.0f), 1);
    EXPECT_EQ(CheckCollision(229.5f, 300.0f), 0);
    // Positions no float conversion can represent are outside the world, which is water.
    EXPECT_EQ(CheckCollision(NAN, START_Y), 0);
    // Converting such a value to int is undefined in C++, so the range has to be settled before
    // the conversion. The same holds for 3e38, which fits a float but not an int.
    EXPECT_EQ(CheckCollision(INFINITY, -INFINITY), 0);
    EXPECT_EQ(CheckCollision(3e38f, START_Y), 0);
}

TEST_F(PlayerTest, WaterFlagFollowsOneFrameAfterEntering)
{
    // Column 0: row 52 ends at y 2543, water from 2544.
    Place(24.0f, 2542.0f, 180.0f, 4.0f);
    // The ground is read before the car moves: this step carries it from 2542 into the water, yet
    // tile still holds the slow ground it started on. The next step reads water and raises the
    // flag.
    PlayStep(0);
    EXPECT_GE(player.y, 2544.0f);
    EXPECT_EQ(player.tile, 1);
    EXPECT_EQ(watercrash, 0);
    PlayStep(0);
    EXPECT_EQ(player.tile, 2);
    EXPECT_EQ(watercrash, 1);
}

TEST_F(PlayerTest, SlowGroundSettlesNear2348)
{
    // The position is restored by hand because StepOnRoad would put the car on the road. On this
    // ground the same throttle settles far below the 6.4667 of the road.
    for (int i = 0; i < 2000; i++) {
        player.x = 6000.0f; // tile (125, 69), slow ground
        player.y = START_Y;
        PlayStep(ZEB_KEY_UP);
    }
    EXPECT_EQ(player.tile, 1);
    EXPECT_NEAR(player.speed, 2.348f, 5e-4f);
}

struct ShotCase {
    int secondpress; // frame of the second CTRL press; the first is in frame 0
    int fires;
};

TEST_F(PlayerTest, ShotDelayAllowsOneShotInTenFrames)
{
    // Frames 9 and 10 are the two sides of the limit: a press in frame 9 is dropped and not kept
    // for later, one in frame 10 fires into slot 1.
    const ShotCase cases[] = {{2, 0}, {9, 0}, {10, 1}, {15, 1}};
    for (const ShotCase &c : cases) {
        SCOPED_TRACE(c.secondpress);
        PlayResetWorld();
        // The key is up in the frames between, since a shot needs a new press and not just a held
        // key.
        for (int frame = 0; frame <= c.secondpress; frame++)
            PlayStep(frame == 0 || frame == c.secondpress ? ZEB_KEY_CTRL : 0);
        EXPECT_EQ(player.bulletnr, 1 + c.fires);
        EXPECT_EQ(player.bullets[1].active, c.fires);
    }
}

TEST_F(PlayerTest, HoldingCtrlFiresOnce)
{
    // Forty frames outlast the delay several times over, so it is the missing new press that keeps
    // the count at one.
    for (int frame = 0; frame < 40; frame++)
        PlayStep(ZEB_KEY_CTRL);
    EXPECT_EQ(player.bulletnr, 1);
    EXPECT_EQ(player.shotdelay, 0);
}

TEST_F(PlayerTest, ShotStartsAtTheCentreAlongTheHeading)
{
    player.angle = 90.0f;
    PlayStep(ZEB_KEY_CTRL);
    const c_bullet &b = player.bullets[0];
    EXPECT_EQ(b.active, 1);
    EXPECT_FLOAT_EQ(b.x, START_X);
    EXPECT_FLOAT_EQ(b.y, START_Y);
    EXPECT_FLOAT_EQ(b.vx, 12.0f);
    // The delay has already been counted down once within the frame that fired.
    EXPECT_EQ(player.shotdelay, 9);
}

TEST_F(PlayerTest, TwentyFirstShotReusesSlotZeroWhileItFlies)
{
    // Twenty shots, ten frames apart, fill the twenty slots and bring bulletnr back to 0. PlayStep
    // does not move bullets, Draw does, so the first one is still active where it was fired.
    for (int shot = 0; shot < 20; shot++) {
        PlayStep(ZEB_KEY_CTRL);
        for (int frame = 1; frame < 10; frame++)
            PlayStep(0);
    }
    EXPECT_EQ(player.bulletnr, 0);
    ASSERT_EQ(player.bullets[0].active, 1);
    // A different x tells the new shot from the old one in slot 0. Slot 1 must keep its start
    // position.
    player.x = 5700.0f;
    PlayStep(ZEB_KEY_CTRL);
    EXPECT_EQ(player.bulletnr, 1);
    EXPECT_FLOAT_EQ(player.bullets[0].x, 5700.0f);
    EXPECT_FLOAT_EQ(player.bullets[1].x, START_X);
}

TEST_F(PlayerTest, EscapeOpensThePauseMenuOncePerPress)
{
    PlayStep(ZEB_KEY_ESC);
    EXPECT_EQ(pauze, 1);
    // Cleared by hand while the key stays down, so a second opening could come only from treating
    // the held key as a new press.
    pauze = 0;
    PlayStep(ZEB_KEY_ESC);
    EXPECT_EQ(pauze, 0);
}

TEST_F(PlayerTest, CountersStopAtTheEndsOfTheirRange)
{
    PlayStep(0);
    EXPECT_EQ(player.playtime, 1);
    // The largest int: one more frame must leave it there, as signed overflow is undefined.
    player.playtime = 2147483647;
    // The smallest int, written as a subtraction because 2147483648 does not fit an int. The wall
    // hit below must not take it lower, but must still set wallcrash.
    player.lives = -2147483647 - 1;
    Place(START_X, 3396.0f, 180.0f, 3.0f);
    PlayStep(0);
    EXPECT_EQ(player.playtime, 2147483647);
    EXPECT_EQ(player.lives, -2147483647 - 1);
    EXPECT_EQ(wallcrash, 1);
}

// ---- drawing ----

class PlayerDrawTest : public PlayerTest {
  protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // From here drawing calls are noted in drawn instead of reaching the engine. TearDown
        // switches back, so later tests are not left with the recorder.
        PlayRecordDrawing();
        scrollx = 4908;
        scrolly = 2750;
    }
    void TearDown() override { PlayEngineDrawing(); }

    // The six gauge entries in drawing order, which the comparison checks as well. Only the two
    // angles and the width of the green bar vary. The green bar follows the red one at the same
    // place and so covers it from the left.
    static std::vector<Drawn> Gauges(int arrow, int needle, int bar)
    {
        return {{"dial", 0, 858, -1, -1, "", 0},         {"arrow", 40, 900, -1, -1, "", arrow},
                {"needle", 0, 858, -1, -1, "", needle},  {"bar red", 1700, 25, 200, 25, "", 0},
                {"bar green", 1700, 25, bar, 25, "", 0}, {"vesk", 1700, 740, 133, 309, "", 0}};
    }
};

TEST_F(PlayerDrawTest, CarSitsSixteenPixelsUpAndLeftOfItsCentre)
{
    // Fractions are cut towards zero: 5888.75 - 4908 - 16 = 964.75 gives 964, and the heading
    // -721.5 gives -721, not -722. The heading is passed on without being wrapped.
    player.x = 5888.75f;
    player.y = 3350.5f;
    player.angle = -721.5f;
    player.arrowangle = -90;
    player.needleangle = 48;
    player.lives = 37;
    player.Draw();
    std::vector<Drawn> expected = {{"car", 964, 584, -1, -1, "", -721}};
    for (const Drawn &d : Gauges(-90, 48, 74))
        expected.push_back(d);
    EXPECT_EQ(drawn, expected);
}

TEST_F(PlayerDrawTest, HealthBarIsTwoPixelsPerPoint)
{
    // Pairs of health and bar width. At 0 and below the bar is still drawn, with width 0, so the
    // list keeps its seven entries and the green bar stays at index 5.
    const int lives[][2] = {{100, 200}, {37, 74}, {0, 0}, {-1, 0}};
    for (const auto &l : lives) {
        SCOPED_TRACE(l[0]);
        drawn.clear();
        player.lives = l[0];
        player.Draw();
        ASSERT_EQ(drawn.size(), 7u);
        EXPECT_EQ(drawn[5], (Drawn{"bar green", 1700, 25, l[1], 25, "", 0}));
    }
}

// A shot is first drawn in the frame after it was fired, where it stood before that frame's step, and
// turned to the car's heading of the frame it is drawn in.
TEST_F(PlayerDrawTest, BulletsAreDrawnBeforeTheyMoveAtTheCarsCurrentHeading)
{
    player.angle = 90.0f;
    PlayStep(ZEB_KEY_CTRL);
    player.angle = 30.0f;
    player.Draw();
    ASSERT_GE(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], (Drawn{"bullet", 5888 - 4908, 3350 - 2750, -1, -1, "", 30}));
    // The flight direction was fixed at 90 when the shot was fired, so it moves 12 to the right
    // although it is drawn turned to 30.
    EXPECT_EQ(player.bullets[0].x, 5900.0f);
    drawn.clear();
    player.Draw();
    EXPECT_EQ(drawn[0], (Drawn{"bullet", 5900 - 4908, 3350 - 2750, -1, -1, "", 30}));
    // Idle and spent slots draw nothing: the car and its six gauges follow the one bullet.
    EXPECT_EQ(drawn.size(), 8u);
}

} // namespace
