// gamepaths: the resource root and the saved game's place, chosen once at start-up from the working
// directory and the program's own path. Paths are only joined and passed to the engine's file services
// (filesys.h); nothing is run. Resource paths that do not fit GAMEPATHS_MAX count as absent; a data folder
// that does not fit, cannot be made or is not the user's own leaves the saved game without a place, said in
// one line.
#include "gamepaths.h"

#include <cstdio>
#include <cstring>

#include "coredebug.h"
#include "filesys.h"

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
static int gamepaths_insource = 0; // a development build reads the source tree's res/ and saves there
static char gamepaths_savebuffer[GAMEPATHS_MAX];
static const char *gamepaths_program = "kazpi"; // the name that starts each line

// ---- internal functions ----

// 1 when path names a regular file, or a folder (links followed).
static int gamepaths_isfile(const char *path)
{
    int error = 0;
    return filesys_kind(path, 1, &error) == FILESYS_FILE;
}

static int gamepaths_isfolder(const char *path)
{
    int error = 0;
    return filesys_kind(path, 1, &error) == FILESYS_FOLDER;
}

// The first picture the game needs that the resource root lacks; null when it holds them all.
static const char *gamepaths_missingpicture(const char *root)
{
    for (const char *name : GAMEPATHS_PICTURES) {
        char path[GAMEPATHS_MAX];
        if (snprintf(path, sizeof path, "%s/%s", root, name) >= (int)sizeof path || !gamepaths_isfile(path))
            return name;
    }
    return nullptr;
}

// 1 when the resources stand beside the program (Windows' zip): its player gets a player's advice.
static int gamepaths_zipped() { return strcmp(KAZPI_RESFROMBIN, "res") == 0; }

// A res/ beside the program itself (a player's unpacked folder, as on Windows) is the game's own as the
// working directory's is: 0 after one line when it lacks a picture, else 1. An installed tree elsewhere is
// taken as it is.
static int gamepaths_besideprogram(const char *root)
{
    if (!gamepaths_zipped())
        return 1;
    const char *missing = gamepaths_missingpicture(root);
    if (!missing)
        return 1;
    _dbg_beginline();
    _dbg_printf("%s: the game's resources in %s lack %s; unpack or install the game again\n",
                gamepaths_program, root, missing);
    return 0;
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
        int error = filesys_makefolder(path);
        if (error) {
            _dbg_beginline();
            _dbg_printf("%s: cannot be made (%s), the game cannot be saved\n", path, filesys_reason(error));
        }
        *p = end;
        if (error)
            return 0;
        if (!end)
            return 1;
    }
}

// The res/ of folder (ending in '/', or "" for the working directory) is the game's own when the generation
// left its mark there or it holds every picture the game needs. 1 to take it; 0 to look further; -1 after
// printing one line: it is the game's but lacks a picture.
static int gamepaths_ownres(const char *folder)
{
    char res[GAMEPATHS_MAX], mark[GAMEPATHS_MAX];
    snprintf(res, sizeof res, "%sres", folder);
    snprintf(mark, sizeof mark, "%s%s", folder, GAMEPATHS_MARK);
    if (!gamepaths_isfolder(res))
        return 0;
    const char *missing = gamepaths_missingpicture(res);
    if (!missing)
        return 1;
    if (!gamepaths_isfile(mark))
        return 0;
    _dbg_beginline();
    _dbg_printf("%s: the game's resources in %s/ lack %s; run \"make res\" again\n", gamepaths_program, res,
                missing);
    return -1;
}

// A development build knows the folders it was built in and from (the build's KAZPI_BUILDDIR and
// KAZPI_SOURCEDIR): started as the program of that build folder, it takes the source tree's res/ as make
// run does. An installed or copied program lives elsewhere and never looks there. As gamepaths_ownres.
static int gamepaths_sourceres(const char *exepath)
{
#if defined(KAZPI_BUILDDIR) && defined(KAZPI_SOURCEDIR)
    const char *slash = exepath ? strrchr(exepath, '/') : nullptr;
    size_t folder = slash ? (size_t)(slash - exepath) : 0;
    if (!slash || folder != strlen(KAZPI_BUILDDIR) || strncmp(exepath, KAZPI_BUILDDIR, folder) != 0)
        return 0;
    int own = gamepaths_ownres(KAZPI_SOURCEDIR "/");
    if (own > 0) {
        snprintf(gamepaths_root, GAMEPATHS_MAX, "%s/res", KAZPI_SOURCEDIR);
        gamepaths_insource = 1;
    }
    return own;
#else
    return 0;
#endif
}

