// bitmap_tga_local: the TGA decoder core over bytes in memory, for the loader, tests and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitmap_tga.h"

// The header fields the decoder reads (18 bytes, little-endian).
struct s_tgaheader {
    int idlength;   // ID bytes after the header, skipped
    int cmaptype;   // non-zero: a colour map follows the ID
    int imagetype;  // 7 or less: uncompressed; 8 or more: run-length encoded
    int cmapfirst;  // table index of the first stored colour-map entry
    int cmaplength; // colour-map entries stored
    int cmapbits;   // bits per colour-map entry: 15, 16, 24 or 32
    int width;      // pixels, 0 ... 65535
    int height;     // pixels, 0 ... 65535
    int bpp;        // bits per pixel: 8, 15, 16, 24 or 32
    int descriptor; // bits 4-5 orientation, bits 6-7 interleaving
};

// 1 with the fields filled when size holds the 18 header bytes, else 0.
int tga_readheader(const uint8_t *data, size_t size, s_tgaheader *header);
// 1 when the decoder knows the pixel depth (8, 15, 16, 24, 32), else 0.
int tga_supporteddepth(int bpp);
// The pixel-data bytes of a file of size bytes: what follows the header, the ID and the colour map.
uint64_t tga_databytes(size_t size, const s_tgaheader *header);
// The fewest pixel-data bytes that can fill the header's picture: width x height pixels uncompressed (unknown
// depths counted as 1 byte), one full run packet per 128 pixels run-length encoded.
uint64_t tga_fewestbytes(const s_tgaheader *header);
// Decodes the picture of data[0 ... size) into pixels: width x height words of the bitmap store (memory
// order red, green, blue, alpha), rows from the top, the magenta key applied. Never reads past size;
// pixels the data does not reach, and all pixels of an unsupported depth, become 0 (transparent black).
// Returns 1 when the data held every pixel, else 0.
int tga_decode(const uint8_t *data, size_t size, const s_tgaheader *header, uint32_t *pixels);

// ---- decoding in bands of rows, from memory or from a file read in pieces ----

// Where a band decode puts the rows: a buffer of `rows` rows (rows x width words, at least one row), handed
// to done each time it holds a finished band, in the file's row order (bottom bands first in a bottom-up
// file). The band's rows are y ... y + count - 1 of the picture, from the top, count x width words in
// pixels as tga_decode writes them; the next band then overwrites the buffer.
struct s_tgabands {
    uint32_t *pixels;
    int rows;
    void (*done)(void *context, int y, int count, const uint32_t *pixels);
    void *context;
};

// The smallest stream buffer: the header, the longest ID, the largest colour map and the longest row.
#define TGA_STREAMBYTES (18 + 255 + 65535 * 4)

// A file read in pieces: read gives up to n of its next bytes (0 at its end or on an error) into buffer,
// of capacity bytes (at least TGA_STREAMBYTES), whose first filled bytes are the file's first bytes before
// the decode; the decoder reads on from there and moves what it still needs to the buffer's start.
struct s_tgastream {
    size_t (*read)(void *context, uint8_t *to, size_t n);
    void *context;
    uint8_t *buffer;
    size_t capacity;
    size_t filled;
};

// Reads until the buffer holds n bytes (at most its capacity) or the file ends; returns the bytes held.
size_t tga_fill(s_tgastream *stream, size_t n);
// tga_decode into bands: the same pixels, rows and result, every row handed to bands->done once. An
// interleaved uncompressed picture comes one row at a time.
int tga_decodebands(const uint8_t *data, size_t size, const s_tgaheader *header, const s_tgabands *bands);
// The same from a stream whose buffer holds at least the file's first 18 bytes.
int tga_decodestream(s_tgastream *stream, const s_tgaheader *header, const s_tgabands *bands);
