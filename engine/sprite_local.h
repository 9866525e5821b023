// sprite_local: the sprite list and the sprite bitmaps, for the flush, the report and tests.
#pragma once

#include "sprite.h"

extern s_sprite *zeb_spritelist[ZEB_MAXSPRITES]; // records made since the last flush, by address
extern int zeb_numsprites;
extern s_bitmap zeb_spritebmp[ZEB_MAXSPRITES]; // slot i holds the picture of the sprite listed at i

// The sprite side of the flush: ZEB_DeleteSprite on every listed sprite, first to last; sets zeb_numsprites
// to 0 and returns the count it had.
int zeb_flushsprites();
