// corefile_local: the mount's directory scan and its state, shared by corefile-std.cpp and corefile-dir.cpp
// and read by tests.
#pragma once

#include <cstdint>

#include "corefile.h"

// Scan state of corefile_opendir: the relative prefix being scanned ("a/b/"), its length, the name recorded.
extern char curDir[256];
extern int diroffset;
extern char curFile[256];

void corefile_opendir(const char *path, int mode);  // the mount's scan; mode 1 records names

// Internal to the mount: both scan passes over a tree root, and the entry tables (zeroed; 1 when all exist).
int corefile_scantree(const char *path);
int corefile_alloctables(uint32_t count);

// The engine's loaders' reader: the whole file name, as given (no current directory), in a zeroed block of its size plus one byte from the
// plain heap, which the caller releases with free(). Null when the file cannot be opened or the block cannot
// be had. size, when not null, receives the byte count, or -1 when the file cannot be opened.
void *corefile_readall(const char *name, int *size);
