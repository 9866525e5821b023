// filesys_win32: the platform's file services (filesys.h) on Windows. The program's path from
// GetModuleFileNameA; the data and settings folders are the user's application-data folder (%APPDATA%);
// the folder's lock is a named mutex of the folder's full path, held by the game thread, so no file is left
// beside the save. Reads go through CreateFileA, without following a link where links are refused
// (FILE_FLAG_OPEN_REPARSE_POINT, a reparse point refused), and only from a disk file; new files are made
// with CREATE_NEW, forced to the disk with FlushFileBuffers, and put over the old one by MoveFileExA with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, which returns once the move is on the disk and is
// tried again for a bounded time while another program holds the old file. The listing and the scan are
// FindFirstFileA/FindNextFileA; links and junctions (reparse points) are passed over by the scan. Paths
// handed out have '/' between folders; one of MAX_PATH characters or more is said to be too long, since the
// ANSI file calls take no longer one. Start-up thread, then the game thread.
#define NOMINMAX
#define _CRT_RAND_S
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filesys.h"

// ---- constants ----

static const DWORD FILESYS_SHAREALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
static const int FILESYS_RENAMETRIES = 200; // tries of a rename over a file another program holds
static const DWORD FILESYS_RENAMEWAIT = 5;  // milliseconds between them

// The C runtime's error number of each system error code a file call meets.
struct s_errorname {
    DWORD code;
    int number;
};

static const s_errorname filesys_errors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_FILE_TOO_LARGE, EFBIG},
};

// ---- types ----

struct s_win32folder {
    HANDLE find;
    WIN32_FIND_DATAA match;
    int havematch; // the first match, found by the open, is not handed out yet
};

// ---- module state ----

// The folder of the last claim, as its full path, its mutex, and whether this copy holds it.
static char filesys_heldfolder[FILESYS_TEMPMAX];
static HANDLE filesys_mutex = nullptr;
static int filesys_folderlocked = 0;
static int filesys_numfolders = 0; // folders the scan has entered

// ---- internal functions ----

// The error number of a system error code.
static int filesys_error(DWORD code)
{
    for (const s_errorname &error : filesys_errors)
        if (error.code == code)
            return error.number;
    return FILESYS_SYSTEM + (int)code;
}

static int filesys_lasterror() { return filesys_error(GetLastError()); }

static void filesys_forwardslashes(char *path)
{
    for (char *p = path; *p; p++)
        if (*p == '\\')
            *p = '/';
}

// The folder part of path (before the last "/" or "\", else ".") into dir; 0 when it does not fit.
static int filesys_folderof(const char *path, char dir[FILESYS_TEMPMAX])
{
    const char *slash = strrchr(path, '/');
    const char *back = strrchr(path, '\\');
    if (back && (!slash || back > slash))
        slash = back;
    size_t len = slash ? (size_t)(slash - path) : 1;
    if (slash && len == 0)
        len = 1;
    if (len >= (size_t)FILESYS_TEMPMAX)
        return 0;
    memcpy(dir, slash ? path : ".", len);
    dir[len] = 0;
    return 1;
}

// 1 when the open file is a plain disk file: not a folder, a link, a pipe or a device.
static int filesys_isdiskfile(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info))
        return 0;
    return !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// The mutex's name for a folder: its full path, letter case and separators set aside, hashed (FNV-1a).
static void filesys_mutexname(const char *folder, char *name, int size)
{
    uint64_t h = 1469598103934665603ull;
    for (const char *p = folder; *p; p++) {
        char c = *p == '\\' ? '/' : *p;
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        h = (h ^ (unsigned char)c) * 1099511628211ull;
    }
    snprintf(name, (size_t)size, "Local\\kazpi-save-%016llx", (unsigned long long)h);
}

// Takes the held folder's mutex when free; 1 when this copy holds it.
static int filesys_trylock()
{
    DWORD got = WaitForSingleObject(filesys_mutex, 0);
    return got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
}

// What an open handle names: FILESYS_FILE, FILESYS_FOLDER or FILESYS_OTHER; FILESYS_NONE with *error set.
static int filesys_handlekind(HANDLE file, int *error)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) {
        *error = filesys_lasterror();
        return FILESYS_NONE;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return FILESYS_FOLDER;
    return GetFileType(file) == FILE_TYPE_DISK ? FILESYS_FILE : FILESYS_OTHER;
}

// A path of n characters the ANSI file calls can still take.
static int filesys_fits(DWORD n, int size) { return n > 0 && n < (DWORD)size && n < MAX_PATH; }

// 1 when path is longer than the ANSI file calls take: each call says so rather than what the system
// makes of it.
static int filesys_toolong(const char *path) { return strlen(path) >= MAX_PATH; }

// ---- public functions: places ----

int filesys_programpath(char *out, int size)
{
    DWORD n = GetModuleFileNameA(nullptr, out, (DWORD)size);
    int error = n == 0 ? filesys_lasterror() : filesys_fits(n, size) ? 0 : FILESYS_TOOLONG;
    if (error)
        out[0] = 0;
    filesys_forwardslashes(out);
    return error;
}

