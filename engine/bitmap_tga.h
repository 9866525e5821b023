// bitmap_tga: TGA pictures into bitmaps. The decoder core works on bytes in memory, or on a file read in
// pieces, and writes straight into a bitmap's pixel store or into bands of rows; ZEB_LoadBitmap and
// LoadImageTGA read the file whole through corefile_*, ZEB_LoadPicture on a GPU's renderer in pieces.
// Uncompressed and run-length types; 8-bit colour-mapped or grey, 15/16, 24 and 32-bit pixels; colour maps of
// 15/16, 24 and 32-bit entries; all four orientations; interleaving. Game thread only (textures).
#pragma once

struct s_bitmap;

// The colour 0xAARRGGBB, or 0 when it is the magenta key (red > 240, green < 16, blue > 240).
int ConvertTransp(int colour);
// Raises a-z of text to A-Z in place; returns text.
char *upcase(char *text);
// Loads the TGA file name into a new bitmap and uploads it; prints "- ERROR: Image %s not loaded." when the
// pixels are missing, "File format not supported." for names not ending in .tga (any case).
void ZEB_LoadBitmap(char *name, s_bitmap *bitmap);
// ZEB_LoadBitmap for a picture the caller only draws (never reads or changes its pixels): on a renderer that
// draws from textures alone the file is read in pieces and decoded in bands of rows straight into the
// texture, with no store, and on one that draws nothing the store is never filled; pixels is then null, and
// the flush still deletes the texture. A renderer that draws from the stores keeps it, as ZEB_LoadBitmap
// does.
void ZEB_LoadPicture(char *name, s_bitmap *bitmap);
// Reads and decodes the file into a new bitmap, without the upload; pixels null when it cannot be opened.
void LoadImageTGA(char *name, s_bitmap *bitmap);
// How many pictures ZEB_LoadBitmap has left without pixels or without a texture; name and why, when not
// null, receive the last such picture's name and the reason ("out of memory", "the file cannot be opened:
// Too many open files", ...), "" before the first.
int ZEB_PictureFailures(const char **name, const char **why);
// The same count, with the first such picture's name and why: the one that tells what went wrong when many
// fail (out of memory, the first refused store).
int ZEB_FirstPictureFailure(const char **name, const char **why);
