// gamepaths: the resource root and the saved game's place, chosen once at start-up from the working
// directory and the program's own path. Paths are only joined and passed to stat, mkdir and the file
// system; nothing is run. Resource paths that do not fit GAMEPATHS_MAX count as absent; a data folder that
// does not fit, cannot be made or is not the user's own leaves the saved game without a place, said in one
// line.
#include "gamepaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "coredebug.h"

// ---- constants ----

// The resource root must fit the file system's mount path (1024 bytes) with room for the names inside it.
static const int GAMEPATHS_MAX = 900;
// The mark the project's resource generation leaves in res/ (scripts/make-res.sh).
static const char GAMEPATHS_MARK[] = "res/.generated";
// Every picture the title screen, the game and the end screen load, as the generator names them.
static const char *const GAMEPATHS_PICTURES[] = {
    "arrow.tga",
    "background1.tga",
    "background1_hd.tga",
    "background2.tga",
    "background2_hd.tga",
    "black.tga",
    "buildingred.tga",
    "bullet.tga",
    "cartop1.tga",
    "cartop2.tga",
    "cartop2des.tga",
    "characters.tga",
    "crash.tga",
    "dotg.tga",
    "dotr.tga",
    "finish.tga",
    "font_heat.tga",
    "font_kaz.tga",
    "halogreen.tga",
    "halored.tga",
    "kmteller.tga",
    "level1building100.tga",
    "level1building50.tga",
    "livesbalkgreen.tga",
    "livesbalkred.tga",
    "logo.tga",
    "menu_kaz.tga",
    "minimap.tga",
    "missiondialog.tga",
    "teller.tga",
    "title.tga",
    "watercrash.tga",
};
// From the program's folder to the installed resources, set by the build from the install layout.
#ifndef KAZPI_RESFROMBIN
#define KAZPI_RESFROMBIN "../share/kazpi/res"
#endif

// ---- module state ----

static char gamepaths_root[GAMEPATHS_MAX] = "res";
static int gamepaths_installed = 0;
static char gamepaths_savebuffer[GAMEPATHS_MAX];

// ---- internal functions ----

