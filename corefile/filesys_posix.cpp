// filesys_posix: the platform's file services (filesys.h) that Linux and a browser page share, on POSIX:
// what a path names, the working folder, the settings place, making and judging a folder, the listing and
// the resource tree's scan (each folder entered once by device and inode, links followed only while they
// resolve inside the root), reading through O_NONBLOCK (O_NOFOLLOW where links are refused), writing
// through O_EXCL | O_NOFOLLOW, fsync and rename. The program's path, the data folder, the lock and the
// durable step are filesys_linux.cpp's and filesys_web.cpp's. Start-up thread, then the game thread.
#include "filesys.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// ---- types ----

struct s_scanfolder {
    dev_t dev;
    ino_t ino;
};

// ---- module state ----

// One scan's folders so far, and the root as resolved ("" when it cannot be).
static s_scanfolder filesys_folders[FILESYS_SCANFOLDERS];
static int filesys_numfolders = 0;
static char filesys_rootreal[PATH_MAX];

// ---- internal functions ----

static int filesys_fd(void *file) { return (int)(intptr_t)file - 1; }

static void *filesys_handle(int fd) { return (void *)(intptr_t)(fd + 1); }

// Records the folder st as visited: FILESYS_SCANFOLDER, or FILESYS_SCANSKIP when it was visited already,
// or FILESYS_SCANFULL when the table is full.
static int filesys_visit(const struct stat *st)
{
    for (int i = 0; i < filesys_numfolders; i++)
        if (filesys_folders[i].dev == st->st_dev && filesys_folders[i].ino == st->st_ino)
            return FILESYS_SCANSKIP;
    if (filesys_numfolders >= FILESYS_SCANFOLDERS)
        return FILESYS_SCANFULL;
    filesys_folders[filesys_numfolders++] = {st->st_dev, st->st_ino};
    return FILESYS_SCANFOLDER;
}

// The last name of path, with the folder before it in dir ("." when there is none, "/" for the root); null
// when the folder does not fit dir.
static const char *filesys_splitname(const char *path, char dir[FILESYS_TEMPMAX])
{
    const char *slash = strrchr(path, '/');
    if (!slash) {
        snprintf(dir, FILESYS_TEMPMAX, ".");
        return path;
    }
    int length = slash == path ? 1 : (int)(slash - path);
    if (length >= FILESYS_TEMPMAX)
        return nullptr;
    snprintf(dir, FILESYS_TEMPMAX, "%.*s", length, path);
    return slash + 1;
}

// 1 when path, a link, resolves to the root or below it.
static int filesys_linkinside(const char *path)
{
    char target[PATH_MAX];
    if (filesys_rootreal[0] == 0 || !realpath(path, target))
        return 0;
    size_t n = strlen(filesys_rootreal);
    if (strncmp(target, filesys_rootreal, n) != 0)
        return 0;
    return target[n] == 0 || target[n] == '/' || filesys_rootreal[n - 1] == '/';
}

// The status of the entry path, followed through a link that stays inside the root; 0 to skip the entry.
static int filesys_entrystat(const char *path, struct stat *st)
{
    if (lstat(path, st) != 0)
        return 0;
    if (S_ISLNK(st->st_mode) && (!filesys_linkinside(path) || stat(path, st) != 0))
        return 0;
    return 1;
}

// ELOOP of an open that does not follow links: a link at path itself is said as such.
static int filesys_openerror(const char *path, int follow)
{
    int error = errno;
    struct stat info;
    if (!follow && error == ELOOP && lstat(path, &info) == 0 && S_ISLNK(info.st_mode))
        return FILESYS_ISLINK;
    return error;
}

// ---- public functions: places ----

int filesys_workfolder(char *out, int size) { return getcwd(out, (size_t)size) ? 0 : errno; }

int filesys_configpath(const char *name, char *out, int size)
{
    const char *config = getenv("XDG_CONFIG_HOME");
    const char *home = getenv("HOME");
    int length;
    // XDG base directories count only when absolute.
    if (config && config[0] == '/')
        length = snprintf(out, (size_t)size, "%s/%s", config, name);
    else if (home && home[0])
        length = snprintf(out, (size_t)size, "%s/.config/%s", home, name);
    else
        return 0;
    return length > 0 && length < size;
}

void filesys_configplace(const char *name, char *out, int size)
{
    snprintf(out, (size_t)size, "$XDG_CONFIG_HOME/%s (~/.config/%s)", name, name);
}

