// Enemy cars on the real city map: placing, the marker ring, the angle rule, a car stuck in front of a
// marker it cannot act on, and wrecking by ramming and by bullets.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "c_bullet.h"
#include "c_enemy.h"
#include "c_player.h"
#include "citymap.h"
#include "drawcalls.h"
#include "zeb.h"

// Collision boxes as the 32 x 32 car pictures and the 8 x 8 bullet picture give them.
static void enemy_setboxes()
{
    // Both records are zeroed before the sizes go in, so every field not set here is 0 and the
    // tests need no loaded picture.
    s_sprite *cars[] = {&spr_enemy, &spr_player};
    for (s_sprite *s : cars) {
        memset(s, 0, sizeof(*s));
        s->width = s->height = s->colx2 = s->coly2 = 32;
    }
    memset(&spr_bullet, 0, sizeof(spr_bullet));
    spr_bullet.width = spr_bullet.height = spr_bullet.colx2 = spr_bullet.coly2 = 8;
}

class EnemyTest : public testing::Test {
  protected:
    void SetUp() override
    {
        enemy_setboxes();
        // player and bullet are globals shared by all the tests, so both are wiped here to keep
        // shots or positions from leaking into the next test.
        memset(&player, 0, sizeof(player));
        memset(&bullet, 0, sizeof(bullet));
        player.x = 5888; // at the hospital, far from every test car
        player.y = 3350;
        car = {};
    }
    c_enemy car;
};

TEST_F(EnemyTest, InitPlacesTheCarDrivingWithItsStep)
{
    // The fill makes every byte nonzero first, so a field that Init forgets to set fails the
    // checks below instead of passing on a leftover 0.
    memset(&car, 0x5a, sizeof(car));
    car.Init(1750, 6120, -1, 0);
    EXPECT_EQ(car.x, 1750.0f);
    EXPECT_EQ(car.y, 6120.0f);
    EXPECT_EQ(car.dx, -1.0f);
    EXPECT_EQ(car.dy, 0.0f);
    EXPECT_EQ(car.spare1, 1.0f);
    EXPECT_EQ(car.alive, 1);
    EXPECT_EQ(car.spare2, 0);
    EXPECT_EQ(car.angle, 0);
    EXPECT_EQ(car.turncount, 0);
}

TEST_F(EnemyTest, PlaceEnemiesUsesThePlacementTable)
{
    PlaceEnemies();
    EXPECT_EQ(enemy[0].x, 250.0f);
    EXPECT_EQ(enemy[7].y, 2705.0f);
    EXPECT_EQ(enemy[7].dy, 1.0f);
    EXPECT_EQ(enemy[9].x, 8800.0f);
    EXPECT_EQ(enemy[9].dx, -1.0f);
    for (const c_enemy &e : enemy)
        EXPECT_EQ(e.alive, 1);
}

struct RingCase {
    float x, y;
    int k;
};

TEST_F(EnemyTest, TheRingReportsTheFirstMarkerClockwiseFromStraightUp)
{
    // Tiles are 48 pixels wide, so x 5615 is in column 116 and 5616 in column 117. The ring
    // reaches 10 pixels to the right: 757 + 10 = 767 is still column 15, while 758 + 10 = 768 is
    // column 16. NAN must report no marker.
    const RingCase cases[] = {
        {5615, 3288, 2}, // straight up falls on (116, 68), tile 21
        {5616, 3288, 3}, // one pixel right, straight up falls on (117, 68), tile 22
        {757, 988, 0},   // the ring just short of (16, 20)
        {758, 988, 2},   // its right-hand point on (16, 20), tile 21
        {5888, 3350, 0}, // the start: no marker in reach
        {NAN, NAN, 0},
    };
    for (const RingCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(CheckECollision(c.x, c.y), c.k);
    }
}

struct AngleCase {
    float dx, dy;
    int before, after;
};

