// sprite: sprite records and their pixel copies, the sprite list and the engine's sprite bitmaps, the box
// tests and the sprite drawing calls. Depends on bitmap, bitmap_tga, colourkey and the quads of video.
// Pixel copies come from the plain heap. Up to 1024 sprites between flushes. Game thread only.
#include "sprite_local.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bitmap_tga.h"
#include "colourkey.h"
#include "coredebug.h"
#include "video.h"

// ---- constants ----

// The far texture edges of a sprite made by ZEB_CreateSprite: 0.9999.
static const uint32_t SPRITE_EDGEBITS = 0x3F7FF972;

// ---- module state ----

s_sprite *zeb_spritelist[ZEB_MAXSPRITES];
int zeb_numsprites = 0;
s_bitmap zeb_spritebmp[ZEB_MAXSPRITES];

// ---- internal functions ----

// 1 when the list has room; else prints the refusal and leaves the record all zero.
static int sprite_room(const char *caller, s_sprite *sprite)
{
    if (zeb_numsprites < ZEB_MAXSPRITES)
        return 1;
    _dbg_printf("%s: sprite list full (%d), sprite not made\n", caller, ZEB_MAXSPRITES);
    memset(sprite, 0, sizeof *sprite);
    return 0;
}

// Size, origin, box and a pixel copy of w x h words (null when either side is not positive or the heap is
// out).
static void sprite_fill(int w, int h, s_sprite *sprite)
{
    sprite->width = w;
    sprite->height = h;
    sprite->originx = 0;
    sprite->originy = 0;
    sprite->colx1 = 0;
    sprite->coly1 = 0;
    sprite->colx2 = w;
    sprite->coly2 = h;
    sprite->pixels = w > 0 && h > 0 ? (uint32_t *)malloc((size_t)w * (size_t)h * 4) : nullptr;
}

// The float quotient of two integers; 0 over a side of 0 (the record of a picture that failed).
static float sprite_quotient(int64_t a, int b) { return b != 0 ? (float)a / (float)b : 0.0f; }

// The rectangle's pixels in 0xAARRGGBB form, or 0 when it reaches outside the bitmap.
static void sprite_copypixels(int x, int y, s_bitmap bitmap, s_sprite *sprite)
{
    if (!sprite->pixels)
        return;
    size_t count = (size_t)sprite->width * sprite->height;
    int inside = x >= 0 && y >= 0 && (int64_t)x + sprite->width <= bitmap.width &&
                 (int64_t)y + sprite->height <= bitmap.height;
    if (!inside) {
        memset(sprite->pixels, 0, count * 4);
        return;
    }
    uint32_t *dst = sprite->pixels;
    if (!bitmap.pixels) {
        memset(dst, 0, count * 4);
        return;
    }
    // ZEB_GetPixel's words, a row at a time: red and blue change places.
    for (int j = y; j < y + sprite->height; j++) {
        const uint32_t *src = bitmap.pixels + (size_t)j * bitmap.width + x;
        for (int i = 0; i < sprite->width; i++) {
            uint32_t c = src[i];
            *dst++ = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
        }
    }
}

// The quad of a sprite at its own size or w x h, with the given texture edges.
static void sprite_quad(int x, int y, int w, int h, float tx1, float ty1, float tx2, float ty2, int texture)
{
    ZEB_EnableRenderState(ZEB_RS_ALPHATEST);
    ZEB_BindTexture(texture);
    ZEB_DrawQuad((float)x, (float)y, (float)w, (float)h, tx1, ty1, tx2, ty2);
}

// ---- public functions ----

void ZEB_GetSprite(int x, int y, int w, int h, s_bitmap bitmap, s_sprite *sprite)
{
    if (!sprite_room("ZEB_GetSprite", sprite))
        return;
    sprite_fill(w, h, sprite);
    sprite->tx1 = sprite_quotient(x, bitmap.width);
    sprite->ty1 = sprite_quotient(y, bitmap.height);
    sprite->tx2 = sprite_quotient((int64_t)x + w, bitmap.width);
    sprite->ty2 = sprite_quotient((int64_t)y + h, bitmap.height);
    sprite->texture = bitmap.texture;
    sprite->reserved2 = 0;
    sprite_copypixels(x, y, bitmap, sprite);
    zeb_spritelist[zeb_numsprites++] = sprite;
}

void ZEB_LoadSprite(char *name, s_sprite *sprite)
{
    if (!sprite_room("ZEB_LoadSprite", sprite))
        return;
    s_bitmap *slot = &zeb_spritebmp[zeb_numsprites];
    // A slot used before the last flush still names its deleted texture; a failed load must not show it.
    memset(slot, 0, sizeof *slot);
    ZEB_LoadBitmap(name, slot);
    sprite->bitmap = slot;
    ZEB_GetSprite(0, 0, slot->width, slot->height, *slot, sprite);
}

