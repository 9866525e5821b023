// bitmap_local: the engine's bitmap list, for the flush, the report and tests.
#pragma once

#include "bitmap.h"

extern s_bitmap *zeb_bitmaplist[ZEB_MAXBITMAPS]; // records created since the last flush, by address
extern int zeb_numbitmaps;
