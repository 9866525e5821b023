// bitmap_tga: TGA decoding into the bitmap pixel store or into bands of rows, and the loaders that read the
// file whole through corefile_readall or in pieces through corefile_read. Depends on bitmap (the records,
// the texture upload), video_tiles (the bands' upload), corefile, colourkey, corebytes, corestring and the
// driver (the platform's turn in a long load, on a page that shares its thread). A
// 256-entry colour table on the stack per decode; the module keeps only the count of failed pictures and why
// the last one failed. Game thread; a large picture loaded whole (8 MiB of store or more) is decoded on a
// thread of its own while the game thread makes its texture, and its pages are first written by up to 8
// threads. A picture decoded in bands holds 1 MiB of its file and 2 MiB of its rows at a time.

#include "bitmap_tga_local.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "bitmap.h"
#include "bitmap_local.h"
#include "colourkey.h"
#include "corebytes.h"
#include "coredebug.h"
#include "corefile_local.h"
#include "coreplatform.h"
#include "corestring.h"
#include "driver_local.h"
#include "video.h"
#include "video_local.h"
#include "video_tiles.h"

// ---- constants ----

static const size_t TGA_HEADERSIZE = 18;
// Huge pages are asked for on Linux only.
static const uintptr_t TGA_PAGE = 4096;
static const size_t TGA_TOUCHBYTES = (size_t)8 << 20; // stores from here on are first written in parallel
static const unsigned int TGA_TOUCHTHREADS = 8;
static const int TGA_RUNPIXELS = 128; // the most pixels one run-length packet places
static const int TGA_MAXSIDE = 16384; // the side of the largest store, whatever the renderer takes

// How a picture is loaded: decoded whole into its store, its header alone read and checked (the store never
// filled), or decoded in bands straight into its texture (no store).
static const int TGA_WHOLE = 0;
static const int TGA_HEADONLY = 1;
static const int TGA_BANDS = 2;
static const size_t TGA_LOADBYTES = (size_t)1 << 20; // the file's bytes held at once while decoding in bands
static const size_t TGA_BANDBYTES = (size_t)2 << 20; // the rows decoded before each upload

static const char TGA_NOMEMORY[] = "out of memory";
static const char TGA_REFUSED[] = "the file is not a picture the loader takes";

// ---- types ----

// Where the decoded pixels go: the store, or the band of stored rows first ... first + count - 1 (bands
// not null), and the orientation of the stored rows.
struct s_tgaplace {
    uint32_t *pixels;
    int width;
    int height;
    int flipx; // stored rows run right to left
    int flipy; // stored rows run bottom to top
    int first;
    int count;
    const s_tgabands *bands;
};

// The pixel bytes still to read: data[pos ... size), the whole file, or what a stream's buffer holds.
struct s_tgasource {
    const uint8_t *data;
    size_t size;
    size_t pos;            // never beyond size
    int bytes;             // bytes per pixel, 1 ... 4
    const uint32_t *table; // 8-bit pixels: colour map or grey ramp, keyed store words
    s_tgastream *stream;   // null: data holds the whole file
};

// A picture's file read in pieces through corefile: the bytes left from the position on.
struct s_tgafile {
    s_corefile file;
    int left;
};

// The texture a band decode uploads into; ok 0 once the renderer refused a band.
struct s_tgaupload {
    int texture;
    int width;
    int ok;
};

// Run-length placement: column and row counted from the origin, pixels placed so far.
struct s_tgacursor {
    int cx;
    int cy;
    uint64_t placed;
};

// ---- module state ----

// Pictures ZEB_LoadBitmap left without pixels or texture; the last one's and the first one's name and why;
// why the current load failed.
static int tga_failures = 0;
static char tga_failedname[256] = "";
static char tga_failedwhy[160] = "";
static char tga_firstname[256] = "";
static char tga_firstwhy[160] = "";
static char tga_why[160] = "";

// ---- internal functions ----

static void tga_setwhy(const char *why) { snprintf(tga_why, sizeof tga_why, "%s", why); }

static void tga_fail(const char *name)
{
    if (tga_failures == 0) {
        snprintf(tga_firstname, sizeof tga_firstname, "%s", name);
        snprintf(tga_firstwhy, sizeof tga_firstwhy, "%s", tga_why);
    }
    tga_failures++;
    snprintf(tga_failedname, sizeof tga_failedname, "%s", name);
    snprintf(tga_failedwhy, sizeof tga_failedwhy, "%s", tga_why);
}

