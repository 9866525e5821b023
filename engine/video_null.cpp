// video_null: the renderer without a GPU (video_local.h), for headless tests and tools, and the template a
// new renderer copies: every renderer call is here. Nothing is drawn: textures are numbers, GLSL programs
// are accepted and do nothing (program 0), and every quad that reaches the renderer is recorded with the
// texture bound, its place, its texture edges, its angle, the render-state bits and where it went
// (video_null.h). A real renderer makes its context and fixed state in video_opencontext, loads the
// matrices it is given, and draws each quad's corners through them. Game thread only.
#include "video_null.h"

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

static void null_record(const s_nullquad &quad)
{
    if (zeb_numnullquads < ZEB_NULLMAXQUADS)
        zeb_nullquads[zeb_numnullquads] = quad;
    zeb_numnullquads++;
}

// ---- public functions: context, matrices and fixed state ----

// Nothing is drawn, so no picture's pixels are read (a renderer that draws from the stores leaves
// video_storeuse at VIDEO_STORES_KEEP).
int video_opencontext(int width, int height)
{
    video_storeuse = VIDEO_STORES_NONE;
    return 1;
}

void video_closecontext() {}

void video_setviewport(int x, int y, int width, int height) {}

void video_setprojection(const float m[16]) {}

void video_setmodelview(const float m[16]) {}

void video_capability(int bits, int on) {}

void video_setblend(int mode) {}

void video_setcolour(float r, float g, float b, float a)
{
    const float colour[4] = {r, g, b, a};
    memcpy(null_colour, colour, sizeof null_colour);
}

// ---- public functions: render targets and the window ----

int video_maketarget(int i, int width, int height, int *complete)
{
    if (zeb_nullrefusetargets)
        return 0;
    ZEB_framebufferdata[i].colortexture = (uint32_t)++zeb_nulltextures;
    ZEB_framebufferdata[i].depthtexture = (uint32_t)++zeb_nulltextures;
    *complete = 1;
    return 1;
}

void video_bindframebuffer(int i) { null_target = i; }

void video_copybackbuffer(int i) {}

void video_clearwindow() {}

void video_swapwindow() { zeb_nullpresents++; }

// ---- public functions: GLSL programs ----

void video_buildshader(int slot, const char *vertexsource, const char *fragmentsource) {}

void video_deleteshader(int slot) {}

void video_useprogram(unsigned int program) {}

void video_setuniform(unsigned int program, const char *name, float value) {}

// ---- public functions: textures and quads ----

int video_largesttexture() { return zeb_nulllargesttexture; }

int video_createtexture(int width, int height, const uint32_t *pixels, int edges)
{
    if (pixels)
        zeb_nulluploads++;
    null_boundtexture = ++zeb_nulltextures;
    return null_boundtexture;
}

int video_uploadtexture(s_bitmap bitmap)
{
    zeb_nulluploads++;
    null_boundtexture = bitmap.texture;
    return !zeb_nullrefuseuploads;
}

int video_uploadtile(int texture, s_bitmap bitmap, int x, int y, int w, int h)
{
    zeb_nulluploads++;
    null_boundtexture = texture;
    return !zeb_nullrefuseuploads;
}

void video_deletetexture(int texture) {}

void video_bindtexture(int texture) { null_boundtexture = texture; }

void video_drawquad(const s_quad &q)
{
    s_nullquad quad = {
        null_boundtexture, q.x,         q.y, q.w, q.h, q.tx1, q.ty1, q.tx2, q.ty2, q.angle, q.rotated,
        ZEB_renderstate,   null_target, {},  {}};
    memcpy(quad.corners, q.corners, sizeof quad.corners);
    memcpy(quad.colour, null_colour, sizeof quad.colour);
    null_record(quad);
}

// ---- public functions: test controls ----

void video_null_reset()
{
    zeb_numnullquads = 0;
    zeb_nulluploads = 0;
    zeb_nullpresents = 0;
}
