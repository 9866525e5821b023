// bitmap: images held as a pixel buffer in memory and as an OpenGL texture, the engine's bitmap list, the
// pixel accessors and the bitmap drawing calls. Up to 1024 bitmaps between two flushes. Game thread only.
#pragma once

#include <cstdint>

#define ZEB_MAXBITMAPS 1024

// Twelve fields in this order; pixels is a native pointer.
struct s_bitmap {
    int32_t width;     // pixels
    int32_t height;    // pixels
    int32_t reserved;  // 0 on creation, never read
    int32_t size;      // bytes of pixel data, width * height * 4
    int32_t numpixels; // width * height
    uint32_t *pixels;  // rows from the top; bytes in memory order red, green, blue, alpha; or null
    float tx1;         // texture coordinate of the left edge
    float ty1;         // texture coordinate of the top edge
    float tx2;         // texture coordinate of the right edge (bits 0x3F7FFF58 on creation)
    float ty2;         // texture coordinate of the bottom edge (bits 0x3F7FF972 on creation)
    int32_t texture;   // OpenGL texture name
    int32_t reserved2; // 0 on creation
};

// Fills the record, allocates its pixels (undefined contents; null when the heap is out), creates its
// texture and lists its address: the record must stay in place until the next flush. With the list full
// it prints one line and leaves pixels null and texture 0.
void ZEB_CreateBitmap(int width, int height, s_bitmap *bitmap);
// Frees pixels and texture when pixels is not null, or when ZEB_LoadPicture gave the store back while the
// texture lives ("deleting bitmap"); pixels becomes null.
void ZEB_DeleteBitmap(s_bitmap *bitmap);
void ZEB_UpdateBitmap(s_bitmap bitmap); // uploads the whole pixel buffer to the texture
void ZEB_ClearBitmap(s_bitmap bitmap);  // pixels to 0 and uploads; nothing when pixels is null
// Stores colour unconverted into every pixel word and uploads; nothing when pixels is null.
void ZEB_ClearColorBitmap(s_bitmap bitmap, int colour);
// 0xAARRGGBB at (x, y); 0 when pixels is null or (x, y) is outside the bitmap.
unsigned int ZEB_GetPixel(int x, int y, s_bitmap bitmap);
// Stores the colour 0xAARRGGBB at (x, y) without uploading; nothing outside the bitmap.
void ZEB_DrawPixel(int x, int y, int colour, s_bitmap bitmap);

// Drawing, in pixels of the current render target, (x, y) the top-left corner. Bitmaps draw without the
// alpha test.
void ZEB_DrawBitmap(int x, int y, s_bitmap bitmap);
void ZEB_DrawScaledBitmap(int x, int y, int w, int h, s_bitmap bitmap);
void ZEB_DrawZoomedBitmap(int x, int y, int percent, s_bitmap bitmap); // size * percent / 100, truncated
void ZEB_DrawBlendBitmap(int x, int y, s_bitmap bitmap, int mode);     // blending on, blend mode mode
// Turned by angle degrees (clockwise on screen) about its centre; (x, y) of the unturned rectangle.
void ZEB_DrawRotatedBitmap(int x, int y, s_bitmap bitmap, int angle);