// Why a file could not be read whole: the open's error, or no room for its bytes.
static void tga_setreadwhy(int read, int openerror)
{
    if (read >= 0)
        tga_setwhy(TGA_NOMEMORY);
    else if (openerror != 0)
        snprintf(tga_why, sizeof tga_why, "the file cannot be opened: %s", strerror(openerror));
    else
        tga_setwhy("the file cannot be opened");
}

// A store word (red in the low byte) with the magenta key applied; no branch, as noise keys at random.
static inline uint32_t tga_key(uint32_t s)
{
    uint32_t argb = (s & 0xFF00FF00u) | ((s >> 16) & 0xFFu) | ((s & 0xFFu) << 16);
    return s & ((uint32_t)zeb_iskey(argb) - 1);
}

static inline uint32_t tga_pixel16(const uint8_t *p)
{
    uint32_t w = zeb_le16(p);
    uint32_t r = ((w >> 10) & 31) << 3, g = ((w >> 5) & 31) << 3, b = (w & 31) << 3;
    return tga_key(r | g << 8 | b << 16 | 0xFF000000u);
}

static inline uint32_t tga_pixel24(const uint8_t *p)
{
    return tga_key(p[2] | p[1] << 8 | (uint32_t)p[0] << 16 | 0xFF000000u);
}

static inline uint32_t tga_pixel32(const uint8_t *p)
{
    return tga_key(p[2] | p[1] << 8 | (uint32_t)p[0] << 16 | (uint32_t)p[3] << 24);
}

// One pixel of `bytes` bytes; the table serves 8-bit pixels.
static uint32_t tga_pixel(const uint8_t *p, int bytes, const uint32_t *table)
{
    switch (bytes) {
    case 1: return table[p[0]];
    case 2: return tga_pixel16(p);
    case 3: return tga_pixel24(p);
    default: return tga_pixel32(p);
    }
}

typedef uint32_t tga_v4 __attribute__((vector_size(16)));

// Four store words with the magenta key applied.
static inline tga_v4 tga_key4(tga_v4 s)
{
    tga_v4 r = s & 0xFFu, g = (s >> 8) & 0xFFu, b = (s >> 16) & 0xFFu;
    return s & ~(tga_v4)((r > 240u) & (g < 16u) & (b > 240u));
}

// 32-bit pixels left to right, four at a time; returns how many it converted.
static int tga_convertrow32(const uint8_t *src, uint32_t *dst, int n)
{
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        tga_v4 w;
        memcpy(&w, src + 4 * c, sizeof w);
        tga_v4 s = tga_key4((w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16));
        memcpy(dst + c, &s, sizeof s);
    }
    return c;
}

// 24-bit pixels left to right, four from three little-endian words at a time; returns how many it converted.
static int tga_convertrow24(const uint8_t *src, uint32_t *dst, int n)
{
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        uint32_t w0, w1, w2;
        memcpy(&w0, src + 3 * c, 4);
        memcpy(&w1, src + 3 * c + 4, 4);
        memcpy(&w2, src + 3 * c + 8, 4);
        tga_v4 s = {(w0 >> 16 & 0xFF) | (w0 & 0xFF00) | (w0 & 0xFF) << 16,
                    (w1 >> 8 & 0xFF) | (w1 & 0xFF) << 8 | (w0 >> 24) << 16,
                    (w2 & 0xFF) | (w1 >> 24) << 8 | (w1 >> 16 & 0xFF) << 16,
                    (w2 >> 24) | (w2 >> 16 & 0xFF) << 8 | (w2 >> 8 & 0xFF) << 16};
        s = tga_key4(s | 0xFF000000u);
        memcpy(dst + c, &s, sizeof s);
    }
    return c;
}

