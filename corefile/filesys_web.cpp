// filesys_web: the browser page's file services of filesys.h beside filesys_posix.cpp, on emscripten's
// file system. The resources are packed into the page's data at the installed place
// (KAZPI_WEBRESOURCES, beside the program path KAZPI_WEBPROGRAM); the user's data folder is an IndexedDB
// mount, filled from the browser's storage on first use and synced back after every save, the sync waited
// for, within a time limit. The page has one thread and one copy of the game per tab; one tab holds the
// saves. A failed sync is kept in window.kazpi.syncError for the page's end state and shown on the page at
// once.
#include "filesys.h"

#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "coredebug.h"
#include "wavplanes.h"

// ---- constants ----

#ifndef KAZPI_WEBPROGRAM
#define KAZPI_WEBPROGRAM "/games/kazpi"
#endif
#ifndef KAZPI_WEBRESOURCES
#define KAZPI_WEBRESOURCES "/share/kazpi/res"
#endif
static const char FILESYS_DATAHOME[] = "/save"; // the IndexedDB mount
static const char FILESYS_PLANES[] = ".planes"; // a WAV file of the first pack in the planes form

// ---- module state ----

static int filesys_mounted = 0;
static int filesys_restored = 0;
static char filesys_why[256];

// ---- internal functions ----

// The page's storage of the saves (Module.kazpiStorage), made once: its syncs, and which tab holds the saves.
// A sync ends with the storage's answer, its refusal (a transaction's error or abort, as a full quota aborts
// it) or its time limit, whichever comes first; a failed sync opens the storage afresh and is tried once
// more (the browser closes the connection when the site's data is cleared). One tab of the page holds the
// saves under a Web Lock; another syncs nothing until that tab is gone.
EM_JS(void, web_storageinit, (void), {
    if (Module.kazpiStorage)
        return;
    var storage = Module.kazpiStorage = {held : true, limitMs : 10000, hook : null};
    storage.elsewhere = "KAZ PI is open in another tab of this browser: this tab's saves are off";
    var text = function(error)
    {
        if (!error || !error.name)
            return String(error);
        return error.message ? error.name + ": " + error.message : error.name;
    };
    var getDB = IDBFS.getDB;
    IDBFS.getDB = function(name, callback)
    {
        getDB(
            name, function(error, db) {
                if (db && !db.kazpiWatched) {
                    db.kazpiWatched = true;
                    db.addEventListener(
                        "close", function() {
                            if (IDBFS.dbs[name] == db)
                                delete IDBFS.dbs[name];
                        });
                    var transaction = db.transaction;
                    db.transaction = function()
                    {
                        var made = transaction.apply(db, arguments);
                        var hook = storage.hook;
                        made.addEventListener(
                            "abort", function() {
                                if (hook)
                                    hook(made.error || "the transaction was aborted");
                            });
                        return made;
                    };
                }
                callback(error, db);
            });
    };
    storage.reopen = function()
    {
        for (var name in IDBFS.dbs) {
            try {
                IDBFS.dbs[name].close();
            } catch (e) {
            }
            delete IDBFS.dbs[name];
        }
    };
    // Fills the mount from the storage as populating does, but keeps what the mount alone holds (a folder
    // made since, a save the storage refused and that the storage's own copy does not replace).
    storage.merge = function(callback)
    {
        var mount = FS.lookupPath(storage.folder).node.mount;
        IDBFS.getLocalSet(
            mount, function(error, local) {
                if (error)
                    return callback(error);
                IDBFS.getRemoteSet(
                    mount, function(error, remote) {
                        if (error)
                            return callback(error);
                        var both = {type : "remote", db : remote.db, entries : {}};
                        Object.keys(local.entries).forEach(function(key) {
                            both.entries[key] = local.entries[key];
                        });
                        Object.keys(remote.entries).forEach(function(key) {
                            both.entries[key] = remote.entries[key];
                        });
                        IDBFS.reconcile(both, local, callback);
                    });
            });
    };
    // The storage is written only by these syncs. An fsync of a file in the mount (which emscripten answers
    // with a sync of the whole mount, waited for) is answered at once: the file becomes durable with the
    // sync after its rename, one transaction, so a temporary file never reaches the storage.
    var syncfs = IDBFS.syncfs;
    IDBFS.syncfs = function(mount, populate, callback)
    {
        if (!storage.syncing)
            return callback(null);
        return syncfs(mount, populate, callback);
    };
    // The mount's sync without FS.syncfs's count of syncs in flight, which a sync that never answers would
    // hold up for good.
    var whole = function(populate, callback)
    {
        storage.syncing = true;
        try {
            IDBFS.syncfs(FS.lookupPath(storage.folder).node.mount, populate, callback);
        } finally {
            storage.syncing = false;
        }
    };
    storage.pull = function(callback) { whole(true, callback); };
    storage.push = function(callback) { whole(false, callback); };
    // work(callback) once, and once more after a failure; done("") once the mount and the storage agree,
    // else done(why).
    storage.sync = function(work, done)
    {
        var tries = 0;
        var attempt = function()
        {
            var over = false;
            var late = false;
            var timer = 0;
            var finish = function(error)
            {
                if (over)
                    return;
                over = true;
                clearTimeout(timer);
                if (storage.hook == finish)
                    storage.hook = null;
                if (error && !late && tries++ == 0) {
                    storage.reopen();
                    attempt();
                    return;
                }
                done(error ? text(error) : "");
            };
            storage.hook = finish;
            timer = setTimeout(
                function() {
                    late = true;
                    finish("no answer within " + storage.limitMs / 1000 + " s");
                },
                storage.limitMs);
            try {
                work(finish);
            } catch (e) {
                finish(e);
            }
        };
        attempt();
    };
    // Whether this tab holds the saves, asked at once: a promise of 1, or 0 when another tab holds them
    // (which the page says); the lock is taken later once that tab is gone.
    var keep = function() { return new Promise(function(){}); };
    storage.claimed = !navigator.locks ? Promise.resolve(1) : new Promise(function(held) {
        navigator.locks
            .request(
                "kazpi-saves", {ifAvailable : true},
                function(lock) {
                    storage.held = !!lock;
                    held(storage.held ? 1 : 0);
                    if (lock)
                        return keep();
                    if (window.kazpi)
                        kazpi.notice(storage.elsewhere);
                    navigator.locks.request(
                        "kazpi-saves", function() {
                            storage.held = true;
                            return keep();
                        });
                })
            .catch(function(e) { held(1); });
    });
});

