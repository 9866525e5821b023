// savegame: "savedata.dat" in the working directory, 98 little-endian 4-byte items (IEEE 754 singles and
// 32-bit two's-complement ints), no header. Writes go to "<name>.tmp" first and are renamed over the old
// file. Reads through stdio; the car and enemy records change only after a whole file has been checked.
// Game thread only.
#include "savegame.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "game.h"
#include "gamepaths.h"

// ---- constants ----

static const char SAVEGAME_NAME[] = "savedata.dat";

// ---- types ----

// Cursors over the 392 bytes; every item is 4 bytes, and the fixed item count bounds every access.
struct s_savewriter {
    unsigned char *bytes;
    int pos;
};

struct s_savereader {
    const unsigned char *bytes;
    int pos;
};

// ---- internal functions ----

static void savegame_putu32(s_savewriter *c, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        c->bytes[c->pos + i] = (unsigned char)(v >> (8 * i));
    c->pos += 4;
}

static uint32_t savegame_getu32(s_savereader *c)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= (uint32_t)c->bytes[c->pos + i] << (8 * i);
    c->pos += 4;
    return v;
}

static void savegame_putfloat(s_savewriter *c, float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    savegame_putu32(c, v);
}

static void savegame_putint(s_savewriter *c, int i) { savegame_putu32(c, (uint32_t)i); }

// Reads a float and clears *finite when it is an infinity or NaN.
static float savegame_getfloat(s_savereader *c, int *finite)
{
    uint32_t v = savegame_getu32(c);
    float f;
    memcpy(&f, &v, 4);
    if (!std::isfinite(f))
        *finite = 0;
    return f;
}

static int savegame_getint(s_savereader *c)
{
    uint32_t v = savegame_getu32(c);
    int i;
    memcpy(&i, &v, 4);
    return i;
}

static void savegame_putenemy(s_savewriter *c, const c_enemy *e)
{
    savegame_putfloat(c, e->x);
    savegame_putfloat(c, e->y);
    savegame_putfloat(c, e->dx);
    savegame_putfloat(c, e->dy);
    savegame_putfloat(c, e->spare1);
    savegame_putint(c, e->alive);
    savegame_putint(c, e->spare2);
    savegame_putint(c, e->angle);
    savegame_putint(c, e->turncount);
}

static void savegame_getenemy(s_savereader *c, c_enemy *e, int *finite)
{
    e->x = savegame_getfloat(c, finite);
    e->y = savegame_getfloat(c, finite);
    e->dx = savegame_getfloat(c, finite);
    e->dy = savegame_getfloat(c, finite);
    e->spare1 = savegame_getfloat(c, finite);
    e->alive = savegame_getint(c);
    e->spare2 = savegame_getint(c);
    e->angle = savegame_getint(c);
    e->turncount = savegame_getint(c);
}

// Writes the whole buffer to path and forces it to the disk. 1 on success; 0 when the file cannot be
// created; -1 when it was created but not completely written. errno tells why.
static int savegame_writefile(const char *path, const unsigned char *bytes, int size)
{
    FILE *f = fopen(path, "wb");
    if (!f)
        return 0;
    int ok = fwrite(bytes, 1, size, f) == (size_t)size;
    ok = ok && fflush(f) == 0;
    ok = ok && fsync(fileno(f)) == 0;
    int reason = errno;
    ok = (fclose(f) == 0) && ok;
    if (!ok && errno == 0)
        errno = reason;
    return ok ? 1 : -1;
}

// ---- public functions ----

void NewGame()
{
    player.x = GAME_HOSPITALX;
    player.y = GAME_HOSPITALY;
    player.vx = 0.0f;
    player.vy = 0.0f;
    player.speed = 0.0f;
    player.angle = 360.0f;
    player.playtime = 0;
    player.lives = 100;
    player.bulletnr = 0;
    PlaceEnemies();
}

void SaveSettingsToMemory(unsigned char out[SAVEGAME_SIZE])
{
    s_savewriter c = {out, 0};
    savegame_putfloat(&c, player.x);
    savegame_putfloat(&c, player.y);
    savegame_putfloat(&c, player.vx);
    savegame_putfloat(&c, player.vy);
    savegame_putfloat(&c, player.speed);
    savegame_putfloat(&c, player.angle);
    savegame_putint(&c, player.playtime);
    savegame_putint(&c, player.lives);
    for (int i = 0; i < ENEMY_COUNT; i++)
        savegame_putenemy(&c, &enemy[i]);
}

int LoadSettingsFromMemory(const char *name, const unsigned char *bytes, size_t size)
{
    if (size < (size_t)SAVEGAME_SIZE) {
        _dbg_printf("%s: only %zu of %d bytes, starting a new game\n", name, size, SAVEGAME_SIZE);
        NewGame();
        return 0;
    }
    s_savereader c = {bytes, 0};
    int finite = 1;
    c_player car = player;
    car.x = savegame_getfloat(&c, &finite);
    car.y = savegame_getfloat(&c, &finite);
    car.vx = savegame_getfloat(&c, &finite);
    car.vy = savegame_getfloat(&c, &finite);
    car.speed = savegame_getfloat(&c, &finite);
    car.angle = savegame_getfloat(&c, &finite);
    car.playtime = savegame_getint(&c);
    car.lives = savegame_getint(&c);
    c_enemy cars[ENEMY_COUNT];
    for (int i = 0; i < ENEMY_COUNT; i++)
        savegame_getenemy(&c, &cars[i], &finite);
    if (!finite) {
        _dbg_printf("%s: holds a number that is not finite, starting a new game\n", name);
        NewGame();
        return 0;
    }
    player = car;
    memcpy(enemy, cars, sizeof(cars));
    return 1;
}

int SetSettingsFile(const char *path)
{
    unsigned char bytes[SAVEGAME_SIZE];
    char temp[1024];
    SaveSettingsToMemory(bytes);
    if (snprintf(temp, sizeof(temp), "%s.tmp", path) >= (int)sizeof(temp)) {
        _dbg_printf("%s: cannot be saved: the name is too long\n", path);
        return 0;
    }
    errno = 0;
    int written = savegame_writefile(temp, bytes, SAVEGAME_SIZE);
    if (written == 1 && rename(temp, path) == 0)
        return 1;
    _dbg_printf("%s: cannot be saved (%s), the previous saved game is kept\n", path, strerror(errno));
    // Only a temporary file this call created is removed.
    if (written != 0)
        remove(temp);
    return 0;
}

void LoadSettingsFile(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f) {
        _dbg_printf("%s: cannot be opened (%s), starting a new game\n", path, strerror(errno));
        NewGame();
        return;
    }
    unsigned char bytes[SAVEGAME_SIZE];
    size_t got = fread(bytes, 1, SAVEGAME_SIZE, f);
    int failed = ferror(f);
    fclose(f);
    if (failed) {
        _dbg_printf("%s: cannot be read, starting a new game\n", path);
        NewGame();
        return;
    }
    LoadSettingsFromMemory(path, bytes, got);
}

int SetSettings() { return SetSettingsFile(gamepaths_savefile(SAVEGAME_NAME, 1)); }

void LoadSettings() { LoadSettingsFile(gamepaths_savefile(SAVEGAME_NAME, 0)); }
