// filesys_null: the platform's file services (filesys.h) over a table of entries in memory, for tests on
// any platform and the template a new platform copies: no disk, no clock of the system. Files, folders,
// links and special files stand in FILESYS_NULLENTRIES records by their path as written; a reader takes a
// copy of the bytes at its open, a writer builds its own and holds its entry unshared until it closes. The
// test hooks are in filesys_null.h. Game thread only.
#include "filesys_null.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "filesys.h"

// ---- constants ----

static const int FILESYS_NULLENTRIES = 256;

// ---- types ----

struct s_nullentry {
    char path[FILESYS_TEMPMAX]; // "" when the record is free
    int kind;                   // FILESYS_FILE, FILESYS_FOLDER, FILESYS_OTHER or FILESYS_LINK
    unsigned char *bytes;       // a file's bytes, a link's target (malloc)
    size_t size;
    long written; // the clock's time of the last write
    int writing;  // an open writer holds the entry
    int readonly; // a folder whose entries stay as they are
};

// An open reader or writer: the entry it names and its own bytes.
struct s_nullfile {
    int entry;
    int writer;
    unsigned char *bytes;
    size_t size, pos;
};

struct s_nullfolder {
    char path[FILESYS_TEMPMAX];
    int next; // -2 ".", -1 "..", then the table's records
};

// ---- module state ----

static s_nullentry filesys_entries[FILESYS_NULLENTRIES];
static long filesys_clock = 0;
static long filesys_room = -1;
static unsigned int filesys_seed = 1;

// ---- internal functions ----

static int filesys_find(const char *path)
{
    for (int i = 0; i < FILESYS_NULLENTRIES; i++)
        if (filesys_entries[i].path[0] && strcmp(filesys_entries[i].path, path) == 0)
            return i;
    return -1;
}

// The folder part of path into dir, as the table names folders ("." for a bare name, "/" at the top).
static void filesys_parent(const char *path, char dir[FILESYS_TEMPMAX])
{
    const char *slash = strrchr(path, '/');
    size_t len = slash ? (size_t)(slash - path) : 1;
    if (slash && len == 0)
        len = 1;
    memcpy(dir, slash ? path : ".", len);
    dir[len] = 0;
}

static int filesys_isfolder(const char *path)
{
    int i = filesys_find(path);
    return strcmp(path, "/") == 0 || strcmp(path, ".") == 0 ||
           (i >= 0 && filesys_entries[i].kind == FILESYS_FOLDER);
}

// 0 when an entry may be made or removed beside path; else the error.
static int filesys_changeable(const char *path)
{
    char dir[FILESYS_TEMPMAX];
    filesys_parent(path, dir);
    if (!filesys_isfolder(dir))
        return ENOENT;
    int i = filesys_find(dir);
    return i >= 0 && filesys_entries[i].readonly ? EROFS : 0;
}

static void filesys_free(int i)
{
    free(filesys_entries[i].bytes);
    memset(&filesys_entries[i], 0, sizeof filesys_entries[i]);
}

// A free record for path: its index, or -1 with the table full.
static int filesys_newentry(const char *path, int kind)
{
    if (strlen(path) >= (size_t)FILESYS_TEMPMAX)
        return -1;
    for (int i = 0; i < FILESYS_NULLENTRIES; i++) {
        if (filesys_entries[i].path[0])
            continue;
        strcpy(filesys_entries[i].path, path);
        filesys_entries[i].kind = kind;
        filesys_entries[i].written = filesys_clock;
        return i;
    }
    return -1;
}

// The entry path names, through one link when follow is 1; -1 when nothing stands there.
static int filesys_resolve(const char *path, int follow)
{
    int i = filesys_find(path);
    if (i < 0 || !follow || filesys_entries[i].kind != FILESYS_LINK)
        return i;
    char target[FILESYS_TEMPMAX];
    snprintf(target, sizeof target, "%.*s", (int)filesys_entries[i].size,
             (const char *)filesys_entries[i].bytes);
    return filesys_find(target);
}

static s_nullfile *filesys_open(int entry, int writer)
{
    s_nullfile *file = (s_nullfile *)calloc(1, sizeof *file);
    if (file) {
        file->entry = entry;
        file->writer = writer;
    }
    return file;
}

// ---- public functions: the test hooks ----

void filesys_nullreset()
{
    for (int i = 0; i < FILESYS_NULLENTRIES; i++)
        filesys_free(i);
    filesys_clock = 0;
    filesys_room = -1;
}

int filesys_nullput(const char *path, int kind, const void *bytes, size_t size)
{
    int i = filesys_find(path);
    if (i >= 0)
        filesys_free(i);
    i = filesys_newentry(path, kind);
    if (i < 0)
        return 0;
    filesys_entries[i].bytes = (unsigned char *)malloc(size + 1);
    if (size && bytes && filesys_entries[i].bytes)
        memcpy(filesys_entries[i].bytes, bytes, size);
    filesys_entries[i].size = size;
    return 1;
}

void filesys_nullpass(int seconds) { filesys_clock += seconds; }

