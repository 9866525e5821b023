// corefile-dir_win32: the directory scan's platform part on Windows (corefile_local.h): the POSIX-style
// folder enumeration as a small emulation over FindFirstFileA/FindNextFileA. Opening searches the path
// plus "*" (after a final "/" or "\") or "/*"; the first read gives the first match, each further read the
// next, then null; an empty path sets errno 22, no memory 12, and closing a bad handle sets 9 and answers
// -1. Links and junctions (reparse points) are passed over, so the scan stays inside the root and meets no
// folder twice. Game thread only.
#define NOMINMAX
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corefile_local.h"

// ---- constants ----

static const int CF_MAXFOLDERS = 4096; // folders one scan visits

// ---- types ----

struct s_win32folder {
    HANDLE find;
    WIN32_FIND_DATAA match;
    int havematch; // the first match, found by the open, is not handed out yet
};

// ---- module state ----

static int corefile_numfolders = 0;

// ---- public functions ----

void corefile_beginscan(const char *root) { corefile_numfolders = 1; }

void *corefile_openfolder(const char *path)
{
    size_t length = path ? strlen(path) : 0;
    if (length == 0) {
        errno = EINVAL;
        return nullptr;
    }
    char pattern[MAX_PATH];
    int ends = path[length - 1] == '/' || path[length - 1] == '\\';
    if (snprintf(pattern, sizeof pattern, "%s%s", path, ends ? "*" : "/*") >= (int)sizeof pattern) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    s_win32folder *folder = (s_win32folder *)malloc(sizeof *folder);
    if (!folder) {
        errno = ENOMEM;
        return nullptr;
    }
    folder->find = FindFirstFileA(pattern, &folder->match);
    if (folder->find == INVALID_HANDLE_VALUE) {
        free(folder);
        errno = ENOENT;
        return nullptr;
    }
    folder->havematch = 1;
    return folder;
}

const char *corefile_readfolder(void *handle)
{
    s_win32folder *folder = (s_win32folder *)handle;
    if (!folder || folder->find == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return nullptr;
    }
    if (!folder->havematch && !FindNextFileA(folder->find, &folder->match))
        return nullptr;
    folder->havematch = 0;
    return folder->match.cFileName;
}

int corefile_closefolder(void *handle)
{
    s_win32folder *folder = (s_win32folder *)handle;
    if (!folder || folder->find == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    int closed = FindClose(folder->find);
    free(folder);
    return closed ? 0 : -1;
}

int corefile_entrykind(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return CF_ENTRYSKIP;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return CF_ENTRYFILE;
    if (corefile_numfolders >= CF_MAXFOLDERS)
        return corefile_stop("folders", CF_MAXFOLDERS);
    corefile_numfolders++;
    return CF_ENTRYFOLDER;
}

int corefile_disksize(const char *path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) || data.nFileSizeHigh != 0 ||
        data.nFileSizeLow > 0x7FFFFFFF)
        return 0;
    return (int)data.nFileSizeLow;
}
