// savefile_web: the save's platform file in a browser page (savefile.h), on emscripten's file system. The
// resources are packed into the page's data at the installed place (KAZPI_WEBRESOURCES, beside the program
// path KAZPI_WEBPROGRAM); the user's data folder is an IndexedDB mount, filled from the browser's storage
// on first use and synced back after every save, the sync waited for. A save is read without following
// links and written through an exclusive temporary file renamed over the old one, as on Linux. The page
// has one thread and one copy of the game per tab; no lock is held across tabs. A failed sync is kept in
// window.kazpi.syncError for the page's end state.
#include "savefile.h"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// ---- constants ----

#ifndef KAZPI_WEBPROGRAM
#define KAZPI_WEBPROGRAM "/games/kazpi"
#endif
static const char SAVEFILE_DATAHOME[] = "/save"; // the IndexedDB mount
static const int SAVEFILE_TEMPMAX = 1024;        // a saved game's path with its temporary suffix
static const int SAVEFILE_TEMPTRIES = 100;       // temporary names drawn before a save gives up

// ---- module state ----

static int savefile_mounted = 0;
static char savefile_why[256];

// ---- internal functions ----

// Mounts the browser's storage at folder and fills it from there, waiting for it; "" or why it failed. The
// work sits inside the sleep, which runs it once (the call is entered again when the game resumes).
EM_JS(void, web_mountsaves, (const char *folder, char *why, int size), {
    Asyncify.handleSleep(function(wakeUp) {
        var fail = function(text)
        {
            stringToUTF8(text, why, size);
            if (window.kazpi)
                kazpi.syncError = text;
        };
        stringToUTF8("", why, size);
        try {
            var path = UTF8ToString(folder);
            FS.mkdir(path);
            FS.mount(IDBFS, {}, path);
        } catch (e) {
            fail("the browser storage cannot be mounted: " + e);
            wakeUp();
            return;
        }
        FS.syncfs(
            true, function(error) {
                if (error)
                    fail("the browser storage cannot be read: " + (error.message || error));
                wakeUp();
            });
    });
});

// Writes the mounted folders back to the browser's storage, waiting for it; "" or why it failed.
EM_JS(void, web_syncsave, (char *why, int size), {
    Asyncify.handleSleep(function(wakeUp) {
        FS.syncfs(
            false, function(error) {
                var text = error ? "the browser storage refused the save: " + (error.message || error) : "";
                stringToUTF8(text, why, size);
                if (window.kazpi)
                    kazpi.syncError = text;
                wakeUp();
            });
    });
});

static void savefile_mount()
{
    if (savefile_mounted)
        return;
    savefile_mounted = 1;
    web_mountsaves(SAVEFILE_DATAHOME, savefile_why, sizeof savefile_why);
    if (savefile_why[0])
        printf("kazpi: %s\n", savefile_why);
}

// Eight hex digits no other save is likely to draw.
static unsigned int savefile_tempsuffix()
{
    static unsigned int count = 0;
    unsigned int r;
    if (getentropy(&r, sizeof r) != 0)
        r = (unsigned int)(emscripten_get_now() * 1000.0) ^ ++count;
    return r;
}

// Creates "<path>.tmp.<8 hex digits>" exclusively, never through a link; the descriptor, or -1 with errno
// set (ENAMETOOLONG when the name does not fit temp).
static int savefile_createtemp(const char *path, char temp[SAVEFILE_TEMPMAX])
{
    for (int i = 0; i < SAVEFILE_TEMPTRIES; i++) {
        if (snprintf(temp, SAVEFILE_TEMPMAX, "%s.tmp.%08x", path, savefile_tempsuffix()) >=
            SAVEFILE_TEMPMAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes the whole buffer to fd and closes it. 1 on success, else 0 with errno telling why.
static int savefile_writefile(int fd, const unsigned char *bytes, int size)
{
    errno = 0;
    int done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, (size_t)(size - done));
        if (n <= 0)
            break;
        done += (int)n;
    }
    if (done < size && errno == 0)
        errno = ENOSPC;
    int reason = errno;
    int ok = (close(fd) == 0) && done == size;
    if (!ok && reason != 0)
        errno = reason;
    return ok;
}

// ---- public functions: the program and its resources ----

// The program's folder is made in the page's file system: the resources' path from it runs through it.
int savefile_programpath(char *out, int size)
{
    if (snprintf(out, (size_t)size, "%s", KAZPI_WEBPROGRAM) >= size)
        return 0;
    char *slash = strrchr(out, '/');
    if (slash && slash != out) {
        *slash = 0;
        mkdir(out, 0755);
        *slash = '/';
    }
    return 1;
}

int savefile_workfolder(char *out, int size) { return getcwd(out, (size_t)size) != nullptr; }

int savefile_isfolder(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int savefile_isfile(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// ---- public functions: the save's folder ----

const char *savefile_datahome(char *out, int size)
{
    savefile_mount();
    return snprintf(out, (size_t)size, "%s", SAVEFILE_DATAHOME) < size ? nullptr
                                                                       : "the data folder is too long";
}

const char *savefile_makefolder(const char *path)
{
    if (mkdir(path, 0700) == 0)
        return nullptr;
    int reason = errno == EEXIST ? ENOTDIR : errno; // what stands there is not a folder
    return savefile_isfolder(path) ? nullptr : strerror(reason);
}

// The page is the only user of its storage: a link or a file in the folder's place is what is refused.
const char *savefile_distrust(const char *path)
{
    struct stat info;
    if (lstat(path, &info) != 0)
        return nullptr;
    if (S_ISLNK(info.st_mode))
        return "it is a link";
    if (!S_ISDIR(info.st_mode))
        return "it is not a folder";
    return nullptr;
}

int savefile_claimfolder(const char *path) { return 0; }

// ---- public functions: reading and writing a save ----

int savefile_read(const char *path, unsigned char *bytes, int size, const char **why)
{
    int fd = open(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
        *why = strerror(errno);
        return SAVEFILE_UNOPENED;
    }
    struct stat info;
    int got = 0;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        got = -1;
    while (got >= 0 && got < size) {
        ssize_t n = read(fd, bytes + got, (size_t)(size - got));
        if (n <= 0) {
            got = n < 0 ? -1 : got;
            break;
        }
        got += (int)n;
    }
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

const char *savefile_makedurable(const char *path)
{
    web_syncsave(savefile_why, sizeof savefile_why);
    return savefile_why[0] ? savefile_why : nullptr;
}
