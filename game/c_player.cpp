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

static const float PLAYER_PROBE_RADIUS = 10.0f;
// Below half a pixel per frame the car is at rest to the eye; friction alone never takes the speed to zero.
static const float PLAYER_RESTSPEED = 0.5f;

// ---- types ----

// The collision probes' offsets from the car's centre, every 45 degrees from up, clockwise.
struct s_probes {
    float ox[8], oy[8];
};

// ---- module state ----

c_player player;
int pauze;
int wallcrash;
int watercrash;

// ---- internal functions ----

// The probes' offsets, sin and cos taken in double precision and each offset stored as a float.
static const s_probes &player_probes()
{
    static const s_probes probes = [] {
        s_probes p;
        for (int i = 0; i < 8; i++) {
            double s, c;
            HeadingSinCos(i * 45, &s, &c);
            p.ox[i] = (float)(s * PLAYER_PROBE_RADIUS);
            p.oy[i] = (float)(-c * PLAYER_PROBE_RADIUS);
        }
        return p;
    }();
    return probes;
}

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
    car->arrowangle = ArrowDegrees(ToPixel(dx), ToPixel(dy));
}

// Moves along one axis unless the new centre touches a wall. A blocked axis costs one health while the car
// pushes (throttle held) or still moves visibly; a car at rest against the wall pays nothing.
static void player_moveaxis(c_player *car, float *coord, float delta, int pushing)
{
    float saved = *coord;
    *coord = saved + delta;
    int blocked = CheckCollision(car->x, car->y);
    if (!blocked)
        return;
    *coord = saved;
    if (pushing || fabsf(car->speed) >= PLAYER_RESTSPEED) {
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
    const s_probes &probes = player_probes();
    for (int i = 0; i < 8; i++) {
        float px = x + probes.ox[i];
        float py = y + probes.oy[i];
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
    double s, c;
    HeadingSinCos(angle, &s, &c);
    vx = s * speed;
    vy = -c * speed;
    player_aim(this);
    speed = speed * 0.97;
    needleangle = TruncToInt(fabs(speed * 15.0));
    tile = GetTile(ToPixel(x), ToPixel(y));
    int pushing = held & (ZEB_KEY_UP | ZEB_KEY_DOWN);
    player_moveaxis(this, &x, vx, pushing);
    player_moveaxis(this, &y, vy, pushing);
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
