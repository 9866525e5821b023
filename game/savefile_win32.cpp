// savefile_win32: the save's platform file on Windows (savefile.h). The program's path from
// GetModuleFileNameA, the data folder is the user's application-data folder (%APPDATA%); the folder's lock
// is a named mutex of the folder's full path, held by the game thread, so no file is left beside the save.
// A save is read through CreateFileA without following a link (FILE_FLAG_OPEN_REPARSE_POINT, a reparse
// point refused) and only from a disk file; it is written into a temporary file made with CREATE_NEW,
// forced to the disk with FlushFileBuffers, and put over the old one by MoveFileExA with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, which returns once the move is on the disk. Paths
// handed out have '/' between folders. Reasons are the C runtime's texts for the system's error codes.
#define NOMINMAX
#define _CRT_RAND_S
#include <windows.h>

#include <shlobj.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "savefile.h"

// ---- constants ----

static const int SAVEFILE_TEMPMAX = 1024;  // a saved game's path with its temporary suffix
static const int SAVEFILE_TEMPTRIES = 100; // temporary names drawn before a save gives up
static const DWORD SAVEFILE_SHAREALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The C runtime's error number of each system error code a save or its folder meets.
struct s_errorname {
    DWORD code;
    int number;
};

static const s_errorname savefile_errors[] = {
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
};

// ---- module state ----

// The folder of the last save or load, as its full path, its mutex, and whether this copy holds it.
static char savefile_heldfolder[SAVEFILE_TEMPMAX];
static HANDLE savefile_mutex = nullptr;
static int savefile_folderlocked = 0;

// ---- internal functions ----

// The reason text of a system error code.
static const char *savefile_reason(DWORD code)
{
    for (const s_errorname &error : savefile_errors)
        if (error.code == code)
            return strerror(error.number);
    static char text[64];
    snprintf(text, sizeof text, "system error %lu", (unsigned long)code);
    return text;
}

static void savefile_forwardslashes(char *path)
{
    for (char *p = path; *p; p++)
        if (*p == '\\')
            *p = '/';
}

// The folder part of path (before the last "/" or "\", else ".") into dir; 0 when it does not fit.
static int savefile_folderof(const char *path, char dir[SAVEFILE_TEMPMAX])
{
    const char *slash = strrchr(path, '/');
    const char *back = strrchr(path, '\\');
    if (back && (!slash || back > slash))
        slash = back;
    size_t len = slash ? (size_t)(slash - path) : 1;
    if (slash && len == 0)
        len = 1;
    if (len >= SAVEFILE_TEMPMAX)
        return 0;
    memcpy(dir, slash ? path : ".", len);
    dir[len] = 0;
    return 1;
}

static DWORD savefile_attributes(const char *path) { return GetFileAttributesA(path); }

// Eight hex digits no other save is likely to draw: the runtime's random numbers, else the process number
// and a count.
static unsigned int savefile_tempsuffix()
{
    static unsigned int count = 0;
    unsigned int r = 0;
    if (rand_s(&r) != 0)
        r = ((unsigned int)GetCurrentProcessId() << 12) ^ ++count;
    return r;
}

// Creates this save's own temporary file "<path>.tmp.<8 hex digits>" beside path with CREATE_NEW: never a
// file or link already there; another name is drawn instead. The handle, or INVALID_HANDLE_VALUE with the
// error code in *code (ERROR_FILENAME_EXCED_RANGE when the name does not fit temp).
static HANDLE savefile_createtemp(const char *path, char temp[SAVEFILE_TEMPMAX], DWORD *code)
{
    *code = ERROR_FILE_EXISTS;
    for (int i = 0; i < SAVEFILE_TEMPTRIES && *code == ERROR_FILE_EXISTS; i++) {
        if (snprintf(temp, SAVEFILE_TEMPMAX, "%s.tmp.%08x", path, savefile_tempsuffix()) >=
            SAVEFILE_TEMPMAX) {
            *code = ERROR_FILENAME_EXCED_RANGE;
            return INVALID_HANDLE_VALUE;
        }
        HANDLE file =
            CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        *code = GetLastError();
    }
    return INVALID_HANDLE_VALUE;
}

// Writes the whole buffer to file, forces it to the disk and closes file. 0 on success, else the error code.
static DWORD savefile_writefile(HANDLE file, const unsigned char *bytes, int size)
{
    DWORD code = 0;
    int done = 0;
    while (done < size && !code) {
        DWORD wrote = 0;
        if (!WriteFile(file, bytes + done, (DWORD)(size - done), &wrote, nullptr))
            code = GetLastError();
        else if (wrote == 0)
            code = ERROR_DISK_FULL;
        done += (int)wrote;
    }
    if (!code && !FlushFileBuffers(file))
        code = GetLastError();
    if (!CloseHandle(file) && !code)
        code = GetLastError();
    return code;
}

