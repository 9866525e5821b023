// c_enemy: the ten enemy cars, their marker probe, drawing, collision tests and movement. Depends on the
// city map (GetTile, scroll position, sprites), the player's car and the bullets. Game thread only.
#include "c_enemy.h"

#include <climits>
#include <cmath>

#include "c_bullet.h"
#include "c_player.h"
#include "citymap.h"
#include "drawcalls.h"
#include "effects.h"
#include "gamemath.h"
#include "zeb.h"

// ---- constants ----

static const double ENEMY_RING_RADIUS = 10.0;
static const int ENEMY_HALFSIZE = 16; // the car's picture is placed 16 pixels left of and above it

// Direction (dx, dy) a car takes at marker k = tile - 19, for k = 1..8.
static const float enemy_turn[9][2] = {
    {0, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0},
};

// ---- types ----

// Offsets of the marker ring's eight points, clockwise from straight up.
struct s_ring {
    float ox[8], oy[8];
};

// ---- module state ----

c_enemy enemy[ENEMY_COUNT];

const int enemyplacement[ENEMY_COUNT][4] = {
    {250, 165, 1, 0},   {300, 165, 1, 0},   {1750, 6120, 1, 0}, {3100, 6120, 1, 0},  {3400, 6120, 1, 0},
    {4300, 6120, 1, 0}, {1750, 5205, 1, 0}, {5595, 2705, 0, 1}, {8200, 4925, -1, 0}, {8800, 4925, -1, 0},
};

// ---- internal functions ----

// The ring's offsets, sin and cos taken in double precision and each result stored as a float.
static const s_ring &enemy_ring()
{
    static const s_ring ring = [] {
        s_ring r;
        for (int i = 0; i < 8; i++) {
            double s, c;
            HeadingSinCos(i * 45, &s, &c);
            r.ox[i] = (float)(s * ENEMY_RING_RADIUS);
            r.oy[i] = (float)(-c * ENEMY_RING_RADIUS);
        }
        return r;
    }();
    return ring;
}

// Whether the car's box at its position overlaps the box of sprite at (x, y).
static int enemy_touches(const c_enemy *car, float x, float y, s_sprite sprite)
{
    return ZEB_CheckSpriteCollision(ToPixel(car->x), ToPixel(car->y), spr_enemy, ToPixel(x), ToPixel(y),
                                    sprite);
}

// A hit wrecks the car and spends the bullet.
static void enemy_testbullet(c_enemy *car, c_bullet *shot)
{
    if (!enemy_touches(car, shot->x, shot->y, spr_bullet))
        return;
    car->alive = 0;
    shot->active = 0;
    PlayEffect(EFFECT_ENEMYWRECK);
}

// ---- public functions ----

int CheckECollision(float x, float y)
{
    const s_ring &ring = enemy_ring();
    for (int i = 0; i < 8; i++) {
        int tile = GetTile(ToPixel(x + ring.ox[i]), ToPixel(y + ring.oy[i]));
        if (tile >= TILE_MARKER_FIRST && tile <= TILE_MARKER_LAST)
            return tile - (TILE_MARKER_FIRST - 1);
    }
    return 0;
}

void c_enemy::Init(int x, int y, int dx, int dy)
{
    this->x = (float)x;
    this->y = (float)y;
    this->dx = (float)dx;
    this->dy = (float)dy;
    angle = 0;
    spare2 = 0;
    alive = 1;
    turncount = 0;
    spare1 = 1.0f;
}

void c_enemy::SetAngle()
{
    if (dy == 1.0f)
        angle = 180;
    if (dy == -1.0f)
        angle = 0;
    if (dx == 1.0f)
        angle = 90;
    if (dx == -1.0f)
        angle = 270;
}

void c_enemy::Draw()
{
    SetAngle();
    int sx = ToPixel(x - scrollx - ENEMY_HALFSIZE);
    int sy = ToPixel(y - scrolly - ENEMY_HALFSIZE);
    drawcalls.rotatedsprite(sx, sy, alive ? &spr_enemy : &spr_enemydes, angle);
}

void c_enemy::Drive()
{
    if (CheckECollision(x + dx, y) == 0) {
        x += dx;
        turncount = 0;
    }
    if (CheckECollision(x, y + dy) == 0) {
        y += dy;
        turncount = 0;
    }
    // Odd markers are read one step ahead along x, even ones one step ahead along y.
    for (int k = 1; k <= 8; k++) {
        int found = (k & 1) ? CheckECollision(x + dx, y) : CheckECollision(x, y + dy);
        if (found != k)
            continue;
        if (turncount < INT_MAX)
            turncount++;
        if (turncount >= ENEMY_TURNSTEPS) {
            dx = enemy_turn[k][0];
            dy = enemy_turn[k][1];
        }
        x += dx;
        y += dy;
    }
}

void c_enemy::Handle(c_player *player, c_bullet *bullet)
{
    if (!alive)
        return;
    enemy_testbullet(this, bullet);
    int shots = (int)(sizeof(player->bullets) / sizeof(player->bullets[0]));
    for (int i = 0; i < shots && alive; i++) {
        if (player->bullets[i].active)
            enemy_testbullet(this, &player->bullets[i]);
    }
    if (enemy_touches(this, player->x, player->y, spr_player)) {
        alive = 0;
        PlayEffect(EFFECT_ENEMYWRECK);
    }
    Drive();
}

void PlaceEnemies()
{
    for (int i = 0; i < ENEMY_COUNT; i++) {
        const int *p = enemyplacement[i];
        enemy[i].Init(p[0], p[1], p[2], p[3]);
    }
}

void DrawEnemies()
{
    for (int i = 0; i < ENEMY_COUNT; i++)
        enemy[i].Draw();
}

void HandleEnemies()
{
    for (int i = 0; i < ENEMY_COUNT; i++)
        enemy[i].Handle(&player, &bullet);
}
