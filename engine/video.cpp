// video: the portable side of the video module: the engine's video state, the render-target and shader
// tables with their limits, the present's settings, the texture bind cache, the render-state bits, the
// quad test against the current target and the render counters. What reaches the renderer goes through
// the video backend (video_local.h). Game thread only.
#include "video.h"

#include <cstdio>
#include <cstdlib>

#include "bitmap_local.h"
#include "coredebug.h"
#include "driver_local.h"
#include "sprite_local.h"
#include "video_local.h"
#include "zeb_frame.h"

// ---- module state ----

void *hrc = nullptr;
s_video ZEB_video;
s_bitmap ZEB_scanlinebitmap;
int ZEB_projectionmode = 1;
int ZEB_shaders_enabled = 0;

s_framebuffer ZEB_framebuffers[ZEB_MAXFRAMEBUFFERS];
s_framebufferdata ZEB_framebufferdata[ZEB_MAXFRAMEBUFFERS];
int ZEB_numframebuffers = 0;
s_framebuffer *ZEB_FrameBuffer = nullptr;
int ZEB_framebuffers_enabled = 0;
s_shader ZEB_shader[ZEB_MAXSHADERS];
int ZEB_numshaders = 0;
int ZEB_postshader_id = 0;
float ZEB_fadevalue = 1.0f;
float ZEB_scanlinevalue = 0.0f;
int ZEB_keepaspect = 0;

int ZEB_lasttextureid = -1;
int ZEB_renderstate = 0;
int ZEB_stats_numtriangles = 0;
int ZEB_stats_numtexturebinds = 0;
int ZEB_stats_numstateswitches = 0;

// ---- internal functions ----

static void video_makescanlines(int width, int height)
{
    ZEB_CreateBitmap(width, height, &ZEB_scanlinebitmap);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            ZEB_DrawPixel(x, y, (y & 1) ? (int)0xFF000000 : 0, ZEB_scanlinebitmap);
    ZEB_UpdateBitmap(ZEB_scanlinebitmap);
}

static int video_validtarget(int index)
{
    if (index >= 0 && index < ZEB_numframebuffers)
        return 1;
    _dbg_printf("no render target %d (%d made)\n", index, ZEB_numframebuffers);
    return 0;
}

// Whole text file in a new NUL-ended buffer; null for a null path, a missing or an empty file.
static char *video_readtext(const char *path)
{
    if (!path)
        return nullptr;
    FILE *fp = fopen(path, "r");
    if (!fp)
        return nullptr;
    fseek(fp, 0, SEEK_END);
    long length = ftell(fp);
    rewind(fp);
    char *text = nullptr;
    if (length > 0) {
        text = (char *)malloc((size_t)length + 1);
        if (text)
            text[fread(text, 1, (size_t)length, fp)] = 0;
    }
    fclose(fp);
    return text;
}

static int video_validshader(int slot) { return ZEB_shaders_enabled && slot >= 0 && slot < ZEB_MAXSHADERS; }

static int video_onquadtarget(float x, float y, float w, float h)
{
    return y > -h && y < (float)ZEB_FrameBuffer->height && x > -w && x < (float)ZEB_FrameBuffer->width;
}

// ---- public functions: video context and projections ----

void ZEB_InitVideo(int width, int height, int flags)
{
    driver_setwindowmode(width, height, flags & 1);
    driver_showwindow();
    video_opencontext(width, height);

    ZEB_numframebuffers = 0;
    int window = ZEB_InitFramebuffer(width, height);
    if (window < 0)
        error("the window's render target cannot be made: out of memory");
    ZEB_SetFramebuffer(window);
    ZEB_SetPostShader(0);
    ZEB_SetFadeValue(1.0f);
    ZEB_SetScanlineValue(0.0f);
    ZEB_video = {width, height, width, 32, 4, 0xFF0000, 0xFF00, 0xFF, 16, 8, 0, 8, 8, 8, 0};
    video_makescanlines(width, height);

    ZEB_renderstate = 0;
    ZEB_lasttextureid = -1;
    zeb_numbitmaps = 0;
    zeb_numsprites = 0;
    ZEB_SetRefreshRate(60);
}

void ZEB_CloseVideo()
{
    video_closecontext();
    hrc = nullptr;
}

void ZEB_Enable2D()
{
    video_enter2d(ZEB_projectionmode != 0);
    ZEB_projectionmode = 0;
}

void ZEB_Disable2D()
{
    if (ZEB_projectionmode != 0)
        return;
    video_leave2d();
    ZEB_projectionmode = 1;
}

// ---- public functions: render targets, present, shaders ----

int ZEB_InitFramebuffer(int width, int height)
{
    int i = ZEB_numframebuffers;
    if (i >= ZEB_MAXFRAMEBUFFERS) {
        _dbg_printf("ZEB_InitFramebuffer: all %d render targets in use, %d x %d not made\n",
                    ZEB_MAXFRAMEBUFFERS, width, height);
        return -1;
    }
    ZEB_framebuffers[i] = {width, height, i};
    size_t bytes = width > 0 && height > 0 ? (size_t)width * (size_t)height * 4 : 0;
    ZEB_framebufferdata[i].pixels = bytes ? (uint32_t *)malloc(bytes) : nullptr;
    // Without memory for the read-back buffer or the textures the target is not made, and not counted.
    if ((bytes && !ZEB_framebufferdata[i].pixels) || !video_maketarget(i, width, height)) {
        free(ZEB_framebufferdata[i].pixels);
        ZEB_framebufferdata[i].pixels = nullptr;
        return -1;
    }
    ZEB_numframebuffers++;
    return i;
}

