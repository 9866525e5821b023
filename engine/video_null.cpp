// video_null: the video backend without OpenGL, for headless tests and tools. It keeps the engine's video
// state as the GL backend does (render targets, the bind cache, render-state bits, the counters, the
// window mode) but draws nothing: textures are counters and every quad on the target is recorded
// (video_null.h). Game thread only.
#include "video.h"

#include <cstdlib>

#include "bitmap_local.h"
#include "coredebug.h"
#include "driver.h"
#include "sprite_local.h"
#include "video_null.h"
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

int ZEB_lasttextureid = -1;
int ZEB_renderstate = 0;
int ZEB_stats_numtriangles = 0;
int ZEB_stats_numtexturebinds = 0;
int ZEB_stats_numstateswitches = 0;

s_nullquad zeb_nullquads[ZEB_NULLMAXQUADS];
int zeb_numnullquads = 0;
int zeb_nulltextures = 0;
int zeb_nulluploads = 0;
int zeb_nullpresents = 0;

static int null_boundtexture = 0;

// ---- internal functions ----

static int null_validtarget(int index)
{
    if (index >= 0 && index < ZEB_numframebuffers)
        return 1;
    _dbg_printf("no render target %d (%d made)\n", index, ZEB_numframebuffers);
    return 0;
}

static int null_onquadtarget(float x, float y, float w, float h)
{
    return y > -h && y < (float)ZEB_FrameBuffer->height && x > -w && x < (float)ZEB_FrameBuffer->width;
}

static void null_record(const s_nullquad &quad)
{
    if (zeb_numnullquads < ZEB_NULLMAXQUADS)
        zeb_nullquads[zeb_numnullquads] = quad;
    zeb_numnullquads++;
    ZEB_stats_numtriangles += 2;
}

static int null_currenttarget() { return ZEB_FrameBuffer ? ZEB_FrameBuffer->slot : -1; }

// ---- public functions: video context and projections ----

void ZEB_InitVideo(int width, int height, int flags)
{
    driver_setwindowmode(width, height, flags & 1);
    driver_showwindow();
    ZEB_shaders_enabled = 0;
    ZEB_numframebuffers = 0;
    ZEB_SetFramebuffer(ZEB_InitFramebuffer(width, height));
    ZEB_SetPostShader(0);
    ZEB_SetFadeValue(1.0f);
    ZEB_SetScanlineValue(0.0f);
    ZEB_video = {width, height, width, 32, 4, 0xFF0000, 0xFF00, 0xFF, 16, 8, 0, 8, 8, 8, 0};
    ZEB_CreateBitmap(width, height, &ZEB_scanlinebitmap);

    ZEB_renderstate = 0;
    ZEB_lasttextureid = -1;
    zeb_numbitmaps = 0;
    zeb_numsprites = 0;
    ZEB_SetRefreshRate(60);
}

void ZEB_CloseVideo() { hrc = nullptr; }

void ZEB_Enable2D() { ZEB_projectionmode = 0; }

void ZEB_Disable2D()
{
    if (ZEB_projectionmode == 0)
        ZEB_projectionmode = 1;
}

void ZEB_Perspective(float fovy, float aspect, float znear, float zfar) {}

void ZEB_LookAt(float eyex, float eyey, float eyez, float centerx, float centery, float centerz) {}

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
    ZEB_framebufferdata[i] = {nullptr, 0, (uint32_t)++zeb_nulltextures, (uint32_t)++zeb_nulltextures, 0};
    ZEB_framebuffers_enabled = 1;
    ZEB_numframebuffers++;
    return i;
}

void ZEB_SetFramebuffer(int index)
{
    if (!null_validtarget(index))
        return;
    ZEB_FrameBuffer = &ZEB_framebuffers[index];
    null_boundtexture = (int)ZEB_framebufferdata[index].colortexture;
    ZEB_projectionmode = 1;
}

