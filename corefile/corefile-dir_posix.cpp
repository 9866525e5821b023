// corefile-dir_posix: the directory scan's platform part on POSIX (corefile_local.h): opendir and readdir,
// each folder entered once (by device and inode), links followed only while they resolve inside the root.
// Depends on POSIX opendir/readdir/stat/realpath. Game thread only.
#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "corefile_local.h"

// ---- constants ----

static const int CF_MAXFOLDERS = 4096; // folders one scan visits

// ---- types ----

struct s_scanfolder {
    dev_t dev;
    ino_t ino;
};

// ---- module state ----

// One scan's folders so far, and the root as resolved ("" when it cannot be).
static s_scanfolder corefile_folders[CF_MAXFOLDERS];
static int corefile_numfolders = 0;
static char corefile_rootreal[PATH_MAX];

// ---- internal functions ----

// Records the folder st as visited; 0 when it was visited already or the folder table is full.
static int corefile_visit(const struct stat *st)
{
    for (int i = 0; i < corefile_numfolders; i++)
        if (corefile_folders[i].dev == st->st_dev && corefile_folders[i].ino == st->st_ino)
            return 0;
    if (corefile_numfolders >= CF_MAXFOLDERS)
        return corefile_stop("folders", CF_MAXFOLDERS);
    corefile_folders[corefile_numfolders++] = {st->st_dev, st->st_ino};
    return 1;
}

// 1 when path, a link, resolves to the root or below it.
static int corefile_linkinside(const char *path)
{
    char target[PATH_MAX];
    if (corefile_rootreal[0] == 0 || !realpath(path, target))
        return 0;
    size_t n = strlen(corefile_rootreal);
    if (strncmp(target, corefile_rootreal, n) != 0)
        return 0;
    return target[n] == 0 || target[n] == '/' || corefile_rootreal[n - 1] == '/';
}

// The status of the entry path, followed through a link that stays inside the root; 0 to skip the entry.
static int corefile_entrystat(const char *path, struct stat *st)
{
    if (lstat(path, st) != 0)
        return 0;
    if (S_ISLNK(st->st_mode) && (!corefile_linkinside(path) || stat(path, st) != 0))
        return 0;
    return 1;
}

// ---- public functions ----

void corefile_beginscan(const char *root)
{
    corefile_numfolders = 0;
    if (!realpath(root, corefile_rootreal))
        corefile_rootreal[0] = 0;
    struct stat st;
    if (stat(root, &st) == 0)
        corefile_visit(&st);
}

void *corefile_openfolder(const char *path) { return opendir(path); }

const char *corefile_readfolder(void *folder)
{
    struct dirent *entry = readdir((DIR *)folder);
    return entry ? entry->d_name : nullptr;
}

int corefile_closefolder(void *folder) { return closedir((DIR *)folder); }

int corefile_entrykind(const char *path)
{
    struct stat st;
    if (!corefile_entrystat(path, &st))
        return CF_ENTRYSKIP;
    if ((st.st_mode & 0xF000) != 0x4000)
        return CF_ENTRYFILE;
    return corefile_visit(&st) ? CF_ENTRYFOLDER : CF_ENTRYSKIP;
}

int corefile_disksize(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 ? (int)st.st_size : 0;
}
