// sprite: rectangles of bitmaps drawn as a unit, with their own pixel copy, origin and collision box; the
// sprite list, the engine's bitmaps of loaded sprites, the box tests and the sprite drawing calls.
// Up to 1024 sprites (font letters included) between two flushes. Game thread only.
#pragma once

#include <cstdint>

#include "bitmap.h"

#define ZEB_MAXSPRITES 1024

// Seventeen fields in this order; pixels and bitmap are native pointers.
struct s_sprite {
    int32_t width;    // pixels
    int32_t height;   // pixels
    int32_t reserved; // never written or read
    int32_t originx;  // stored only
    int32_t originy;
    int32_t colx1; // collision box, offsets from the sprite's position; right and bottom exclusive
    int32_t coly1;
    int32_t colx2;
    int32_t coly2;
    uint32_t *pixels; // own copy, width * height colours 0xAARRGGBB from the top row; or null
    float tx1;        // texture coordinates of the left, top, right and bottom edges
    float ty1;
    float tx2;
    float ty2;
    int32_t texture;   // OpenGL texture of the bitmap it is cut from; 0 for ZEB_CreateSprite
    int32_t reserved2; // 0 on creation
    s_bitmap *bitmap;  // the engine's bitmap of a sprite loaded from a file
};

// The creators list the record's address: it must stay in place until the next flush. With the list full
// they print one line and leave the record all zero (a 0 x 0 sprite that draws nothing).
// The w x h rectangle of bitmap at (x, y); the pixel copy is filled only when the rectangle lies inside
// the bitmap, else it is 0.
void ZEB_GetSprite(int x, int y, int w, int h, s_bitmap bitmap, s_sprite *sprite);
// The whole TGA picture name, loaded into the next sprite bitmap; 0 x 0 without texture when it fails.
void ZEB_LoadSprite(char *name, s_sprite *sprite);
void ZEB_CreateSprite(int w, int h, s_sprite *sprite); // cleared pixels, no texture
void ZEB_ClearSprite(s_sprite sprite);                 // pixel copy to 0; nothing when it is null
// A bitmap record over the sprite's own pixel copy (0xAARRGGBB words); unlisted, owns nothing.
s_bitmap ZEB_GetBitmapFromSprite(s_sprite sprite);
void ZEB_DeleteSprite(s_sprite *sprite); // frees the pixel copy; the texture stays
void ZEB_SetSpriteOrigin(s_sprite *sprite, int x, int y);
int ZEB_SetSpriteCollisionBox(s_sprite *sprite, int x1, int y1, int x2, int y2); // always 1

// 1 when the boxes of a at (x1, y1) and b at (x2, y2) overlap; touching boxes do not.
int ZEB_CheckSpriteCollision(int x1, int y1, s_sprite a, int x2, int y2, s_sprite b);
// 1 when the rectangles (x, y, w, h) overlap; touching ones do not.
int ZEB_CheckBoxCollision(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);
int ZEB_CheckSpriteTransparency(int colour); // 1 for the magenta key: red > 240, green < 16, blue > 240

// Drawing, in pixels of the current render target, (x, y) the top-left corner, with the alpha test on (it
// stays on afterwards).
void ZEB_DrawSprite(int x, int y, s_sprite sprite);
void ZEB_DrawMirroredSprite(int x, int y, s_sprite sprite);        // left and right exchanged
void ZEB_DrawBlendSprite(int x, int y, s_sprite sprite, int mode); // blending on for this quad, mode 1 or 2
void ZEB_DrawScaledSprite(int x, int y, int w, int h, s_sprite sprite);
// Turned by angle degrees (clockwise on screen) about its centre; (x, y) of the unturned rectangle.
void ZEB_DrawRotatedSprite(int x, int y, s_sprite sprite, int angle);
