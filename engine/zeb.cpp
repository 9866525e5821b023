// zeb: the engine's frame functions (zeb_frame.h): frame pacing on the millisecond clock, the frame-rate
// counter, the render statistics, the graphics memory report and the bulk release of a screen's graphics;
// and the program's end. Game thread only.
#include "zeb_frame.h"

#include <cstdio>

#include "bitmap_local.h"
#include "coredebug.h"
#include "driver_local.h"
#include "font_local.h"
#include "sprite_local.h"
#include "video.h"

// ---- module state ----

int ZEB_video_updatespeed = 15;
unsigned int ZEB_video_time = 0;
int ZEB_video_numframes = 0;
unsigned int ZEB_video_oldtime = 0;
int ZEB_video_fps = 0;

// ---- public functions ----

void ZEB_SetRefreshRate(int rate)
{
    int period;
    if (rate < 0) {
        period = rate == -2147483647 - 1 ? 2147483647 : -rate;
    } else {
        float ticks = (float)rate * 1.1f;
        float quotient = 1000.0f / ticks;
        // Rate 0 gives an infinite quotient: the shortest period.
        period = quotient < 1.0e9f ? (int)quotient : 1;
    }
    ZEB_video_updatespeed = period > 0 ? period : 1;
    ZEB_video_time = ZEB_GetMillis();
}

float ZEB_WaitRefresh()
{
    ZEB_video_numframes++;
    unsigned int deadline = ZEB_video_time + (unsigned int)ZEB_video_updatespeed;
    unsigned int now = driver_waituntil(deadline);
    unsigned int elapsed = ZEB_GetMillis() - ZEB_video_time;
    ZEB_video_time = now;
    return (float)elapsed / (float)ZEB_video_updatespeed;
}

int ZEB_GetFPS()
{
    unsigned int now = ZEB_GetMillis();
    if (now - ZEB_video_oldtime >= 1000) {
        ZEB_video_fps = ZEB_video_numframes;
        ZEB_video_numframes = 0;
        ZEB_video_oldtime = now;
    }
    return ZEB_video_fps;
}

void ZEB_GetRenderStatus(int *triangles, int *texturebinds, int *stateswitches)
{
    *triangles = ZEB_stats_numtriangles;
    *texturebinds = ZEB_stats_numtexturebinds;
    *stateswitches = ZEB_stats_numstateswitches;
}

void ZEB_ShowGraphicsMemory()
{
    _dbg_printf("[=== GRAPHICS MEMORY INFO ===]\n");
    _dbg_printf("Num.Bitmaps: %d / %d\n", zeb_numbitmaps, ZEB_MAXBITMAPS);
    _dbg_printf("Num.Sprites: %d / %d\n", zeb_numsprites, ZEB_MAXSPRITES);
    _dbg_printf("Num.Fonts: %d / %d\n", zeb_numfonts, ZEB_MAXFONTS);
    _dbg_printf("Num.Framebuffers: %d / %d\n", ZEB_numframebuffers, ZEB_MAXFRAMEBUFFERS);
    _dbg_printf("[============================]\n");
}

void ZEB_FlushGraphics()
{
    _dbg_printf("[%d sprites deleted]\n", zeb_flushsprites());
    for (int i = 0; i < zeb_numbitmaps; i++)
        ZEB_DeleteBitmap(zeb_bitmaplist[i]);
    _dbg_printf("[%d bitmaps deleted]\n", zeb_numbitmaps);
    zeb_numbitmaps = 0;
    zeb_flushfonts();
}

void ZEB_PushGraphics() {}

void ZEB_PopGraphics() {}

void ZEB_Exit(int status)
{
    fflush(stdout);
    driver_exit(status);
}
