// video: the portable side of the video module: the engine's video state, the render-target and shader
// tables with their limits, the matrices and the 2D projection, the present's composition (the rectangle,
// the post shader or the fade and scanlines, the fallback's copy), the texture bind cache, the render-state
// bits, the quad test against the current target and the render counters. Textures go through video_tiles;
// what reaches the renderer goes through the renderer calls of video_local.h. Game thread only.
#include "video.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bitmap_local.h"
#include "coredebug.h"
#include "driver_local.h"
#include "filesys.h"
#include "sprite_local.h"
#include "video_local.h"
#include "video_matrix.h"
#include "video_tiles.h"
#include "zeb_frame.h"

// ---- constants ----

static const float VIDEO_FOVY = 45.0f; // the perspective outside 2D drawing, degrees
static const float VIDEO_ZNEAR = 0.01f;
static const float VIDEO_ZFAR = 1000.0f;
static const double VIDEO_DEGREES = 57.29577951308232;
static const double VIDEO_PI = 3.14159265358979323846;

// What the renderer's choice may be.
#define VIDEO_AUTO 0
#define VIDEO_GPU 1
#define VIDEO_SOFT 2

// The names software rasterisers give as their OpenGL or WebGL renderer.
static const char *const VIDEO_SOFTWARE[] = {"llvmpipe", "softpipe", "swrast", "GDI Generic", "SwiftShader"};

// ---- module state ----

void *hrc = nullptr;
s_video ZEB_video;
s_bitmap ZEB_scanlinebitmap;
int ZEB_projectionmode = 1;
int ZEB_shaders_enabled = 0;
int video_storeuse = VIDEO_STORES_KEEP;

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

const s_renderer *video_renderer = nullptr;
static int video_choice = VIDEO_AUTO; // as ZEB_SetRenderer asked
static char video_choicesource[64];   // who asked, for the console

// What the renderer was last given: the matrices and the viewport (x, y, width, height).
static float video_projection[16];
static float video_modelview[16];
static int video_viewport[4];

// ---- internal functions ----

// VIDEO_GPU for "gl", VIDEO_SOFT for "soft", -1 for any other name.
static int video_parsechoice(const char *name)
{
    if (strcmp(name, "gl") == 0)
        return VIDEO_GPU;
    return strcmp(name, "soft") == 0 ? VIDEO_SOFT : -1;
}

// 1 when text holds word, in any case.
static int video_holds(const char *text, const char *word)
{
    size_t length = strlen(word);
    for (const char *at = text; *at; at++) {
        size_t i = 0;
        while (i < length && at[i] && tolower((unsigned char)at[i]) == tolower((unsigned char)word[i]))
            i++;
        if (i == length)
            return 1;
    }
    return 0;
}

// The choice ZEB_SetRenderer made, else ZEB_VIDEO's, with who made it in source.
static int video_askedchoice(char *source, size_t size)
{
    snprintf(source, size, "%s", video_choicesource);
    if (video_choice != VIDEO_AUTO)
        return video_choice;
    const char *env = getenv("ZEB_VIDEO");
    if (!env || !*env)
        return VIDEO_AUTO;
    int choice = video_parsechoice(env);
    if (choice < 0) {
        _dbg_printf("ZEB_VIDEO=%s is neither gl nor soft: the renderer is chosen as without it\n", env);
        return VIDEO_AUTO;
    }
    snprintf(source, size, "ZEB_VIDEO=%s", env);
    return choice;
}

// The renderer chosen by itself: soft where the GPU's renderer is a software rasteriser or missing.
static const s_renderer *video_chooseauto(const s_renderer *gpu, const s_renderer *soft)
{
    const char *name = gpu->probe ? gpu->probe() : gpu->name;
    if (!name && driver_canshowpixels()) {
        _dbg_printf("video: %s renderer: no %s context\n", soft->name, gpu->name);
        return soft;
    }
    if (name && video_issoftware(name) && driver_canshowpixels()) {
        _dbg_printf("video: %s renderer: %s is %s, a software rasteriser\n", soft->name, gpu->name, name);
        gpu->closecontext();
        hrc = nullptr;
        return soft;
    }
    _dbg_printf("video: %s renderer: %s\n", gpu->name, name ? name : "no context");
    return gpu;
}

