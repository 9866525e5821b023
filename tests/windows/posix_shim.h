// The few POSIX helpers the portable suites' fixtures call, on the C runtime of Windows; put before every
// source (C++) of the Windows test programs (-include). Paths such as /tmp/... name the current drive's
// folders, which under wine is the Linux root (Z:).
#pragma once

#define _USE_MATH_DEFINES

#include <direct.h>
#include <errno.h>
#include <io.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

// A new folder from pattern's trailing XXXXXX, as POSIX mkdtemp: letters of a random sequence until the name
// is free.
static inline char *mkdtemp(char *pattern)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    size_t length = strlen(pattern);
    if (length < 6 || strcmp(pattern + length - 6, "XXXXXX") != 0)
        return NULL;
    static unsigned int state = 0;
    if (!state)
        state = (unsigned int)time(NULL) ^ (unsigned int)_getpid() << 16;
    for (int tries = 0; tries < 100; tries++) {
        for (size_t i = length - 6; i < length; i++) {
            state = state * 1103515245u + 12345u;
            pattern[i] = letters[(state >> 16) % (sizeof letters - 1)];
        }
        if (_mkdir(pattern) == 0)
            return pattern;
        if (errno != EEXIST)
            return NULL;
    }
    return NULL;
}

// POSIX mkdir's mode: Windows folders have none.
static inline int mkdir(const char *path, int mode) { return _mkdir(path); }

static inline int setenv(const char *name, const char *value, int overwrite)
{
    if (!overwrite && getenv(name))
        return 0;
    return _putenv_s(name, value);
}

static inline int unsetenv(const char *name) { return _putenv_s(name, ""); }

// A folder's entries as they stand: Windows programs here meet no links.
static inline int lstat(const char *path, struct stat *info) { return stat(path, info); }
