// video_null: the video backend without OpenGL (video_local.h), for headless tests and tools. Nothing is
// drawn: textures are counters and every quad that reaches the renderer is recorded with the texture
// bound, its place, its texture edges, its angle and the render-state bits (video_null.h). Game thread only.
#include "video_null.h"

#include "driver_local.h"
#include "video.h"
#include "video_local.h"

// ---- module state ----

s_nullquad zeb_nullquads[ZEB_NULLMAXQUADS];
int zeb_numnullquads = 0;
int zeb_nulltextures = 0;
int zeb_nulluploads = 0;
int zeb_nullpresents = 0;
int zeb_nullrefuseuploads = 0;
int zeb_nullrefusetargets = 0;

static int null_boundtexture = 0;

// ---- internal functions ----

static void null_record(const s_nullquad &quad)
{
    if (zeb_numnullquads < ZEB_NULLMAXQUADS)
        zeb_nullquads[zeb_numnullquads] = quad;
    zeb_numnullquads++;
}

// ---- public functions: context and projections ----

void video_opencontext(int width, int height) { ZEB_shaders_enabled = 0; }

void video_closecontext() {}

void video_enter2d(int rebuild) {}

void video_leave2d() {}

void ZEB_Perspective(float fovy, float aspect, float znear, float zfar) {}

void ZEB_LookAt(float eyex, float eyey, float eyez, float centerx, float centery, float centerz) {}

// ---- public functions: render targets, present, shaders ----

int video_maketarget(int i, int width, int height)
{
    if (zeb_nullrefusetargets)
        return 0;
    ZEB_framebufferdata[i].colortexture = (uint32_t)++zeb_nulltextures;
    ZEB_framebufferdata[i].depthtexture = (uint32_t)++zeb_nulltextures;
    ZEB_framebuffers_enabled = 1;
    return 1;
}

void video_bindtarget(int i) { null_boundtexture = (int)ZEB_framebufferdata[i].colortexture; }

void video_bindtargetpicture(int i) { null_boundtexture = (int)ZEB_framebufferdata[i].colortexture; }

void video_present()
{
    int picture = (int)ZEB_framebufferdata[ZEB_FrameBuffer->slot].colortexture;
    int width = ZEB_video.width, height = ZEB_video.height;
    driver_getdrawablesize(&width, &height);
    float rect[4];
    video_presentrect(width, height, rect);
    null_record(
        {picture, rect[0], rect[1], rect[2], rect[3], 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0, ZEB_renderstate, -1});
    zeb_nullpresents++;
}

void ZEB_SwapBuffers2() {}

void video_buildshader(int slot, const char *vertexsource, const char *fragmentsource) {}

void video_deleteshader(int slot) {}

void video_useprogram(unsigned int program) {}

void video_setuniform(unsigned int program, const char *name, float value) {}

// ---- public functions: textures, render states, quads ----

int ZEB_CreateTexture(s_bitmap bitmap)
{
    if (bitmap.pixels)
        zeb_nulluploads++;
    return ++zeb_nulltextures;
}

void ZEB_UpdateTexture(s_bitmap bitmap) { zeb_nulluploads++; }

int video_largesttexture() { return ZEB_NULLMAXTEXTURE; }

int video_uploadtexture(s_bitmap bitmap)
{
    ZEB_UpdateTexture(bitmap);
    return !zeb_nullrefuseuploads;
}

void ZEB_DeleteTexture(s_bitmap bitmap) {}

void video_bindtexture(int texture) { null_boundtexture = texture; }

void ZEB_SetBlendMode(int mode) {}

void video_capability(int bits, int on) {}

void video_drawquad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2)
{
    null_record(
        {null_boundtexture, x, y, w, h, tx1, ty1, tx2, ty2, 0.0f, 0, ZEB_renderstate, ZEB_FrameBuffer->slot});
}

void video_drawrotatedquad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2,
                           float angle)
{
    null_record({null_boundtexture, x, y, w, h, tx1, ty1, tx2, ty2, angle, 1, ZEB_renderstate,
                 ZEB_FrameBuffer->slot});
}

// ---- public functions: test controls ----

void video_null_reset()
{
    zeb_numnullquads = 0;
    zeb_nulluploads = 0;
    zeb_nullpresents = 0;
}