// ---- public functions: what a path names, folders ----

int filesys_kind(const char *path, int follow, int *error)
{
    struct stat info;
    if ((follow ? stat(path, &info) : lstat(path, &info)) != 0) {
        *error = errno;
        return FILESYS_NONE;
    }
    if (S_ISLNK(info.st_mode))
        return FILESYS_LINK;
    return S_ISDIR(info.st_mode) ? FILESYS_FOLDER : S_ISREG(info.st_mode) ? FILESYS_FILE : FILESYS_OTHER;
}

int filesys_makefolder(const char *path)
{
    if (mkdir(path, 0700) == 0)
        return 0;
    int reason = errno == EEXIST ? ENOTDIR : errno; // what stands there is not a folder
    int error = 0;
    return filesys_kind(path, 1, &error) == FILESYS_FOLDER ? 0 : reason;
}

const char *filesys_distrust(const char *path)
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

int filesys_canwrite(const char *path) { return access(path, W_OK | X_OK) == 0 ? 0 : errno; }

int filesys_samename(const char *a, const char *b)
{
    char dirA[FILESYS_TEMPMAX], dirB[FILESYS_TEMPMAX];
    const char *nameA = filesys_splitname(a, dirA), *nameB = filesys_splitname(b, dirB);
    struct stat infoA, infoB;
    return nameA && nameB && strcmp(nameA, nameB) == 0 && stat(dirA, &infoA) == 0 &&
           stat(dirB, &infoB) == 0 && infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

// ---- public functions: listing ----

void *filesys_openfolder(const char *path) { return opendir(path); }

const char *filesys_readfolder(void *folder)
{
    struct dirent *entry = readdir((DIR *)folder);
    return entry ? entry->d_name : nullptr;
}

int filesys_closefolder(void *folder) { return closedir((DIR *)folder); }

// ---- public functions: the resource tree's scan ----

void filesys_beginscan(const char *root)
{
    filesys_numfolders = 0;
    if (!realpath(root, filesys_rootreal))
        filesys_rootreal[0] = 0;
    struct stat st;
    if (stat(root, &st) == 0)
        filesys_visit(&st);
}

int filesys_scankind(const char *path)
{
    struct stat st;
    if (!filesys_entrystat(path, &st))
        return FILESYS_SCANSKIP;
    if (!S_ISDIR(st.st_mode))
        return FILESYS_SCANFILE;
    return filesys_visit(&st);
}

int filesys_disksize(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 ? (int)st.st_size : 0;
}

// ---- public functions: reading ----

void *filesys_openread(const char *path, int follow, int *error)
{
    // A file that blocks its reader (a FIFO, a device) opens at once and is refused by its status.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        *error = filesys_openerror(path, follow);
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *error = FILESYS_NOTREGULAR;
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return filesys_handle(fd);
}

int filesys_read(void *file, void *bytes, int size)
{
    for (;;) {
        ssize_t n = read(filesys_fd(file), bytes, (size_t)size);
        if (n >= 0 || errno != EINTR)
            return (int)n;
    }
}

FILE *filesys_stream(void *file)
{
    FILE *stream = fdopen(filesys_fd(file), "rb");
    if (!stream)
        close(filesys_fd(file));
    return stream;
}

// ---- public functions: writing ----

void *filesys_create(const char *path, int *error)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    return filesys_handle(fd);
}

int filesys_write(void *file, const void *bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(filesys_fd(file), (const unsigned char *)bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        done += (size_t)n;
    }
    return 0;
}

int filesys_sync(void *file) { return fsync(filesys_fd(file)) == 0 ? 0 : errno; }

int filesys_close(void *file) { return close(filesys_fd(file)) == 0 ? 0 : errno; }

int filesys_rename(const char *from, const char *to) { return rename(from, to) == 0 ? 0 : errno; }

int filesys_remove(const char *path) { return unlink(path) == 0 ? 0 : errno; }

int filesys_removestale(const char *path, int age)
{
    struct stat info;
    if (lstat(path, &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return FILESYS_NOTREGULAR;
    if (time(nullptr) - info.st_mtime < age)
        return EBUSY;
    return filesys_remove(path);
}

unsigned int filesys_random()
{
    static unsigned int count = 0;
    unsigned int r;
    if (getentropy(&r, sizeof r) != 0)
        r = ((unsigned int)getpid() << 12) ^ ++count;
    return r;
}
