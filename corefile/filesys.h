// filesys: the platform's file services for the engine and the game, and the portable parts over them.
// A backend supplies the calls under "the platform's part": filesys_posix.cpp with filesys_linux.cpp on
// Linux or with filesys_web.cpp in a browser page, filesys_win32.cpp on Windows, filesys_null.cpp (a table
// of files in memory, no disk) for tests anywhere. filesys.cpp builds on them, once for every platform:
// the checked read, the safe write (a temporary file of its own, synced, renamed over), the stale
// temporary files of killed writers, the listing. Paths are texts with '/' between folders. Errors are
// errno numbers of <cerrno> or the FILESYS_ codes below; filesys_reason names them. Start-up thread, then
// the game thread.
#pragma once

#include <cstddef>
#include <cstdio>

// ---- kinds and errors ----

enum {
    FILESYS_NONE = -1,  // nothing can be looked at there (the error says why)
    FILESYS_OTHER = 0,  // neither a regular file nor a folder: a FIFO, a device, a socket
    FILESYS_FILE = 1,   // a regular file
    FILESYS_FOLDER = 2, // a folder
    FILESYS_LINK = 3,   // a link or a reparse point, when links are not followed
};

enum {
    FILESYS_ISLINK = 1000,     // the path names a link, refused where links are not followed
    FILESYS_NOTREGULAR = 1001, // the path names a folder, a FIFO, a device: not read
    FILESYS_TOOLONG = 1002,    // the path is longer than the platform's file calls take
    FILESYS_SYSTEM = 0x10000,  // plus a system error code that has no errno number
};

// The text of an error: strerror's, or the FILESYS_ codes' own.
const char *filesys_reason(int error);

// ---- the platform's part: places ----

// The running program's absolute path into out (size bytes): 0, else an error (FILESYS_TOOLONG when the
// platform cannot name it in size bytes or at all).
int filesys_programpath(char *out, int size);
// The working folder's absolute path into out: 0, else an error (FILESYS_TOOLONG as above).
int filesys_workfolder(char *out, int size);
// The file name (as "kazpi/kazpi.conf") under the user's settings folder into out: 1 when it fits, 0 when
// no folder can be named (POSIX: $XDG_CONFIG_HOME when absolute, else $HOME/.config; Win32: %APPDATA%).
int filesys_configpath(const char *name, char *out, int size);
// How --help names that place for name, as the platform writes it, into out.
void filesys_configplace(const char *name, char *out, int size);
// The user's data folder into out: null, or why it cannot be named (POSIX: $XDG_DATA_HOME when absolute,
// else ~/.local/share; Win32: %APPDATA%; web: the browser storage's folder).
const char *filesys_datahome(char *out, int size);

// ---- the platform's part: what a path names, folders ----

// What path names, links followed when follow is 1 (else FILESYS_LINK for a link); FILESYS_NONE with
// *error set when it cannot be looked at.
int filesys_kind(const char *path, int follow, int *error);
// Makes the folder path, whose parent exists, for the user alone: 0 when made or a folder already stands
// there, else an error (ENOTDIR when something else stands there).
int filesys_makefolder(const char *path);
// Why the folder at path may not hold the user's files (a link, not a folder, another user's, writable by
// others); null when it is the user's own or does not exist yet.
const char *filesys_distrust(const char *path);
// 0 when new files can be made in the folder at path; else an error.
int filesys_canwrite(const char *path);
// 1 when a and b name one entry: the same last name in the same folder (however the folder is reached),
// whether or not anything stands there; else 0.
int filesys_samename(const char *a, const char *b);
// Holds the folder of the file path under a lock while this copy of the program uses it, taken again when
// a later call names the same folder. 1 when the lock is found held by another copy on a folder newly
// taken; else 0. A file written safely stands complete whether or not the lock is held.
int filesys_claimfolder(const char *path);
// After a file is renamed into place at path: makes the new entry durable (Linux: the folder forced to the
// disk; web: the browser storage synced, waited for). Null, or why the file may not survive.
const char *filesys_makedurable(const char *path);

// ---- the platform's part: listing ----

void *filesys_openfolder(const char *path); // for filesys_readfolder; null with errno set when unreadable
// The next name in the folder ("." and ".." among them), valid until the next call; null at the end.
const char *filesys_readfolder(void *folder);
int filesys_closefolder(void *folder); // releases folder; 0 on success

// ---- the platform's part: the resource tree's scan ----

// What the scan makes of an entry: skipped, a file to record, a folder not yet seen in this scan, or a
// folder past the scan's table of folders (FILESYS_SCANFOLDERS), which stops the scan.
enum { FILESYS_SCANSKIP, FILESYS_SCANFILE, FILESYS_SCANFOLDER, FILESYS_SCANFULL };
static const int FILESYS_SCANFOLDERS = 4096;

