// video_tiles: the engine's textures over the renderer's. A picture wider or taller than the renderer's
// largest texture (a phone's 4096 against the 7200-pixel city) is split into a grid of renderer textures of
// at most that side, up to 8 along each side; its engine texture name is its first tile's, so untiled
// textures keep the renderer's names and the desktop never meets a tile. A quad over a tiled texture draws
// one piece per tile it covers, each with the tile's texture coordinates. Up to 32 tiled textures at once.
// Game thread only.
#pragma once

#include "bitmap.h"
#include "video_local.h"

#define ZEB_MAXTILEDTEXTURES 32
#define ZEB_MAXTILESPERSIDE 8
#define ZEB_MAXPICTURESIDE 16384 // the side of the largest picture store, whatever the renderer takes

// The widest and tallest picture a texture can be made of, in pixels: the renderer's largest texture, or
// up to ZEB_MAXTILESPERSIDE of them along a side but no more than ZEB_MAXPICTURESIDE.
int tiles_largestpicture();
int tiles_create(s_bitmap bitmap); // the engine texture name of a new texture (see ZEB_CreateTexture)
int tiles_upload(s_bitmap bitmap); // loads all its pixels; 0 when the renderer refused them
// Loads rows y ... y + count - 1 of a picture width pixels wide (count x width words, rows from the top) into
// its texture, each tile the part it holds; 0 when the renderer refused one or the rows are not the
// texture's.
int tiles_uploadrows(int texture, int width, int y, int count, const uint32_t *pixels);
void tiles_delete(int texture);       // deletes the texture and all its tiles
void tiles_bind(int texture);         // binds an engine texture directly, for the next quads
void tiles_drawquad(const s_quad &q); // the quad with the texture last bound, one piece per tile covered
