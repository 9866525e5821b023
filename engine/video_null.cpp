// video_null: the renderer without a GPU (video_local.h), for headless tests and tools, and the template a
// new renderer copies: every renderer call is here. Nothing is drawn: textures are numbers, GLSL programs
// are accepted and do nothing (program 0), and every quad that reaches the renderer is recorded with the
// texture bound, its place, its texture edges, its angle, the render-state bits and where it went
// (video_null.h). A real renderer makes its context and fixed state in video_opencontext, loads the
// matrices it is given, and draws each quad's corners through them. Game thread only.
#include "video_null.h"

#include <climits>
#include <cstring>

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
int zeb_nulllargesttexture = ZEB_NULLMAXTEXTURE;

static int null_boundtexture = 0;
static int null_target = -1; // the render target drawn into; -1: the window
static float null_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// ---- internal functions ----

// The count stops at INT_MAX: a long headless run draws more quads than an int counts.
static void null_record(const s_nullquad &quad)
{
    if (zeb_numnullquads >= 0 && zeb_numnullquads < ZEB_NULLMAXQUADS)
        zeb_nullquads[zeb_numnullquads] = quad;
    if (zeb_numnullquads < INT_MAX)
        zeb_numnullquads++;
}

// ---- the renderer's calls: context, matrices and fixed state ----

// Nothing is drawn, so no picture's pixels are read (a renderer that draws from the stores leaves
// video_storeuse at VIDEO_STORES_KEEP).
static int null_opencontext(int width, int height)
{
    video_storeuse = VIDEO_STORES_NONE;
    return 1;
}

static void null_closecontext() {}

static void null_setviewport(int x, int y, int width, int height) {}

static void null_setprojection(const float m[16]) {}

static void null_setmodelview(const float m[16]) {}

static void null_capability(int bits, int on) {}

static void null_setblend(int mode) {}

static void null_setcolour(float r, float g, float b, float a)
{
    const float colour[4] = {r, g, b, a};
    memcpy(null_colour, colour, sizeof null_colour);
}

// ---- the renderer's calls: render targets and the window ----

static int null_maketarget(int i, int width, int height, int *complete)
{
    if (zeb_nullrefusetargets)
        return 0;
    ZEB_framebufferdata[i].colortexture = (uint32_t)++zeb_nulltextures;
    ZEB_framebufferdata[i].depthtexture = (uint32_t)++zeb_nulltextures;
    *complete = 1;
    return 1;
}

static void null_bindframebuffer(int i) { null_target = i; }

static void null_copybackbuffer(int i) {}

static void null_clearwindow() {}

static void null_swapwindow() { zeb_nullpresents++; }

static void null_readpixels(int width, int height, uint32_t *rgba)
{
    memset(rgba, 0, (size_t)width * (size_t)height * 4);
}

static void null_finish() {}

// ---- the renderer's calls: GLSL programs ----

static void null_buildshader(int slot, const char *vertexsource, const char *fragmentsource) {}

static void null_deleteshader(int slot) {}

static void null_useprogram(unsigned int program) {}

static void null_setuniform(unsigned int program, const char *name, float value) {}

// ---- the renderer's calls: textures and quads ----

static int null_largesttexture() { return zeb_nulllargesttexture; }

static int null_createtexture(int width, int height, const uint32_t *pixels, int edges)
{
    if (pixels)
        zeb_nulluploads++;
    null_boundtexture = ++zeb_nulltextures;
    return null_boundtexture;
}

static int null_uploadtexture(s_bitmap bitmap)
{
    zeb_nulluploads++;
    null_boundtexture = bitmap.texture;
    return !zeb_nullrefuseuploads;
}

static int null_uploadtile(int texture, s_bitmap bitmap, int x, int y, int w, int h)
{
    zeb_nulluploads++;
    null_boundtexture = texture;
    return !zeb_nullrefuseuploads;
}

static int null_uploadblock(int texture, int x, int y, int w, int h, const uint32_t *pixels, int rowlength)
{
    zeb_nulluploads++;
    null_boundtexture = texture;
    return !zeb_nullrefuseuploads;
}

static void null_deletetexture(int texture) {}

static void null_bindtexture(int texture) { null_boundtexture = texture; }

static void null_drawquad(const s_quad &q)
{
    s_nullquad quad = {
        null_boundtexture, q.x,         q.y, q.w, q.h, q.tx1, q.ty1, q.tx2, q.ty2, q.angle, q.rotated,
        ZEB_renderstate,   null_target, {},  {}};
    memcpy(quad.corners, q.corners, sizeof quad.corners);
    memcpy(quad.colour, null_colour, sizeof quad.colour);
    null_record(quad);
}

// ---- public functions ----

const s_renderer renderer_null = {
    "null",
    nullptr,
    null_opencontext,
    null_closecontext,
    null_setviewport,
    null_setprojection,
    null_setmodelview,
    null_capability,
    null_setblend,
    null_setcolour,
    null_maketarget,
    null_bindframebuffer,
    null_copybackbuffer,
    null_clearwindow,
    null_swapwindow,
    null_readpixels,
    null_finish,
    null_buildshader,
    null_deleteshader,
    null_useprogram,
    null_setuniform,
    null_largesttexture,
    null_createtexture,
    null_uploadtexture,
    null_uploadtile,
    null_deletetexture,
    null_bindtexture,
    null_drawquad,
    null_uploadblock,
};

const s_renderer *video_chooserenderer() { return &renderer_null; }

void video_null_reset()
{
    zeb_numnullquads = 0;
    zeb_nulluploads = 0;
    zeb_nullpresents = 0;
}