// Reads up to size bytes of file; the count, or -1 when a read fails.
static int savefile_readall(HANDLE file, unsigned char *bytes, int size)
{
    int got = 0;
    while (got < size) {
        DWORD n = 0;
        if (!ReadFile(file, bytes + got, (DWORD)(size - got), &n, nullptr))
            return -1;
        if (n == 0)
            break;
        got += (int)n;
    }
    return got;
}

// 1 when the open file is a plain disk file: not a folder, a link, a pipe or a device.
static int savefile_isdiskfile(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info))
        return 0;
    return !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// The mutex's name for a folder: its full path, letter case and separators set aside, hashed (FNV-1a).
static void savefile_mutexname(const char *folder, char *name, int size)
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

// What path names, links followed: SAVEFILE_FILE, SAVEFILE_FOLDER or SAVEFILE_OTHER; -1 when it cannot be
// looked at (the error code with GetLastError).
static int savefile_kind(const char *path)
{
    HANDLE file =
        CreateFileA(path, 0, SAVEFILE_SHAREALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    BY_HANDLE_FILE_INFORMATION info;
    int known = GetFileInformationByHandle(file, &info);
    int disk = GetFileType(file) == FILE_TYPE_DISK;
    DWORD code = GetLastError();
    CloseHandle(file);
    SetLastError(code);
    if (!known)
        return -1;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return SAVEFILE_FOLDER;
    return disk ? SAVEFILE_FILE : SAVEFILE_OTHER;
}

// Takes the held folder's mutex when free; 1 when this copy holds it.
static int savefile_trylock()
{
    DWORD got = WaitForSingleObject(savefile_mutex, 0);
    return got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
}

// ---- public functions: the program and its resources ----

int savefile_programpath(char *out, int size)
{
    DWORD n = GetModuleFileNameA(nullptr, out, (DWORD)size);
    if (n == 0 || n >= (DWORD)size) {
        out[0] = 0;
        return 0;
    }
    savefile_forwardslashes(out);
    return 1;
}

int savefile_workfolder(char *out, int size)
{
    DWORD n = GetCurrentDirectoryA((DWORD)size, out);
    if (n == 0 || n >= (DWORD)size)
        return 0;
    savefile_forwardslashes(out);
    return 1;
}

int savefile_isfolder(const char *path)
{
    DWORD attributes = savefile_attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int savefile_isfile(const char *path)
{
    DWORD attributes = savefile_attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- public functions: the settings file ----

// Windows keeps a program's settings in the user's application-data folder, beside the saved game.
int savefile_configpath(char *out, int size)
{
    const char *appdata = getenv("APPDATA");
    if (!appdata || !appdata[0])
        return 0;
    int length = snprintf(out, (size_t)size, "%s/kazpi/kazpi.conf", appdata);
    return length > 0 && length < size;
}

const char *savefile_configplace() { return "%APPDATA%\\kazpi\\kazpi.conf"; }

// ---- public functions: the save's folder ----

const char *savefile_datahome(char *out, int size)
{
    char folder[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return "the application-data folder (APPDATA) is not known";
    if (snprintf(out, (size_t)size, "%s", folder) >= size)
        return "the application-data folder's path is too long";
    savefile_forwardslashes(out);
    return nullptr;
}

const char *savefile_makefolder(const char *path)
{
    if (CreateDirectoryA(path, nullptr))
        return nullptr;
    DWORD code = GetLastError();
    if (savefile_isfolder(path))
        return nullptr;
    return savefile_reason(code == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : code);
}

// The folder inherits the application-data folder's access, which is the user's alone.
const char *savefile_distrust(const char *path)
{
    DWORD attributes = savefile_attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return "it is a link";
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "it is not a folder";
    return nullptr;
}

int savefile_claimfolder(const char *path)
{
    char dir[SAVEFILE_TEMPMAX], full[SAVEFILE_TEMPMAX];
    if (!savefile_folderof(path, dir) || !savefile_isfolder(dir))
        return 0;
    DWORD n = GetFullPathNameA(dir, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full)
        return 0;
    if (savefile_mutex && strcmp(full, savefile_heldfolder) == 0) {
        if (!savefile_folderlocked)
            savefile_folderlocked = savefile_trylock();
        return 0;
    }
    if (savefile_mutex) {
        if (savefile_folderlocked)
            ReleaseMutex(savefile_mutex);
        CloseHandle(savefile_mutex);
    }
    char name[64];
    savefile_mutexname(full, name, sizeof name);
    savefile_mutex = CreateMutexA(nullptr, FALSE, name);
    snprintf(savefile_heldfolder, sizeof savefile_heldfolder, "%s", full);
    savefile_folderlocked = savefile_mutex && savefile_trylock();
    return savefile_mutex && !savefile_folderlocked;
}

// ---- public functions: reading and writing a save ----

int savefile_read(const char *path, unsigned char *bytes, int size, const char **why)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, SAVEFILE_SHAREALL, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *why = savefile_reason(GetLastError());
        return SAVEFILE_UNOPENED;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(file);
        *why = "it is a link";
        return SAVEFILE_UNOPENED;
    }
    int got = savefile_isdiskfile(file) ? savefile_readall(file, bytes, size) : -1;
    CloseHandle(file);
    return got < 0 ? SAVEFILE_UNREAD : got;
}

int savefile_replace(const char *path, const unsigned char *bytes, int size, const char **why)
{
    char temp[SAVEFILE_TEMPMAX];
    DWORD code = 0;
    HANDLE file = savefile_createtemp(path, temp, &code);
    if (file == INVALID_HANDLE_VALUE && code == ERROR_FILENAME_EXCED_RANGE)
        return SAVEFILE_NAMETOOLONG;
    if (file == INVALID_HANDLE_VALUE) {
        *why = savefile_reason(code);
        return SAVEFILE_UNWRITTEN;
    }
    code = savefile_writefile(file, bytes, size);
    if (!code && MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return SAVEFILE_WRITTEN;
    if (!code)
        code = GetLastError();
    DeleteFileA(temp);
    *why = savefile_reason(code);
    return SAVEFILE_UNWRITTEN;
}

// MOVEFILE_WRITE_THROUGH has already waited for the new entry to reach the disk.
const char *savefile_makedurable(const char *path) { return nullptr; }

// ---- public functions: the recordings' files ----

const char *savefile_listfolder(const char *path, void (*take)(const char *name, int kind, void *user),
                                void *user)
{
    char pattern[SAVEFILE_TEMPMAX];
    if (snprintf(pattern, sizeof pattern, "%s/*", path) >= (int)sizeof pattern)
        return savefile_reason(ERROR_FILENAME_EXCED_RANGE);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern, &entry);
    if (find == INVALID_HANDLE_VALUE)
        return savefile_reason(GetLastError());
    DWORD code = 0;
    do {
        if (entry.cFileName[0] == '.')
            continue;
        char entrypath[SAVEFILE_TEMPMAX]; // a longer path cannot be looked at
        int fits =
            snprintf(entrypath, sizeof entrypath, "%s/%s", path, entry.cFileName) < (int)sizeof entrypath;
        int kind = fits ? savefile_kind(entrypath) : -1;
        if (kind < 0) {
            code = fits ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
            break;
        }
        take(entry.cFileName, kind, user);
    } while (FindNextFileA(find, &entry));
    if (!code && GetLastError() != ERROR_NO_MORE_FILES)
        code = GetLastError();
    FindClose(find);
    return code ? savefile_reason(code) : nullptr;
}

int savefile_linkleaves(const char *root, const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The folder takes new files when one can be made there: a file of its own, removed as it is closed.
const char *savefile_canwrite(const char *path)
{
    char probe[SAVEFILE_TEMPMAX];
    if (snprintf(probe, sizeof probe, "%s/.kazpi-write-%08x", path, savefile_tempsuffix()) >=
        (int)sizeof probe)
        return savefile_reason(ERROR_FILENAME_EXCED_RANGE);
    HANDLE file = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return savefile_reason(GetLastError());
    CloseHandle(file);
    return nullptr;
}

const char *savefile_canreplace(const char *path)
{
    HANDLE file = CreateFileA(path, 0, SAVEFILE_SHAREALL, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? nullptr : savefile_reason(code);
    }
    BY_HANDLE_FILE_INFORMATION info;
    int known = GetFileInformationByHandle(file, &info), disk = savefile_isdiskfile(file);
    CloseHandle(file);
    if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return "it is a folder";
    if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return "it is a link";
    return disk ? nullptr : "it is not a regular file";
}

// Both full paths, compared without regard to letter case or the kind of slash, as the file system does.
int savefile_samename(const char *a, const char *b)
{
    char fullA[SAVEFILE_TEMPMAX], fullB[SAVEFILE_TEMPMAX];
    DWORD lengthA = GetFullPathNameA(a, sizeof fullA, fullA, nullptr);
    DWORD lengthB = GetFullPathNameA(b, sizeof fullB, fullB, nullptr);
    if (!lengthA || !lengthB || lengthA >= sizeof fullA || lengthB >= sizeof fullB)
        return 0;
    savefile_forwardslashes(fullA);
    savefile_forwardslashes(fullB);
    return _stricmp(fullA, fullB) == 0;
}

int savefile_removestale(const char *path, int seconds)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER written = {{info.ftLastWriteTime.dwLowDateTime, info.ftLastWriteTime.dwHighDateTime}};
    ULARGE_INTEGER current = {{now.dwLowDateTime, now.dwHighDateTime}};
    // File times count 100-nanosecond steps.
    if (current.QuadPart < written.QuadPart ||
        (current.QuadPart - written.QuadPart) / 10000000u <= (ULONGLONG)seconds)
        return 0;
    return DeleteFileA(path) != 0;
}
