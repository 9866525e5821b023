// gamepaths: the resource root and the saved game's place, chosen once at start-up from the working
// directory and the program's own path. Paths are only joined and passed to stat, mkdir and the file
// system; nothing is run. Paths that do not fit GAMEPATHS_MAX count as absent.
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

// The installed resource root for exepath into out; 0 when the path does not fit.
static int gamepaths_installedroot(const char *exepath, char *out)
{
    const char *slash = strrchr(exepath, '/');
    if (!slash)
        return 0;
    int n = snprintf(out, GAMEPATHS_MAX, "%.*s/%s", (int)(slash - exepath), exepath, KAZPI_RESFROMBIN);
    return n > 0 && n < GAMEPATHS_MAX;
}

// The user's data directory: $XDG_DATA_HOME when it is absolute, else ~/.local/share.
static int gamepaths_datahome(char *out)
{
    const char *xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return snprintf(out, GAMEPATHS_MAX, "%s", xdg) < GAMEPATHS_MAX;
    const char *home = getenv("HOME");
    if (!home || home[0] != '/') {
        struct passwd *user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    return home && snprintf(out, GAMEPATHS_MAX, "%s/.local/share", home) < GAMEPATHS_MAX;
}

// Makes every missing folder of path, user-only as the data directory's folders are.
static void gamepaths_makedirs(char *path)
{
    for (char *p = path + 1;; p++) {
        if (*p != '/' && *p != 0)
            continue;
        char end = *p;
        *p = 0;
        if (mkdir(path, 0700) != 0 && errno != EEXIST)
            _dbg_printf("%s: cannot be made (%s)\n", path, strerror(errno));
        *p = end;
        if (!end)
            return;
    }
}

// ---- public functions ----

int gamepaths_find(const char *exepath)
{
    snprintf(gamepaths_root, GAMEPATHS_MAX, "res");
    gamepaths_installed = 0;
    if (gamepaths_isdir("res"))
        return 1;
    char root[GAMEPATHS_MAX];
    if (exepath && gamepaths_installedroot(exepath, root) && gamepaths_isdir(root)) {
        memcpy(gamepaths_root, root, sizeof root);
        gamepaths_installed = 1;
        return 1;
    }
    char cwd[GAMEPATHS_MAX];
    if (!getcwd(cwd, sizeof cwd))
        snprintf(cwd, sizeof cwd, ".");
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
    char dir[GAMEPATHS_MAX];
    if (!gamepaths_installed || !gamepaths_datahome(dir) ||
        strlen(dir) + strlen("/kazpi/") + strlen(name) >= GAMEPATHS_MAX)
        return name;
    strcat(dir, "/kazpi");
    if (create)
        gamepaths_makedirs(dir);
    snprintf(gamepaths_savebuffer, GAMEPATHS_MAX, "%s/%s", dir, name);
    return gamepaths_savebuffer;
}
