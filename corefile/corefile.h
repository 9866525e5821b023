// corefile: the resource root (a packed "CORE" image, one appended to a host file, or a directory tree),
// file access inside it, and the directory listing over its entry names.
// Tables are allocated through the debug family of coremem; diagnostics go through _dbg_printf.
// Game thread only: packed-image reads share one stream and seek before every read.
#pragma once

#include <cstdint>
#include <cstdio>

// ---- resource image ----

struct s_coreimage {
    void *image;        // directory tree: heap copy of the root path; packed image: the image stream
    int32_t romsize;    // end of the last entry's data (packed image only)
    uint32_t numfiles;  // number of entries
    int32_t *offsets;   // start of each entry's data (packed image only)
    char **names;       // entry names, relative to the root, "/" between components
    int32_t *hashes;    // name hashes (packed image only)
};

extern int corefile_mounttype;  // 0 packed image, 2 directory tree
extern FILE *g_fp;              // the packed image's stream
extern char corefile_pathname[1024];
extern s_coreimage corefile_image;

// type 0: "CORE" file, 1: image appended to a host file, 2: directory tree. 1 when mounted, else 0.
int corefile_mountimage(const char *name, int type);
void corefile_closeimage();         // releases everything the mount built
int corefile_gethash(const char *name);  // sum of the name's bytes as signed 8-bit values
void file_downcase(char *dst, const char *src, int length);  // copies length bytes, A-Z lowered
int corefile_entrysize(uint32_t index);  // an entry's data size in a packed image, 0 outside the table

// ---- file access ----

struct s_corefile {
    FILE *fp;      // own stream in a directory tree; null in a packed image
    int32_t index; // entry number (packed image)
    int32_t pos;   // packed image: absolute image position; directory tree: position in the file
    int32_t size;  // size in bytes at open time
    int32_t hash;  // hash of the looked-up name (packed image)
};

int corefile_open(const char *name, s_corefile *file, int mode);  // mode 1 creates for writing; 1 if open
void corefile_read(void *buffer, int size, int count, s_corefile *file);   // pos += size * count
void corefile_write(const void *buffer, int size, int count, s_corefile *file);  // directory tree only
void corefile_seek(s_corefile *file, int offset, int origin);  // origin 0 start, 1 current, other: nothing
int corefile_tell(s_corefile *file);
int corefile_fsize(s_corefile *file);
void corefile_gets(char *buffer, int n, s_corefile *file);
int corefile_feof(s_corefile *file);
void corefile_rewind(s_corefile *file);
void corefile_close(s_corefile *file);
// The whole file (current directory + name) in a debug-family block the caller frees with wrap_free;
// null when it cannot be opened. size receives its byte count when not null.
void *corefile_loadbuffer(const char *name, int *size = nullptr);
void corefile_savebuffer(const char *name, const void *data, int size);  // directory tree only

// ---- engine internals ----

// The whole file name, as given (no current directory), in a zeroed block of its size plus one byte from the
// plain heap, which the caller releases with free(). Null when the file cannot be opened or the block cannot
// be had. size, when not null, receives the byte count, or -1 when the file cannot be opened.
void *corefile_readall(const char *name, int *size);

// ---- directory listing ----

struct s_fileentry {
    char *displayname;  // "[name]" for a subdirectory, the name relative to the current directory for a file
    char *fullname;     // the subdirectory's name, or the entry's full name in the mount
    int32_t size;       // 0 for a subdirectory
    uint8_t isdir;
};

extern char *corefile_localpath;  // current directory, 256 characters, "/" ... "/"
extern char *corefile_dirnames[256];
extern int corefile_numdirs;
extern s_fileentry *corefile_filelist;  // room for numfiles + 1 records
extern int corefile_numfiles;           // records in use

// Scan state of corefile_opendir: the relative prefix being scanned ("a/b/"), its length, the name recorded.
extern char curDir[256];
extern int diroffset;
extern char curFile[256];

void corefile_opendir(const char *path, int mode);  // the mount's scan; mode 1 records names

// Internal to the mount: both scan passes over a tree root, and the entry tables (zeroed; 1 when all exist).
int corefile_scantree(const char *path);
int corefile_alloctables(uint32_t count);
void corefile_readdir(const char *pattern);         // lists the current directory by extension
void corefile_chdir(const char *dir);
const char *corefile_getpath();
void corefile_adddir(const char *name);
