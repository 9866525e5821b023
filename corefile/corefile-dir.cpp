// corefile-dir: the directory scan behind a tree mount, the current directory inside the root, and the
// listing of it by extension. The scan builds full paths and leaves the working directory alone; what a
// folder holds and what each entry is comes from the platform's file services (filesys.h). Caps on entries,
// folders and depth stop a scan that would run on, with one line. Depends on coremem (debug family) and
// coredebug. Game thread only.
#include "corefile_local.h"

#include <cstdlib>
#include <cstring>

#include "coredebug.h"
#include "coremem.h"

// ---- constants ----

static const int CF_MAXDIRS = 256;
static const int CF_MAXEXT = 15;
static const uint32_t CF_MAXENTRIES = 65536; // entries one scan counts
static const int CF_MAXDEPTH = 32;           // folder levels below the root

// ---- module state ----

char curDir[256];
// Length of the part of curDir that is current, and so the place where the next folder or file
// name goes.
int diroffset = 0;
char curFile[256];

// Heap copies of the directory names for one listing: corefile_adddir fills the list,
// corefile_listdirs turns it into records and empties it.
char *corefile_dirnames[CF_MAXDIRS];
int corefile_numdirs = 0;

// Entries the recording pass may store: the count of the counting pass.
static uint32_t corefile_scanlimit = 0;

// One scan's depth, and whether a cap stopped it.
static int corefile_depth = 0;
static int corefile_stopped = 0;

// ---- internal functions ----

static char *corefile_strdup(const char *text)
{
    char *copy = (char *)wrap_malloc(strlen(text) + 1);
    if (copy)
        strcpy(copy, text);
    return copy;
}

// 1 plus one for each "/" from the second to the second-to-last character.
static int corefile_levels(const char *path)
{
    int levels = 1;
    int length = (int)strlen(path);
    for (int i = 1; i < length - 1; i++)
        if (path[i] == '/')
            levels++;
    return levels;
}

// Mode 0 only counts the file, mode 1 also stores its path relative to the root. A path that does
// not fit is left out of the count in both passes, so the two counts agree.
static void corefile_scanfile(const char *name, int mode)
{
    // All 256 bytes are copied into the stored name below, so the rest of the buffer is cleared
    // first.
    memset(curFile, 0, sizeof curFile);
    if (diroffset + strlen(name) >= sizeof curFile) {
        _dbg_printf("path too long: %s%s\n", curDir, name);
        return;
    }
    // Only the first diroffset bytes of curDir count: the name of a folder already left may still
    // stand behind them.
    memcpy(curFile, curDir, diroffset);
    strcpy(curFile + diroffset, name);
    if (mode == 1 && corefile_image.numfiles < corefile_scanlimit) {
        char *copy = (char *)wrap_malloc(256);
        if (copy) {
            memcpy(copy, curFile, 256);
            corefile_image.names[corefile_image.numfiles] = copy;
        }
    }
    // Counts even when nothing was stored. The listing functions pass over null names for that
    // reason.
    corefile_image.numfiles++;
}

static void corefile_scan(const char *fullpath, const char *name, int mode);

static void corefile_scandir(const char *fullpath, const char *name, int mode)
{
    int length = (int)strlen(name);
    // The closing zero lands at diroffset + length + 1, which must stay within 255: at offset 250
    // a name of 4 characters fits and one of 5 does not.
    if (diroffset + length + 1 >= (int)sizeof curDir) {
        _dbg_printf("path too long: %s\n", fullpath);
        return;
    }
    memcpy(curDir + diroffset, name, length);
    curDir[diroffset + length] = '/';
    curDir[diroffset + length + 1] = 0;
    diroffset += length + 1;
    // The root is scanned at depth 0, so folders down to the 32nd level are opened and one found
    // below that ends the whole scan.
    if (corefile_depth < CF_MAXDEPTH) {
        corefile_depth++;
        corefile_scan(fullpath, name, mode);
        corefile_depth--;
    } else {
        corefile_stop("levels", CF_MAXDEPTH);
    }
    // Takes the name off again, whether the folder was scanned or not, so the next entry of the
    // parent starts at the right place.
    diroffset -= length + 1;
}

