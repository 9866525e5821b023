// statesum: the play state's checksum (statesum.h): FNV-1a, 32 bits, over each value's four little-endian
// bytes in a fixed order, floats by their bits. Game thread only.
#include "statesum.h"

#include <cstring>

#include "c_bullet.h"
#include "c_enemy.h"
#include "c_player.h"
#include "citymap.h"
#include "game.h"
#include "gamepass.h"
#include "input.h"
#include "menurow.h"
#include "pausemenu.h"
#include "storyline.h"

// ---- internal functions ----

static void statesum_int(uint32_t *h, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        *h = (*h ^ ((v >> (8 * i)) & 0xFF)) * 16777619u;
}

static void statesum_float(uint32_t *h, float f)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    statesum_int(h, bits);
}

static void statesum_bullet(uint32_t *h, const c_bullet &b)
{
    const float values[] = {b.x, b.y, b.speed, b.vx, b.vy};
    for (float f : values)
        statesum_float(h, f);
    statesum_int(h, (uint32_t)b.active);
}

// The car's vx and vy are left out: each car step sets them from the speed and the heading before anything
// reads them, so they decide nothing after the pass (and their last bit follows the platform's sine).
static void statesum_car(uint32_t *h)
{
    for (const c_bullet &b : player.bullets)
        statesum_bullet(h, b);
    const float values[] = {player.x, player.y, player.speed, player.angle};
    for (float f : values)
        statesum_float(h, f);
    const int ints[] = {player.bulletnr, player.shotdelay,  player.lives,      player.playtime,
                        player.tile,     player.arrowangle, player.needleangle};
    for (int v : ints)
        statesum_int(h, (uint32_t)v);
}

static void statesum_enemies(uint32_t *h)
{
    for (const c_enemy &e : enemy) {
        const float values[] = {e.x, e.y, e.dx, e.dy, e.spare1};
        for (float f : values)
            statesum_float(h, f);
        const int ints[] = {e.alive, e.spare2, e.angle, e.turncount};
        for (int v : ints)
            statesum_int(h, (uint32_t)v);
    }
}

// ---- public functions ----

uint32_t GameStateSum()
{
    uint32_t h = 2166136261u;
    const int ints[] = {GameScreen(), gameactive, gamesaved,  key,         keytrig,
                        pauze,        wallcrash,  watercrash, level,       currentmission,
                        missionstate, l1bdes,     Bhit,       pauzeselect, pauzestate,
                        delay,        scrollx,    scrolly,    bgsettings,  ZEB_joykey};
    for (int v : ints)
        statesum_int(&h, (uint32_t)v);
    statesum_car(&h);
    statesum_enemies(&h);
    statesum_bullet(&h, bullet);
    return h;
}