int filesys_workfolder(char *out, int size)
{
    DWORD n = GetCurrentDirectoryA((DWORD)size, out);
    if (n == 0)
        return filesys_lasterror();
    if (!filesys_fits(n, size))
        return FILESYS_TOOLONG;
    filesys_forwardslashes(out);
    return 0;
}

// Windows keeps a program's settings in the user's application-data folder, beside its saved files.
int filesys_configpath(const char *name, char *out, int size)
{
    const char *appdata = getenv("APPDATA");
    if (!appdata || !appdata[0])
        return 0;
    int length = snprintf(out, (size_t)size, "%s/%s", appdata, name);
    return length > 0 && length < size;
}

void filesys_configplace(const char *name, char *out, int size)
{
    snprintf(out, (size_t)size, "%%APPDATA%%\\%s", name);
    for (char *p = out; *p; p++)
        if (*p == '/')
            *p = '\\';
}

const char *filesys_datahome(char *out, int size)
{
    char folder[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return "the application-data folder (APPDATA) is not known";
    if (snprintf(out, (size_t)size, "%s", folder) >= size)
        return "the application-data folder's path is too long";
    filesys_forwardslashes(out);
    return nullptr;
}

// ---- public functions: what a path names, folders ----

int filesys_kind(const char *path, int follow, int *error)
{
    if (filesys_toolong(path)) {
        *error = ENAMETOOLONG;
        return FILESYS_NONE;
    }
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *error = filesys_lasterror();
        return FILESYS_NONE;
    }
    if (!follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return FILESYS_LINK;
    HANDLE file =
        CreateFileA(path, 0, FILESYS_SHAREALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = filesys_lasterror();
        return FILESYS_NONE;
    }
    int kind = filesys_handlekind(file, error);
    CloseHandle(file);
    return kind;
}

int filesys_makefolder(const char *path)
{
    if (filesys_toolong(path))
        return ENAMETOOLONG;
    if (CreateDirectoryA(path, nullptr))
        return 0;
    DWORD code = GetLastError();
    int error = 0;
    if (filesys_kind(path, 1, &error) == FILESYS_FOLDER)
        return 0;
    return filesys_error(code == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : code);
}

// The folder inherits the application-data folder's access, which is the user's alone.
const char *filesys_distrust(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return "it is a link";
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "it is not a folder";
    return nullptr;
}

// The folder takes new files when one can be made there: a file of its own, removed as it is closed.
int filesys_canwrite(const char *path)
{
    char probe[FILESYS_TEMPMAX];
    if (snprintf(probe, sizeof probe, "%s/.kazpi-write-%08x", path, filesys_random()) >= (int)sizeof probe)
        return ENAMETOOLONG;
    HANDLE file = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return filesys_lasterror();
    CloseHandle(file);
    return 0;
}

// Both full paths, compared without regard to letter case or the kind of slash, as the file system does.
int filesys_samename(const char *a, const char *b)
{
    char fullA[FILESYS_TEMPMAX], fullB[FILESYS_TEMPMAX];
    DWORD lengthA = GetFullPathNameA(a, sizeof fullA, fullA, nullptr);
    DWORD lengthB = GetFullPathNameA(b, sizeof fullB, fullB, nullptr);
    if (!lengthA || !lengthB || lengthA >= sizeof fullA || lengthB >= sizeof fullB)
        return 0;
    filesys_forwardslashes(fullA);
    filesys_forwardslashes(fullB);
    return _stricmp(fullA, fullB) == 0;
}

int filesys_claimfolder(const char *path)
{
    char dir[FILESYS_TEMPMAX], full[FILESYS_TEMPMAX];
    int error = 0;
    if (!filesys_folderof(path, dir) || filesys_kind(dir, 1, &error) != FILESYS_FOLDER)
        return 0;
    DWORD n = GetFullPathNameA(dir, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full)
        return 0;
    if (filesys_mutex && strcmp(full, filesys_heldfolder) == 0) {
        if (!filesys_folderlocked)
            filesys_folderlocked = filesys_trylock();
        return 0;
    }
    if (filesys_mutex) {
        if (filesys_folderlocked)
            ReleaseMutex(filesys_mutex);
        CloseHandle(filesys_mutex);
    }
    char name[64];
    filesys_mutexname(full, name, sizeof name);
    filesys_mutex = CreateMutexA(nullptr, FALSE, name);
    snprintf(filesys_heldfolder, sizeof filesys_heldfolder, "%s", full);
    filesys_folderlocked = filesys_mutex && filesys_trylock();
    return filesys_mutex && !filesys_folderlocked;
}

// MOVEFILE_WRITE_THROUGH has already waited for the new entry to reach the disk.
const char *filesys_makedurable(const char *path) { return nullptr; }

// ---- public functions: listing ----

void *filesys_openfolder(const char *path)
{
    size_t length = path ? strlen(path) : 0;
    if (length == 0) {
        errno = EINVAL;
        return nullptr;
    }
    char pattern[FILESYS_TEMPMAX];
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
        errno = filesys_lasterror();
        free(folder);
        return nullptr;
    }
    folder->havematch = 1;
    return folder;
}