TEST_F(EnemyTest, AngleFollowsTheStep)
{
    // y grows downwards, so a step of +1 in y faces 180 and -1 faces 0. Each starting angle
    // differs from the result, except for the zero step, which must keep the old angle.
    const AngleCase cases[] = {
        {0, 1, 0, 180}, {0, -1, 90, 0}, {1, 0, 0, 90}, {-1, 0, 0, 270}, {0, 0, 123, 123},
    };
    for (const AngleCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "step (" << c.dx << ", " << c.dy << ")");
        car.dx = c.dx;
        car.dy = c.dy;
        car.angle = c.before;
        car.SetAngle();
        EXPECT_EQ(car.angle, c.after);
    }
}

struct StuckCase {
    int x, y, dx, dy;
    float stopx, stopy;
};

// A horizontal car meeting tile 21 at (16, 20), a vertical car meeting tile 20 at (16, 3).
TEST_F(EnemyTest, AMarkerTheDirectionCannotActOnStopsTheCarForGood)
{
    // Both cars halt one step before the ring would touch the marker: x 758 would reach column 16,
    // and y 201 would reach 191, the last pixel row of tile row 3. They need 57 and 198 steps, so
    // 300 frames are enough for both.
    const StuckCase cases[] = {
        {700, 988, 1, 0, 757, 988},
        {796, 400, 0, -1, 796, 202},
    };
    for (const StuckCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.x << ", " << c.y << ")");
        car.Init(c.x, c.y, c.dx, c.dy);
        for (int frame = 0; frame < 300; frame++)
            car.Handle(&player, &bullet);
        EXPECT_EQ(car.x, c.stopx);
        EXPECT_EQ(car.y, c.stopy);
        c_enemy stopped = car;
        for (int frame = 0; frame < 1000; frame++)
            car.Handle(&player, &bullet);
        // Comparing the whole object also catches a counter or angle that changes while the
        // position stands still.
        EXPECT_EQ(memcmp(&car, &stopped, sizeof(car)), 0);
        EXPECT_EQ(car.alive, 1);
    }
}

TEST_F(EnemyTest, RammingWrecksTheEnemyInThatFrameAndLeavesThePlayerAlone)
{
    car.Init(3000, 6120, 1, 0);
    player.x = 3020;
    player.y = 6130;
    player.speed = 5.5f;
    player.angle = 270;
    player.lives = 77;
    // A full copy lets the comparison after Handle cover speed, angle, lives and every bullet slot
    // at once.
    c_player before = player;
    car.Handle(&player, &bullet);
    EXPECT_EQ(car.alive, 0);
    EXPECT_EQ(car.x, 3001.0f); // the frame's movement still runs
    EXPECT_EQ(memcmp(&player, &before, sizeof(player)), 0);
    c_enemy wreck = car;
    // With the player moved away, the following frames show that a wreck stays as it is without
    // any further contact.
    player.x = 5888;
    for (int frame = 0; frame < 100; frame++)
        car.Handle(&player, &bullet);
    EXPECT_EQ(memcmp(&car, &wreck, sizeof(car)), 0);
    // The wreck keeps its step of (1, 0), so the angle can still be worked out from it as 90.
    car.SetAngle();
    EXPECT_EQ(car.angle, 90);
}

TEST_F(EnemyTest, ABoxJustMissingTheCarDoesNotWreckIt)
{
    car.Init(3000, 6120, 1, 0);
    // This also fixes the order inside Handle: had the car moved to 3001 before the test, its box
    // would reach 3033 and overlap the player by one pixel.
    player.x = 3032; // boxes [3000, 3032) and [3032, 3064) touch without overlapping
    player.y = 6120;
    car.Handle(&player, &bullet);
    EXPECT_EQ(car.alive, 1);
}

struct ShotCase {
    const char *name;
    // Any other value is an index into player.bullets.
    int slot; // -1 the game-wide bullet
    int active;
    float x, y;
    int wrecked, spent;
};