void ZEB_CreateSprite(int w, int h, s_sprite *sprite)
{
    if (!sprite_room("ZEB_CreateSprite", sprite))
        return;
    sprite_fill(w, h, sprite);
    float edge;
    memcpy(&edge, &SPRITE_EDGEBITS, sizeof edge);
    sprite->tx1 = 0.0f;
    sprite->ty1 = 0.0f;
    sprite->tx2 = edge;
    sprite->ty2 = edge;
    sprite->texture = 0;
    sprite->reserved2 = 0;
    ZEB_ClearSprite(*sprite);
    zeb_spritelist[zeb_numsprites++] = sprite;
}

void ZEB_ClearSprite(s_sprite sprite)
{
    if (sprite.pixels)
        memset(sprite.pixels, 0, (size_t)sprite.width * sprite.height * 4);
}

s_bitmap ZEB_GetBitmapFromSprite(s_sprite sprite)
{
    s_bitmap b;
    b.width = sprite.width;
    b.height = sprite.height;
    b.reserved = 0;
    b.numpixels = (int32_t)((int64_t)sprite.width * sprite.height);
    b.size = (int32_t)((int64_t)sprite.width * sprite.height * 4);
    b.pixels = sprite.pixels;
    b.tx1 = sprite.tx1;
    b.ty1 = sprite.ty1;
    b.tx2 = sprite.tx2;
    b.ty2 = sprite.ty2;
    b.texture = sprite.texture;
    b.reserved2 = sprite.reserved2;
    return b;
}

void ZEB_DeleteSprite(s_sprite *sprite)
{
    if (!sprite->pixels)
        return;
    free(sprite->pixels);
    sprite->pixels = nullptr;
}

void ZEB_SetSpriteOrigin(s_sprite *sprite, int x, int y)
{
    sprite->originx = x;
    sprite->originy = y;
}

int ZEB_SetSpriteCollisionBox(s_sprite *sprite, int x1, int y1, int x2, int y2)
{
    sprite->colx1 = x1;
    sprite->coly1 = y1;
    sprite->colx2 = x2;
    sprite->coly2 = y2;
    return 1;
}

// Edges in 64 bits, so positions near the int range cannot overflow.
int ZEB_CheckSpriteCollision(int x1, int y1, s_sprite a, int x2, int y2, s_sprite b)
{
    int64_t aleft = (int64_t)x1 + a.colx1, aright = (int64_t)x1 + a.colx2;
    int64_t atop = (int64_t)y1 + a.coly1, abottom = (int64_t)y1 + a.coly2;
    int64_t bleft = (int64_t)x2 + b.colx1, bright = (int64_t)x2 + b.colx2;
    int64_t btop = (int64_t)y2 + b.coly1, bbottom = (int64_t)y2 + b.coly2;
    return bleft < aright && btop < abottom && bright > aleft && bbottom > atop;
}

int ZEB_CheckBoxCollision(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2)
{
    return (int64_t)x2 - w1 < x1 && (int64_t)y2 - h1 < y1 && (int64_t)x2 + w2 > x1 && (int64_t)y2 + h2 > y1;
}

int ZEB_CheckSpriteTransparency(int colour) { return zeb_iskey((uint32_t)colour); }

void ZEB_DrawSprite(int x, int y, s_sprite sprite)
{
    sprite_quad(x, y, sprite.width, sprite.height, sprite.tx1, sprite.ty1, sprite.tx2, sprite.ty2,
                sprite.texture);
}

void ZEB_DrawMirroredSprite(int x, int y, s_sprite sprite)
{
    sprite_quad(x, y, sprite.width, sprite.height, sprite.tx2, sprite.ty1, sprite.tx1, sprite.ty2,
                sprite.texture);
}

void ZEB_DrawScaledSprite(int x, int y, int w, int h, s_sprite sprite)
{
    sprite_quad(x, y, w, h, sprite.tx1, sprite.ty1, sprite.tx2, sprite.ty2, sprite.texture);
}

void ZEB_DrawBlendSprite(int x, int y, s_sprite sprite, int mode)
{
    ZEB_EnableRenderState(ZEB_RS_ALPHATEST);
    ZEB_BindTexture(sprite.texture);
    ZEB_SetBlendMode(mode);
    ZEB_EnableRenderState(ZEB_RS_BLEND);
    ZEB_DrawQuad((float)x, (float)y, (float)sprite.width, (float)sprite.height, sprite.tx1, sprite.ty1,
                 sprite.tx2, sprite.ty2);
    ZEB_DisableRenderState(ZEB_RS_BLEND);
}

void ZEB_DrawRotatedSprite(int x, int y, s_sprite sprite, int angle)
{
    ZEB_BindTexture(sprite.texture);
    ZEB_EnableRenderState(ZEB_RS_ALPHATEST);
    ZEB_DrawRotatedQuad((float)x, (float)y, (float)sprite.width, (float)sprite.height, sprite.tx1, sprite.ty1,
                        sprite.tx2, sprite.ty2, (float)angle);
}

// ---- flush ----

int zeb_flushsprites()
{
    int count = zeb_numsprites;
    for (int i = 0; i < count; i++)
        ZEB_DeleteSprite(zeb_spritelist[i]);
    zeb_numsprites = 0;
    return count;
}