// Scans fullpath; name is how the caller named it, which sets the sublevel count.
static void corefile_scan(const char *fullpath, const char *name, int mode)
{
    void *folder = filesys_openfolder(fullpath);
    if (!folder) {
        _dbg_printf("error reading directory\n");
        return;
    }
    int levels = corefile_levels(name);
    if (levels > 1)
        _dbg_printf("path has %d sublevels\n", levels);
    const char *entry;
    // The flag is tested at every level, so after a stop each open folder leaves its loop and is
    // still closed below.
    while (!corefile_stopped && (entry = filesys_readfolder(folder)) != nullptr) {
        if (strcmp(entry, ".") == 0 || strcmp(entry, "..") == 0)
            continue;
        if (corefile_image.numfiles >= CF_MAXENTRIES) {
            corefile_stop("entries", (long)CF_MAXENTRIES);
            break;
        }
        char path[4096];
        int n = snprintf(path, sizeof path, "%s/%s", fullpath, entry);
        // A path cut short by the buffer could name some other entry, so it is skipped rather than
        // looked up.
        int kind = n < 0 || n >= (int)sizeof path ? FILESYS_SCANSKIP : filesys_scankind(path);
        if (kind == FILESYS_SCANFILE)
            corefile_scanfile(entry, mode);
        else if (kind == FILESYS_SCANFOLDER)
            corefile_scandir(path, entry, mode);
        else if (kind == FILESYS_SCANFULL)
            corefile_stop("folders", FILESYS_SCANFOLDERS);
    }
    if (filesys_closefolder(folder) != 0)
        _dbg_printf("Error closing directory\n");
}

// Frees the records of the last listing, not the names of the mount. The old corefile_numfiles
// must still be in place, as it tells how many records hold strings.
static void corefile_clearlisting()
{
    for (int i = 0; i < corefile_numfiles; i++) {
        s_fileentry *e = &corefile_filelist[i];
        if (e->displayname)
            wrap_free(e->displayname);
        if (e->fullname)
            wrap_free(e->fullname);
        e->displayname = e->fullname = nullptr;
        e->isdir = 0;
        e->size = 0;
    }
    corefile_numfiles = 0;
}

// Takes over displayname, which is kept in the record or freed here; fullname is copied.
static void corefile_addrecord(char *displayname, const char *fullname, int size, int isdir)
{
    // Lets in one record more than the mount has names: each listed directory or file comes from a
    // name of its own, and ".." comes on top.
    if (!corefile_filelist || (uint32_t)corefile_numfiles > corefile_image.numfiles) {
        wrap_free(displayname);
        return;
    }
    s_fileentry *e = &corefile_filelist[corefile_numfiles++];
    e->displayname = displayname;
    e->fullname = corefile_strdup(fullname);
    e->size = size;
    e->isdir = (uint8_t)isdir;
}

// Size of an entry: from the directory for a packed image, from the disk for a tree.
static int corefile_listsize(uint32_t index)
{
    if (corefile_mounttype != 2)
        return corefile_entrysize(index);
    char path[4096];
    int n =
        snprintf(path, sizeof path, "%s/%s", (const char *)corefile_image.image, corefile_image.names[index]);
    return n < 0 || n >= (int)sizeof path ? 0 : filesys_disksize(path);
}

// A "/" anywhere before the last character means the name lies in a subdirectory.
static int corefile_insubdir(const char *relative)
{
    int length = (int)strlen(relative);
    for (int i = 0; i < length - 1; i++)
        if (relative[i] == '/')
            return 1;
    return 0;
}

// Compares the end of the name with case counting, so "a.PCX" does not match ".pcx". An empty ext
// matches nothing, ".*" everything.
static int corefile_extmatches(const char *relative, const char *ext)
{
    if (strcmp(ext, ".*") == 0)
        return 1;
    size_t rl = strlen(relative), el = strlen(ext);
    return el > 0 && rl >= el && strcmp(relative + rl - el, ext) == 0;
}

// Directories are not stored as such but read off the file names: with prefix "gfx/", the name
// "gfx/ui/a.pcx" yields "ui", shown as "[ui]". corefile_adddir drops the repeats.
static void corefile_listdirs(const char *prefix, size_t prefixlen)
{
    for (uint32_t i = 0; i < corefile_image.numfiles; i++) {
        const char *name = corefile_image.names[i];
        if (!name || strncmp(name, prefix, prefixlen) != 0 || !corefile_insubdir(name + prefixlen))
            continue;
        const char *relative = name + prefixlen;
        char dir[256];
        size_t n = strcspn(relative, "/\\");
        if (n >= sizeof dir)
            n = sizeof dir - 1;
        memcpy(dir, relative, n);
        dir[n] = 0;
        corefile_adddir(dir);
    }
    for (int i = 0; i < corefile_numdirs; i++) {
        char *display = (char *)wrap_malloc(strlen(corefile_dirnames[i]) + 3);
        if (display) {
            sprintf(display, "[%s]", corefile_dirnames[i]);
            corefile_addrecord(display, corefile_dirnames[i], 0, 1);
        }
        wrap_free(corefile_dirnames[i]);
        corefile_dirnames[i] = nullptr;
    }
    corefile_numdirs = 0;
}

static void corefile_listfiles(const char *prefix, size_t prefixlen, const char *ext)
{
    for (uint32_t i = 0; i < corefile_image.numfiles; i++) {
        const char *name = corefile_image.names[i];
        if (!name || strncmp(name, prefix, prefixlen) != 0)
            continue;
        const char *relative = name + prefixlen;
        if (!corefile_extmatches(relative, ext) || corefile_insubdir(relative))
            continue;
        char *display = corefile_strdup(relative);
        if (display)
            corefile_addrecord(display, name, corefile_listsize(i), 0);
    }
}

