// The contract suite's fixture for the Win32 file services: the cases' folders under the temporary folder;
// links as symbolic links where the system lets this user make one (wine 8 makes none); the device NUL as the
// special file; a file held as another program's C library holds what it reads (no FILE_SHARE_DELETE). A full
// or read-only disk cannot be had here.
#include "filesys_fixture.h"

#include <windows.h>

#include <cstdio>
#include <thread>

// ---- module state ----

static std::thread win32_holder;

// ---- internal functions ----

static std::string win32_newfolder()
{
    static int count = 0;
    static std::string base;
    if (base.empty()) {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        base = std::string(temp) + "filesys_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(base.c_str(), nullptr);
        for (char &c : base)
            if (c == '\\')
                c = '/';
    }
    std::string path = base + "/case" + std::to_string(++count);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

static void win32_put(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

static int win32_makelink(const std::string &target, const std::string &path)
{
    std::string to = target;
    for (char &c : to)
        if (c == '/')
            c = '\\';
    // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE: developer mode lets a plain user make one. Some systems
    // answer success and make nothing, so the link is looked for.
    CreateSymbolicLinkA(path.c_str(), to.c_str(), 0x2);
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

static std::string win32_special(const std::string &folder) { return "NUL"; }

static int win32_setage(const std::string &path, int seconds)
{
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t = {{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart -= (ULONGLONG)seconds * 10000000ull;
    FILETIME then = {t.LowPart, t.HighPart};
    int done = SetFileTime(file, nullptr, nullptr, &then) != 0;
    CloseHandle(file);
    return done;
}

static int win32_fill(int on) { return 0; }

static int win32_protect(int on) { return 0; }

static void win32_hold(const std::string &path, int milliseconds)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    win32_holder = std::thread([file, milliseconds] {
        Sleep((DWORD)milliseconds);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    });
}

static void win32_release()
{
    if (win32_holder.joinable())
        win32_holder.join();
}

// ---- public data ----

const s_fsplatform fsplatform = {"win32",      win32_newfolder, win32_put,     win32_makelink, win32_special,
                                 win32_setage, win32_fill,      win32_protect, win32_hold,     win32_release};
