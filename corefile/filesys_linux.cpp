// filesys_linux: the Linux file services of filesys.h beside filesys_posix.cpp: the program's path from
// /proc/self/exe, the data folder from $XDG_DATA_HOME, $HOME or the passwd entry, the folder's lock as
// flock on the folder held open, and the folder synced after a rename. Start-up thread, then the game
// thread.
#include "filesys.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- module state ----

// The folder of the last claim, held open, and whether this copy holds its lock.
static int filesys_folderfd = -1;
static int filesys_folderlocked = 0;

// ---- internal functions ----

// The folder part of path (before the last "/", else ".") into dir; 0 when it does not fit.
static int filesys_folderof(const char *path, char dir[FILESYS_TEMPMAX])
{
    const char *slash = strrchr(path, '/');
    size_t len = slash ? (size_t)(slash - path) : 1;
    if (slash && len == 0)
        len = 1; // a file in "/"
    if (len >= (size_t)FILESYS_TEMPMAX) {
        errno = ENAMETOOLONG;
        return 0;
    }
    memcpy(dir, slash ? path : ".", len);
    dir[len] = 0;
    return 1;
}

// The length of folder without its closing slashes ("/" keeps none, so "/" joined with "/x" is "/x").
static int filesys_trimmed(const char *folder)
{
    int n = (int)strlen(folder);
    while (n > 0 && folder[n - 1] == '/')
        n--;
    return n;
}

// ---- public functions ----

int filesys_programpath(char *out, int size)
{
    ssize_t n = readlink("/proc/self/exe", out, (size_t)size - 1);
    out[n > 0 && n < (ssize_t)size - 1 ? n : 0] = 0;
    if (n <= 0)
        return errno;
    return n < (ssize_t)size - 1 ? 0 : FILESYS_TOOLONG;
}

const char *filesys_datahome(char *out, int size)
{
    const char *xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        int n = filesys_trimmed(xdg);
        return snprintf(out, (size_t)size, "%.*s", n ? n : 1, xdg) < size ? nullptr
                                                                          : "XDG_DATA_HOME is too long";
    }
    const char *home = getenv("HOME");
    if (!home || home[0] != '/') {
        struct passwd *user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return "no home folder is known (HOME is not an absolute path and the user has no passwd entry)";
    return snprintf(out, (size_t)size, "%.*s/.local/share", filesys_trimmed(home), home) < size
               ? nullptr
               : "the home folder's path is too long";
}

int filesys_claimfolder(const char *path)
{
    char dir[FILESYS_TEMPMAX];
    struct stat now, held;
    if (!filesys_folderof(path, dir) || stat(dir, &now) != 0)
        return 0;
    if (filesys_folderfd >= 0 && fstat(filesys_folderfd, &held) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
        if (!filesys_folderlocked)
            filesys_folderlocked = flock(filesys_folderfd, LOCK_EX | LOCK_NB) == 0;
        return 0;
    }
    if (filesys_folderfd >= 0)
        close(filesys_folderfd);
    filesys_folderfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    filesys_folderlocked = filesys_folderfd >= 0 && flock(filesys_folderfd, LOCK_EX | LOCK_NB) == 0;
    return filesys_folderfd >= 0 && !filesys_folderlocked && errno == EWOULDBLOCK;
}

const char *filesys_makedurable(const char *path)
{
    char dir[FILESYS_TEMPMAX];
    if (!filesys_folderof(path, dir))
        return strerror(errno);
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return strerror(errno);
    int ok = fsync(fd) == 0;
    int reason = errno;
    close(fd);
    return ok ? nullptr : strerror(reason);
}

// Every file stands on the disk from the start.
void filesys_awaitfile(const char *path) {}
