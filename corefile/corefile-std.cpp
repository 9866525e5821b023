// corefile-std: mounting the resource root and the file operations inside it.
// A packed image is read through the one shared stream g_fp, seeking before every read; a directory tree
// opens each file under the root path, a regular file only and never waiting on one (filesys.h). Depends on
// coremem (debug family; corefile_readall uses the plain heap), coredebug, corebytes and corestring. Game
// thread only.
#include "corefile_local.h"

#include <cstdlib>
#include <cstring>

#include "corebytes.h"
#include "coredebug.h"
#include "coremem.h"
#include "corestring.h"

// ---- constants ----

static const int CF_HEADER_SIZE = 12;    // magic, numfiles, romsize
static const int CF_MIN_ENTRY_SIZE = 12; // namelen, hash, offset around an empty name

// ---- module state ----

int corefile_mounttype = 0;
// For a packed mount corefile_image.image holds this same pointer; corefile_closeimage closes the
// stream through g_fp and only clears the other copy.
FILE *g_fp = nullptr;
// Put directly in front of the image name with no separator added, so a folder here has to end
// with its own slash.
char corefile_pathname[1024] = "";
s_coreimage corefile_image = {};

// Listing state, created by the mount and used by corefile-dir.
char *corefile_localpath = nullptr;
s_fileentry *corefile_filelist = nullptr;
// Counts listing records in use, while corefile_image.numfiles counts the mount's entries;
// corefile_closeimage needs each for a different table.
int corefile_numfiles = 0;

// ---- internal functions ----

// Reads one little-endian 32-bit value; 0 when the stream runs short.
static int corefile_read32(FILE *fp, uint32_t *value)
{
    uint8_t b[4];
    if (fread(b, 1, 4, fp) != 4)
        return 0;
    *value = zeb_le32(b);
    return 1;
}

// Measures by seeking to the end, then restores the position, so a caller in the middle of a
// header can go on reading.
static long corefile_streamlength(FILE *fp)
{
    long here = ftell(fp);
    fseek(fp, 0, SEEK_END);
    long length = ftell(fp);
    fseek(fp, here, SEEK_SET);
    return length;
}

// Answers 0 so that a caller can report the damage and fail in one return statement.
static int corefile_damaged(const char *what)
{
    _dbg_printf("damaged image: %s\n", what);
    return 0;
}

// Works on half-built tables: null pointers are skipped, and numfiles must cover exactly the name
// slots that may be freed. Clearing the fields afterwards makes a second call do nothing.
static void corefile_freetables()
{
    if (corefile_image.names) {
        for (uint32_t i = 0; i < corefile_image.numfiles; i++)
            if (corefile_image.names[i])
                wrap_free(corefile_image.names[i]);
        wrap_free(corefile_image.names);
    }
    if (corefile_image.offsets)
        wrap_free(corefile_image.offsets);
    if (corefile_image.hashes)
        wrap_free(corefile_image.hashes);
    corefile_image.names = nullptr;
    corefile_image.offsets = nullptr;
    corefile_image.hashes = nullptr;
    corefile_image.numfiles = 0;
    corefile_image.romsize = 0;
}