// Converts n pixels from src into dst, dst advancing by step (+1 or -1) words per pixel.
static void tga_convertrow(const s_tgasource *src, const uint8_t *p, uint32_t *dst, int step, int n)
{
    int c = 0;
    switch (src->bytes) {
    case 1:
        for (; c < n; c++, dst += step)
            *dst = src->table[p[c]];
        break;
    case 2:
        for (; c < n; c++, dst += step)
            *dst = tga_pixel16(p + 2 * c);
        break;
    case 3:
        if (step == 1) {
            c = tga_convertrow24(p, dst, n);
            dst += c;
        }
        for (; c < n; c++, dst += step)
            *dst = tga_pixel24(p + 3 * c);
        break;
    default:
        if (step == 1) {
            c = tga_convertrow32(p, dst, n);
            dst += c;
        }
        for (; c < n; c++, dst += step)
            *dst = tga_pixel32(p + 4 * c);
        break;
    }
}

// The store word of stored row r (inside the place's band), stored column cx.
static uint32_t *tga_at(const s_tgaplace *place, int r, int cx)
{
    size_t y = place->flipy ? place->first + place->count - 1 - r : r - place->first;
    size_t x = place->flipx ? place->width - 1 - cx : cx;
    return place->pixels + y * place->width + x;
}

// Stored row r is finished: when it ends the band, the band goes to its receiver and the next one begins.
// A long decode gives the platform its turn between rows.
static void tga_rowdone(s_tgaplace *place, int r)
{
    driver_breathe();
    const s_tgabands *bands = place->bands;
    if (!bands || r != place->first + place->count - 1)
        return;
    int y = place->flipy ? place->height - place->first - place->count : place->first;
    bands->done(bands->context, y, place->count, place->pixels);
    place->first += place->count;
    int rest = place->height - place->first;
    place->count = rest < bands->rows ? rest : bands->rows;
}

// At least n bytes from the position on, where the file holds them: a stream moves what is left to its
// buffer's start and reads on. Returns the bytes held from the position on.
static size_t tga_refill(s_tgasource *src, size_t n)
{
    s_tgastream *stream = src->stream;
    size_t left = src->size - src->pos;
    memmove(stream->buffer, stream->buffer + src->pos, left);
    stream->filled = left;
    src->data = stream->buffer;
    src->size = tga_fill(stream, n);
    src->pos = 0;
    return src->size;
}

static inline size_t tga_need(s_tgasource *src, size_t n)
{
    size_t left = src->size - src->pos;
    return left >= n || !src->stream ? left : tga_refill(src, n);
}

// Fills the colour table from the colour map at pos; returns the position after the map. Entries beyond
// index 255 are dropped; entries the data does not hold, and entries of unknown size, stay 0.
static size_t tga_readcmap(const uint8_t *data, size_t size, size_t pos, const s_tgaheader *h,
                           uint32_t *table)
{
    int bytes = (h->cmapbits + 7) / 8;
    int known = h->cmapbits == 15 || h->cmapbits == 16 || h->cmapbits == 24 || h->cmapbits == 32;
    for (int k = 0; k < h->cmaplength; k++, pos += bytes) {
        int index = h->cmapfirst + k;
        if (known && index <= 255 && pos + bytes <= size)
            table[index] = tga_pixel(data + pos, bytes, table);
    }
    return pos;
}

// Uncompressed rows in interleaved pass order; rows or parts of rows past the end of the data become 0.
// Interleaved rows go to bands one at a time. Returns 1 when the data held every row.
static int tga_decoderaw(s_tgasource *src, s_tgaplace *place, int interleave)
{
    int step = place->flipx ? -1 : 1;
    size_t rowbytes = (size_t)place->width * src->bytes;
    int complete = 1;
    for (int p = 0; p < interleave; p++) {
        for (int r = p; r < place->height; r += interleave) {
            if (place->width == 0)
                continue;
            if (place->bands && interleave > 1)
                place->first = r, place->count = 1;
            size_t left = tga_need(src, rowbytes);
            int n = left >= rowbytes ? place->width : (int)(left / src->bytes);
            uint32_t *row = tga_at(place, r, 0);
            tga_convertrow(src, src->data + src->pos, row, step, n);
            for (int c = n; c < place->width; c++)
                row[c * step] = 0;
            src->pos += (size_t)n * src->bytes;
            if (n < place->width)
                complete = 0;
            tga_rowdone(place, r);
        }
    }
    return complete;
}

// Advances the cursor by k pixels of the current row.
static void tga_advance(s_tgaplace *place, s_tgacursor *cur, int k)
{
    cur->placed += k;
    cur->cx += k;
    if (cur->cx == place->width) {
        cur->cx = 0;
        tga_rowdone(place, cur->cy++);
    }
}

