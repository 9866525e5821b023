// c_player: the player's car, its step and its drawing with the gauges. Depends on the key mask, the city
// map (GetTile, scroll position, sprites) and the mission tables. Game thread only.
#include "c_player.h"

#include <climits>
#include <cmath>

#include "citymap.h"
#include "drawcalls.h"
#include "effects.h"
#include "gamemath.h"
#include "storyline.h"
#include "zeb.h"

// ---- constants ----

static const double PLAYER_PI = 3.14159265358979323846;
static const float PLAYER_PROBE_RADIUS = 10.0f;

// ---- module state ----

c_player player;
int pauze;
int wallcrash;
int watercrash;

// ---- internal functions ----

// Adds one step to a counter, stopping at the ends of the int range instead of overflowing.
static int player_step(int value, int delta)
{
    if (delta > 0 && value == INT_MAX)
        return value;
    if (delta < 0 && value == INT_MIN)
        return value;
    return value + delta;
}

static void player_fire(c_player *car)
{
    car->bullets[car->bulletnr].Init(car->x, car->y, 0.0f, -8.0f, car->angle);
    car->bulletnr += 1;
    if (car->bulletnr >= PLAYER_BULLETS)
        car->bulletnr = 0;
    car->shotdelay = 10;
    PlayEffect(EFFECT_SHOT);
}

static void player_aim(c_player *car)
{
    float dx = missionx[currentmission] - car->x;
    float dy = missiony[currentmission] - car->y;
    double degrees = atan2((double)ToPixel(dx), -(double)ToPixel(dy)) * 180 / PLAYER_PI;
    car->arrowangle = (int)degrees;
}

// Moves along one axis unless the new centre touches a wall; a blocked axis costs one health.
static void player_moveaxis(c_player *car, float *coord, float delta)
{
    float saved = *coord;
    *coord = saved + delta;
    int blocked = CheckCollision(car->x, car->y);
    if (blocked) {
        *coord = saved;
        car->lives = player_step(car->lives, -1);
        PlayScrape(car->playtime);
    }
}

// The health bar is 2 pixels per point of health and never drawn with a negative width.
static int player_barwidth(int lives)
{
    if (lives <= 0)
        return 0;
    if (lives >= 1000000000)
        return 2000000000;
    return lives * 2;
}

static void player_drawgauges(const c_player *car)
{
    drawcalls.sprite(0, 858, &spr_KmTeller);
    drawcalls.rotatedsprite(40, 900, &spr_Arrow, car->arrowangle);
    drawcalls.rotatedsprite(0, 858, &spr_Teller, car->needleangle);
    drawcalls.scaledsprite(1700, 25, 200, 25, &spr_livesred);
    drawcalls.scaledsprite(1700, 25, player_barwidth(car->lives), 25, &spr_livesgreen);
    drawcalls.scaledsprite(1700, 740, 133, 309, &spr_vesk);
}

// ---- public functions ----

int CheckCollision(float x, float y)
{
    for (int p = 0; p < 360; p += 45) {
        float ox = sin(p * GAME_DEG2RAD) * PLAYER_PROBE_RADIUS;
        float oy = -cos(p * GAME_DEG2RAD) * PLAYER_PROBE_RADIUS;
        float px = x + ox;
        float py = y + oy;
        int t = GetTile(ToPixel(px), ToPixel(py));
        if (t == TILE_WALL || t == TILE_TARGET)
            return 1;
    }
    return 0;
}

void c_player::Handle()
{
    int held = 0;
    int pressed = 0;
    ZEB_GetKeys(&held, &pressed);
    if (held & ZEB_KEY_LEFT)
        angle -= 2.0;
    if (held & ZEB_KEY_RIGHT)
        angle += 2.0;
    if (held & ZEB_KEY_UP)
        speed += 0.2;
    if (held & ZEB_KEY_DOWN)
        speed -= 0.1;
    if (pressed & ZEB_KEY_ESC)
        pauze = 1;
    if (shotdelay == 0 && (pressed & ZEB_KEY_CTRL))
        player_fire(this);
    if (shotdelay > 0)
        shotdelay -= 1;
    vx = sin(angle * GAME_DEG2RAD) * speed;
    vy = -cos(angle * GAME_DEG2RAD) * speed;
    player_aim(this);
    speed = speed * 0.97;
    needleangle = TruncToInt(fabs(speed * 15.0));
    tile = GetTile(ToPixel(x), ToPixel(y));
    player_moveaxis(this, &x, vx);
    player_moveaxis(this, &y, vy);
    if (lives <= 0) {
        wallcrash = 1;
        PlayEffect(EFFECT_CRASH);
    }
    if (tile == TILE_SLOW)
        speed = speed * 0.95;
    if (tile == TILE_WATER) {
        watercrash = 1;
        PlayEffect(EFFECT_SPLASH);
    }
    playtime = player_step(playtime, 1);
}

void c_player::Draw()
{
    for (int i = 0; i < PLAYER_BULLETS; i++) {
        bullets[i].Draw(angle);
        bullets[i].Move();
    }
    drawcalls.rotatedsprite(ToPixel(x - scrollx - 16), ToPixel(y - scrolly - 16), &spr_player,
                            TruncToInt(angle));
    player_drawgauges(this);
}