void filesys_nullroom(long bytes) { filesys_room = bytes; }

void filesys_nullreadonly(const char *folder, int on)
{
    int i = filesys_find(folder);
    if (i >= 0)
        filesys_entries[i].readonly = on;
}

const unsigned char *filesys_nullbytes(const char *path, size_t *size)
{
    int i = filesys_find(path);
    if (i < 0 || filesys_entries[i].kind != FILESYS_FILE)
        return nullptr;
    *size = filesys_entries[i].size;
    return filesys_entries[i].bytes;
}

// ---- public functions: places ----

// A platform names its program's file here (/proc/self/exe, GetModuleFileName).
int filesys_programpath(char *out, int size)
{
    return snprintf(out, (size_t)size, "/null/bin/program") < size ? 0 : FILESYS_TOOLONG;
}

int filesys_workfolder(char *out, int size)
{
    return snprintf(out, (size_t)size, "/") < size ? 0 : FILESYS_TOOLONG;
}

int filesys_configpath(const char *name, char *out, int size)
{
    int n = snprintf(out, (size_t)size, "/config/%s", name);
    return n > 0 && n < size;
}

void filesys_configplace(const char *name, char *out, int size)
{
    snprintf(out, (size_t)size, "/config/%s", name);
}

const char *filesys_datahome(char *out, int size)
{
    return snprintf(out, (size_t)size, "/data") < size ? nullptr : "the data folder's path is too long";
}

// ---- public functions: what a path names, folders ----

int filesys_kind(const char *path, int follow, int *error)
{
    if (filesys_isfolder(path))
        return FILESYS_FOLDER;
    int i = filesys_resolve(path, follow);
    if (i < 0) {
        *error = ENOENT;
        return FILESYS_NONE;
    }
    return filesys_entries[i].kind;
}

int filesys_makefolder(const char *path)
{
    if (filesys_isfolder(path))
        return 0;
    if (filesys_find(path) >= 0)
        return ENOTDIR;
    int error = filesys_changeable(path);
    if (!error && filesys_newentry(path, FILESYS_FOLDER) < 0)
        error = ENOSPC;
    return error;
}

const char *filesys_distrust(const char *path)
{
    int i = filesys_find(path);
    if (i < 0 || filesys_entries[i].kind == FILESYS_FOLDER)
        return nullptr;
    return filesys_entries[i].kind == FILESYS_LINK ? "it is a link" : "it is not a folder";
}

int filesys_canwrite(const char *path)
{
    if (!filesys_isfolder(path))
        return ENOENT;
    int i = filesys_find(path);
    return i >= 0 && filesys_entries[i].readonly ? EROFS : 0;
}

// The table names every entry by one path, "./" left off.
int filesys_samename(const char *a, const char *b)
{
    while (strncmp(a, "./", 2) == 0)
        a += 2;
    while (strncmp(b, "./", 2) == 0)
        b += 2;
    return strcmp(a, b) == 0;
}

// A platform locks the folder against other copies here (flock, a named mutex).
int filesys_claimfolder(const char *path) { return 0; }

// A platform forces the folder's new entry to the disk here (fsync of the folder, a storage sync).
const char *filesys_makedurable(const char *path) { return nullptr; }

// ---- public functions: listing ----

void *filesys_openfolder(const char *path)
{
    if (!filesys_isfolder(path) || strlen(path) >= (size_t)FILESYS_TEMPMAX) {
        errno = ENOENT;
        return nullptr;
    }
    s_nullfolder *folder = (s_nullfolder *)calloc(1, sizeof *folder);
    if (!folder) {
        errno = ENOMEM;
        return nullptr;
    }
    strcpy(folder->path, path);
    folder->next = -2;
    return folder;
}

const char *filesys_readfolder(void *handle)
{
    s_nullfolder *folder = (s_nullfolder *)handle;
    if (folder->next < 0)
        return folder->next++ == -2 ? "." : "..";
    for (; folder->next < FILESYS_NULLENTRIES; folder->next++) {
        const s_nullentry *entry = &filesys_entries[folder->next];
        char dir[FILESYS_TEMPMAX];
        filesys_parent(entry->path, dir);
        if (!entry->path[0] || strcmp(dir, folder->path) != 0)
            continue;
        folder->next++;
        const char *slash = strrchr(entry->path, '/');
        return slash ? slash + 1 : entry->path;
    }
    return nullptr;
}

int filesys_closefolder(void *folder)
{
    free(folder);
    return 0;
}

// ---- public functions: the resource tree's scan ----

// A platform forgets the folders a scan has seen here.
void filesys_beginscan(const char *root) {}

int filesys_scankind(const char *path)
{
    int i = filesys_find(path);
    if (i < 0 || filesys_entries[i].kind == FILESYS_LINK)
        return FILESYS_SCANSKIP;
    return filesys_entries[i].kind == FILESYS_FOLDER ? FILESYS_SCANFOLDER : FILESYS_SCANFILE;
}

