// savefile: the platform's file calls behind the resource search, the settings file, the saved game and the
// recordings (gamepaths, options, savegame, replay): the program's own path, the settings file's place, the
// working folder, what a path names, the user's data folder, making and judging the save's folder, its lock,
// reading a save and writing one durably, and the recordings' folder listing and files. One definition is
// linked per platform (game/CMakeLists.txt picks it): savefile_posix.cpp with savefile_linux.cpp on Linux,
// with savefile_web.cpp in a browser (the same calls over an IndexedDB mount), savefile_win32.cpp on Windows.
// Paths are texts with '/' between folders. A call that fails gives why as a short text for the player's
// line, valid until the next call; the lines themselves are printed by the callers. Start-up thread, then the
// game thread.
#pragma once

#include <cstddef>

// ---- the program and its resources ----

// The running program's absolute path into out (size bytes); 0 when it is unknown or does not fit.
int savefile_programpath(char *out, int size);
// The working folder's absolute path into out (size bytes); 0 when it is unknown or does not fit.
int savefile_workfolder(char *out, int size);
// 1 when path names a folder, or a regular file (links followed); else 0.
int savefile_isfolder(const char *path);
int savefile_isfile(const char *path);

// ---- the settings file ----

// The settings file's path into out (size bytes); 0 when none can be named or it does not fit. POSIX:
// $XDG_CONFIG_HOME/kazpi/kazpi.conf when that is absolute, else $HOME/.config/kazpi/kazpi.conf; Win32:
// %APPDATA%/kazpi/kazpi.conf, beside the saved game.
int savefile_configpath(char *out, int size);
const char *savefile_configplace(); // the settings file's place as --help names it

// ---- the save's folder ----

// The user's data folder, under which the game keeps "kazpi/", into out (size bytes): null, or why it
// cannot be named (POSIX: $XDG_DATA_HOME when absolute, else ~/.local/share; Win32: %APPDATA%).
const char *savefile_datahome(char *out, int size);
// Makes the folder path, whose parent exists, for the user alone: null when made or a folder already
// stands there, else why.
const char *savefile_makefolder(const char *path);
// Why the folder at path may not hold the saved game (a link, not a folder, another user's, writable by
// others); null when it is the user's own or does not exist yet.
const char *savefile_distrust(const char *path);
// Holds the folder of the file path under a lock while this copy of the game uses it, taken again when a
// later call names the same folder. 1 when the lock is found held by another copy on a folder newly taken
// (the caller says so once); else 0. Each save stands complete whether or not the lock is held.
int savefile_claimfolder(const char *path);

// ---- reading and writing a save ----

enum {
    SAVEFILE_UNOPENED = -1, // the file cannot be opened: missing, a link, refused
    SAVEFILE_UNREAD = -2,   // opened, but not a regular file, or a read failed
};

// Reads up to size bytes of the file at path, never through a link and never waiting on it (a FIFO, a
// device): the count read, up to size; SAVEFILE_UNOPENED with why set; or SAVEFILE_UNREAD.
int savefile_read(const char *path, unsigned char *bytes, int size, const char **why);

enum {
    SAVEFILE_WRITTEN = 0,     // the new file stands at path
    SAVEFILE_NAMETOOLONG = 1, // the temporary file's name does not fit; nothing was written
    SAVEFILE_UNWRITTEN = 2,   // a step failed (why set); the previous file is kept
};

// Writes size bytes as the file at path: into a temporary file of its own beside path, created
// exclusively (never through a link or into a file already there, another name drawn when one is taken),
// forced to the disk, then put over path in one step. On a failure only that temporary file is removed.
int savefile_replace(const char *path, const unsigned char *bytes, int size, const char **why);
// After savefile_replace: makes the new entry at path durable (POSIX: the folder forced to the disk; web:
// the IndexedDB mount synced, waited for). Null, or why the file written may not survive.
const char *savefile_makedurable(const char *path);

// ---- the recordings' files ----

enum {
    SAVEFILE_OTHER = 0, // neither a regular file nor a folder
    SAVEFILE_FILE = 1,
    SAVEFILE_FOLDER = 2,
};

// Hands take every entry of the folder at path whose name does not start with '.', with what it names
// (links followed: SAVEFILE_FILE, SAVEFILE_FOLDER or SAVEFILE_OTHER), in no particular order. Null; or why
// the folder or one of its entries cannot be looked at.
const char *savefile_listfolder(const char *path, void (*take)(const char *name, int kind, void *user),
                                void *user);
// 1 when path is a link the resource scan passes over: POSIX, one that does not resolve to root or a
// place under it; Windows, any link or junction. Else 0.
int savefile_linkleaves(const char *root, const char *path);
// Null when new files can be made in the folder at path; else why.
const char *savefile_canwrite(const char *path);
// Null when a new file may be put at path: nothing stands there, or a regular file does (a link is not
// followed); else why: "it is a folder", "it is a link", "it is not a regular file", or why path cannot be
// looked at.
const char *savefile_canreplace(const char *path);
// 1 when a and b name one entry: the same name in the same folder, whether or not a file stands there.
int savefile_samename(const char *a, const char *b);
// Removes the regular file at path (never through a link) when it was last written more than seconds ago;
// 1 when it is removed.
int savefile_removestale(const char *path, int seconds);