// Reads the directory of a packed image from the stream's position. Every count, length and offset is
// checked against the file's length, so a damaged image fails the mount instead of reading past it.
static int corefile_readpacked(FILE *fp)
{
    long length = corefile_streamlength(fp);
    char magic[4];
    // A missing magic fails without a damage message, unlike the checks after it.
    if (fread(magic, 1, 4, fp) != 4 || memcmp(magic, "CORE", 4) != 0)
        return 0;
    uint32_t numfiles, romsize;
    if (!corefile_read32(fp, &numfiles) || !corefile_read32(fp, &romsize))
        return corefile_damaged("header is cut short");
    _dbg_printf("numfiles: %d\n", (int)numfiles);
    _dbg_printf("romsize: %d\n", (int)romsize);
    // The first byte of the image, which is not 0 when it is appended to a host file. With an
    // image at 1000 in a file of 1100 bytes, 88 bytes follow the header, so at most 7 entries of
    // 12 bytes fit. Checking this first keeps a wild count away from the table allocation.
    long start = ftell(fp) - CF_HEADER_SIZE;
    if (numfiles > (uint64_t)(length - start - CF_HEADER_SIZE) / CF_MIN_ENTRY_SIZE)
        return corefile_damaged("entry count does not fit the file");
    // Entry offsets and romsize are positions in the whole stream, not relative to start, because
    // reads seek to them unchanged. That is why the limit is the full length.
    if (romsize > (uint64_t)length)
        return corefile_damaged("romsize lies beyond the end of the file");

    if (!corefile_alloctables(numfiles))
        return 0;
    corefile_image.romsize = (int32_t)romsize;
    for (uint32_t i = 0; i < numfiles; i++) {
        uint32_t namelen, hash, offset;
        if (!corefile_read32(fp, &namelen) || !corefile_read32(fp, &hash))
            return corefile_damaged("directory is cut short");
        if (namelen > (uint64_t)(length - ftell(fp)))
            return corefile_damaged("name length does not fit the file");
        char *name = (char *)wrap_malloc(namelen + 1);
        if (!name)
            return 0;
        // The name is stored and counted before it is filled, so that corefile_freetables releases
        // it when a later check fails.
        corefile_image.names[i] = name;
        corefile_image.numfiles = i + 1;
        if (fread(name, 1, namelen, fp) != namelen || !corefile_read32(fp, &offset))
            return corefile_damaged("directory is cut short");
        name[namelen] = 0;
        // Offsets may repeat but never fall or pass romsize, which keeps the sizes computed by
        // corefile_entrysize from going negative. Two equal offsets describe an empty entry.
        if (offset > romsize || (i > 0 && offset < (uint32_t)corefile_image.offsets[i - 1]))
            return corefile_damaged("entry offsets do not fit the file");
        corefile_image.hashes[i] = (int32_t)hash;
        corefile_image.offsets[i] = (int32_t)offset;
    }
    corefile_image.numfiles = numfiles;
    return 1;
}

// Builds the entry tables first, because the size of the listing depends on their count. A failure
// leaves partial state behind, which corefile_mountimage clears through corefile_closeimage.
static int corefile_readheader(const char *path)
{
    if (!(corefile_mounttype == 2 ? corefile_scantree(path) : corefile_readpacked(g_fp)))
        return 0;
    // The extra record also keeps the request above zero bytes for a mount without entries.
    size_t records = (size_t)corefile_image.numfiles + 1;
    corefile_filelist = (s_fileentry *)wrap_malloc(records * sizeof(s_fileentry));
    corefile_localpath = (char *)wrap_malloc(256);
    if (!corefile_filelist || !corefile_localpath)
        return 0;
    memset(corefile_filelist, 0, records * sizeof(s_fileentry));
    memset(corefile_localpath, 0, 256);
    strcpy(corefile_localpath, "/");
    corefile_numfiles = 0;
    return 1;
}

static int corefile_openimage(const char *path, int appended)
{
    int error = 0;
    g_fp = filesys_openstream(path, 1, &error);
    if (!g_fp) {
        _dbg_printf("could not open image: %s\n", path);
        return 0;
    }
    // The last four bytes of the host file give the image's position. In a file of 5000 bytes they
    // are read at 4996; a value of 3000 moves the stream there, ready for corefile_readpacked.
    if (appended) {
        uint32_t start = 0;
        long length = corefile_streamlength(g_fp);
        if (length < 4 || fseek(g_fp, length - 4, SEEK_SET) != 0 || !corefile_read32(g_fp, &start) ||
            start >= (uint64_t)length) {
            // Closed here because corefile_mountimage returns at once when this function fails,
            // without calling corefile_closeimage.
            fclose(g_fp);
            g_fp = nullptr;
            return corefile_damaged("no image position at the end of the file");
        }
        fseek(g_fp, (long)start, SEEK_SET);
    }
    // Both packed types are recorded as 0, since an appended image differs only in where reading
    // starts.
    corefile_mounttype = 0;
    corefile_image.image = g_fp;
    _dbg_printf(appended ? "loading from executable\n" : "loading from file\n");
    return 1;
}

// Directory-tree handles own a stream; packed-image handles read the shared one.
static int corefile_istree() { return corefile_mounttype == 2; }

static FILE *corefile_stream(s_corefile *file) { return corefile_istree() ? file->fp : g_fp; }

