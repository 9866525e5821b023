// filesys_web: the browser page's file services of filesys.h beside filesys_posix.cpp, on emscripten's
// file system. The resources are packed into the page's data at the installed place
// (KAZPI_WEBRESOURCES, beside the program path KAZPI_WEBPROGRAM); the user's data folder is an IndexedDB
// mount, filled from the browser's storage on first use and synced back after every save, the sync waited
// for. The page has one thread and one copy of the game per tab; no lock is held across tabs. A failed sync
// is kept in window.kazpi.syncError for the page's end state.
#include "filesys.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "coredebug.h"

// ---- constants ----

#ifndef KAZPI_WEBPROGRAM
#define KAZPI_WEBPROGRAM "/games/kazpi"
#endif
static const char FILESYS_DATAHOME[] = "/save"; // the IndexedDB mount

// ---- module state ----

static int filesys_mounted = 0;
static char filesys_why[256];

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

static void filesys_mount()
{
    if (filesys_mounted)
        return;
    filesys_mounted = 1;
    web_mountsaves(FILESYS_DATAHOME, filesys_why, sizeof filesys_why);
    if (filesys_why[0]) {
        _dbg_beginline(); // the first save or load comes after the loader lines
        _dbg_printf("kazpi: %s\n", filesys_why);
    }
}

// ---- public functions ----

// The program's folder is made in the page's file system: the resources' path from it runs through it.
int filesys_programpath(char *out, int size)
{
    if (snprintf(out, (size_t)size, "%s", KAZPI_WEBPROGRAM) >= size)
        return FILESYS_TOOLONG;
    char *slash = strrchr(out, '/');
    if (slash && slash != out) {
        *slash = 0;
        mkdir(out, 0755);
        *slash = '/';
    }
    return 0;
}

const char *filesys_datahome(char *out, int size)
{
    filesys_mount();
    return snprintf(out, (size_t)size, "%s", FILESYS_DATAHOME) < size ? nullptr
                                                                      : "the data folder is too long";
}

int filesys_claimfolder(const char *path) { return 0; }

const char *filesys_makedurable(const char *path)
{
    web_syncsave(filesys_why, sizeof filesys_why);
    return filesys_why[0] ? filesys_why : nullptr;
}
