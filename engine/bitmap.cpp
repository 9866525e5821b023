// bitmap: bitmap records, the bitmap list, pixel access with the red/blue exchange and the bitmap drawing
// calls. Pixel buffers come from the plain heap. Up to 1024 bitmaps between flushes. Game thread only.
#include "bitmap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bitmap_local.h"
#include "coredebug.h"
#include "video.h"

// ---- constants ----

// The far texture edges stop just short of 1.0: 0.99999 and 0.9999.
static const uint32_t BITMAP_TX2BITS = 0x3F7FFF58;
static const uint32_t BITMAP_TY2BITS = 0x3F7FF972;

// ---- module state ----

s_bitmap *zeb_bitmaplist[ZEB_MAXBITMAPS];
int zeb_numbitmaps = 0;
// 1 for a listed record whose store was given back while its texture lives on (bitmap_givestore).
static unsigned char bitmap_given[ZEB_MAXBITMAPS];

// ---- internal functions ----

static float bitmap_floatbits(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// 0xAARRGGBB to the buffer word and back: red and blue change places.
static uint32_t bitmap_swapredblue(uint32_t c)
{
    return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}

static int bitmap_inside(int x, int y, const s_bitmap &bitmap)
{
    return bitmap.pixels && x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.height;
}

// The record's place in the bitmap list, or -1.
static int bitmap_listed(const s_bitmap *bitmap)
{
    for (int i = 0; i < zeb_numbitmaps; i++)
        if (zeb_bitmaplist[i] == bitmap)
            return i;
    return -1;
}

static void bitmap_fillrecord(int width, int height, s_bitmap *bitmap)
{
    bitmap->width = width;
    bitmap->height = height;
    bitmap->reserved = 0;
    // In 64 bits: sizes too large for the fields wrap there and get no buffer.
    bitmap->size = (int32_t)((int64_t)width * height * 4);
    bitmap->numpixels = (int32_t)((int64_t)width * height);
    bitmap->pixels = nullptr;
    bitmap->tx1 = 0.0f;
    bitmap->ty1 = 0.0f;
    bitmap->tx2 = bitmap_floatbits(BITMAP_TX2BITS);
    bitmap->ty2 = bitmap_floatbits(BITMAP_TY2BITS);
    bitmap->texture = 0;
    bitmap->reserved2 = 0;
}

// Fills the record; 0 with one line when the list has no room for it.
static int bitmap_newrecord(int width, int height, s_bitmap *bitmap)
{
    bitmap_fillrecord(width, height, bitmap);
    if (zeb_numbitmaps < ZEB_MAXBITMAPS)
        return 1;
    _dbg_printf("ZEB_CreateBitmap: bitmap list full (%d), %d x %d bitmap not created\n", ZEB_MAXBITMAPS,
                width, height);
    return 0;
}

// ---- public functions ----

int bitmap_newstore(int width, int height, s_bitmap *bitmap)
{
    if (!bitmap_newrecord(width, height, bitmap))
        return 0;
    if (width > 0 && height > 0 && (size_t)width * (size_t)height <= (size_t)0x7FFFFFFF / 4)
        bitmap->pixels = (uint32_t *)malloc((size_t)width * (size_t)height * 4);
    return 1;
}

void bitmap_newtexture(s_bitmap *bitmap)
{
    // The fresh store is undefined, so the texture is made without reading it: the first update fills it.
    s_bitmap storage = *bitmap;
    storage.pixels = nullptr;
    bitmap->texture = ZEB_CreateTexture(storage);
    bitmap_given[zeb_numbitmaps] = 0;
    zeb_bitmaplist[zeb_numbitmaps++] = bitmap;
}

int bitmap_newpicture(int width, int height, s_bitmap *bitmap)
{
    if (!bitmap_newrecord(width, height, bitmap))
        return 0;
    bitmap_newtexture(bitmap);
    bitmap_given[zeb_numbitmaps - 1] = 1;
    return 1;
}

void bitmap_givestore(s_bitmap *bitmap)
{
    int i = bitmap_listed(bitmap);
    if (i < 0 || !bitmap->pixels)
        return;
    free(bitmap->pixels);
    bitmap->pixels = nullptr;
    bitmap_given[i] = 1;
}

int bitmap_storegiven(const s_bitmap *bitmap)
{
    int i = bitmap->pixels ? -1 : bitmap_listed(bitmap);
    return i >= 0 && bitmap_given[i];
}

void ZEB_CreateBitmap(int width, int height, s_bitmap *bitmap)
{
    if (bitmap_newstore(width, height, bitmap))
        bitmap_newtexture(bitmap);
}

void ZEB_DeleteBitmap(s_bitmap *bitmap)
{
    int given = bitmap_storegiven(bitmap);
    if (!bitmap->pixels && !given)
        return;
    _dbg_printf("deleting bitmap\n");
    ZEB_DeleteTexture(*bitmap);
    free(bitmap->pixels);
    bitmap->pixels = nullptr;
    if (given)
        bitmap_given[bitmap_listed(bitmap)] = 0;
}

void ZEB_UpdateBitmap(s_bitmap bitmap) { ZEB_UpdateTexture(bitmap); }

void ZEB_ClearBitmap(s_bitmap bitmap)
{
    if (!bitmap.pixels)
        return;
    memset(bitmap.pixels, 0, (size_t)bitmap.numpixels * 4);
    ZEB_UpdateTexture(bitmap);
}

void ZEB_ClearColorBitmap(s_bitmap bitmap, int colour)
{
    if (!bitmap.pixels)
        return;
    for (int i = 0; i < bitmap.numpixels; i++)
        bitmap.pixels[i] = (uint32_t)colour;
    ZEB_UpdateTexture(bitmap);
}

unsigned int ZEB_GetPixel(int x, int y, s_bitmap bitmap)
{
    if (!bitmap_inside(x, y, bitmap))
        return 0;
    return bitmap_swapredblue(bitmap.pixels[x + y * bitmap.width]);
}

void ZEB_DrawPixel(int x, int y, int colour, s_bitmap bitmap)
{
    if (bitmap_inside(x, y, bitmap))
        bitmap.pixels[x + y * bitmap.width] = bitmap_swapredblue((uint32_t)colour);
}

void ZEB_DrawBitmap(int x, int y, s_bitmap bitmap)
{
    ZEB_DrawScaledBitmap(x, y, bitmap.width, bitmap.height, bitmap);
}

void ZEB_DrawScaledBitmap(int x, int y, int w, int h, s_bitmap bitmap)
{
    ZEB_DisableRenderState(ZEB_RS_ALPHATEST);
    ZEB_BindTexture(bitmap.texture);
    ZEB_DrawQuad((float)x, (float)y, (float)w, (float)h, bitmap.tx1, bitmap.ty1, bitmap.tx2, bitmap.ty2);
}

void ZEB_DrawZoomedBitmap(int x, int y, int percent, s_bitmap bitmap)
{
    // Products in 64 bits so that a large percent cannot overflow before the division.
    int w = (int)((long long)bitmap.width * percent / 100);
    int h = (int)((long long)bitmap.height * percent / 100);
    ZEB_DrawScaledBitmap(x, y, w, h, bitmap);
}

void ZEB_DrawBlendBitmap(int x, int y, s_bitmap bitmap, int mode)
{
    ZEB_SetBlendMode(mode);
    ZEB_DisableRenderState(ZEB_RS_ALPHATEST);
    ZEB_EnableRenderState(ZEB_RS_BLEND);
    ZEB_DrawBitmap(x, y, bitmap);
    ZEB_DisableRenderState(ZEB_RS_BLEND);
}

void ZEB_DrawRotatedBitmap(int x, int y, s_bitmap bitmap, int angle)
{
    ZEB_DisableRenderState(ZEB_RS_ALPHATEST);
    ZEB_BindTexture(bitmap.texture);
    ZEB_DrawRotatedQuad((float)x, (float)y, (float)bitmap.width, (float)bitmap.height, bitmap.tx1, bitmap.ty1,
                        bitmap.tx2, bitmap.ty2, (float)angle);
}
