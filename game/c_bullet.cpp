// c_bullet: flight, hit tests and drawing of one bullet, and the table of drawing calls the car, the
// bullets and the story draw through. Depends on the city map (GetTile, scroll position, spr_bullet), the
// story's building hit points and the engine's sprite, bitmap and text calls. Game thread only.
#include "c_bullet.h"

#include <climits>
#include <cmath>

#include "game.h"

// ---- constants ----

static const double BULLET_DEG2RAD = 0.017453292519943295;
static const float BULLET_WORLD_W = 14400.0f;
static const float BULLET_WORLD_H = 7200.0f;

// ---- internal functions ----

static void bullet_drawsprite(int x, int y, const s_sprite *sprite)
{
    ZEB_DrawSprite(x, y, *sprite);
}

static void bullet_drawscaledsprite(int x, int y, int w, int h, const s_sprite *sprite)
{
    ZEB_DrawScaledSprite(x, y, w, h, *sprite);
}

static void bullet_drawrotatedsprite(int x, int y, const s_sprite *sprite, int angle)
{
    ZEB_DrawRotatedSprite(x, y, *sprite, angle);
}

static void bullet_drawscaledbitmap(int x, int y, int w, int h, const s_bitmap *bitmap)
{
    ZEB_DrawScaledBitmap(x, y, w, h, *bitmap);
}

// Texts are passed as an argument, never read as formats.
static void bullet_drawtext(int x, int y, const s_font *font, const char *text)
{
    ZEB_DrawText(x, y, *font, "%s", text);
}

// ---- module state ----

c_bullet bullet;
s_drawcalls drawcalls = {bullet_drawsprite, bullet_drawscaledsprite, bullet_drawrotatedsprite,
                         bullet_drawscaledbitmap, bullet_drawtext};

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
    drawcalls.rotatedsprite(ToPixel(x - scrollx), ToPixel(y - scrolly), &spr_bullet, TruncToInt(angle));
}