// Places one colour n times from the cursor on; pixels past the last row are dropped.
static void tga_placerun(s_tgaplace *place, s_tgacursor *cur, uint32_t colour, int n)
{
    int step = place->flipx ? -1 : 1;
    while (n > 0 && cur->cy < place->height) {
        int k = place->width - cur->cx < n ? place->width - cur->cx : n;
        uint32_t *dst = tga_at(place, cur->cy, cur->cx);
        for (int c = 0; c < k; c++, dst += step)
            *dst = colour;
        tga_advance(place, cur, k);
        n -= k;
    }
    cur->placed += n;
}

// Places n pixels read from p.
static void tga_placeraw(const s_tgasource *src, s_tgaplace *place, s_tgacursor *cur, const uint8_t *p, int n)
{
    int step = place->flipx ? -1 : 1;
    while (n > 0 && cur->cy < place->height) {
        int k = place->width - cur->cx < n ? place->width - cur->cx : n;
        tga_convertrow(src, p, tga_at(place, cur->cy, cur->cx), step, k);
        tga_advance(place, cur, k);
        p += (size_t)k * src->bytes;
        n -= k;
    }
    cur->placed += n;
}

// Transparent black from the cursor to the last pixel.
static void tga_clearrest(s_tgaplace *place, s_tgacursor *cur)
{
    uint64_t total = (uint64_t)place->width * place->height;
    while (cur->placed < total)
        tga_placerun(place, cur, 0, place->width - cur->cx);
}

// Run-length packets until every pixel is placed; the last packet is always finished. When the data ends
// first, the pixels left become 0 and the result is 0, else 1.
static int tga_decoderle(s_tgasource *src, s_tgaplace *place)
{
    uint64_t total = (uint64_t)place->width * place->height;
    size_t packet = 1 + (size_t)TGA_RUNPIXELS * src->bytes; // the longest packet
    s_tgacursor cur = {0, 0, 0};
    while (cur.placed < total && tga_need(src, packet) > 0) {
        int header = src->data[src->pos++];
        int n = (header & 0x7F) + 1;
        size_t left = src->size - src->pos;
        if (header & 0x80) {
            if (left < (size_t)src->bytes)
                break;
            tga_placerun(place, &cur, tga_pixel(src->data + src->pos, src->bytes, src->table), n);
            src->pos += src->bytes;
        } else {
            int have = left / src->bytes < (size_t)n ? (int)(left / src->bytes) : n;
            tga_placeraw(src, place, &cur, src->data + src->pos, have);
            src->pos += (size_t)have * src->bytes;
            if (have < n)
                break;
        }
    }
    if (cur.placed >= total)
        return 1;
    tga_clearrest(place, &cur);
    return 0;
}

// A stream's position past what its buffer holds: the bytes up to it are read and dropped. Returns the
// position in the buffer, 0 when the file ends first.
static size_t tga_skip(s_tgastream *stream, size_t pos)
{
    while (pos > stream->filled) {
        pos -= stream->filled;
        stream->filled = 0;
        if (tga_fill(stream, stream->capacity) == 0)
            return 0;
    }
    return pos;
}

// The pixel data's source after the header, the ID and the colour map (read into table): from memory, or
// from a stream whose buffer then holds every colour-map entry the decoder reads.
static s_tgasource tga_source(const uint8_t *data, size_t size, s_tgastream *stream, const s_tgaheader *h,
                              uint32_t *table)
{
    size_t pos = TGA_HEADERSIZE + h->idlength;
    if (stream) {
        size_t map = h->cmaptype != 0 ? (size_t)h->cmaplength * ((h->cmapbits + 7) / 8) : 0;
        size = tga_fill(stream, pos + map);
    }
    if (h->cmaptype != 0)
        pos = tga_readcmap(data, size, pos, h, table);
    if (h->bpp == 8 && (h->imagetype == 3 || h->imagetype == 11)) {
        for (uint32_t v = 0; v < 256; v++)
            table[v] = 0xFF000000u | v * 0x010101u;
    }
    if (stream && pos > size) {
        pos = tga_skip(stream, pos);
        size = stream->filled;
    }
    return {data, size, pos < size ? pos : size, (h->bpp + 7) / 8, table, stream};
}

