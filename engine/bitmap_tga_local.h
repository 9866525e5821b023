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
