// filesys: the portable file services over the platform's part (filesys.h): the checked read, the safe
// write through a temporary file of its own, the removal of killed writers' temporary files, the new-file
// write and the listing. No platform call here. Start-up thread, then the game thread.
#include "filesys.h"

#include <cerrno>
#include <cstring>

// ---- internal functions ----

// The folder part of path (before the last "/", else ".") into dir, and where the name starts.
static const char *filesys_split(const char *path, char dir[FILESYS_TEMPMAX])
{
    const char *slash = strrchr(path, '/');
    size_t len = slash ? (size_t)(slash - path) : 1;
    if (slash && len == 0)
        len = 1; // a file in "/"
    if (len >= (size_t)FILESYS_TEMPMAX)
        len = FILESYS_TEMPMAX - 1;
    memcpy(dir, slash ? path : ".", len);
    dir[len] = 0;
    return slash ? slash + 1 : path;
}

// 1 when entry is "<name>.tmp." followed by exactly 8 hex digits.
static int filesys_istemp(const char *entry, const char *name)
{
    size_t n = strlen(name);
    if (strncmp(entry, name, n) != 0 || strncmp(entry + n, ".tmp.", 5) != 0)
        return 0;
    const char *hex = entry + n + 5;
    for (int i = 0; i < 8; i++)
        if (!strchr("0123456789abcdef", hex[i]) || hex[i] == 0)
            return 0;
    return hex[8] == 0;
}

// Removes the temporary files of path that writers killed long enough ago left beside it.
static void filesys_removestales(const char *path)
{
    char dir[FILESYS_TEMPMAX];
    const char *name = filesys_split(path, dir);
    void *folder = filesys_openfolder(dir);
    if (!folder)
        return;
    while (const char *entry = filesys_readfolder(folder)) {
        char temp[FILESYS_TEMPMAX];
        if (!filesys_istemp(entry, name) ||
            snprintf(temp, sizeof temp, "%s/%s", dir, entry) >= (int)sizeof temp)
            continue;
        filesys_removestale(temp, FILESYS_STALEAGE);
    }
    filesys_closefolder(folder);
}

// Creates this write's own temporary file "<path>.tmp.<8 hex digits>": the handle, or null with *error
// set (ENAMETOOLONG when the name does not fit temp).
static void *filesys_createtemp(const char *path, char temp[FILESYS_TEMPMAX], int *error)
{
    *error = EEXIST;
    for (int i = 0; i < FILESYS_TEMPTRIES && *error == EEXIST; i++) {
        if (snprintf(temp, FILESYS_TEMPMAX, "%s.tmp.%08x", path, filesys_random()) >= FILESYS_TEMPMAX) {
            *error = ENAMETOOLONG;
            return nullptr;
        }
        void *file = filesys_create(temp, error);
        if (file)
            return file;
    }
    return nullptr;
}

// Writes, syncs and closes file: 0, else the first error.
static int filesys_fill(void *file, const void *bytes, size_t size)
{
    int error = filesys_write(file, bytes, size);
    if (!error)
        error = filesys_sync(file);
    int closed = filesys_close(file);
    return error ? error : closed;
}

// ---- public functions ----

const char *filesys_reason(int error)
{
    switch (error) {
    case FILESYS_ISLINK: return "it is a link";
    case FILESYS_NOTREGULAR: return "it is not a regular file";
    case FILESYS_TOOLONG: return "the path is longer than this system's file calls take";
    default: break;
    }
    if (error < FILESYS_SYSTEM)
        return strerror(error);
    static char text[64];
    snprintf(text, sizeof text, "system error %lu", (unsigned long)(error - FILESYS_SYSTEM));
    return text;
}

int filesys_readfile(const char *path, int follow, void *bytes, int size, int *error)
{
    void *file = filesys_openread(path, follow, error);
    if (!file)
        return *error == FILESYS_NOTREGULAR ? FILESYS_UNREAD : FILESYS_UNOPENED;
    int got = 0;
    while (got < size) {
        int n = filesys_read(file, (unsigned char *)bytes + got, size - got);
        if (n <= 0) {
            got = n < 0 ? FILESYS_UNREAD : got;
            break;
        }
        got += n;
    }
    filesys_close(file);
    return got;
}

FILE *filesys_openstream(const char *path, int follow, int *error)
{
    void *file = filesys_openread(path, follow, error);
    if (!file && *error < FILESYS_ISLINK)
        errno = *error; // as the C library's open says why
    if (!file)
        return nullptr;
    FILE *stream = filesys_stream(file);
    if (!stream)
        *error = errno ? errno : ENOMEM;
    return stream;
}

int filesys_savefile(const char *path, const void *bytes, size_t size, int *error)
{
    filesys_removestales(path);
    char temp[FILESYS_TEMPMAX];
    void *file = filesys_createtemp(path, temp, error);
    if (!file && *error == ENAMETOOLONG)
        return FILESYS_NAMETOOLONG;
    if (!file)
        return FILESYS_UNWRITTEN;
    *error = filesys_fill(file, bytes, size);
    if (!*error)
        *error = filesys_rename(temp, path);
    if (!*error)
        return FILESYS_WRITTEN;
    filesys_remove(temp);
    return FILESYS_UNWRITTEN;
}

const char *filesys_writenew(const char *path, const void *bytes, size_t size)
{
    int error = 0;
    void *file = filesys_create(path, &error);
    if (!file && error == EEXIST && filesys_remove(path) == 0)
        file = filesys_create(path, &error);
    if (!file)
        return filesys_reason(error);
    error = filesys_fill(file, bytes, size);
    if (!error)
        return nullptr;
    filesys_remove(path);
    return filesys_reason(error);
}

const char *filesys_moveover(const char *from, const char *to)
{
    int error = filesys_rename(from, to);
    if (!error)
        return nullptr;
    filesys_remove(from);
    return filesys_reason(error);
}

const char *filesys_listfolder(const char *path, void (*take)(const char *name, int kind, void *user),
                               void *user)
{
    void *folder = filesys_openfolder(path);
    if (!folder)
        return filesys_reason(errno);
    int error = 0;
    while (const char *entry = filesys_readfolder(folder)) {
        if (entry[0] == '.')
            continue;
        char entrypath[FILESYS_TEMPMAX * 4]; // a longer path cannot be looked at
        int fits = snprintf(entrypath, sizeof entrypath, "%s/%s", path, entry) < (int)sizeof entrypath;
        int kind = fits ? filesys_kind(entrypath, 1, &error) : (error = ENAMETOOLONG, FILESYS_NONE);
        if (kind == FILESYS_NONE)
            break;
        take(entry, kind, user);
    }
    filesys_closefolder(folder);
    return error ? filesys_reason(error) : nullptr;
}
