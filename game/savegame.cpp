// savegame: "savedata.dat" in the working directory, 98 little-endian 4-byte items (IEEE 754 singles and
// 32-bit two's-complement ints), no header. Each write goes to a temporary file of its own beside the file,
// created exclusively and synced, then renamed over the old file, and the directory is synced; the write
// holds corewrite's guard, so an end by signal waits for it. Reads take only a regular file, never through
// a link and never waiting; the car and enemy records change only after a whole file has been checked
// against the ranges in savegame.h. Game thread only.
#include "savegame.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "c_enemy.h"
#include "c_player.h"
#include "corebytes.h"
#include "coredebug.h"
#include "corewrite.h"
#include "gamemath.h"
#include "gamepaths.h"

// ---- constants ----

static const char SAVEGAME_NAME[] = "savedata.dat";
static const int SAVEGAME_PATHMAX = 1024;  // a saved game's path with its temporary suffix
static const int SAVEGAME_TEMPTRIES = 100; // temporary names drawn before a save gives up

// ---- module state ----

static int (*savegame_redirectsave)(const unsigned char *record) = nullptr;
static int (*savegame_redirectload)(unsigned char *record) = nullptr;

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

// ---- module state ----

// The folder of the last save or load, held open, and whether this copy holds its lock.
static int savegame_folderfd = -1;
static int savegame_folderlocked = 0;

// ---- internal functions ----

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

// The folder part of path (before the last "/", else ".") into dir; 0 when it does not fit.
static int savegame_folderof(const char *path, char dir[SAVEGAME_PATHMAX])
{
    const char *slash = strrchr(path, '/');
    size_t len = slash ? (size_t)(slash - path) : 1;
    if (slash && len == 0)
        len = 1; // a file in "/"
    if (len >= SAVEGAME_PATHMAX) {
        errno = ENAMETOOLONG;
        return 0;
    }
    memcpy(dir, slash ? path : ".", len);
    dir[len] = 0;
    return 1;
}

// Holds the folder of path open under an advisory lock while this copy of the game uses it. A copy that
// finds the lock taken says so once for that folder and goes on: each save stands complete on its own.
static void savegame_claimfolder(const char *path)
{
    char dir[SAVEGAME_PATHMAX];
    struct stat now, held;
    if (!savegame_folderof(path, dir) || stat(dir, &now) != 0)
        return;
    if (savegame_folderfd >= 0 && fstat(savegame_folderfd, &held) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
        if (!savegame_folderlocked)
            savegame_folderlocked = flock(savegame_folderfd, LOCK_EX | LOCK_NB) == 0;
        return;
    }
    if (savegame_folderfd >= 0)
        close(savegame_folderfd);
    savegame_folderfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    savegame_folderlocked = savegame_folderfd >= 0 && flock(savegame_folderfd, LOCK_EX | LOCK_NB) == 0;
    if (savegame_folderfd >= 0 && !savegame_folderlocked && errno == EWOULDBLOCK) {
        _dbg_beginline();
        _dbg_printf("%s: another copy of the game keeps its saved game here too; the game saved last is the "
                    "one kept\n",
                    path);
    }
}

// Eight hex digits no other save is likely to draw: random where the system gives randomness, else from
// the process number and a count.
static unsigned int savegame_tempsuffix()
{
    static unsigned int count = 0;
    unsigned int r;
    if (getentropy(&r, sizeof r) != 0)
        r = ((unsigned int)getpid() << 12) ^ ++count;
    return r;
}

