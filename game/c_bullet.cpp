// c_bullet: flight, hit tests and drawing of one bullet. Depends on the city map (GetTile, scroll position,
// spr_bullet), the story's building hit points and the drawing calls. Game thread only.
#include "c_bullet.h"

#include <cmath>

#include "citymap.h"
#include "drawcalls.h"
#include "effects.h"
#include "gamemath.h"
#include "storyline.h"

// ---- constants ----

static const float BULLET_WORLD_W = (float)WORLD_WIDTH;
static const float BULLET_WORLD_H = (float)WORLD_HEIGHT;

// ---- module state ----

c_bullet bullet;

// ---- public functions ----

void c_bullet::Init(float x, float y, float, float, float angle)
{
    speed = 12.0f;
    this->x = x;
    this->y = y;
    active = 1;
    double s, c;
    HeadingSinCos(angle, &s, &c);
    vx = s * speed;
    vy = -c * speed;
}

void c_bullet::Move()
{
    if (active == 0)
        return;
    x = x + vx;
    y = y + vy;
    if (x <= 0)
        active = 0;
    if (x >= BULLET_WORLD_W)
        active = 0;
    if (y >= BULLET_WORLD_H)
        active = 0;
    if (y <= 0)
        active = 0;
    // A NaN position fails every bound above; it is spent here rather than looked up.
    if (std::isnan(x) || std::isnan(y))
        active = 0;
    if (active == 0)
        return;
    int t = GetTile(ToPixel(x), ToPixel(y));
    if (t == TILE_WALL) {
        active = 0;
    } else if (t == TILE_TARGET) {
        Bhit = Bhit - 2;
        active = 0;
        PlayBuildingHit(Bhit);
    }
}

void c_bullet::Draw(float angle)
{
    if (active == 0)
        return;
    drawcalls.rotatedsprite(ToPixel(x - scrollx), ToPixel(y - scrolly), &spr_bullet, TruncToInt(angle));
}