// Mounts the browser's storage at folder, claims the saves for this tab and fills the folder from the
// storage, waiting for it; "" or why it failed. The work sits inside the sleep, which runs it once (the call
// is entered again when the game resumes).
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
            Module.kazpiStorage.folder = path;
        } catch (e) {
            fail("the browser storage cannot be mounted: " + e);
            wakeUp();
            return;
        }
        var storage = Module.kazpiStorage;
        storage.claimed.then(function(held) {
            if (!held)
                stringToUTF8(storage.elsewhere, why, size);
            storage.sync(
                storage.pull, function(error) {
                    if (error)
                        fail("the browser storage cannot be read: " + error);
                    wakeUp();
                });
        });
    });
});

// Writes the mounted folders back to the browser's storage, waiting for it; "" or why it failed. A tab that
// does not hold the saves writes nothing.
EM_JS(void, web_syncsave, (char *why, int size), {
    Asyncify.handleSleep(function(wakeUp) {
        var report = function(text)
        {
            stringToUTF8(text, why, size);
            if (window.kazpi) {
                kazpi.syncError = text;
                if (text)
                    kazpi.notice("The saved game could not be kept in this browser: " + text);
            }
            wakeUp();
        };
        var storage = Module.kazpiStorage;
        if (!storage.held) {
            report(storage.elsewhere);
            return;
        }
        storage.sync(
            storage.push,
            function(error) { report(error ? "the browser storage refused the save: " + error : ""); });
    });
});