// Turns absolute positions into entry-relative ones for seek, tell, feof and rewind. The unsigned
// cast makes a negative index fail the range test too.
static int32_t corefile_entrystart(s_corefile *file)
{
    if ((uint32_t)file->index >= corefile_image.numfiles)
        return 0;
    return corefile_image.offsets[file->index];
}

// Linear search over the directory. The key arrives in lower case from corefile_open and the
// comparison is exact, so a stored name has to be lower case to be found.
static int corefile_openpacked(const char *lname, s_corefile *file)
{
    // Names built from the current directory start with "/", stored names never do.
    const char *key = lname[0] == '/' ? lname + 1 : lname;
    file->hash = corefile_gethash(key);
    size_t n = strlen(key);
    for (uint32_t i = 0; i < corefile_image.numfiles; i++) {
        // The hash only rules out most entries cheaply: "ab" and "ba" both sum to 195, so the text
        // decides. The final zero test keeps "map" from matching "map1".
        if (corefile_image.hashes[i] == file->hash && strncmp(corefile_image.names[i], key, n) == 0 &&
            corefile_image.names[i][n] == 0) {
            file->index = (int32_t)i;
            file->pos = corefile_image.offsets[i];
            file->size = corefile_entrysize(i);
            file->fp = nullptr;
            _dbg_printf("found file at offset: %d\n", file->pos);
            return 1;
        }
    }
    _dbg_printf("couldn't find file: %s\n", lname);
    return 0;
}

static int corefile_opentree(const char *lname, s_corefile *file, int mode)
{
    char path[4096];
    int n = snprintf(path, sizeof path, "%s/%s", (const char *)corefile_image.image, lname);
    if (n < 0 || n >= (int)sizeof path)
        return 0;
    int error = 0;
    // Mode 1 creates the file or empties an existing one, and the stream can then only be written.
    // error stays 0 on that path, so the message below concerns refused reads only.
    file->fp = mode == 1 ? fopen(path, "wb") : filesys_openstream(path, 1, &error);
    if (error == FILESYS_NOTREGULAR)
        _dbg_printf("%s: not read (%s)\n", path, filesys_reason(error));
    if (!file->fp)
        return 0;
    fseek(file->fp, 0, SEEK_END);
    // Taken once at open, so a new file reports 0 even after corefile_write has added data.
    file->size = (int32_t)ftell(file->fp);
    rewind(file->fp);
    file->pos = 0;
    return 1;
}

// Builds the current directory followed by name; 0 when it does not fit 255 characters.
static int corefile_localname(char *path, const char *name)
{
    const char *dir = corefile_localpath ? corefile_localpath : "/";
    // The limit of 256 matches the path arrays of both callers. Directory "/a/b/" and name "c.txt"
    // give "/a/b/c.txt".
    int n = snprintf(path, 256, "%s%s", dir, name);
    if (n < 0 || n >= 256) {
        _dbg_printf("name too long: %s\n", name);
        return 0;
    }
    return 1;
}

// Reads the whole of an open file into a zeroed block of its size plus one byte, which keeps text
// terminated, then closes the file. bytes receives the size; null when alloc gives no block.
static void *corefile_readwhole(s_corefile *file, void *(*alloc)(size_t), int *bytes)
{
    *bytes = file->size > 0 ? file->size : 0;
    void *buffer = alloc((size_t)*bytes + 1);
    if (buffer) {
        // corefile_read does not report a short read, so clearing first leaves zeros instead of
        // leftover heap bytes in the part not filled.
        memset(buffer, 0, (size_t)*bytes + 1);
        corefile_read(buffer, *bytes, 1, file);
    }
    // Runs also when the allocation failed, so callers never close the handle themselves.
    corefile_close(file);
    return buffer;
}

// Has the signature of malloc, which lets corefile_readwhole serve both heaps.
static void *corefile_allocaccounted(size_t size) { return wrap_malloc(size); }

// ---- functions shared with corefile-dir ----

int corefile_alloctables(uint32_t count)
{
    // An empty mount still asks for one element, so a null pointer can only mean that memory ran
    // out.
    size_t n = count ? count : 1;
    corefile_image.offsets = (int32_t *)wrap_malloc(n * sizeof(int32_t));
    corefile_image.names = (char **)wrap_malloc(n * sizeof(char *));
    corefile_image.hashes = (int32_t *)wrap_malloc(n * sizeof(int32_t));
    if (corefile_image.offsets)
        memset(corefile_image.offsets, 0, n * sizeof(int32_t));
    if (corefile_image.names)
        memset(corefile_image.names, 0, n * sizeof(char *));
    if (corefile_image.hashes)
        memset(corefile_image.hashes, 0, n * sizeof(int32_t));
    // Blocks that did succeed stay in corefile_image when another fails; corefile_freetables
    // releases them.
    return corefile_image.offsets && corefile_image.names && corefile_image.hashes;
}