int filesys_disksize(const char *path)
{
    int i = filesys_resolve(path, 1);
    return i >= 0 && filesys_entries[i].kind == FILESYS_FILE ? (int)filesys_entries[i].size : 0;
}

// ---- public functions: reading ----

void *filesys_openread(const char *path, int follow, int *error)
{
    int link = filesys_find(path);
    int i = filesys_resolve(path, follow);
    if (i < 0) {
        *error = ENOENT;
        return nullptr;
    }
    if (!follow && link >= 0 && filesys_entries[link].kind == FILESYS_LINK) {
        *error = FILESYS_ISLINK;
        return nullptr;
    }
    if (filesys_entries[i].kind != FILESYS_FILE) {
        *error = FILESYS_NOTREGULAR;
        return nullptr;
    }
    s_nullfile *file = filesys_open(i, 0);
    if (file)
        file->bytes = (unsigned char *)malloc(filesys_entries[i].size + 1);
    if (!file || !file->bytes) {
        free(file);
        *error = ENOMEM;
        return nullptr;
    }
    memcpy(file->bytes, filesys_entries[i].bytes, filesys_entries[i].size);
    file->size = filesys_entries[i].size;
    return file;
}

int filesys_read(void *handle, void *bytes, int size)
{
    s_nullfile *file = (s_nullfile *)handle;
    size_t n = file->size - file->pos < (size_t)size ? file->size - file->pos : (size_t)size;
    memcpy(bytes, file->bytes + file->pos, n);
    file->pos += n;
    return (int)n;
}

// The bytes go into a temporary stream of the C library, the one stdio stream every platform gives.
FILE *filesys_stream(void *handle)
{
    s_nullfile *file = (s_nullfile *)handle;
    FILE *stream = tmpfile();
    if (stream &&
        (fwrite(file->bytes, 1, file->size, stream) != file->size || fseek(stream, 0, SEEK_SET) != 0)) {
        fclose(stream);
        stream = nullptr;
    }
    filesys_close(file);
    return stream;
}

// ---- public functions: writing ----

void *filesys_create(const char *path, int *error)
{
    *error = filesys_find(path) >= 0 || filesys_isfolder(path) ? EEXIST : filesys_changeable(path);
    int i = *error ? -1 : filesys_newentry(path, FILESYS_FILE);
    if (!*error && i < 0)
        *error = ENOSPC;
    s_nullfile *file = i >= 0 ? filesys_open(i, 1) : nullptr;
    if (i >= 0 && !file) {
        filesys_free(i);
        *error = ENOMEM;
    }
    if (file)
        filesys_entries[i].writing = 1;
    return file;
}

int filesys_write(void *handle, const void *bytes, size_t size)
{
    s_nullfile *file = (s_nullfile *)handle;
    size_t taken = filesys_room < 0 || (size_t)filesys_room >= size ? size : (size_t)filesys_room;
    unsigned char *grown = (unsigned char *)realloc(file->bytes, file->size + taken + 1);
    if (!grown)
        return ENOMEM;
    memcpy(grown + file->size, bytes, taken);
    file->bytes = grown;
    file->size += taken;
    if (filesys_room >= 0)
        filesys_room -= (long)taken;
    return taken == size ? 0 : ENOSPC;
}

int filesys_sync(void *file) { return 0; }

int filesys_close(void *handle)
{
    s_nullfile *file = (s_nullfile *)handle;
    s_nullentry *entry = &filesys_entries[file->entry];
    if (file->writer && entry->writing) {
        free(entry->bytes);
        entry->bytes = file->bytes;
        entry->size = file->size;
        entry->written = filesys_clock;
        entry->writing = 0;
    } else {
        free(file->bytes);
    }
    free(file);
    return 0;
}

int filesys_rename(const char *from, const char *to)
{
    int i = filesys_find(from);
    if (i < 0)
        return ENOENT;
    int error = filesys_changeable(from);
    if (!error)
        error = filesys_changeable(to);
    if (!error && filesys_isfolder(to))
        error = EISDIR;
    if (error)
        return error;
    int old = filesys_find(to);
    if (old >= 0)
        filesys_free(old);
    strcpy(filesys_entries[i].path, to);
    return 0;
}

int filesys_remove(const char *path)
{
    int i = filesys_find(path);
    int error = i < 0                                       ? ENOENT
                : filesys_entries[i].kind == FILESYS_FOLDER ? EISDIR
                                                            : filesys_changeable(path);
    if (!error)
        filesys_free(i);
    return error;
}

int filesys_removestale(const char *path, int age)
{
    int i = filesys_find(path);
    if (i < 0)
        return ENOENT;
    if (filesys_entries[i].kind != FILESYS_FILE)
        return FILESYS_NOTREGULAR;
    if (filesys_entries[i].writing || filesys_clock - filesys_entries[i].written < age)
        return EBUSY;
    return filesys_remove(path);
}

// A platform draws from its randomness here (getentropy, rand_s); the table needs only distinct names.
unsigned int filesys_random()
{
    filesys_seed = filesys_seed * 1103515245u + 12345u;
    return filesys_seed;
}