static void video_makescanlines(int width, int height)
{
    ZEB_CreateBitmap(width, height, &ZEB_scanlinebitmap);
    // Odd rows opaque black, even rows clear; both words read the same with red and blue exchanged.
    uint32_t *row = ZEB_scanlinebitmap.pixels;
    for (int y = 0; row && y < height; y++, row += width)
        for (int x = 0; x < width; x++)
            row[x] = (y & 1) ? 0xFF000000u : 0u;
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
    int error = 0;
    FILE *fp = filesys_openstream(path, 1, &error);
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

static void video_setview(int x, int y, int width, int height)
{
    video_viewport[0] = x;
    video_viewport[1] = y;
    video_viewport[2] = width;
    video_viewport[3] = height;
    video_setviewport(x, y, width, height);
}

// m times the frustum of a fovy-degree perspective: the frustum's edges in double precision.
static void video_perspective(float m[16], float fovy, float aspect, float znear, float zfar)
{
    double fh = tan((double)fovy * VIDEO_PI / 360.0) * znear;
    double fw = fh * aspect;
    matrix_frustum(m, (float)-fw, (float)fw, (float)-fh, (float)fh, znear, zfar);
}

// The 45 degree perspective of a width x height view as the projection.
static void video_loadperspective(int width, int height)
{
    matrix_identity(video_projection);
    video_perspective(video_projection, VIDEO_FOVY, (float)width / (float)height, VIDEO_ZNEAR, VIDEO_ZFAR);
    video_setprojection(video_projection);
}

// The 2D projection when it must be built again, depth test and lighting off; the model-view is the
// caller's.
static void video_enter2d()
{
    if (ZEB_projectionmode != 0) {
        const int *v = video_viewport;
        matrix_identity(video_projection);
        matrix_ortho(video_projection, (float)v[0], (float)(v[0] + v[2]), (float)(v[1] + v[3]), (float)v[1],
                     -1.0f, 1.0f);
        video_setprojection(video_projection);
    }
    ZEB_projectionmode = 0;
}

static void video_leave3d() { video_capability(ZEB_RS_DEPTHTEST | ZEB_RS_LIGHTING, 0); }

static void video_drawcorners(s_quad &q, float left, float top, float right, float bottom)
{
    const float corners[8] = {left, top, right, top, right, bottom, left, bottom};
    for (int i = 0; i < 8; i++)
        q.corners[i] = corners[i];
    tiles_drawquad(q);
    ZEB_stats_numtriangles += 2;
}

// The rectangle of a width x height window the present covers, in window pixels from the top-left corner:
// the whole window, or with ZEB_keepaspect the largest centred one of the current target's shape.
static void video_presentrect(int width, int height, float rect[4])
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

// The present through the post shader: the picture and the four uniforms.
static void video_presentglsl(const float *rect)
{
    ZEB_BindShader(ZEB_postshader_id);
    ZEB_SetShaderValue(ZEB_postshader_id, "fbo_texture", 0.0f);
    ZEB_SetShaderValue(ZEB_postshader_id, "fbo_depth", 1.0f);
    ZEB_SetShaderValue(ZEB_postshader_id, "fadevalue", ZEB_fadevalue);
    ZEB_SetShaderValue(ZEB_postshader_id, "scanlinevalue", ZEB_scanlinevalue);
    ZEB_DrawQuad(rect[0], rect[1], rect[2], rect[3], 0.0f, 1.0f, 1.0f, 0.0f);
    ZEB_UnbindShader();
}

// The present without GLSL: the picture over black by the fade, then the scanline overlay by its strength.
static void video_presentfixed(const float *rect)
{
    video_setblend(VIDEO_BLEND_OVER);
    video_capability(ZEB_RS_BLEND, 1);
    video_setcolour(1.0f, 1.0f, 1.0f, ZEB_fadevalue);
    ZEB_DrawQuad(rect[0], rect[1], rect[2], rect[3], 0.0f, 1.0f, 1.0f, 0.0f);
    video_setblend(VIDEO_BLEND_OVER);
    tiles_bind(ZEB_scanlinebitmap.texture);
    video_setcolour(1.0f, 1.0f, 1.0f, ZEB_scanlinevalue);
    ZEB_DrawQuad(rect[0], rect[1], rect[2], rect[3], 0.0f, 1.0f, 1.0f, 0.0f);
    video_setcolour(1.0f, 1.0f, 1.0f, 1.0f);
    video_capability(ZEB_RS_BLEND, 0);
}

// ---- public functions: the renderer's choice ----

int video_issoftware(const char *name)
{
    for (const char *word : VIDEO_SOFTWARE)
        if (video_holds(name, word))
            return 1;
    return 0;
}

const s_renderer *video_choose(const s_renderer *gpu, const s_renderer *soft)
{
    char source[96];
    int choice = video_askedchoice(source, sizeof source);
    if (choice == VIDEO_AUTO)
        return video_chooseauto(gpu, soft);
    if (choice == VIDEO_SOFT && driver_canshowpixels()) {
        _dbg_printf("video: %s renderer (%s)\n", soft->name, source);
        return soft;
    }
    if (choice == VIDEO_SOFT)
        _dbg_printf("video: %s renderer (%s): this platform shows no pictures from memory\n", gpu->name,
                    source);
    else
        _dbg_printf("video: %s renderer (%s)\n", gpu->name, source);
    return gpu;
}

int ZEB_SetRenderer(const char *name, const char *source)
{
    int choice = name ? video_parsechoice(name) : VIDEO_AUTO;
    if (choice < 0)
        return 0;
    video_choice = choice;
    snprintf(video_choicesource, sizeof video_choicesource, "%s", source ? source : "");
    return 1;
}

const char *ZEB_RendererName() { return video_renderer ? video_renderer->name : nullptr; }

// ---- public functions: video context and projections ----

void ZEB_InitVideo(int width, int height, int flags)
{
    driver_setwindowmode(width, height, flags & 1);
    driver_showwindow();
    video_r();
    ZEB_shaders_enabled = video_opencontext(width, height);
    video_setview(0, 0, width, height);
    video_loadperspective(width, height);
    matrix_identity(video_modelview);
    video_setmodelview(video_modelview);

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
    video_enter2d();
    matrix_identity(video_modelview);
    video_setmodelview(video_modelview);
    video_leave3d();
}

void ZEB_Disable2D()
{
    if (ZEB_projectionmode != 0)
        return;
    video_loadperspective(ZEB_FrameBuffer->width, ZEB_FrameBuffer->height);
    ZEB_projectionmode = 1;
}

void ZEB_Perspective(float fovy, float aspect, float znear, float zfar)
{
    video_perspective(video_modelview, fovy, aspect, znear, zfar);
    video_setmodelview(video_modelview);
}

void ZEB_LookAt(float eyex, float eyey, float eyez, float centerx, float centery, float centerz)
{
    double dx = (double)eyex - centerx, dy = (double)eyey - centery, dz = (double)eyez - centerz;
    if (dx == 0.0 && dy == 0.0 && dz == 0.0)
        return;
    if (dx == 0.0 && dz == 0.0) {
        matrix_rotate(video_modelview, dy < 0.0 ? -90.0f : 90.0f, MATRIX_XAXIS);
    } else {
        double xz = dx != 0.0 ? hypot(dx, dz) : dz;
        double length = dz == 0.0 ? hypot(dx, dy) : (dy != 0.0 ? hypot(dy, xz) : xz);
        double pitch = asin(dy / length) * VIDEO_DEGREES;
        double yaw = asin(dx / xz) * VIDEO_DEGREES;
        matrix_rotate(video_modelview, (float)pitch, MATRIX_XAXIS);
        matrix_rotate(video_modelview, (float)(dz < 0.0 ? yaw + 180.0 : 360.0 - yaw), MATRIX_YAXIS);
    }
    matrix_translate(video_modelview, -eyex, -eyey, -eyez);
    video_setmodelview(video_modelview);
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
    int complete = 0;
    if ((bytes && !ZEB_framebufferdata[i].pixels) || !video_maketarget(i, width, height, &complete)) {
        free(ZEB_framebufferdata[i].pixels);
        ZEB_framebufferdata[i].pixels = nullptr;
        return -1;
    }
    ZEB_framebuffers_enabled = complete;
    ZEB_numframebuffers++;
    return i;
}

void ZEB_SetFramebuffer(int index)
{
    if (!video_validtarget(index))
        return;
    ZEB_FrameBuffer = &ZEB_framebuffers[index];
    if (ZEB_framebuffers_enabled)
        video_bindframebuffer(index);
    tiles_bind((int)ZEB_framebufferdata[index].colortexture);
    video_setview(0, 0, ZEB_FrameBuffer->width, ZEB_FrameBuffer->height);
    ZEB_projectionmode = 1;
}

void ZEB_DrawFramebuffer(int x, int y, int w, int h, int index)
{
    if (!video_validtarget(index))
        return;
    tiles_bind((int)ZEB_framebufferdata[index].colortexture);
    ZEB_DrawQuad((float)x, (float)y, (float)w, (float)h, 0.0f, 1.0f, 1.0f, 0.0f);
}

void ZEB_SwapBuffers()
{
    int slot = ZEB_FrameBuffer->slot;
    video_bindframebuffer(-1);
    if (!ZEB_framebuffers_enabled)
        video_copybackbuffer(slot);
    tiles_bind((int)ZEB_framebufferdata[slot].colortexture);
    video_clearwindow();

    int width = ZEB_video.width, height = ZEB_video.height;
    driver_getdrawablesize(&width, &height);
    float rect[4];
    video_presentrect(width, height, rect);
    video_setview(0, 0, width, height);
    ZEB_projectionmode = 1;
    ZEB_Enable2D();
    if (ZEB_shaders_enabled)
        video_presentglsl(rect);
    else
        video_presentfixed(rect);
    video_swapwindow();

    if (ZEB_framebuffers_enabled)
        video_bindframebuffer(slot);
    video_setview(0, 0, ZEB_FrameBuffer->width, ZEB_FrameBuffer->height);
    ZEB_projectionmode = 1;
    ZEB_lasttextureid = -1;
    ZEB_stats_numtriangles = 0;
    ZEB_stats_numtexturebinds = 0;
    ZEB_stats_numstateswitches = 0;
}

void ZEB_ReadPixels(int index, int width, int height, uint32_t *rgba)
{
    if (index >= 0 && !video_validtarget(index))
        return;
    video_bindframebuffer(index >= 0 && ZEB_framebuffers_enabled ? index : -1);
    video_renderer->readpixels(width, height, rgba);
    if (ZEB_framebuffers_enabled)
        video_bindframebuffer(ZEB_FrameBuffer->slot);
}

void ZEB_ClearFramebuffer() { video_clearwindow(); }

void ZEB_FinishDrawing() { video_r()->finish(); }

void ZEB_SwapBuffers2()
{
    video_swapwindow();
    video_setview(0, 0, ZEB_FrameBuffer->width, ZEB_FrameBuffer->height);
    video_bindframebuffer(-1);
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

// ---- public functions: textures, render states, quads ----

int ZEB_CreateTexture(s_bitmap bitmap) { return tiles_create(bitmap); }

void ZEB_UpdateTexture(s_bitmap bitmap) { tiles_upload(bitmap); }

void ZEB_DeleteTexture(s_bitmap bitmap) { tiles_delete(bitmap.texture); }

void ZEB_BindTexture(int texture)
{
    if (texture == ZEB_lasttextureid)
        return;
    tiles_bind(texture);
    ZEB_lasttextureid = texture;
    ZEB_stats_numtexturebinds++;
}

void ZEB_SetBlendMode(int mode) { video_setblend(mode); }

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
    s_quad q = {x, y, w, h, tx1, ty1, tx2, ty2, 0.0f, 0, {}};
    video_drawcorners(q, x, y, x + w, y + h);
}

void ZEB_DrawRotatedQuad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2,
                         float angle)
{
    if (!video_onquadtarget(x, y, w, h))
        return;
    float hw = w / 2.0f, hh = h / 2.0f;
    video_enter2d();
    matrix_identity(video_modelview);
    matrix_translate(video_modelview, x + hw, y + hh, 0.0f);
    matrix_rotate(video_modelview, angle, MATRIX_ZAXIS);
    video_setmodelview(video_modelview);
    video_leave3d();
    s_quad q = {x, y, w, h, tx1, ty1, tx2, ty2, angle, 1, {}};
    video_drawcorners(q, -hw, -hh, hw, hh);
}

void ZEB_UpdateMatrix() {}

void ZEB_UpdateVertexData() {}

void ZEB_DrawTriangles() {}