// ---- public functions ----

int corefile_stop(const char *what, long cap)
{
    if (!corefile_stopped)
        _dbg_printf("directory scan stopped: more than %ld %s\n", cap, what);
    corefile_stopped = 1;
    return 0;
}

// Each pass starts with the flag cleared; one left over from an earlier scan would end this one
// before its first entry.
void corefile_opendir(const char *path, int mode)
{
    corefile_depth = 0;
    corefile_stopped = 0;
    filesys_beginscan(path);
    corefile_scan(path, path, mode);
}

// Walks the tree twice, first to count the files and then, with tables of that size, to record
// them. A scan stopped by a cap still mounts what it counted; 0 comes back only when the tables
// cannot be had.
int corefile_scantree(const char *path)
{
    memset(curDir, 0, sizeof curDir);
    memset(curFile, 0, sizeof curFile);
    corefile_image.numfiles = 0;
    corefile_opendir(path, 0);
    uint32_t counted = corefile_image.numfiles;
    _dbg_printf("Found %d files\n", (int)counted);

    if (!corefile_alloctables(counted))
        return 0;
    memset(curDir, 0, sizeof curDir);
    memset(curFile, 0, sizeof curFile);
    diroffset = 0;
    corefile_image.numfiles = 0;
    corefile_scanlimit = counted;
    corefile_opendir(path, 1);
    // The tree may have grown between the passes: only the counted entries were recorded.
    if (corefile_image.numfiles > counted)
        corefile_image.numfiles = counted;
    return 1;
}

// Only the pattern's last extension matters: "*.pcx" gives ".pcx". Without a dot, or with the only
// dot in front, ext stays empty and just directories are listed.
void corefile_readdir(const char *pattern)
{
    char ext[CF_MAXEXT + 1] = "";
    const char *dot = strrchr(pattern, '.');
    if (dot && dot != pattern)
        snprintf(ext, sizeof ext, "%s", dot);
    _dbg_printf("extension = %s, length: %d\n", ext, (int)strlen(ext));

    corefile_clearlisting();
    const char *path = corefile_localpath ? corefile_localpath : "";
    int atroot = path[0] == 0 || strcmp(path, "/") == 0;
    if (atroot)
        _dbg_printf("dir is root\n");
    corefile_numdirs = 0;
    // Added before the scan for directories, so ".." becomes the first record.
    if (!atroot)
        corefile_adddir("..");

    // Names recorded from a tree have no leading slash, so "/gfx/" is matched as "gfx/", and "/"
    // becomes the empty prefix that every name has.
    const char *prefix = path[0] == '/' ? path + 1 : path;
    size_t prefixlen = strlen(prefix);
    corefile_listdirs(prefix, prefixlen);
    corefile_listfiles(prefix, prefixlen, ext);
    _dbg_printf("- ReadDIR completed!\n");
}

void corefile_chdir(const char *dir)
{
    if (!corefile_localpath || strcmp(dir, ".") == 0)
        return;
    char path[256];
    if (strcmp(dir, "..") == 0) {
        snprintf(path, sizeof path, "%s", corefile_localpath);
        int cut = -1;
        // Starts before the closing slash: "gfx/ui/" is cut at index 3 to "gfx" and gets its slash
        // back below. With no earlier slash, as in "gfx/", the path empties and becomes "/".
        for (int i = (int)strlen(path) - 2; i >= 0 && cut < 0; i--)
            if (path[i] == '/' || path[i] == '\\')
                cut = i;
        path[cut > 0 ? cut : 0] = 0;
    } else {
        const char *base = (dir[0] == '/' || dir[0] == '\\') ? "" : corefile_localpath;
        int n = snprintf(path, sizeof path, "%s%s", base, dir);
        // Keeps one byte free for the slash that may be added: at most 254 characters, the slash
        // and the closing zero fill the 256.
        if (n < 0 || n >= (int)sizeof path - 1) {
            _dbg_printf("path too long: %s\n", dir);
            return;
        }
    }
    size_t length = strlen(path);
    if (length == 0 || path[length - 1] != '/')
        strcat(path, "/");
    // The buffer behind corefile_localpath must hold 256 bytes, the longest path built here.
    strcpy(corefile_localpath, path);
    _dbg_printf("localpath = %s\n", corefile_localpath);
}

// Hands out the live buffer, so the text changes with the next corefile_chdir.
const char *corefile_getpath() { return corefile_localpath; }

// Stores a copy, so the caller may reuse its buffer. Repeats, and names beyond the 256th, are
// dropped without a message.
void corefile_adddir(const char *name)
{
    for (int i = 0; i < corefile_numdirs; i++)
        if (strcmp(corefile_dirnames[i], name) == 0)
            return;
    if (corefile_numdirs >= CF_MAXDIRS)
        return;
    char *copy = corefile_strdup(name);
    if (copy)
        corefile_dirnames[corefile_numdirs++] = copy;
}
