// savegame: "savedata.dat" where the saved game's place puts it, 98 little-endian 4-byte items (IEEE 754
// singles and 32-bit two's-complement ints), no header. Each write goes to a temporary file of its own
// beside the file, created exclusively and synced, then renamed over the old file, and the new entry made
// durable where the platform needs a step of its own (the folder synced on Linux, the browser storage synced
// in a page); the write holds corewrite's guard, so an end by signal waits for it. Reads take only a regular
// file, never through a link and never waiting; the car and enemy records change only after a whole file
// has been checked against the ranges in savegame.h. The file services are the engine's (filesys.h). Game
// thread only.
#include "savegame.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "c_enemy.h"
#include "c_player.h"
#include "corebytes.h"
#include "coredebug.h"
#include "corewrite.h"
#include "filesys.h"
#include "gamemath.h"

// ---- constants ----

static const char SAVEGAME_NAME[] = "savedata.dat";

// ---- module state ----

static int (*savegame_redirectsave)(const unsigned char *record) = nullptr;
static int (*savegame_redirectload)(unsigned char *record) = nullptr;
static void (*savegame_loadtap)(const unsigned char *record) = nullptr;
static const char *(*savegame_place)(const char *name, int create) = nullptr;

static int savegame_loadoutcome = SAVELOAD_LOADED;
static char savegame_failure[96]; // the last failed save's reason for the save page; empty after a save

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

// The reason of a failed save as the save page shows it: the game's capitals.
static void savegame_fail(const char *why)
{
    snprintf(savegame_failure, sizeof savegame_failure, "%s", why);
    for (char *c = savegame_failure; *c; c++)
        if (*c >= 'a' && *c <= 'z')
            *c = (char)(*c - 'a' + 'A');
}

static void savegame_putu32(s_savewriter *c, uint32_t v)
{
    zeb_putle32(c->bytes + c->pos, v);
    c->pos += 4;
}

