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