const char *filesys_readfolder(void *handle)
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

int filesys_closefolder(void *handle)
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

// ---- public functions: the resource tree's scan ----

void filesys_beginscan(const char *root) { filesys_numfolders = 1; }

int filesys_scankind(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return FILESYS_SCANSKIP;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FILESYS_SCANFILE;
    if (filesys_numfolders >= FILESYS_SCANFOLDERS)
        return FILESYS_SCANFULL;
    filesys_numfolders++;
    return FILESYS_SCANFOLDER;
}

int filesys_disksize(const char *path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) || data.nFileSizeHigh != 0 ||
        data.nFileSizeLow > 0x7FFFFFFF)
        return 0;
    return (int)data.nFileSizeLow;
}

// ---- public functions: reading ----

void *filesys_openread(const char *path, int follow, int *error)
{
    if (filesys_toolong(path)) {
        *error = ENAMETOOLONG;
        return nullptr;
    }
    DWORD flags = FILE_ATTRIBUTE_NORMAL | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE file = CreateFileA(path, GENERIC_READ, FILESYS_SHAREALL, nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // A folder opens only for its attributes: it is not a file to read.
        int code = filesys_lasterror();
        DWORD attributes = GetFileAttributesA(path);
        int folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        *error = folder ? FILESYS_NOTREGULAR : code;
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        *error = FILESYS_ISLINK;
    else if (!filesys_isdiskfile(file))
        *error = FILESYS_NOTREGULAR;
    else
        return file;
    CloseHandle(file);
    return nullptr;
}

int filesys_read(void *file, void *bytes, int size)
{
    DWORD n = 0;
    return ReadFile((HANDLE)file, bytes, (DWORD)size, &n, nullptr) ? (int)n : -1;
}

FILE *filesys_stream(void *file)
{
    int fd = _open_osfhandle((intptr_t)file, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle((HANDLE)file);
        return nullptr;
    }
    FILE *stream = _fdopen(fd, "rb");
    if (!stream)
        _close(fd);
    return stream;
}

// ---- public functions: writing ----

void *filesys_create(const char *path, int *error)
{
    if (filesys_toolong(path)) {
        *error = ENAMETOOLONG;
        return nullptr;
    }
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        return file;
    *error = filesys_lasterror();
    // A file where the folder should be is said as POSIX says it.
    char dir[FILESYS_TEMPMAX];
    DWORD attributes =
        *error == ENOENT && filesys_folderof(path, dir) ? GetFileAttributesA(dir) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        *error = ENOTDIR;
    return nullptr;
}

int filesys_write(void *file, const void *bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        DWORD wrote = 0;
        DWORD part = size - done > 0x40000000 ? 0x40000000 : (DWORD)(size - done);
        if (!WriteFile((HANDLE)file, (const unsigned char *)bytes + done, part, &wrote, nullptr))
            return filesys_lasterror();
        if (wrote == 0)
            return ENOSPC;
        done += wrote;
    }
    return 0;
}

int filesys_sync(void *file) { return FlushFileBuffers((HANDLE)file) ? 0 : filesys_lasterror(); }

int filesys_close(void *file) { return CloseHandle((HANDLE)file) ? 0 : filesys_lasterror(); }

// Another program reading or replacing to holds it for a moment: the move is tried again meanwhile.
int filesys_rename(const char *from, const char *to)
{
    if (filesys_toolong(from) || filesys_toolong(to))
        return ENAMETOOLONG;
    for (int i = 0;; i++) {
        if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        DWORD code = GetLastError();
        int held =
            code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
        if (!held || i + 1 >= FILESYS_RENAMETRIES)
            return filesys_error(code);
        Sleep(FILESYS_RENAMEWAIT);
    }
}

int filesys_remove(const char *path) { return DeleteFileA(path) ? 0 : filesys_lasterror(); }

// A writer holds its file open unshared, so the removal of a file in use fails.
int filesys_removestale(const char *path, int age)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return filesys_lasterror();
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return FILESYS_NOTREGULAR;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER written = {{data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime}};
    ULARGE_INTEGER current = {{now.dwLowDateTime, now.dwHighDateTime}};
    // File times count 100-nanosecond steps.
    if (current.QuadPart < written.QuadPart ||
        (current.QuadPart - written.QuadPart) / 10000000ull < (ULONGLONG)age)
        return EBUSY;
    return filesys_remove(path);
}

unsigned int filesys_random()
{
    static unsigned int count = 0;
    unsigned int r = 0;
    if (rand_s(&r) != 0)
        r = ((unsigned int)GetCurrentProcessId() << 12) ^ ++count;
    return r;
}