// Creates this save's own temporary file "<path>.tmp.<8 hex digits>" beside path: created exclusively and
// never through a link, so a name another save holds is never opened; another name is drawn instead. The
// descriptor, or -1 with errno set (ENAMETOOLONG when the name does not fit temp).
static int savegame_createtemp(const char *path, char temp[SAVEGAME_PATHMAX])
{
    for (int i = 0; i < SAVEGAME_TEMPTRIES; i++) {
        if (snprintf(temp, SAVEGAME_PATHMAX, "%s.tmp.%08x", path, savegame_tempsuffix()) >=
            SAVEGAME_PATHMAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes the whole buffer to fd, forces it to the disk and closes fd. 1 on success, else 0 with errno
// telling why.
static int savegame_writefile(int fd, const unsigned char *bytes, int size)
{
    errno = 0;
    int done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += (int)n;
    }
    if (done < size && errno == 0)
        errno = ENOSPC;
    int ok = done == size && fsync(fd) == 0;
    int reason = errno;
    ok = (close(fd) == 0) && ok;
    if (!ok && reason != 0)
        errno = reason;
    return ok;
}

// Forces the directory entry of path (in its folder) to the disk.
static int savegame_syncdir(const char *path)
{
    char dir[SAVEGAME_PATHMAX];
    if (!savegame_folderof(path, dir))
        return 0;
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int ok = fsync(fd) == 0;
    int reason = errno;
    close(fd);
    errno = reason;
    return ok;
}

// The save itself: a temporary file of its own, synced, renamed over path, the folder synced. 1 on
// success; 0 after printing one line, with only the temporary file this save made removed.
static int savegame_replace(const char *path, const unsigned char *bytes)
{
    char temp[SAVEGAME_PATHMAX];
    int fd = savegame_createtemp(path, temp);
    if (fd < 0 && errno == ENAMETOOLONG) {
        _dbg_beginline();
        _dbg_printf("%s: cannot be saved: the name is too long\n", path);
        return 0;
    }
    if (fd >= 0 && savegame_writefile(fd, bytes, SAVEGAME_SIZE) && rename(temp, path) == 0) {
        if (savegame_syncdir(path))
            return 1;
        _dbg_beginline();
        _dbg_printf("%s: saved, but its directory cannot be forced to the disk (%s)\n", path,
                    strerror(errno));
        return 0;
    }
    int reason = errno;
    if (fd >= 0)
        unlink(temp);
    _dbg_beginline();
    _dbg_printf("%s: cannot be saved (%s), the previous saved game is kept\n", path, strerror(reason));
    return 0;
}

// Reads up to size bytes of fd; the count, or -1 when a read fails.
static ssize_t savegame_readall(int fd, unsigned char *bytes, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += (size_t)n;
    }
    return (ssize_t)got;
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
    if (!path)
        return 0; // the place of the saved game has printed why there is none
    unsigned char bytes[SAVEGAME_SIZE];
    SaveSettingsToMemory(bytes);
    savegame_claimfolder(path);
    corewrite_begin();
    int saved = savegame_replace(path, bytes);
    corewrite_end();
    return saved;
}

void LoadSettingsFile(const char *path)
{
    if (!path) {
        NewGame();
        return;
    }
    savegame_claimfolder(path);
    // Neither a link nor a file that blocks its reader (a FIFO, a device) is taken.
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        _dbg_beginline();
        _dbg_printf("%s: cannot be opened (%s), starting a new game\n", path, strerror(errno));
        NewGame();
        return;
    }
    unsigned char bytes[SAVEGAME_SIZE + 1]; // one more, to tell a longer file
    struct stat info;
    ssize_t got =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? savegame_readall(fd, bytes, sizeof bytes) : -1;
    close(fd);
    if (got < 0) {
        _dbg_beginline();
        _dbg_printf("%s: cannot be read, starting a new game\n", path);
        NewGame();
        return;
    }
    LoadSettingsFromMemory(path, bytes, (size_t)got);
}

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
        return savegame_redirectsave(record);
    }
    return SetSettingsFile(gamepaths_savefile(SAVEGAME_NAME, 1));
}

void LoadSettings()
{
    if (savegame_redirectload) {
        unsigned char record[SAVEGAME_SIZE];
        if (savegame_redirectload(record))
            LoadSettingsFromMemory("the recording's saved game", record, SAVEGAME_SIZE);
        else
            NewGame();
        return;
    }
    LoadSettingsFile(gamepaths_savefile(SAVEGAME_NAME, 0));
}
