// corefile: the resource root (a packed "CORE" image, one appended to a host file, or a directory tree),
// file access inside it, and the directory listing over its entry names.
// Tables are allocated through the debug family of coremem; diagnostics go through _dbg_printf.
// Game thread only: packed-image reads share one stream and seek before every read.
#pragma once

#include <cstdint>
#include <cstdio>

// ---- resource image ----

// type 0: "CORE" file, 1: image appended to a host file, 2: directory tree. 1 when mounted, else 0.
int corefile_mountimage(const char *name, int type);
void corefile_closeimage(); // releases everything the mount built

// ---- file access ----

struct s_corefile {
    FILE *fp;      // own stream in a directory tree; null in a packed image
    int32_t index; // entry number (packed image)
    int32_t pos;   // packed image: absolute image position; directory tree: position in the file
    int32_t size;  // size in bytes at open time
    int32_t hash;  // hash of the looked-up name (packed image)
};

int corefile_open(const char *name, s_corefile *file, int mode); // mode 1 creates for writing; 1 if open
void corefile_read(void *buffer, int size, int count, s_corefile *file);        // pos += size * count
void corefile_write(const void *buffer, int size, int count, s_corefile *file); // directory tree only
void corefile_seek(s_corefile *file, int offset, int origin); // origin 0 start, 1 current, other: nothing
int corefile_tell(s_corefile *file);
int corefile_fsize(s_corefile *file);
void corefile_gets(char *buffer, int n, s_corefile *file);
int corefile_feof(s_corefile *file);
void corefile_rewind(s_corefile *file);
void corefile_close(s_corefile *file);
// The whole file (current directory + name) in a debug-family block the caller frees with wrap_free;
// null when it cannot be opened. size receives its byte count when not null.
void *corefile_loadbuffer(const char *name, int *size = nullptr);
void corefile_savebuffer(const char *name, const void *data, int size); // directory tree only

// ---- directory listing ----

struct s_fileentry {
    char *displayname; // "[name]" for a subdirectory, the name relative to the current directory for a file
    char *fullname;    // the subdirectory's name, or the entry's full name in the mount
    int32_t size;      // 0 for a subdirectory
    uint8_t isdir;
};

extern char *corefile_localpath; // current directory, 256 characters, "/" ... "/"
extern char *corefile_dirnames[256];
extern int corefile_numdirs;
extern s_fileentry *corefile_filelist; // room for numfiles + 1 records
extern int corefile_numfiles;          // records in use

void corefile_readdir(const char *pattern); // lists the current directory by extension
void corefile_chdir(const char *dir);
const char *corefile_getpath();
void corefile_adddir(const char *name);