// ---- public functions: resource image ----

int corefile_mountimage(const char *name, int type)
{
    // An earlier mount has to be closed before this call, because its stream or root and its
    // tables are overwritten without being released.
    char path[1024];
    snprintf(path, sizeof path, "%s%s", corefile_pathname, name);
    _dbg_printf("Loading resource image: %s\n", path);
    switch (type) {
    case 0:
    case 1:
        if (!corefile_openimage(path, type == 1))
            return 0;
        break;
    case 2: {
        // Set before anything is built, since corefile_readheader and corefile_closeimage choose
        // their path by it.
        corefile_mounttype = 2;
        char *root = (char *)wrap_malloc(strlen(path) + 1);
        if (!root)
            return 0;
        strcpy(root, path);
        corefile_image.image = root;
        break;
    }
    default: return 0;
    }
    if (!corefile_readheader(path)) {
        corefile_closeimage();
        return 0;
    }
    return 1;
}

void corefile_closeimage()
{
    // The mount type tells whether image is a heap copy of the root path or the shared stream, so
    // it must still be the one set by the mount. Streams owned by open directory-tree handles are
    // not closed here.
    if (corefile_mounttype == 2) {
        if (corefile_image.image)
            wrap_free(corefile_image.image);
    } else if (g_fp) {
        fclose(g_fp);
        g_fp = nullptr;
    }
    corefile_image.image = nullptr;
    corefile_freetables();
    if (corefile_filelist) {
        for (int i = 0; i < corefile_numfiles; i++) {
            if (corefile_filelist[i].displayname)
                wrap_free(corefile_filelist[i].displayname);
            if (corefile_filelist[i].fullname)
                wrap_free(corefile_filelist[i].fullname);
        }
        wrap_free(corefile_filelist);
        corefile_filelist = nullptr;
    }
    if (corefile_localpath) {
        wrap_free(corefile_localpath);
        corefile_localpath = nullptr;
    }
    corefile_numfiles = 0;
}

int corefile_gethash(const char *name)
{
    uint32_t sum = 0;
    // The cast to a signed byte gives the same hash whether or not the platform's char is signed:
    // "a" followed by byte 0xFF sums to 97 - 1 = 96. The unsigned sum wraps without undefined
    // behaviour.
    for (const char *p = name; *p; p++)
        sum += (uint32_t)(int32_t)(int8_t)*p;
    return (int32_t)sum;
}

void file_downcase(char *dst, const char *src, int length) { zeb_downcopy(dst, src, length); }

int corefile_entrysize(uint32_t index)
{
    if (index >= corefile_image.numfiles || !corefile_image.offsets)
        return 0;
    // An entry ends where the next begins, and the last one ends at romsize. Offsets 100 and 250
    // with romsize 400 give 150 bytes each.
    int32_t end =
        index + 1 < corefile_image.numfiles ? corefile_image.offsets[index + 1] : corefile_image.romsize;
    return end - corefile_image.offsets[index];
}

// ---- public functions: file access ----

int corefile_open(const char *name, s_corefile *file, int mode)
{
    size_t length = strlen(name);
    char *lname = (char *)wrap_malloc(length + 1);
    if (!lname)
        return 0;
    // Works on a copy, so the caller's name keeps its case. On a case-sensitive file system, files
    // in a directory tree need lower-case names to be found.
    file_downcase(lname, name, (int)length);
    lname[length] = 0;
    int ok = corefile_istree() ? corefile_opentree(lname, file, mode) : corefile_openpacked(lname, file);
    wrap_free(lname);
    return ok;
}