// Decodes into the store pixels, or into bands of rows through pixels (bands not null).
static int tga_decodeplace(const uint8_t *data, size_t size, s_tgastream *stream, const s_tgaheader *h,
                           uint32_t *pixels, const s_tgabands *bands)
{
    int orientation = h->descriptor & 0x30;
    s_tgaplace place = {pixels,
                        h->width,
                        h->height,
                        orientation == 0x10 || orientation == 0x30,
                        orientation == 0x00 || orientation == 0x10,
                        0,
                        h->height,
                        bands};
    if (bands && bands->rows < h->height)
        place.count = bands->rows;
    if (!tga_supporteddepth(h->bpp)) {
        s_tgacursor cur = {0, 0, 0};
        tga_clearrest(&place, &cur);
        return 0;
    }
    uint32_t table[256] = {0};
    s_tgasource src = tga_source(data, size, stream, h, table);
    int interleave = (h->descriptor & 0x80) ? 4 : (h->descriptor & 0x40) ? 2 : 1;
    return h->imagetype <= 7 ? tga_decoderaw(&src, &place, interleave) : tga_decoderle(&src, &place);
}

// Writes one byte into every page of start ... end.
static void tga_touchpages(uintptr_t start, uintptr_t end)
{
    for (uintptr_t a = start; a < end; a += TGA_PAGE)
        *(volatile char *)a = 0;
}