TEST_F(EnemyTest, ABulletWrecksTheEnemyAndIsSpent)
{
    // The bullet box is 8 pixels wide, so a shot at 2995 covers up to 3003 and clips the car's
    // left edge, while one at 3040 starts beyond its right edge at 3032. The active flag matters
    // for the player's slots but not for the game-wide record.
    const ShotCase cases[] = {
        {"game-wide record, active", -1, 1, 3010, 6130, 1, 1},
        {"game-wide record, idle (tested all the same)", -1, 0, 3010, 6130, 1, 1},
        {"player's shot in slot 0", 0, 1, 3010, 6130, 1, 1},
        {"player's shot in slot 19", 19, 1, 2995, 6115, 1, 1},
        {"player's spent shot", 7, 0, 3010, 6130, 0, 0},
        {"player's shot beside the car", 3, 1, 3040, 6130, 0, 0},
    };
    for (const ShotCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture runs SetUp once per test, not per case, so it is called again to clear the
        // shot left by the previous case.
        SetUp();
        car.Init(3000, 6120, 1, 0);
        c_bullet *shot = c.slot < 0 ? &bullet : &player.bullets[c.slot];
        shot->x = c.x;
        shot->y = c.y;
        shot->active = c.active;
        car.Handle(&player, &bullet);
        EXPECT_EQ(car.alive, c.wrecked ? 0 : 1);
        EXPECT_EQ(shot->active, c.spent ? 0 : c.active);
    }
}

TEST_F(EnemyTest, OneShotIsEnoughAndTheOthersFlyOn)
{
    car.Init(3000, 6120, 1, 0);
    // Both shots lie on the same spot inside the car, so only the slot order decides which one is
    // used up: the lower one.
    for (int slot : {2, 5}) {
        player.bullets[slot].x = 3010;
        player.bullets[slot].y = 6130;
        player.bullets[slot].active = 1;
    }
    car.Handle(&player, &bullet);
    EXPECT_EQ(car.alive, 0);
    EXPECT_EQ(player.bullets[2].active, 0);
    EXPECT_EQ(player.bullets[5].active, 1);
}

TEST_F(EnemyTest, HandleEnemiesTestsTheGameWideBulletForEveryCar)
{
    PlaceEnemies();
    // The bullet misses car 0, whose box ends at x 282, and hits car 1, so the miss must not end
    // the search.
    bullet.x = 300;
    bullet.y = 165;
    bullet.active = 1;
    HandleEnemies();
    EXPECT_EQ(enemy[0].alive, 1);
    EXPECT_EQ(enemy[1].alive, 0);
    EXPECT_EQ(bullet.active, 0);
}

struct DrawnSprite {
    int x, y, angle;
    const s_sprite *sprite;
};
// The draw hook is a plain function with no context argument, so the recorded calls have to be
// kept outside the test.
static std::vector<DrawnSprite> enemy_drawn;

static void enemy_recordsprite(int x, int y, const s_sprite *sprite, int angle)
{
    enemy_drawn.push_back({x, y, angle, sprite});
}

TEST_F(EnemyTest, DrawEnemiesDrawsEveryCarInOrderAndWrecksWithTheWreckPicture)
{
    // The hook table is global. It is restored right after drawing, before the ASSERT, which would
    // leave the test early on failure.
    s_drawcalls saved = drawcalls;
    drawcalls.rotatedsprite = enemy_recordsprite;
    enemy_drawn.clear();
    PlaceEnemies();
    enemy[3].alive = 0;
    // A stale angle is planted here; the 180 expected at the end shows that drawing first renews
    // the angle from the step.
    enemy[7].angle = 45;
    scrollx = 100;
    scrolly = 50;
    DrawEnemies();
    drawcalls = saved;
    // The loop indexes enemy_drawn up to ENEMY_COUNT, so a wrong count has to stop the test here.
    ASSERT_EQ(enemy_drawn.size(), (size_t)ENEMY_COUNT);
    for (int i = 0; i < ENEMY_COUNT; i++) {
        SCOPED_TRACE(i);
        // Map position minus scroll minus half of the 32-pixel picture: car 0 at x 250 is drawn at
        // 250 - 100 - 16 = 134.
        EXPECT_EQ(enemy_drawn[i].x, enemyplacement[i][0] - 100 - 16);
        EXPECT_EQ(enemy_drawn[i].y, enemyplacement[i][1] - 50 - 16);
        EXPECT_EQ(enemy_drawn[i].sprite, i == 3 ? &spr_enemydes : &spr_enemy);
    }
    EXPECT_EQ(enemy_drawn[0].angle, 90);  // driving right
    EXPECT_EQ(enemy_drawn[7].angle, 180); // driving down
    EXPECT_EQ(enemy_drawn[8].angle, 270); // driving left
}
