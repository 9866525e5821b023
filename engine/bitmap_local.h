// bitmap_local: the engine's bitmap list, for the flush, the report and tests.
#pragma once

#include "bitmap.h"

extern s_bitmap *zeb_bitmaplist[ZEB_MAXBITMAPS]; // records created since the last flush, by address
extern int zeb_numbitmaps;

// ZEB_CreateBitmap in two steps, so that a loader can fill the store while the texture is made: the record
// and its store (1; 0 with a line when the list is full, the record then has no store), then the texture
// and the list entry (game thread).
int bitmap_newstore(int width, int height, s_bitmap *bitmap);
void bitmap_newtexture(s_bitmap *bitmap);
// Frees a listed record's store while its texture stays: pixels becomes null, and the flush
// (ZEB_DeleteBitmap) still deletes the texture. For pictures only drawn, on a renderer that draws from its
// textures alone.
void bitmap_givestore(s_bitmap *bitmap);
// A listed record of width x height with its texture and no store, as if given back (the texture is then
// loaded in pieces); 0 with a line when the list is full.
int bitmap_newpicture(int width, int height, s_bitmap *bitmap);
int bitmap_storegiven(const s_bitmap *bitmap); // 1 for a listed record whose store was given back