void filesys_beginscan(const char *root); // a scan of the tree at root starts: no folder seen yet
// An entry's kind for the scan: links followed only while they stay inside the root (POSIX), or passed
// over (Win32 reparse points); an entry whose status cannot be read is skipped.
int filesys_scankind(const char *path);
int filesys_disksize(const char *path); // the file's size in bytes, links followed; 0 when unknown

// ---- the platform's part: reading ----

// Opens the regular file at path for reading without blocking on it (a FIFO, a device are refused with
// FILESYS_NOTREGULAR, never waited on), through a link only when follow is 1 (else FILESYS_ISLINK). The
// handle, or null with *error set.
void *filesys_openread(const char *path, int follow, int *error);
// Reads up to size bytes: the count, 0 at the end, -1 when a read fails.
int filesys_read(void *file, void *bytes, int size);
// The open reader as a stdio stream ("rb") that takes the handle over; null when none can be made (the
// handle is closed then).
FILE *filesys_stream(void *file);

// ---- the platform's part: writing ----

// Creates a new file at path for writing, exclusively: never through a link or into anything already
// there (EEXIST). The handle, or null with *error set.
void *filesys_create(const char *path, int *error);
// Writes all size bytes: 0, else an error (ENOSPC when the disk takes no more).
int filesys_write(void *file, const void *bytes, size_t size);
int filesys_sync(void *file);  // forces what was written to the disk: 0, else an error
int filesys_close(void *file); // closes a reader or a writer: 0, else an error
// Puts the file from over to, replacing what stands there, in one step: 0, else an error. Windows waits
// a bounded time while another program holds to open.
int filesys_rename(const char *from, const char *to);
int filesys_remove(const char *path); // removes the file at path, never what a link names: 0, else an error
// Removes the regular file at path when it was last written at least age seconds ago and no program holds
// it open where the platform tells: 0 when removed, else an error (EBUSY when too young or held).
int filesys_removestale(const char *path, int age);
unsigned int filesys_random(); // 32 bits no other process is likely to draw

// ---- portable: reading ----

enum {
    FILESYS_UNOPENED = -1, // the file cannot be opened: missing, a link, refused (the error says why)
    FILESYS_UNREAD = -2,   // opened, but not a regular file, or a read failed
};

// Reads up to size bytes of the regular file at path, never waiting on it, through a link only when follow
// is 1: the count; FILESYS_UNOPENED with *error set; or FILESYS_UNREAD.
int filesys_readfile(const char *path, int follow, void *bytes, int size, int *error);
// filesys_openread, then filesys_stream: a stdio stream of a regular file, or null with *error set (and
// errno too when the error is one of its numbers).
FILE *filesys_openstream(const char *path, int follow, int *error);

// ---- portable: writing ----

enum {
    FILESYS_WRITTEN = 0,     // the new file stands at path
    FILESYS_NAMETOOLONG = 1, // the temporary file's name does not fit; nothing was written
    FILESYS_UNWRITTEN = 2,   // a step failed (*error set); the previous file is kept
};

static const int FILESYS_TEMPMAX = 1024;  // a path with its temporary suffix
static const int FILESYS_STALEAGE = 60;   // seconds after which a temporary file is a killed writer's
static const int FILESYS_TEMPTRIES = 100; // temporary names drawn before a write gives up

// Writes size bytes as the file at path: into a temporary file of its own beside it, "<path>.tmp.<8 hex
// digits>", created exclusively (another name drawn when one is taken), forced to the disk, then renamed
// over path. First the temporary files of path that killed writers left (last written FILESYS_STALEAGE
// seconds ago or more) are removed. On a failure only this write's temporary file is removed.
int filesys_savefile(const char *path, const void *bytes, size_t size, int *error);
// Writes size bytes as a new file at path (a file already there is removed first), forced to the disk.
// Null; or why, with nothing left at path.
const char *filesys_writenew(const char *path, const void *bytes, size_t size);
// Renames the file from to to, replacing what stands there. Null; or why, with from removed.
const char *filesys_moveover(const char *from, const char *to);

// ---- portable: listing ----

// Hands take every entry of the folder at path whose name does not start with '.', with what it names
// (links followed: FILESYS_FILE, FILESYS_FOLDER or FILESYS_OTHER), in no particular order. Null; or why
// the folder or one of its entries cannot be looked at.
const char *filesys_listfolder(const char *path, void (*take)(const char *name, int kind, void *user),
                               void *user);