static uint32_t savegame_getu32(s_savereader *c)
{
    uint32_t v = zeb_le32(c->bytes + c->pos);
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

static float savegame_getfloat(s_savereader *c)
{
    uint32_t v = savegame_getu32(c);
    float f;
    memcpy(&f, &v, 4);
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

static void savegame_getenemy(s_savereader *c, c_enemy *e)
{
    e->x = savegame_getfloat(c);
    e->y = savegame_getfloat(c);
    e->dx = savegame_getfloat(c);
    e->dy = savegame_getfloat(c);
    e->spare1 = savegame_getfloat(c);
    e->alive = savegame_getint(c);
    e->spare2 = savegame_getint(c);
    e->angle = savegame_getint(c);
    e->turncount = savegame_getint(c);
}

// The first field outside its range, as "<owner> <field> is <value>, outside <lo>..<hi>"; empty while every
// field checked so far is in range.
struct s_savecheck {
    char why[160];
};

static void savegame_checkfloat(s_savecheck *c, const char *owner, const char *field, float v, float lo,
                                float hi)
{
    if (c->why[0] || (v >= lo && v <= hi)) // NaN fails both comparisons
        return;
    if (lo == hi)
        snprintf(c->why, sizeof(c->why), "%s %s is %.9g, not %.9g", owner, field, v, lo);
    else
        snprintf(c->why, sizeof(c->why), "%s %s is %.9g, outside %.9g..%.9g", owner, field, v, lo, hi);
}

static void savegame_checkint(s_savecheck *c, const char *owner, const char *field, int v, int lo, int hi)
{
    if (c->why[0] || (v >= lo && v <= hi))
        return;
    if (lo == hi)
        snprintf(c->why, sizeof(c->why), "%s %s is %d, not %d", owner, field, v, lo);
    else
        snprintf(c->why, sizeof(c->why), "%s %s is %d, outside %d..%d", owner, field, v, lo, hi);
}

static void savegame_checkcar(s_savecheck *c, const c_player *car)
{
    savegame_checkfloat(c, "car", "x", car->x, -SAVEGAME_CARLIMIT, SAVEGAME_CARLIMIT);
    savegame_checkfloat(c, "car", "y", car->y, -SAVEGAME_CARLIMIT, SAVEGAME_CARLIMIT);
    savegame_checkfloat(c, "car", "vx", car->vx, -SAVEGAME_STEPLIMIT, SAVEGAME_STEPLIMIT);
    savegame_checkfloat(c, "car", "vy", car->vy, -SAVEGAME_STEPLIMIT, SAVEGAME_STEPLIMIT);
    savegame_checkfloat(c, "car", "speed", car->speed, SAVEGAME_SPEEDMIN, SAVEGAME_SPEEDMAX);
    savegame_checkfloat(c, "car", "angle", car->angle, -SAVEGAME_ANGLELIMIT, SAVEGAME_ANGLELIMIT);
    savegame_checkint(c, "car", "playtime", car->playtime, 0, INT_MAX);
    savegame_checkint(c, "car", "lives", car->lives, INT_MIN, SAVEGAME_LIVESMAX);
}

static void savegame_checkenemy(s_savecheck *c, int i, const c_enemy *e)
{
    char owner[16];
    snprintf(owner, sizeof(owner), "enemy %d", i);
    savegame_checkfloat(c, owner, "x", e->x, -SAVEGAME_ENEMYLIMIT, SAVEGAME_ENEMYLIMIT);
    savegame_checkfloat(c, owner, "y", e->y, -SAVEGAME_ENEMYLIMIT, SAVEGAME_ENEMYLIMIT);
    int unit = (fabsf(e->dx) == 1.0f && e->dy == 0.0f) || (e->dx == 0.0f && fabsf(e->dy) == 1.0f);
    if (!c->why[0] && !unit) {
        snprintf(c->why, sizeof(c->why),
                 "%s step is (%.9g, %.9g), not one of (1, 0), (-1, 0), (0, 1), (0, -1)", owner, e->dx, e->dy);
    }
    savegame_checkfloat(c, owner, "spare1", e->spare1, 1.0f, 1.0f);
    savegame_checkint(c, owner, "alive", e->alive, 0, 1);
    savegame_checkint(c, owner, "spare2", e->spare2, 0, 0);
    if (!c->why[0] && (e->angle < 0 || e->angle > 270 || e->angle % 90 != 0))
        snprintf(c->why, sizeof(c->why), "%s angle is %d, not 0, 90, 180 or 270", owner, e->angle);
    savegame_checkint(c, owner, "turncount", e->turncount, 0, INT_MAX);
}

// Holds the folder of path under its lock while this copy of the game uses it; says once for a folder
// that another copy holds it too.
static void savegame_claimfolder(const char *path)
{
    if (!filesys_claimfolder(path))
        return;
    _dbg_beginline();
    _dbg_printf("%s: another copy of the game keeps its saved game here too; the game saved last is the "
                "one kept\n",
                path);
}

// The save itself: a temporary file of its own, synced, renamed over path, the folder synced. 1 on
// success; 0 after printing one line, with only the temporary file this save made removed.
static int savegame_replace(const char *path, const unsigned char *bytes)
{
    int error = 0;
    int written = filesys_savefile(path, bytes, SAVEGAME_SIZE, &error);
    if (written == FILESYS_NAMETOOLONG) {
        _dbg_beginline();
        _dbg_printf("%s: cannot be saved: the name is too long\n", path);
        savegame_fail("the folder's name is too long");
        return 0;
    }
    if (written == FILESYS_WRITTEN) {
        const char *why = filesys_makedurable(path);
        if (!why)
            return 1;
        _dbg_beginline();
        _dbg_printf("%s: saved, but its directory cannot be forced to the disk (%s)\n", path, why);
        savegame_fail(why);
        return 0;
    }
    _dbg_beginline();
    _dbg_printf("%s: cannot be saved (%s), the previous saved game is kept\n", path, filesys_reason(error));
    savegame_fail(filesys_reason(error));
    return 0;
}

// Reads path into bytes (SAVEGAME_SIZE + 1 of room) and takes them: 1; else 0 after one line, with a new
// game started.
static int savegame_readfile(const char *path, unsigned char *bytes)
{
    savegame_loadoutcome = SAVELOAD_UNREADABLE;
    if (!path) {
        NewGame();
        return 0;
    }
    savegame_claimfolder(path);
    int error = 0;
    int got = filesys_readfile(path, 0, bytes, SAVEGAME_SIZE + 1, &error);
    if (got == FILESYS_UNOPENED) {
        if (error == ENOENT)
            savegame_loadoutcome = SAVELOAD_NONE;
        _dbg_beginline();
        _dbg_printf("%s: cannot be opened (%s), starting a new game\n", path, filesys_reason(error));
        NewGame();
        return 0;
    }
    if (got < 0) {
        _dbg_beginline();
        _dbg_printf("%s: cannot be read, starting a new game\n", path);
        NewGame();
        return 0;
    }
    int taken = LoadSettingsFromMemory(path, bytes, (size_t)got);
    savegame_loadoutcome = taken ? SAVELOAD_LOADED : SAVELOAD_DAMAGED;
    return taken;
}

// The saved game's path where the place puts it; "savedata.dat" itself without one.
static const char *savegame_path(int create)
{
    return savegame_place ? savegame_place(SAVEGAME_NAME, create) : SAVEGAME_NAME;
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
    if (size != (size_t)SAVEGAME_SIZE) {
        _dbg_beginline();
        if (size < (size_t)SAVEGAME_SIZE)
            _dbg_printf("%s: only %zu of %d bytes, starting a new game\n", name, size, SAVEGAME_SIZE);
        else
            _dbg_printf("%s: longer than %d bytes, starting a new game\n", name, SAVEGAME_SIZE);
        NewGame();
        return 0;
    }
    s_savereader c = {bytes, 0};
    c_player car = player;
    car.x = savegame_getfloat(&c);
    car.y = savegame_getfloat(&c);
    car.vx = savegame_getfloat(&c);
    car.vy = savegame_getfloat(&c);
    car.speed = savegame_getfloat(&c);
    car.angle = savegame_getfloat(&c);
    car.playtime = savegame_getint(&c);
    car.lives = savegame_getint(&c);
    c_enemy cars[ENEMY_COUNT];
    for (int i = 0; i < ENEMY_COUNT; i++)
        savegame_getenemy(&c, &cars[i]);
    s_savecheck check = {};
    savegame_checkcar(&check, &car);
    for (int i = 0; i < ENEMY_COUNT; i++)
        savegame_checkenemy(&check, i, &cars[i]);
    if (check.why[0]) {
        _dbg_beginline();
        _dbg_printf("%s: %s, starting a new game\n", name, check.why);
        NewGame();
        return 0;
    }
    player = car;
    memcpy(enemy, cars, sizeof(cars));
    return 1;
}

int SetSettingsFile(const char *path)
{
    savegame_failure[0] = 0;
    if (!path) {
        savegame_fail("the save folder cannot be used"); // its place has printed why
        return 0;
    }
    unsigned char bytes[SAVEGAME_SIZE];
    SaveSettingsToMemory(bytes);
    savegame_claimfolder(path);
    corewrite_begin();
    int saved = savegame_replace(path, bytes);
    corewrite_end();
    return saved;
}

int LoadSettingsFile(const char *path)
{
    unsigned char bytes[SAVEGAME_SIZE + 1]; // one more, to tell a longer file
    return savegame_readfile(path, bytes);
}

void SavePlace(const char *(*place)(const char *name, int create)) { savegame_place = place; }

void SaveRedirect(int (*save)(const unsigned char *record), int (*load)(unsigned char *record))
{
    savegame_redirectsave = save;
    savegame_redirectload = load;
}

int SetSettings()
{
    if (savegame_redirectsave) {
        unsigned char record[SAVEGAME_SIZE];
        SaveSettingsToMemory(record);
        savegame_failure[0] = 0;
        return savegame_redirectsave(record);
    }
    return SetSettingsFile(savegame_path(1));
}

void LoadSettings()
{
    if (savegame_redirectload) {
        unsigned char record[SAVEGAME_SIZE];
        savegame_loadoutcome = SAVELOAD_NONE;
        if (!savegame_redirectload(record))
            NewGame();
        else if (LoadSettingsFromMemory("the recording's saved game", record, SAVEGAME_SIZE))
            savegame_loadoutcome = SAVELOAD_LOADED;
        else
            savegame_loadoutcome = SAVELOAD_DAMAGED;
        return;
    }
    unsigned char bytes[SAVEGAME_SIZE + 1];
    int taken = savegame_readfile(savegame_path(0), bytes);
    if (savegame_loadtap)
        savegame_loadtap(taken ? bytes : nullptr);
}

void SaveLoadTap(void (*fn)(const unsigned char *record)) { savegame_loadtap = fn; }

int LastLoadOutcome() { return savegame_loadoutcome; }

const char *LastSaveFailure() { return savegame_failure; }
