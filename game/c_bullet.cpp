// c_bullet: flight, hit tests and drawing of one bullet. Depends on the city map (GetTile, scroll
// position, spr_bullet) and the story's building hit points. Game thread only.
#include "c_bullet.h"

#include <climits>
#include <cmath>

#include "game.h"

// ---- constants ----

static const double BULLET_DEG2RAD = 0.017453292519943295;
static const float BULLET_WORLD_W = 14400.0f;
static const float BULLET_WORLD_H = 7200.0f;

// ---- module state ----

c_bullet bullet;

// ---- public functions ----

int TruncToInt(double v)
{
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v > -2147483649.0)
        return (int)v;
    return INT_MIN;
}

void c_bullet::Init(float x, float y, float, float, float angle)
{
    speed = 12.0f;
    this->x = x;
    this->y = y;
    active = 1;
    vx = sin(angle * BULLET_DEG2RAD) * speed;
    vy = -cos(angle * BULLET_DEG2RAD) * speed;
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
    if (t == 4) {
        active = 0;
    } else if (t == 12) {
        Bhit = Bhit - 2;
        active = 0;
    }
}

void c_bullet::Draw(float angle)
{
    if (active == 0)
        return;
    ZEB_DrawRotatedSprite(ToPixel(x - scrollx), ToPixel(y - scrolly), spr_bullet, TruncToInt(angle));
}