// Starts work on a thread of its own; false, with nothing started, when the platform has no threads or the
// system no thread to give (the caller then does the work itself).
template <class F> static bool tga_startthread(std::thread *thread, F work)
{
    if (!coreplatform_hasthreads())
        return false;
    try {
        *thread = std::thread(work);
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

// The first write of a page costs the most where memory is fresh to the process (a virtual machine's host
// backs it only then): a large store's pages are first written by several threads at once. Without threads
// the decode writes them first, between the platform's turns.
static void tga_touchstore(uint32_t *pixels, size_t bytes)
{
    if (bytes < TGA_TOUCHBYTES || !coreplatform_hasthreads())
        return;
    unsigned int n = std::thread::hardware_concurrency();
    n = n < 1 ? 1 : n > TGA_TOUCHTHREADS ? TGA_TOUCHTHREADS : n;
    std::thread workers[TGA_TOUCHTHREADS];
    uintptr_t start = (uintptr_t)pixels, end = start + bytes;
    uintptr_t slice = ((bytes / n) + TGA_PAGE - 1) & ~(TGA_PAGE - 1);
    for (unsigned int k = 0; k < n; k++) {
        uintptr_t from = start + k * slice, to = from + slice < end ? from + slice : end;
        if (!tga_startthread(&workers[k], [=] { tga_touchpages(from, to); }))
            tga_touchpages(from, to);
    }
    for (std::thread &worker : workers)
        if (worker.joinable())
            worker.join();
}

// A fresh store is about to be written whole: the platform's advice (huge pages on Linux), then its pages
// first written in parallel.
static void tga_advisestore(uint32_t *pixels, size_t bytes)
{
    coreplatform_advisefresh(pixels, bytes);
    tga_touchstore(pixels, bytes);
}

// Refuses a header the data after it cannot fill: prints one line and returns 0.
static int tga_checksize(size_t size, const s_tgaheader *h)
{
    uint64_t have = tga_databytes(size, h);
    uint64_t need = tga_fewestbytes(h);
    if (have >= need)
        return 1;
    _dbg_printf("TGA data too short for %d x %d: %llu bytes, at least %llu needed.\n", h->width, h->height,
                (unsigned long long)have, (unsigned long long)need);
    return 0;
}

// Refuses, before its store is allocated, a picture of more pixels than the largest texture holds, or with
// a side over it (the largest texture, tiles counted, its side at most TGA_MAXSIDE): prints one line and
// returns 0.
static int tga_checkstore(const s_tgaheader *h)
{
    int side = tiles_largestpicture();
    if (side <= 0 || side > TGA_MAXSIDE)
        side = TGA_MAXSIDE;
    uint64_t pixels = (uint64_t)h->width * h->height, most = (uint64_t)side * side;
    if (pixels <= most && h->width <= side && h->height <= side)
        return 1;
    if (pixels > most)
        _dbg_printf("TGA picture of %d x %d is more pixels than the largest texture (%d x %d) holds.\n",
                    h->width, h->height, side, side);
    else
        _dbg_printf("TGA picture of %d x %d is over the largest texture (%d x %d).\n", h->width, h->height,
                    side, side);
    tga_setwhy("over the largest texture");
    return 0;
}

static void tga_uploadfailed(const char *name)
{
    _dbg_printf("- ERROR: Image %s: texture upload failed.\n", name);
    tga_setwhy("the texture cannot be made");
}

// Uploads a decoded picture; a texture the renderer cannot take gets one line naming the picture, and 0.
static int tga_upload(const char *name, const s_bitmap &bitmap)
{
    if (!tiles_upload(bitmap)) {
        tga_uploadfailed(name);
        return 0;
    }
    return 1;
}

// The header's bytes of a file (zeros past its end) and the file's size in *size, for a picture checked but
// not filled; null with *size -1 when the file cannot be opened, as corefile_readall.
static uint8_t *tga_readhead(const char *name, int *size)
{
    s_corefile file = {};
    *size = -1;
    if (!corefile_open(name, &file, 0))
        return nullptr;
    *size = corefile_fsize(&file);
    uint8_t *head = (uint8_t *)calloc(TGA_HEADERSIZE, 1);
    if (head && *size > 0)
        corefile_read(head, *size < (int)TGA_HEADERSIZE ? *size : (int)TGA_HEADERSIZE, 1, &file);
    corefile_close(&file);
    return head;
}

// Reads the header from the first have bytes of a file of size bytes and checks that the loader takes the
// picture; 0 with one line and the reason when it does not.
static int tga_checkheader(const uint8_t *data, size_t have, size_t size, s_tgaheader *header)
{
    tga_setwhy(TGA_REFUSED); // unless a check below names its own reason
    if (!tga_readheader(data, have, header)) {
        _dbg_printf("TGA header cut short: %d bytes.\n", (int)size);
        return 0;
    }
    _dbg_printf("width: %d, height: %d, bpp: %d\n", header->width, header->height, header->bpp);
    return tga_checksize(size, header) && tga_checkstore(header);
}

// The lines of a picture whose texture is made, before its decode.
static void tga_tellformat(const s_tgaheader *h)
{
    if (h->imagetype >= 8)
        _dbg_printf("TGA is RLE packed.");
    if (!tga_supporteddepth(h->bpp))
        _dbg_printf("TGA pixel depth %d not supported.\n", h->bpp);
}

static void tga_telldecoded(const s_tgaheader *h, int decoded)
{
    if (!decoded && tga_supporteddepth(h->bpp))
        _dbg_printf("TGA data ends before the last pixel: the rest is transparent.\n");
}

// Reads the file into a new bitmap; fill 1 decodes it into the store, 0 reads only its header, checks it
// and makes the record, its texture and its list entry, then gives the store back unfilled. Pixels null
// when it cannot be loaded.
static void tga_loadimage(char *name, s_bitmap *bitmap, int fill)
{
    int read = 0;
    errno = 0;
    uint8_t *data = fill ? (uint8_t *)corefile_readall(name, &read) : tga_readhead(name, &read);
    if (!data)
        tga_setreadwhy(read, errno);
    size_t size = read > 0 ? (size_t)read : 0;
    s_tgaheader header;
    if (!data || !tga_checkheader(data, size, size, &header)) {
        free(data);
        bitmap->pixels = nullptr;
        return;
    }
    // A large store is decoded on a thread of its own while the texture is made: both first write fresh
    // memory. A small one is decoded in place, cheaper than starting a thread.
    int listed = bitmap_newstore(header.width, header.height, bitmap);
    if (!bitmap->pixels)
        tga_setwhy(listed ? TGA_NOMEMORY : "the bitmap list is full");
    int decoded = 1;
    auto decode = [&] { decoded = tga_decode(data, size, &header, bitmap->pixels); };
    std::thread decoder;
    int large = (size_t)header.width * header.height * 4 >= TGA_TOUCHBYTES;
    int started = fill && large && bitmap->pixels && tga_startthread(&decoder, decode);
    if (listed)
        bitmap_newtexture(bitmap);
    tga_tellformat(&header);
    if (started)
        decoder.join();
    else if (fill && bitmap->pixels)
        decode();
    if (bitmap->pixels)
        tga_telldecoded(&header, decoded);
    free(data);
    if (!fill && bitmap->pixels)
        bitmap_givestore(bitmap);
    driver_breathe();
}

// Reads up to n bytes of the file's rest; zeros where the file ends before its size at opening.
static size_t tga_readfile(void *context, uint8_t *to, size_t n)
{
    s_tgafile *f = (s_tgafile *)context;
    size_t k = n < (size_t)f->left ? n : (size_t)f->left;
    memset(to, 0, k);
    corefile_read(to, 1, (int)k, &f->file);
    f->left -= (int)k;
    return k;
}

// Hands a decoded band to the picture's texture; after a refusal, the bands left are dropped.
static void tga_uploadband(void *context, int y, int count, const uint32_t *pixels)
{
    s_tgaupload *upload = (s_tgaupload *)context;
    if (upload->ok)
        upload->ok = tiles_uploadrows(upload->texture, upload->width, y, count, pixels);
    driver_breathe();
}

// Decodes the stream's checked picture in bands straight into a new bitmap's texture, which never has a
// store (bitmap_newpicture); pixels stays null. Returns 0 when the renderer refused a band, with its line.
static int tga_decodeinto(const char *name, s_tgastream *stream, const s_tgaheader *h, s_bitmap *bitmap)
{
    size_t rowbytes = (size_t)(h->width > 0 ? h->width : 1) * 4;
    int rows = (int)(TGA_BANDBYTES / rowbytes);
    rows = rows < 1 ? 1 : rows > h->height ? h->height : rows;
    uint32_t *band = h->width > 0 && h->height > 0 ? (uint32_t *)malloc((size_t)rows * rowbytes) : nullptr;
    if (!band) {
        tga_setwhy(TGA_NOMEMORY);
        return 1;
    }
    if (!bitmap_newpicture(h->width, h->height, bitmap)) {
        tga_setwhy("the bitmap list is full");
        free(band);
        return 1;
    }
    tga_tellformat(h);
    s_tgaupload upload = {bitmap->texture, h->width, 1};
    s_tgabands bands = {band, rows, tga_uploadband, &upload};
    tga_telldecoded(h, tga_decodestream(stream, h, &bands));
    free(band);
    if (!upload.ok)
        tga_uploadfailed(name);
    return upload.ok;
}

// ZEB_LoadPicture's load on a renderer that reads a store only while uploading it: the file is read in
// pieces and decoded in bands into the texture, so neither the file nor the store is held whole. Pixels
// null; the store counts as given back once the texture is made. Returns 0 when a band was refused.
static int tga_loadbands(char *name, s_bitmap *bitmap)
{
    bitmap->pixels = nullptr;
    s_tgafile file = {};
    errno = 0;
    if (!corefile_open(name, &file.file, 0)) {
        tga_setreadwhy(-1, errno);
        return 1;
    }
    file.left = corefile_fsize(&file.file) > 0 ? corefile_fsize(&file.file) : 0;
    size_t size = (size_t)file.left;
    s_tgastream stream = {tga_readfile, &file, (uint8_t *)malloc(TGA_LOADBYTES), TGA_LOADBYTES, 0};
    s_tgaheader header;
    int uploaded = 1;
    if (!stream.buffer)
        tga_setwhy(TGA_NOMEMORY);
    else if (tga_checkheader(stream.buffer, tga_fill(&stream, TGA_HEADERSIZE), size, &header))
        uploaded = tga_decodeinto(name, &stream, &header, bitmap);
    free(stream.buffer);
    corefile_close(&file.file);
    return uploaded;
}

// ZEB_LoadBitmap's steps, with the load by mode (TGA_WHOLE, TGA_HEADONLY, TGA_BANDS): a picture whose header
// alone is read is not uploaded, one decoded in bands is uploaded as it is decoded.
static void tga_loadbitmap(char *name, s_bitmap *bitmap, int mode)
{
    if (!zeb_hasextension(name, ".TGA")) {
        _dbg_printf("File format not supported.\n");
        tga_setwhy("not a .tga file");
        tga_fail(name);
        return;
    }
    _dbg_printf("Loading TGA image.");
    int uploaded = 1;
    if (mode == TGA_BANDS)
        uploaded = tga_loadbands(name, bitmap);
    else
        tga_loadimage(name, bitmap, mode == TGA_WHOLE);
    if (!bitmap->pixels && !bitmap_storegiven(bitmap)) {
        _dbg_printf("- ERROR: Image %s not loaded.\n", name);
        tga_fail(name);
    } else if (!uploaded || (mode == TGA_WHOLE && !tga_upload(name, *bitmap))) {
        tga_fail(name);
    }
}

// ---- public functions ----

uint64_t tga_databytes(size_t size, const s_tgaheader *header)
{
    uint64_t start = TGA_HEADERSIZE + header->idlength;
    if (header->cmaptype != 0)
        start += (uint64_t)header->cmaplength * ((header->cmapbits + 7) / 8);
    return size > start ? size - start : 0;
}

uint64_t tga_fewestbytes(const s_tgaheader *header)
{
    uint64_t pixels = (uint64_t)header->width * header->height;
    uint64_t bytes = header->bpp > 8 ? (uint64_t)(header->bpp + 7) / 8 : 1;
    if (header->imagetype <= 7)
        return pixels * bytes;
    return (pixels + TGA_RUNPIXELS - 1) / TGA_RUNPIXELS * (1 + bytes);
}

int tga_readheader(const uint8_t *data, size_t size, s_tgaheader *header)
{
    if (size < TGA_HEADERSIZE)
        return 0;
    header->idlength = data[0];
    header->cmaptype = data[1];
    header->imagetype = data[2];
    header->cmapfirst = zeb_le16(data + 3);
    header->cmaplength = zeb_le16(data + 5);
    header->cmapbits = data[7];
    header->width = zeb_le16(data + 12);
    header->height = zeb_le16(data + 14);
    header->bpp = data[16];
    header->descriptor = data[17];
    return 1;
}

int tga_supporteddepth(int bpp) { return bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32; }

size_t tga_fill(s_tgastream *stream, size_t n)
{
    if (n > stream->capacity)
        n = stream->capacity;
    while (stream->filled < n) {
        size_t got =
            stream->read(stream->context, stream->buffer + stream->filled, stream->capacity - stream->filled);
        if (got == 0)
            break;
        stream->filled += got;
    }
    return stream->filled;
}

int tga_decode(const uint8_t *data, size_t size, const s_tgaheader *header, uint32_t *pixels)
{
    if (tga_supporteddepth(header->bpp))
        tga_advisestore(pixels, (size_t)header->width * header->height * 4);
    return tga_decodeplace(data, size, nullptr, header, pixels, nullptr);
}

int tga_decodebands(const uint8_t *data, size_t size, const s_tgaheader *header, const s_tgabands *bands)
{
    return tga_decodeplace(data, size, nullptr, header, bands->pixels, bands);
}

int tga_decodestream(s_tgastream *stream, const s_tgaheader *header, const s_tgabands *bands)
{
    return tga_decodeplace(stream->buffer, stream->filled, stream, header, bands->pixels, bands);
}

int ConvertTransp(int colour) { return zeb_iskey((uint32_t)colour) ? 0 : colour; }

char *upcase(char *text) { return zeb_upcase(text); }

void LoadImageTGA(char *name, s_bitmap *bitmap) { tga_loadimage(name, bitmap, 1); }

void ZEB_LoadBitmap(char *name, s_bitmap *bitmap) { tga_loadbitmap(name, bitmap, TGA_WHOLE); }

void ZEB_LoadPicture(char *name, s_bitmap *bitmap)
{
    int mode = video_storeuse == VIDEO_STORES_NONE     ? TGA_HEADONLY
               : video_storeuse == VIDEO_STORES_UPLOAD ? TGA_BANDS
                                                       : TGA_WHOLE;
    tga_loadbitmap(name, bitmap, mode);
}

int ZEB_PictureFailures(const char **name, const char **why)
{
    if (name)
        *name = tga_failedname;
    if (why)
        *why = tga_failedwhy;
    return tga_failures;
}

int ZEB_FirstPictureFailure(const char **name, const char **why)
{
    *name = tga_firstname;
    *why = tga_firstwhy;
    return tga_failures;
}