void ZEB_SetFramebuffer(int index)
{
    if (!video_validtarget(index))
        return;
    ZEB_FrameBuffer = &ZEB_framebuffers[index];
    video_bindtarget(index);
    ZEB_projectionmode = 1;
}

void ZEB_DrawFramebuffer(int x, int y, int w, int h, int index)
{
    if (!video_validtarget(index))
        return;
    video_bindtargetpicture(index);
    ZEB_DrawQuad((float)x, (float)y, (float)w, (float)h, 0.0f, 1.0f, 1.0f, 0.0f);
}

void ZEB_SwapBuffers()
{
    video_present();
    ZEB_projectionmode = 1;
    ZEB_lasttextureid = -1;
    ZEB_stats_numtriangles = 0;
    ZEB_stats_numtexturebinds = 0;
    ZEB_stats_numstateswitches = 0;
}

int ZEB_LoadShader(const char *vertexfile, const char *fragmentfile)
{
    return ZEB_InitShader(video_readtext(vertexfile), video_readtext(fragmentfile));
}

int ZEB_InitShader(const char *vertexsource, const char *fragmentsource)
{
    int slot = ZEB_numshaders;
    if (slot >= ZEB_MAXSHADERS) {
        _dbg_printf("ZEB_InitShader: all %d shader slots in use\n", ZEB_MAXSHADERS);
        return -1;
    }
    if (ZEB_shaders_enabled) {
        if (!vertexsource || !fragmentsource) {
            _dbg_printf("Either vertex shader or fragment shader file not found.");
            return -1;
        }
        video_buildshader(slot, vertexsource, fragmentsource);
    }
    ZEB_numshaders++;
    return slot;
}

void ZEB_DeleteShader(int slot)
{
    if (video_validshader(slot))
        video_deleteshader(slot);
}

void ZEB_SetShaderValue(int slot, const char *name, float value)
{
    if (!video_validshader(slot))
        return;
    ZEB_BindShader(slot);
    // Program 0 has no uniforms to look up.
    if (ZEB_shader[slot].program != 0)
        video_setuniform(ZEB_shader[slot].program, name, value);
}

void ZEB_BindShader(int slot)
{
    if (video_validshader(slot))
        video_useprogram(ZEB_shader[slot].program);
}

void ZEB_UnbindShader()
{
    if (ZEB_shaders_enabled)
        video_useprogram(0);
}

void ZEB_SetFadeValue(float value) { ZEB_fadevalue = value; }

void ZEB_SetScanlineValue(float value) { ZEB_scanlinevalue = value; }

void ZEB_SetPostShader(int slot) { ZEB_postshader_id = slot; }

void ZEB_SetKeepAspect(int keep) { ZEB_keepaspect = keep != 0; }

void ZEB_SetWindowMode(int width, int height, int fullscreen)
{
    driver_setwindowmode(width, height, fullscreen);
}

void video_presentrect(int width, int height, float rect[4])
{
    float w = (float)width, h = (float)height;
    if (ZEB_keepaspect && width > 0 && height > 0 && ZEB_FrameBuffer->width > 0 &&
        ZEB_FrameBuffer->height > 0) {
        float sx = w / (float)ZEB_FrameBuffer->width, sy = h / (float)ZEB_FrameBuffer->height;
        float scale = sx < sy ? sx : sy;
        // Whole pixels, so that the bars are sharp and the picture is centred to the pixel.
        w = (float)(int)((float)ZEB_FrameBuffer->width * scale + 0.5f);
        h = (float)(int)((float)ZEB_FrameBuffer->height * scale + 0.5f);
    }
    rect[0] = (float)(int)(((float)width - w) / 2.0f);
    rect[1] = (float)(int)(((float)height - h) / 2.0f);
    rect[2] = w;
    rect[3] = h;
}

// ---- public functions: textures, render states, quads ----

void ZEB_BindTexture(int texture)
{
    if (texture == ZEB_lasttextureid)
        return;
    video_bindtexture(texture);
    ZEB_lasttextureid = texture;
    ZEB_stats_numtexturebinds++;
}

void ZEB_SetBlendmode(int mode) { ZEB_SetBlendMode(mode); }

void ZEB_EnableRenderState(int bits)
{
    if (ZEB_renderstate & bits)
        return;
    video_capability(bits, 1);
    ZEB_renderstate |= bits;
    ZEB_stats_numstateswitches++;
}

void ZEB_DisableRenderState(int bits)
{
    if (!(ZEB_renderstate & bits))
        return;
    video_capability(bits, 0);
    ZEB_renderstate &= ~bits;
    ZEB_stats_numstateswitches++;
}

void ZEB_DrawQuad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2)
{
    if (!video_onquadtarget(x, y, w, h))
        return;
    ZEB_Enable2D();
    video_drawquad(x, y, w, h, tx1, ty1, tx2, ty2);
    ZEB_stats_numtriangles += 2;
}

void ZEB_DrawRotatedQuad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2,
                         float angle)
{
    if (!video_onquadtarget(x, y, w, h))
        return;
    ZEB_Enable2D();
    video_drawrotatedquad(x, y, w, h, tx1, ty1, tx2, ty2, angle);
    ZEB_stats_numtriangles += 2;
}

void ZEB_UpdateMatrix() {}

void ZEB_UpdateVertexData() {}

void ZEB_DrawTriangles() {}