void corefile_read(void *buffer, int size, int count, s_corefile *file)
{
    FILE *fp = corefile_stream(file);
    if (size <= 0 || count <= 0)
        return;
    // Another handle may have moved the shared stream since the last call, so file->pos is what
    // counts, not the stream's own position.
    if (fp && fseek(fp, file->pos, SEEK_SET) == 0)
        fread(buffer, (size_t)size, (size_t)count, fp);
    // Advances by the full request even when fewer bytes arrived: 4 items of 16 bytes from 100
    // give 164. Unsigned arithmetic avoids signed overflow.
    file->pos = (int32_t)((uint32_t)file->pos + (uint32_t)size * (uint32_t)count);
}

void corefile_write(const void *buffer, int size, int count, s_corefile *file)
{
    if (!corefile_istree() || size <= 0 || count <= 0)
        return;
    if (file->fp && fseek(file->fp, file->pos, SEEK_SET) == 0)
        fwrite(buffer, (size_t)size, (size_t)count, file->fp);
    file->pos = (int32_t)((uint32_t)file->pos + (uint32_t)size * (uint32_t)count);
}

void corefile_seek(s_corefile *file, int offset, int origin)
{
    // Only pos changes; the stream itself moves at the next read or write. For a packed entry
    // starting at 1000, offset 20 gives pos 1020, and corefile_tell answers 20.
    if (origin == 0)
        file->pos = corefile_istree() ? offset : corefile_entrystart(file) + offset;
    else if (origin == 1)
        file->pos += offset;
}

int corefile_tell(s_corefile *file)
{
    return corefile_istree() ? file->pos : file->pos - corefile_entrystart(file);
}

int corefile_fsize(s_corefile *file) { return file->size; }

void corefile_gets(char *buffer, int n, s_corefile *file)
{
    FILE *fp = corefile_stream(file);
    if (!fp || n <= 0 || fseek(fp, file->pos, SEEK_SET) != 0)
        return;
    // At the end of the stream the caller gets an empty string, whereas the early return above
    // leaves the buffer untouched.
    if (!fgets(buffer, n, fp))
        buffer[0] = 0;
    // The length of a line is not known beforehand, so the new position comes from the stream
    // instead of being computed.
    file->pos = (int32_t)ftell(fp);
}

int corefile_feof(s_corefile *file)
{
    // In a directory tree the answer is the stream's flag, set only once a read has run into the
    // end. A packed entry answers 1 as soon as pos reaches its end, so an empty one does so right
    // after opening.
    if (corefile_istree())
        return file->fp ? feof(file->fp) : 1;
    return file->pos - corefile_entrystart(file) >= file->size;
}

void corefile_rewind(s_corefile *file)
{
    if (corefile_istree()) {
        file->pos = 0;
        // Also clears the stream's end-of-file flag, which corefile_feof reports.
        if (file->fp)
            rewind(file->fp);
    } else {
        file->pos = corefile_entrystart(file);
    }
}

void corefile_close(s_corefile *file)
{
    if (corefile_istree()) {
        if (file->fp)
            fclose(file->fp);
        // A cleared stream keeps a second close harmless.
        file->fp = nullptr;
    } else {
        // The shared stream stays open, because other handles and later opens read through it.
        file->fp = nullptr;
        file->index = 0;
        file->pos = 0;
    }
}

void *corefile_loadbuffer(const char *name, int *size)
{
    char path[256];
    s_corefile file = {};
    if (!corefile_localname(path, name) || !corefile_open(path, &file, 0))
        return nullptr;
    int bytes = 0;
    void *buffer = corefile_readwhole(&file, corefile_allocaccounted, &bytes);
    // size is left unchanged on failure, unlike in corefile_readall.
    if (buffer && size)
        *size = bytes;
    return buffer;
}

void corefile_savebuffer(const char *name, const void *data, int size)
{
    char path[256];
    s_corefile file = {};
    // Opening with mode 1 already empties the file, so a size of 0 leaves an empty file behind.
    if (!corefile_istree() || !corefile_localname(path, name) || !corefile_open(path, &file, 1))
        return;
    corefile_write(data, size, 1, &file);
    corefile_close(&file);
}

// ---- engine internals ----

void *corefile_readall(const char *name, int *size)
{
    s_corefile file = {};
    // Stays -1 only when the open fails. A null result with a size of 0 or more therefore means
    // that the block could not be allocated.
    int bytes = -1;
    void *buffer = corefile_open(name, &file, 0) ? corefile_readwhole(&file, malloc, &bytes) : nullptr;
    if (size)
        *size = bytes;
    return buffer;
}
