// corefile_local: the mount's tables and stream, the directory scan and its state, and the loaders' file
// reader, shared by corefile-std.cpp and corefile-dir.cpp and read by the engine's loaders and tests. What
// a folder holds and what each entry is comes from the platform's file services (filesys.h).
#pragma once

#include <cstdint>

#include "corefile.h"
#include "filesys.h"

// ---- the mount ----

struct s_coreimage {
    void *image;       // directory tree: heap copy of the root path; packed image: the image stream
    int32_t romsize;   // end of the last entry's data (packed image only)
    uint32_t numfiles; // number of entries
    int32_t *offsets;  // start of each entry's data (packed image only)
    char **names;      // entry names, relative to the root, "/" between components
    int32_t *hashes;   // name hashes (packed image only)
};

extern int corefile_mounttype; // 0 packed image, 2 directory tree
extern FILE *g_fp;             // the packed image's stream
extern char corefile_pathname[1024];
extern s_coreimage corefile_image;

int corefile_gethash(const char *name);                     // sum of the name's bytes as signed 8-bit values
void file_downcase(char *dst, const char *src, int length); // copies length bytes, A-Z lowered
int corefile_entrysize(uint32_t index); // an entry's data size in a packed image, 0 outside the table

// ---- the directory scan ----

// Scan state of corefile_opendir: the relative prefix being scanned ("a/b/"), its length, the name recorded.
extern char curDir[256];
extern int diroffset;
extern char curFile[256];

void corefile_opendir(const char *path, int mode); // the mount's scan; mode 1 records names
// Prints the one line of a scan that the cap on what (cap of them) stops; 0, and the scan unwinds.
int corefile_stop(const char *what, long cap);

// Internal to the mount: both scan passes over a tree root, and the entry tables (zeroed; 1 when all exist).
int corefile_scantree(const char *path);
int corefile_alloctables(uint32_t count);

// The engine's loaders' reader: the whole file name, as given (no current directory), in a zeroed block of
// its size plus one byte from the plain heap, which the caller releases with free(). Null when the file
// cannot be opened or the block cannot be had. size, when not null, receives the byte count, or -1 when the
// file cannot be opened.
void *corefile_readall(const char *name, int *size);