// The one line for resources found nowhere: the places looked at (a folder once), and what to do about it.
static void gamepaths_saynone(const char *cwd, const char *installed)
{
    char here[GAMEPATHS_MAX + 8];
    snprintf(here, sizeof here, "%s/res", cwd);
    const char *advice = gamepaths_zipped() ? "unzip the whole folder, res\\ beside kazpi.exe"
                                            : "run \"make res\" in the source tree, or install the game";
    _dbg_beginline();
    if (strcmp(here, installed) == 0)
        _dbg_printf("%s: no game resources in %s; %s\n", gamepaths_program, here, advice);
    else
        _dbg_printf("%s: no game resources in %s or %s; %s\n", gamepaths_program, here, installed, advice);
}

// ---- public functions ----

void gamepaths_setprogram(const char *name) { gamepaths_program = name; }

int gamepaths_find(const char *exepath)
{
    snprintf(gamepaths_root, GAMEPATHS_MAX, "res");
    gamepaths_installed = gamepaths_insource = 0;
    int own = gamepaths_ownres("");
    if (own == 0)
        own = gamepaths_sourceres(exepath);
    if (own != 0)
        return own > 0;
    char root[GAMEPATHS_MAX];
    if (exepath && gamepaths_installedroot(exepath, root) && gamepaths_isfolder(root)) {
        if (!gamepaths_besideprogram(root))
            return 0;
        memcpy(gamepaths_root, root, sizeof root);
        gamepaths_installed = 1;
        return 1;
    }
    char cwd[GAMEPATHS_MAX];
    if (filesys_workfolder(cwd, sizeof cwd) != 0)
        snprintf(cwd, sizeof cwd, ".");
    gamepaths_saynone(cwd, exepath && gamepaths_installedroot(exepath, root) ? root : "the installed tree");
    return 0;
}

int gamepaths_init()
{
    char exe[GAMEPATHS_MAX];
    int error = filesys_programpath(exe, sizeof exe);
    if (error != FILESYS_TOOLONG)
        return gamepaths_find(error == 0 ? exe : nullptr);
    // The resources beside a program whose path cannot be named cannot be found either.
    int own = gamepaths_ownres("");
    if (own != 0)
        return own > 0;
    _dbg_beginline();
    _dbg_printf(
        "kazpi: the game's folder cannot be used: %s; move the game to a folder with a shorter path\n",
        filesys_reason(error));
    return 0;
}

const char *gamepaths_resroot() { return gamepaths_root; }

void gamepaths_startup(s_gamestartup *startup)
{
    startup->resroot = gamepaths_root;
    startup->saveplace = gamepaths_savefile;
}

const char *gamepaths_savefile(const char *name, int create)
{
#if defined(KAZPI_SOURCEDIR)
    if (gamepaths_insource) {
        snprintf(gamepaths_savebuffer, GAMEPATHS_MAX, "%s/%s", KAZPI_SOURCEDIR, name);
        return gamepaths_savebuffer;
    }
#endif
    if (!gamepaths_installed)
        return name;
    char dir[GAMEPATHS_MAX];
    const char *why = filesys_datahome(dir, sizeof dir);
    if (!why && strlen(dir) + strlen("/kazpi/") + strlen(name) >= GAMEPATHS_MAX)
        why = "the data folder's path is too long";
    if (why) {
        _dbg_beginline();
        _dbg_printf("%s: the saved game has no place: %s\n", gamepaths_program, why);
        return nullptr;
    }
    strcat(dir, dir[strlen(dir) - 1] == '/' ? "kazpi" : "/kazpi"); // the data folder may be "/"
    // What already stands there is judged before anything is made, and the folder made is judged again.
    if (create && !filesys_distrust(dir) && !gamepaths_makedirs(dir))
        return nullptr;
    why = filesys_distrust(dir);
    if (why) {
        _dbg_beginline();
        _dbg_printf("%s: not used for the saved game: %s\n", dir, why);
        return nullptr;
    }
    snprintf(gamepaths_savebuffer, GAMEPATHS_MAX, "%s/%s", dir, name);
    return gamepaths_savebuffer;
}