void ZEB_DrawFramebuffer(int x, int y, int w, int h, int index)
{
    if (!null_validtarget(index))
        return;
    null_boundtexture = (int)ZEB_framebufferdata[index].colortexture;
    ZEB_DrawQuad((float)x, (float)y, (float)w, (float)h, 0.0f, 1.0f, 1.0f, 0.0f);
}

void ZEB_SwapBuffers()
{
    s_nullquad present = {(int)ZEB_framebufferdata[ZEB_FrameBuffer->slot].colortexture,
                          0.0f, 0.0f, (float)ZEB_video.width, (float)ZEB_video.height,
                          0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0, ZEB_renderstate, -1};
    null_record(present);
    zeb_nullpresents++;
    ZEB_projectionmode = 1;
    ZEB_lasttextureid = -1;
    ZEB_stats_numtriangles = 0;
    ZEB_stats_numtexturebinds = 0;
    ZEB_stats_numstateswitches = 0;
}

void ZEB_SwapBuffers2() {}

int ZEB_LoadShader(const char *vertexfile, const char *fragmentfile) { return -1; }

// Without GLSL a slot only counts, as on a GL context without shader support.
int ZEB_InitShader(const char *vertexsource, const char *fragmentsource)
{
    int slot = ZEB_numshaders;
    if (slot >= ZEB_MAXSHADERS) {
        _dbg_printf("ZEB_InitShader: all %d shader slots in use\n", ZEB_MAXSHADERS);
        return -1;
    }
    ZEB_numshaders++;
    return slot;
}

void ZEB_DeleteShader(int slot) {}

void ZEB_SetShaderValue(int slot, const char *name, float value) {}

void ZEB_BindShader(int slot) {}

void ZEB_UnbindShader() {}

void ZEB_SetFadeValue(float value) { ZEB_fadevalue = value; }

void ZEB_SetScanlineValue(float value) { ZEB_scanlinevalue = value; }

void ZEB_SetPostShader(int slot) { ZEB_postshader_id = slot; }

// ---- public functions: textures, render states, quads ----

int ZEB_CreateTexture(s_bitmap bitmap)
{
    if (bitmap.pixels)
        zeb_nulluploads++;
    return ++zeb_nulltextures;
}

void ZEB_UpdateTexture(s_bitmap bitmap) { zeb_nulluploads++; }

void ZEB_DeleteTexture(s_bitmap bitmap) {}

void ZEB_BindTexture(int texture)
{
    if (texture == ZEB_lasttextureid)
        return;
    null_boundtexture = texture;
    ZEB_lasttextureid = texture;
    ZEB_stats_numtexturebinds++;
}

void ZEB_SetBlendMode(int mode) {}

void ZEB_SetBlendmode(int mode) { ZEB_SetBlendMode(mode); }

void ZEB_EnableRenderState(int bits)
{
    if (ZEB_renderstate & bits)
        return;
    ZEB_renderstate |= bits;
    ZEB_stats_numstateswitches++;
}

void ZEB_DisableRenderState(int bits)
{
    if (!(ZEB_renderstate & bits))
        return;
    ZEB_renderstate &= ~bits;
    ZEB_stats_numstateswitches++;
}

void ZEB_DrawQuad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2)
{
    if (!null_onquadtarget(x, y, w, h))
        return;
    ZEB_Enable2D();
    null_record({null_boundtexture, x, y, w, h, tx1, ty1, tx2, ty2, 0.0f, 0, ZEB_renderstate,
                 null_currenttarget()});
}

void ZEB_DrawRotatedQuad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2,
                         float angle)
{
    if (!null_onquadtarget(x, y, w, h))
        return;
    ZEB_Enable2D();
    null_record({null_boundtexture, x, y, w, h, tx1, ty1, tx2, ty2, angle, 1, ZEB_renderstate,
                 null_currenttarget()});
}

void ZEB_UpdateMatrix() {}

void ZEB_UpdateVertexData() {}

void ZEB_DrawTriangles() {}

// ---- public functions: test controls ----

void video_null_reset()
{
    zeb_numnullquads = 0;
    zeb_nulluploads = 0;
    zeb_nullpresents = 0;
}
