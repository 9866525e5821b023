// gamepaths: the resource root and the saved game's place, chosen once at start-up from the working
// directory and the program's own path. Paths are only joined and passed to the platform's file calls
// (savefile.h); nothing is run. Resource paths that do not fit GAMEPATHS_MAX count as absent; a data folder
// that does not fit, cannot be made or is not the user's own leaves the saved game without a place, said in
// one line.
#include "gamepaths.h"

#include <cstdio>
#include <cstring>

#include "coredebug.h"
#include "savefile.h"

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
static const char *gamepaths_program = "kazpi"; // the name that starts each line

// ---- internal functions ----

// The first picture the game needs that the working directory's res/ lacks; null when it holds them all.
static const char *gamepaths_missingpicture()
{
    for (const char *name : GAMEPATHS_PICTURES) {
        char path[GAMEPATHS_MAX];
        snprintf(path, sizeof path, "res/%s", name);
        if (!savefile_isfile(path))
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

// Makes every missing folder of path, user-only as the data directory's folders are. 0 after printing one
// line naming the first folder that cannot be made and why.
static int gamepaths_makedirs(char *path)
{
    for (char *p = path + 1;; p++) {
        if (*p != '/' && *p != 0)
            continue;
        char end = *p;
        *p = 0;
        const char *why = savefile_makefolder(path);
        if (why) {
            _dbg_beginline();
            _dbg_printf("%s: cannot be made (%s), the game cannot be saved\n", path, why);
        }
        *p = end;
        if (why)
            return 0;
        if (!end)
            return 1;
    }
}

// The working directory's res/ is the game's own when the generation left its mark there or it holds
// every picture the game needs. 1 to take it; 0 to look further; -1 after printing one line: it is the
// game's but lacks a picture.
static int gamepaths_ownres()
{
    if (!savefile_isfolder("res"))
        return 0;
    const char *missing = gamepaths_missingpicture();
    if (!missing)
        return 1;
    if (!savefile_isfile(GAMEPATHS_MARK))
        return 0;
    _dbg_beginline();
    _dbg_printf("%s: the game's resources in res/ lack %s; run \"make res\" again\n", gamepaths_program,
                missing);
    return -1;
}

// ---- public functions ----

void gamepaths_setprogram(const char *name) { gamepaths_program = name; }

int gamepaths_find(const char *exepath)
{
    snprintf(gamepaths_root, GAMEPATHS_MAX, "res");
    gamepaths_installed = 0;
    int own = gamepaths_ownres();
    if (own != 0)
        return own > 0;
    char root[GAMEPATHS_MAX];
    if (exepath && gamepaths_installedroot(exepath, root) && savefile_isfolder(root)) {
        memcpy(gamepaths_root, root, sizeof root);
        gamepaths_installed = 1;
        return 1;
    }
    char cwd[GAMEPATHS_MAX];
    if (!savefile_workfolder(cwd, sizeof cwd))
        snprintf(cwd, sizeof cwd, ".");
    _dbg_beginline();
    _dbg_printf("%s: no game resources in %s/res or %s; run \"make res\" in the source tree, or install "
                "the game\n",
                gamepaths_program, cwd,
                exepath && gamepaths_installedroot(exepath, root) ? root : "the installed tree");
    return 0;
}

int gamepaths_init()
{
    char exe[GAMEPATHS_MAX];
    return gamepaths_find(savefile_programpath(exe, sizeof exe) ? exe : nullptr);
}

const char *gamepaths_resroot() { return gamepaths_root; }

const char *gamepaths_savefile(const char *name, int create)
{
    if (!gamepaths_installed)
        return name;
    char dir[GAMEPATHS_MAX];
    const char *why = savefile_datahome(dir, sizeof dir);
    if (!why && strlen(dir) + strlen("/kazpi/") + strlen(name) >= GAMEPATHS_MAX)
        why = "the data folder's path is too long";
    if (why) {
        _dbg_beginline();
        _dbg_printf("%s: the saved game has no place: %s\n", gamepaths_program, why);
        return nullptr;
    }
    strcat(dir, "/kazpi");
    // What already stands there is judged before anything is made, and the folder made is judged again.
    if (create && !savefile_distrust(dir) && !gamepaths_makedirs(dir))
        return nullptr;
    why = savefile_distrust(dir);
    if (why) {
        _dbg_beginline();
        _dbg_printf("%s: not used for the saved game: %s\n", dir, why);
        return nullptr;
    }
    snprintf(gamepaths_savebuffer, GAMEPATHS_MAX, "%s/%s", dir, name);
    return gamepaths_savebuffer;
}
