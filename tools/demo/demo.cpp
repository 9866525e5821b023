// zebdemo: opens the window full screen at the desktop size and draws a moving test pattern into the
// 1920 x 1200 render target at the engine's 15 ms tick: colour bars, a scrolling checkerboard, a turning
// bar, squares that follow the frame count and the held keys. ESC ends it with status 0, keeping the frame
// reached in zebdemo.dat in the working folder (ZEB_SaveFile), where the next start goes on from it.
#include <cmath>
#include <cstdio>

#include "zeb.h"

// ---- constants ----

static const int demo_width = 1920;
static const int demo_height = 1200;
static const char demo_savename[] = "zebdemo.dat";
static const unsigned int demo_bars[8] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                          0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};

// ---- module state ----

static s_bitmap demo_barsbmp, demo_checker, demo_square, demo_bar;

// ---- internal functions ----

static void demo_fill(s_bitmap *bitmap, int width, int height, unsigned int (*colour)(int x, int y))
{
    ZEB_CreateBitmap(width, height, bitmap);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            ZEB_DrawPixel(x, y, (int)colour(x, y), *bitmap);
    ZEB_UpdateBitmap(*bitmap);
}

static unsigned int demo_barcolour(int x, int y) { return demo_bars[x]; }

static unsigned int demo_checkercolour(int x, int y)
{
    return ((x / 32 + y / 32) & 1) ? 0xFF303030 : 0xFF606060;
}

static unsigned int demo_squarecolour(int x, int y)
{
    return (x < 4 || y < 4 || x >= 60 || y >= 60) ? 0xFFFFFFFF : 0xFFE04010;
}

static unsigned int demo_barbitmapcolour(int x, int y) { return x < 200 ? 0xFF20C0FF : 0xFFFFC020; }

static void demo_load()
{
    demo_fill(&demo_barsbmp, 8, 1, demo_barcolour);
    demo_fill(&demo_checker, 256, 256, demo_checkercolour);
    demo_fill(&demo_square, 64, 64, demo_squarecolour);
    demo_fill(&demo_bar, 400, 40, demo_barbitmapcolour);
}

static void demo_draw(int frame, int keys)
{
    ZEB_DrawScaledBitmap(0, 0, demo_width, 200, demo_barsbmp);
    int scroll = frame % 256;
    for (int y = 200 - scroll; y < demo_height; y += 256)
        for (int x = -scroll; x < demo_width; x += 256)
            ZEB_DrawBitmap(x, y, demo_checker);
    ZEB_DrawRotatedBitmap(760, 680, demo_bar, frame * 2);
    for (int i = 0; i < 10; i++) {
        double phase = frame * 0.03 + i * 0.6;
        ZEB_DrawBitmap(100 + i * 170, 420 + (int)(200.0 * std::sin(phase)), demo_square);
    }
    // One square per key bit held, along the bottom.
    for (int bit = 0; bit < 16; bit++)
        if (keys & (1 << bit))
            ZEB_DrawZoomedBitmap(40 + bit * 110, 1100, 150, demo_square);
}

// The frame the last run reached, 0 without one.
static int demo_loadframe()
{
    unsigned char bytes[4];
    if (ZEB_LoadFile(demo_savename, bytes, sizeof bytes) != (int)sizeof bytes)
        return 0;
    return (int)(((unsigned)bytes[0] | (unsigned)bytes[1] << 8 | (unsigned)bytes[2] << 16 |
                  (unsigned)bytes[3] << 24) &
                 0x7FFFFFFF);
}

static void demo_saveframe(int frame)
{
    unsigned char bytes[4] = {(unsigned char)frame, (unsigned char)(frame >> 8), (unsigned char)(frame >> 16),
                              (unsigned char)(frame >> 24)};
    ZEB_SaveFile(demo_savename, bytes, sizeof bytes);
}

static void demo_main()
{
    int width = demo_width, height = demo_height;
    driver_getdesktopsize(&width, &height);
    ZEB_InitVideo(width, height, 1);
    ZEB_SetTitle("ZEB - demo");
    ZEB_SetFramebuffer(ZEB_InitFramebuffer(demo_width, demo_height));
    demo_load();
    for (int frame = demo_loadframe();; frame++) {
        ZEB_WaitRefresh();
        int held = 0, pressed = 0;
        ZEB_GetKeys(&held, &pressed);
        if (pressed & ZEB_KEY_ESC) {
            demo_saveframe(frame);
            return;
        }
        demo_draw(frame, held);
        ZEB_SwapBuffers();
    }
}

// ---- public functions ----

int main() { return driver_runshell(demo_main); }