// Fills the mounted folders from the browser's storage again, waiting for it: what another tab saved, or
// the storage's own copy after a save it refused. A failure keeps the folder as it is.
EM_JS(void, web_refillsaves, (void), {
    Asyncify.handleSleep(function(wakeUp) {
        var storage = Module.kazpiStorage;
        storage.sync(
            storage.merge, function(error) { wakeUp(); });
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

// The whole regular file at path in a new store (freed by the caller) and its size: null when it cannot be
// read whole.
static uint8_t *filesys_readwhole(const char *path, uint32_t *size)
{
    FILE *f = fopen(path, "rb");
    struct stat st;
    if (!f)
        return nullptr;
    uint8_t *bytes = nullptr;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (1 << 30)) {
        *size = (uint32_t)st.st_size;
        bytes = (uint8_t *)malloc(*size ? *size : 1);
        if (bytes && fread(bytes, 1, *size, f) != *size) {
            free(bytes);
            bytes = nullptr;
        }
    }
    fclose(f);
    return bytes;
}

// The original file of coded (size bytes) written at path: null, else why not.
static const char *filesys_writeplanes(const char *path, const uint8_t *coded, uint32_t size)
{
    uint32_t original = 0;
    const char *why = wavplanes_decodedsize(coded, size, &original);
    if (why)
        return why;
    uint8_t *wav = (uint8_t *)malloc(original ? original : 1);
    if (!wav)
        return "out of memory";
    why = wavplanes_decode(coded, size, wav, original);
    FILE *f = why ? nullptr : fopen(path, "wb");
    if (!why && (!f || fwrite(wav, 1, original, f) != original))
        why = "it cannot be written";
    if (f && fclose(f) != 0 && !why)
        why = "it cannot be written";
    free(wav);
    return why;
}

// The WAV file whose planes form is at coded (its name plus FILESYS_PLANES) restored beside it; a file that
// cannot be restored is said in one line and left out, as a missing sound.
static void filesys_restoreone(const char *coded)
{
    char path[1024];
    size_t length = strlen(coded) - (sizeof FILESYS_PLANES - 1);
    if (length >= sizeof path)
        return;
    memcpy(path, coded, length);
    path[length] = 0;
    uint32_t size = 0;
    uint8_t *bytes = filesys_readwhole(coded, &size);
    const char *why = bytes ? filesys_writeplanes(path, bytes, size) : "its packed form cannot be read";
    free(bytes);
    unlink(coded);
    if (why) {
        unlink(path);
        _dbg_beginline();
        _dbg_printf("kazpi: the sound %s cannot be restored: %s\n", path, why);
    }
}

static int filesys_isplanes(const char *name)
{
    size_t length = strlen(name), suffix = sizeof FILESYS_PLANES - 1;
    return length > suffix && strcmp(name + length - suffix, FILESYS_PLANES) == 0;
}

// Every planes file in folder and the folders below it restored.
static void filesys_restorefolder(const char *folder)
{
    DIR *dir = opendir(folder);
    if (!dir)
        return;
    while (struct dirent *entry = readdir(dir)) {
        char path[1024];
        if (entry->d_name[0] == '.' ||
            snprintf(path, sizeof path, "%s/%s", folder, entry->d_name) >= (int)sizeof path)
            continue;
        struct stat st;
        if (lstat(path, &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            filesys_restorefolder(path);
        else if (S_ISREG(st.st_mode) && filesys_isplanes(entry->d_name))
            filesys_restoreone(path);
    }
    closedir(dir);
}

// ---- public functions ----

// The program's folder is made in the page's file system: the resources' path from it runs through it. The
// tab asks for the saves at start, and the first pack's sounds are restored before the game looks at them.
int filesys_programpath(char *out, int size)
{
    web_storageinit();
    if (!filesys_restored) {
        filesys_restored = 1;
        filesys_restorefolder(KAZPI_WEBRESOURCES);
    }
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

// A saved game is read as the browser keeps it. Another tab holding the saves was said at the mount.
int filesys_claimfolder(const char *path)
{
    if (filesys_mounted && strncmp(path, FILESYS_DATAHOME, sizeof FILESYS_DATAHOME - 1) == 0)
        web_refillsaves();
    return 0;
}

const char *filesys_makedurable(const char *path)
{
    web_syncsave(filesys_why, sizeof filesys_why);
    return filesys_why[0] ? filesys_why : nullptr;
}

// A file of a pack still on its way (Module.kazpiPacks, shell.html) is waited for, the pack fetched now if
// it was not yet; a pack that fails ends the page with its reason. A start that ends after the wake (main
// returning, as for a refused recording) is said by the page: nothing else sees main's return then.
EM_JS(void, web_awaitfile, (const char *path), {
    // The call entered again as the game resumes answers from the sleep.
    var packs = Module.kazpiPacks;
    var asleep = Asyncify.state != Asyncify.State.Normal;
    var pack = !asleep && packs && packs.of(UTF8ToString(path));
    if (!asleep && !pack)
        return;
    Asyncify.handleSleep(function(wakeUp) {
        packs.fetch(pack, true).then(function() {
            wakeUp();
            if (window.kazpi)
                kazpi.startEnded();
        });
    });
});

void filesys_awaitfile(const char *path) { web_awaitfile(path); }
