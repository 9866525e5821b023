// savefile_posix: the POSIX file calls of the save's platform file (savefile.h) that Linux and a browser
// page share: what a path names, the working folder, making and judging the save's folder, reading a save
// with O_NOFOLLOW | O_NONBLOCK, writing one through O_EXCL, fsync and rename, and the recordings' files.
// The calls that differ (the program's path, the data folder, the lock, the durable step) are in
// savefile_linux.cpp and savefile_web.cpp. Reasons are strerror's texts.
#include "savefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// ---- constants ----

static const int SAVEFILE_TEMPMAX = 1024;  // a saved game's path with its temporary suffix
static const int SAVEFILE_TEMPTRIES = 100; // temporary names drawn before a save gives up

// ---- internal functions ----

// Eight hex digits no other save is likely to draw: random where the system gives randomness, else from
// the process number and a count.
static unsigned int savefile_tempsuffix()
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
static int savefile_createtemp(const char *path, char temp[SAVEFILE_TEMPMAX])
{
    for (int i = 0; i < SAVEFILE_TEMPTRIES; i++) {
        if (snprintf(temp, SAVEFILE_TEMPMAX, "%s.tmp.%08x", path, savefile_tempsuffix()) >=
            SAVEFILE_TEMPMAX) {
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
static int savefile_writefile(int fd, const unsigned char *bytes, int size)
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

// What path names, links followed; -1 with errno set when it cannot be looked at.
static int savefile_kind(const char *path)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return -1;
    return S_ISDIR(info.st_mode) ? SAVEFILE_FOLDER : S_ISREG(info.st_mode) ? SAVEFILE_FILE : SAVEFILE_OTHER;
}

// Reads up to size bytes of fd; the count, or -1 when a read fails.
static int savefile_readall(int fd, unsigned char *bytes, int size)
{
    int got = 0;
    while (got < size) {
        ssize_t n = read(fd, bytes + got, (size_t)(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += (int)n;
    }
    return got;
}

// The last name of path, with the folder before it in dir ("." when there is none, "/" for the root); null
// when the folder does not fit dir.
static const char *savefile_splitname(const char *path, char dir[SAVEFILE_TEMPMAX])
{
    const char *slash = strrchr(path, '/');
    if (!slash) {
        snprintf(dir, SAVEFILE_TEMPMAX, ".");
        return path;
    }
    int length = slash == path ? 1 : (int)(slash - path);
    if (length >= SAVEFILE_TEMPMAX)
        return nullptr;
    snprintf(dir, SAVEFILE_TEMPMAX, "%.*s", length, path);
    return slash + 1;
}

// ---- public functions: the program and its resources ----

int savefile_workfolder(char *out, int size) { return getcwd(out, (size_t)size) != nullptr; }

int savefile_isfolder(const char *path) { return savefile_kind(path) == SAVEFILE_FOLDER; }

int savefile_isfile(const char *path) { return savefile_kind(path) == SAVEFILE_FILE; }

// ---- public functions: the settings file ----

int savefile_configpath(char *out, int size)
{
    const char *config = getenv("XDG_CONFIG_HOME");
    const char *home = getenv("HOME");
    int length;
    // XDG base directories count only when absolute.
    if (config && config[0] == '/')
        length = snprintf(out, (size_t)size, "%s/kazpi/kazpi.conf", config);
    else if (home && home[0])
        length = snprintf(out, (size_t)size, "%s/.config/kazpi/kazpi.conf", home);
    else
        return 0;
    return length > 0 && length < size;
}

const char *savefile_configplace()
{
    return "$XDG_CONFIG_HOME/kazpi/kazpi.conf (~/.config/kazpi/kazpi.conf)";
}

// ---- public functions: the save's folder ----

const char *savefile_makefolder(const char *path)
{
    if (mkdir(path, 0700) == 0)
        return nullptr;
    int reason = errno == EEXIST ? ENOTDIR : errno; // what stands there is not a folder
    return savefile_isfolder(path) ? nullptr : strerror(reason);
}

const char *savefile_distrust(const char *path)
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

// ---- public functions: reading and writing a save ----

int savefile_read(const char *path, unsigned char *bytes, int size, const char **why)
{
    // Neither a link nor a file that blocks its reader (a FIFO, a device) is taken.
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = strerror(errno);
        return SAVEFILE_UNOPENED;
    }
    struct stat info;
    int got = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? savefile_readall(fd, bytes, size) : -1;
    close(fd);
    return got < 0 ? SAVEFILE_UNREAD : got;
}

int savefile_replace(const char *path, const unsigned char *bytes, int size, const char **why)
{
    char temp[SAVEFILE_TEMPMAX];
    int fd = savefile_createtemp(path, temp);
    if (fd < 0 && errno == ENAMETOOLONG)
        return SAVEFILE_NAMETOOLONG;
    if (fd >= 0 && savefile_writefile(fd, bytes, size) && rename(temp, path) == 0)
        return SAVEFILE_WRITTEN;
    int reason = errno;
    if (fd >= 0)
        unlink(temp);
    *why = strerror(reason);
    return SAVEFILE_UNWRITTEN;
}

// ---- public functions: the recordings' files ----

const char *savefile_listfolder(const char *path, void (*take)(const char *name, int kind, void *user),
                                void *user)
{
    DIR *folder = opendir(path);
    if (!folder)
        return strerror(errno);
    const char *why = nullptr;
    while (dirent *entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        char entrypath[PATH_MAX]; // a longer path cannot be looked at
        int n = snprintf(entrypath, sizeof entrypath, "%s/%s", path, entry->d_name);
        int kind = n < (int)sizeof entrypath ? savefile_kind(entrypath) : (errno = ENAMETOOLONG, -1);
        if (kind < 0) {
            why = strerror(errno);
            break;
        }
        take(entry->d_name, kind, user);
    }
    closedir(folder);
    return why;
}

int savefile_linkleaves(const char *root, const char *path)
{
    struct stat info;
    char rootreal[PATH_MAX], target[PATH_MAX];
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode))
        return 0;
    if (!realpath(root, rootreal) || !realpath(path, target))
        return 1;
    size_t n = strlen(rootreal);
    int inside = strncmp(target, rootreal, n) == 0 && (target[n] == 0 || target[n] == '/' || n == 1);
    return !inside;
}

const char *savefile_canwrite(const char *path)
{
    return access(path, W_OK | X_OK) == 0 ? nullptr : strerror(errno);
}

const char *savefile_canreplace(const char *path)
{
    struct stat info;
    if (lstat(path, &info) != 0)
        return errno == ENOENT ? nullptr : strerror(errno);
    if (S_ISREG(info.st_mode))
        return nullptr;
    return S_ISDIR(info.st_mode)   ? "it is a folder"
           : S_ISLNK(info.st_mode) ? "it is a link"
                                   : "it is not a regular file";
}

int savefile_samename(const char *a, const char *b)
{
    char dirA[SAVEFILE_TEMPMAX], dirB[SAVEFILE_TEMPMAX];
    const char *nameA = savefile_splitname(a, dirA), *nameB = savefile_splitname(b, dirB);
    struct stat infoA, infoB;
    return nameA && nameB && strcmp(nameA, nameB) == 0 && stat(dirA, &infoA) == 0 &&
           stat(dirB, &infoB) == 0 && infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

int savefile_removestale(const char *path, int seconds)
{
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode) || time(nullptr) - info.st_mtime <= seconds)
        return 0;
    return unlink(path) == 0;
}
