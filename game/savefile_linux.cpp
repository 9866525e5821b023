// savefile_linux: the Linux calls of the save's platform file (savefile.h) beside savefile_posix.cpp: the
// program's path from /proc/self/exe, the data folder from $XDG_DATA_HOME, $HOME or the passwd entry, the
// folder's lock as flock on the folder held open, and the folder synced after a save.
#include "savefile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- constants ----

static const int SAVEFILE_TEMPMAX = 1024; // a saved game's folder path

// ---- module state ----

// The folder of the last save or load, held open, and whether this copy holds its lock.
static int savefile_folderfd = -1;
static int savefile_folderlocked = 0;

// ---- internal functions ----

// The folder part of path (before the last "/", else ".") into dir; 0 when it does not fit.
static int savefile_folderof(const char *path, char dir[SAVEFILE_TEMPMAX])
{
    const char *slash = strrchr(path, '/');
    size_t len = slash ? (size_t)(slash - path) : 1;
    if (slash && len == 0)
        len = 1; // a file in "/"
    if (len >= SAVEFILE_TEMPMAX) {
        errno = ENAMETOOLONG;
        return 0;
    }
    memcpy(dir, slash ? path : ".", len);
    dir[len] = 0;
    return 1;
}

// ---- public functions ----

int savefile_programpath(char *out, int size)
{
    ssize_t n = readlink("/proc/self/exe", out, (size_t)size - 1);
    out[n > 0 ? n : 0] = 0;
    return n > 0 && n < (ssize_t)size - 1;
}

const char *savefile_datahome(char *out, int size)
{
    const char *xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return snprintf(out, (size_t)size, "%s", xdg) < size ? nullptr : "XDG_DATA_HOME is too long";
    const char *home = getenv("HOME");
    if (!home || home[0] != '/') {
        struct passwd *user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return "no home folder is known (HOME is not an absolute path and the user has no passwd entry)";
    return snprintf(out, (size_t)size, "%s/.local/share", home) < size ? nullptr
                                                                       : "the home folder's path is too long";
}

int savefile_claimfolder(const char *path)
{
    char dir[SAVEFILE_TEMPMAX];
    struct stat now, held;
    if (!savefile_folderof(path, dir) || stat(dir, &now) != 0)
        return 0;
    if (savefile_folderfd >= 0 && fstat(savefile_folderfd, &held) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
        if (!savefile_folderlocked)
            savefile_folderlocked = flock(savefile_folderfd, LOCK_EX | LOCK_NB) == 0;
        return 0;
    }
    if (savefile_folderfd >= 0)
        close(savefile_folderfd);
    savefile_folderfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    savefile_folderlocked = savefile_folderfd >= 0 && flock(savefile_folderfd, LOCK_EX | LOCK_NB) == 0;
    return savefile_folderfd >= 0 && !savefile_folderlocked && errno == EWOULDBLOCK;
}

const char *savefile_makedurable(const char *path)
{
    char dir[SAVEFILE_TEMPMAX];
    if (!savefile_folderof(path, dir))
        return strerror(errno);
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return strerror(errno);
    int ok = fsync(fd) == 0;
    int reason = errno;
    close(fd);
    return ok ? nullptr : strerror(reason);
}
