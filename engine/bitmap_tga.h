// bitmap_tga: TGA pictures into bitmaps. The decoder core works on bytes in memory and writes straight into
// a bitmap's pixel store; ZEB_LoadBitmap and LoadImageTGA read the file whole through corefile_*.
// Uncompressed and run-length types; 8-bit colour-mapped or grey, 15/16, 24 and 32-bit pixels; colour maps of
// 15/16, 24 and 32-bit entries; all four orientations; interleaving. Game thread only (textures).
#pragma once

#include <cstddef>
#include <cstdint>

struct s_bitmap;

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
// Decodes the picture of data[0 ... size) into pixels: width x height words of the bitmap store (memory
// order red, green, blue, alpha), rows from the top, the magenta key applied. Never reads past size;
// pixels the data does not reach, and all pixels of an unsupported depth, become 0 (transparent black).
// Returns 1 when the data held every pixel, else 0.
int tga_decode(const uint8_t *data, size_t size, const s_tgaheader *header, uint32_t *pixels);

// The colour 0xAARRGGBB, or 0 when it is the magenta key (red > 240, green < 16, blue > 240).
int ConvertTransp(int colour);
// Raises a-z of text to A-Z in place; returns text.
char *upcase(char *text);
// Loads the TGA file name into a new bitmap and uploads it; prints "- ERROR: Image %s not loaded." when the
// pixels are missing, "File format not supported." for names not ending in .tga (any case).
void ZEB_LoadBitmap(char *name, s_bitmap *bitmap);
// Reads and decodes the file into a new bitmap, without the upload; pixels null when it cannot be opened.
void LoadImageTGA(char *name, s_bitmap *bitmap);