static int gamepaths_isdir(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

static int gamepaths_isfile(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The first picture the game needs that the working directory's res/ lacks; null when it holds them all.
static const char *gamepaths_missingpicture()
{
    for (const char *name : GAMEPATHS_PICTURES) {
        char path[GAMEPATHS_MAX];
        snprintf(path, sizeof path, "res/%s", name);
        if (!gamepaths_isfile(path))
            return name;
    }
    return nullptr;
}

// The installed resource root for exepath into out; 0 when the path does not fit.
static int gamepaths_installedroot(const char *exepath, char *out)
{
    const char *slash = strrchr(exepath, '/');
    if (!slash)
        return 0;
    int n = snprintf(out, GAMEPATHS_MAX, "%.*s/%s", (int)(slash - exepath), exepath, KAZPI_RESFROMBIN);
    return n > 0 && n < GAMEPATHS_MAX;
}

// The user's data directory into out: $XDG_DATA_HOME when it is absolute, else ~/.local/share. Null, or
// why the directory cannot be named.
static const char *gamepaths_datahome(char *out)
{
    const char *xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return snprintf(out, GAMEPATHS_MAX, "%s", xdg) < GAMEPATHS_MAX ? nullptr
                                                                       : "XDG_DATA_HOME is too long";
    const char *home = getenv("HOME");
    if (!home || home[0] != '/') {
        struct passwd *user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return "no home folder is known (HOME is not an absolute path and the user has no passwd entry)";
    return snprintf(out, GAMEPATHS_MAX, "%s/.local/share", home) < GAMEPATHS_MAX
               ? nullptr
               : "the home folder's path is too long";
}

// Makes every missing folder of path, user-only as the data directory's folders are. 0 after printing one
// line naming the first folder that cannot be made and why.
static int gamepaths_makedirs(char *path)
{
    for (char *p = path + 1;; p++) {
        if (*p != '/' && *p != 0)
            continue;
        char end = *p;
        *p = 0;
        int made = mkdir(path, 0700) == 0;
        int reason = errno == EEXIST ? ENOTDIR : errno; // what stands there is not a folder
        made = made || gamepaths_isdir(path);
        if (!made) {
            _dbg_beginline();
            _dbg_printf("%s: cannot be made (%s), the game cannot be saved\n", path, strerror(reason));
        }
        *p = end;
        if (!made)
            return 0;
        if (!end)
            return 1;
    }
}

// Why the data folder at path may not hold the saved game (a link, another user's, writable by others);
// null when it is the user's own or does not exist yet.
static const char *gamepaths_distrust(const char *path)
{
    struct stat info;
    if (lstat(path, &info) != 0)
        return nullptr;
    if (S_ISLNK(info.st_mode))
        return "it is a link";
    if (!S_ISDIR(info.st_mode))
        return "it is not a folder";
    if (info.st_uid != geteuid())
        return "it belongs to another user";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "its group or other users may write into it";
    return nullptr;
}

// The working directory's res/ is the game's own when the generation left its mark there or it holds
// every picture the game needs. 1 to take it; 0 to look further; -1 after printing one line: it is the
// game's but lacks a picture.
static int gamepaths_ownres()
{
    if (!gamepaths_isdir("res"))
        return 0;
    const char *missing = gamepaths_missingpicture();
    if (!missing)
        return 1;
    if (!gamepaths_isfile(GAMEPATHS_MARK))
        return 0;
    _dbg_beginline();
    _dbg_printf("kazpi: the game's resources in res/ lack %s; run \"make res\" again\n", missing);
    return -1;
}

// ---- public functions ----

int gamepaths_find(const char *exepath)
{
    snprintf(gamepaths_root, GAMEPATHS_MAX, "res");
    gamepaths_installed = 0;
    int own = gamepaths_ownres();
    if (own != 0)
        return own > 0;
    char root[GAMEPATHS_MAX];
    if (exepath && gamepaths_installedroot(exepath, root) && gamepaths_isdir(root)) {
        memcpy(gamepaths_root, root, sizeof root);
        gamepaths_installed = 1;
        return 1;
    }
    char cwd[GAMEPATHS_MAX];
    if (!getcwd(cwd, sizeof cwd))
        snprintf(cwd, sizeof cwd, ".");
    _dbg_beginline();
    _dbg_printf("kazpi: no game resources in %s/res or %s; run \"make res\" in the source tree, or install "
                "the game\n",
                cwd, exepath && gamepaths_installedroot(exepath, root) ? root : "the installed tree");
    return 0;
}

int gamepaths_init()
{
    char exe[GAMEPATHS_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = 0;
    return gamepaths_find(n > 0 && n < (ssize_t)sizeof exe - 1 ? exe : nullptr);
}

const char *gamepaths_resroot() { return gamepaths_root; }

const char *gamepaths_savefile(const char *name, int create)
{
    if (!gamepaths_installed)
        return name;
    char dir[GAMEPATHS_MAX];
    const char *why = gamepaths_datahome(dir);
    if (!why && strlen(dir) + strlen("/kazpi/") + strlen(name) >= GAMEPATHS_MAX)
        why = "the data folder's path is too long";
    if (why) {
        _dbg_beginline();
        _dbg_printf("kazpi: the saved game has no place: %s\n", why);
        return nullptr;
    }
    strcat(dir, "/kazpi");
    // What already stands there is judged before anything is made, and the folder made is judged again.
    if (create && !gamepaths_distrust(dir) && !gamepaths_makedirs(dir))
        return nullptr;
    why = gamepaths_distrust(dir);
    if (why) {
        _dbg_beginline();
        _dbg_printf("%s: not used for the saved game: %s\n", dir, why);
        return nullptr;
    }
    snprintf(gamepaths_savebuffer, GAMEPATHS_MAX, "%s/%s", dir, name);
    return gamepaths_savebuffer;
}
