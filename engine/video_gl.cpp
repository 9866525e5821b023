// video_gl: the OpenGL renderer of the video module (video_local.h): the context on the platform's window,
// the fixed-function state, GLEW, matrices loaded as given, render targets as framebuffer objects with a
// read-back fallback, GLSL programs, textures, render states and quads through client arrays. Depends on
// the platform backend (driver_local.h) for the window, the context and the swap. Game thread only: the
// context is current there. On Windows the entry points past OpenGL 1.1 come from video_glentry in place
// of GLEW.
#ifdef _WIN32
#include "video_glentry.h"
#else
#include <GL/glew.h>
#endif

#include <cstdio>

#include "coredebug.h"
#include "driver_local.h"
#include "video.h"
#include "video_glsl.h"
#include "video_local.h"

// ---- constants ----

static const unsigned char VIDEO_QUADINDEX[6] = {0, 3, 2, 0, 2, 1};

// ---- internal functions ----

static void video_setglstate()
{
    // GL_MODELVIEW stays the selected matrix between calls: gl_setmodelview loads without
    // selecting, so whoever changes the mode must put it back.
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // gl_drawquad gives every corner z 0, so quads under the same matrices share one depth. LEQUAL
    // lets a later one cover an earlier one, where GL_LESS would reject it.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // This takes effect only while gl_capability has GL_ALPHA_TEST on; fully transparent texels
    // are then dropped and write no depth either.
    glAlphaFunc(GL_GREATER, 0.0f);
    // Both arrays stay enabled for good; gl_drawquad sets just their pointers.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// 1 when GLSL programs can be used.
static int video_initglew()
{
#ifdef _WIN32
    int glsl = video_glentry_loadgl();
#else
    // The extension flags read below are filled by this call, which needs a current context;
    // gl_opencontext therefore calls gl_probe first.
    glewInit();
    int glsl = GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader;
#endif
    if (glsl) {
        _dbg_printf("\nReady for GLSL\n");
        return 1;
    }
    _dbg_printf("\nNo GLSL support\n");
    return 0;
}

// Works on the bound texture. The minifying filter must be one without mipmaps, since only level 0
// is ever filled; OpenGL's mipmapped default would leave the texture incomplete.
static void video_settexparams(GLint minfilter)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minfilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

static void video_clamptoedge()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The target's colour and depth textures; 0 when the renderer has no memory for them.
static int video_maketextures(s_framebufferdata *data, int width, int height)
{
    glGetError(); // an earlier call's error is not this target's
    // Selects the unit that the binds below go to. On Windows the pointer is never null after
    // loading, so it needs no test, unlike the framebuffer calls.
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &data->colortexture);
    glBindTexture(GL_TEXTURE_2D, data->colortexture);
    video_settexparams(GL_NEAREST);
    video_clamptoedge();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    glGenTextures(1, &data->depthtexture);
    glBindTexture(GL_TEXTURE_2D, data->depthtexture);
    // Sampling the depth texture gives the stored depth, not the result of a comparison.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    video_settexparams(GL_NEAREST);
    video_clamptoedge();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                 GL_UNSIGNED_INT_24_8, nullptr);
    // Only lack of memory fails the target. After another error, such as a refused depth format,
    // this still returns 1 and the completeness check in video_makefbo decides between framebuffer
    // object and fallback.
    return glGetError() != GL_OUT_OF_MEMORY;
}

// The framebuffer object over the target's textures; 1 when it is complete.
static int video_makefbo(s_framebufferdata *data)
{
    glGenFramebuffersEXT(1, &data->fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, data->fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, data->colortexture,
                              0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, data->depthtexture,
                              0);
    GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    // The window's framebuffer is bound again before the status is judged, so draws go to the
    // window whether or not the object is complete.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
        return 1;
    _dbg_printf("glCheckFramebufferStatus: error %p", (void *)(uintptr_t)status);
    return 0;
}

// ---- the renderer's calls: context, matrices and fixed state ----

static const char *gl_probe()
{
    // A context made by an earlier probe is kept, so probing first and opening later share one.
    // One that can't be made current is deleted and hrc cleared, so the next call tries again.
    if (!hrc) {
        hrc = driver_createglcontext();
        if (hrc && !driver_makecurrent(hrc)) {
            driver_deletecontext(hrc);
            hrc = nullptr;
        }
    }
    return hrc ? (const char *)glGetString(GL_RENDERER) : nullptr;
}

static int gl_opencontext(int width, int height)
{
    if (!gl_probe())
        error("no OpenGL context for the window");
    video_setglstate();
    // Textures hold everything drawn: a store is read only while it is uploaded.
    video_storeuse = VIDEO_STORES_UPLOAD;
    return video_initglew();
}

static void gl_closecontext()
{
    // The context is released first, so that it is no longer current when it is deleted.
    driver_makecurrent(nullptr);
    driver_deletecontext(hrc);
}

static void gl_setviewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

static void gl_setprojection(const float m[16])
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
}

static void gl_setmodelview(const float m[16]) { glLoadMatrixf(m); }

static void gl_capability(int bits, int on)
{
    // Entry i here pairs with entry i of caps, so the two must change together. With bits
    // ZEB_RS_DEPTHTEST | ZEB_RS_BLEND and on 0, depth testing goes off, then blending, and the
    // other two stay as they were.
    static const int order[4] = {ZEB_RS_ALPHATEST, ZEB_RS_DEPTHTEST, ZEB_RS_BLEND, ZEB_RS_LIGHTING};
    static const GLenum caps[4] = {GL_ALPHA_TEST, GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING};
    for (int i = 0; i < 4; i++) {
        if (!(bits & order[i]))
            continue;
        if (on)
            glEnable(caps[i]);
        else
            glDisable(caps[i]);
    }
}

// Sets only the factors; blending itself is switched by gl_capability. For source 0.5 over
// destination 0.5, mode 1 gives 0.25 + 0.25 = 0.5 and mode 2 gives 0.25 + 0.5 = 0.75.
// VIDEO_BLEND_OVER with alpha 0.25 and source 1 gives 0.25 + 0.375 = 0.625.
static void gl_setblend(int mode)
{
    if (mode == 1)
        glBlendFunc(GL_SRC_COLOR, GL_DST_COLOR);
    else if (mode == 2)
        glBlendFunc(GL_SRC_COLOR, GL_ONE);
    else if (mode == VIDEO_BLEND_OVER)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

static void gl_setcolour(float r, float g, float b, float a) { glColor4f(r, g, b, a); }

// ---- the renderer's calls: render targets and the window ----

static int gl_maketarget(int i, int width, int height, int *complete)
{
    s_framebufferdata *data = &ZEB_framebufferdata[i];
    // On this failure *complete is left unwritten, so it means something only after a return of 1.
    if (!video_maketextures(data, width, height))
        return 0;
    // Without the framebuffer-object entry points the target always takes the fallback.
    *complete = glGenFramebuffersEXT ? video_makefbo(data) : 0;
    return 1;
}

static void gl_bindframebuffer(int i)
{
    // Without the entry point there is only the window's framebuffer, and draws already go there.
    if (glBindFramebufferEXT)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, i < 0 ? 0 : ZEB_framebufferdata[i].fbo);
}

static void gl_copybackbuffer(int i)
{
    s_framebufferdata *data = &ZEB_framebufferdata[i];
    int width = ZEB_framebuffers[i].width, height = ZEB_framebuffers[i].height;
    if (!data->pixels)
        return;
    // The block starts at the bottom-left corner and takes width * height * 4 bytes of
    // data->pixels: 1,228,800 for 640 x 480.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data->pixels);
    // The target's colour texture is still bound on return, in place of whatever was bound before.
    glBindTexture(GL_TEXTURE_2D, data->colortexture);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data->pixels);
}

// Acts on the framebuffer bound by gl_bindframebuffer, with the clear colour from
// video_setglstate.
static void gl_clearwindow() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

static void gl_swapwindow() { driver_swapwindow(); }

static void gl_readpixels(int width, int height, uint32_t *rgba)
{
    glFinish();
    // Rows of 4-byte pixels then follow each other without padding, as the caller's array expects.
    // An alignment of 8 would stretch a row of 3 pixels from 12 bytes to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

static void gl_finish() { glFinish(); }

// ---- the renderer's calls: GLSL programs ----

static void gl_buildshader(int slot, const char *vertexsource, const char *fragmentsource)
{
    s_shader *shader = &ZEB_shader[slot];
    shader->vertexshader = glsl_compile(GL_VERTEX_SHADER, vertexsource, "vertexshader");
    shader->fragmentshader = glsl_compile(GL_FRAGMENT_SHADER, fragmentsource, "fragmentshader");
    shader->program = glCreateProgram();
    glAttachShader(shader->program, shader->fragmentshader);
    glAttachShader(shader->program, shader->vertexshader);
    glLinkProgram(shader->program);
    // Compile and link logs go to the console and nothing is returned; the slot holds its three
    // names either way, for gl_deleteshader to take apart.
    glsl_reportprogram(shader->program);
}

static void gl_deleteshader(int slot) { glsl_deleteshader(&ZEB_shader[slot]); }

static void gl_useprogram(unsigned int program) { glUseProgram(program); }

static void gl_setuniform(unsigned int program, const char *name, float value)
{
    GLint location = glGetUniformLocation(program, name);
    // glUniform1f writes to the program in use, not to the one named in the lookup, so program
    // must have gone through gl_useprogram first. A name the program doesn't have gives -1 and is
    // passed over.
    if (location >= 0)
        glUniform1f(location, value);
}

// ---- the renderer's calls: textures and quads ----

static int gl_largesttexture()
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return (int)largest;
}

static int gl_createtexture(int width, int height, const uint32_t *pixels, int edges)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    video_settexparams(GL_LINEAR);
    // With edges 0 the wrap mode stays OpenGL's default, GL_REPEAT; a tile needs clamping, or
    // linear filtering would blend its opposite edge in along the border.
    if (edges)
        video_clamptoedge();
    glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return (int)texture;
}

// The 4 is the old component-count form of the internal format, meaning RGBA, the same as
// gl_createtexture gives.
static int gl_uploadtexture(s_bitmap bitmap) { return glsl_uploadtexture(bitmap, 4); }

static int gl_uploadtile(int texture, s_bitmap bitmap, int x, int y, int w, int h)
{
    return glsl_uploadtile(texture, bitmap, x, y, w, h, 4);
}

static void gl_drawquad(const s_quad &q)
{
    const float *c = q.corners;
    // The four (x, y) pairs gain z 0, and coords below follows the same order: top-left,
    // top-right, bottom-right, bottom-left.
    const float corners[12] = {c[0], c[1], 0.0f, c[2], c[3], 0.0f, c[4], c[5], 0.0f, c[6], c[7], 0.0f};
    const float coords[8] = {q.tx1, q.ty1, q.tx2, q.ty1, q.tx2, q.ty2, q.tx1, q.ty2};
    // Stride 0 means tightly packed. The pointers refer to arrays on the stack, which is enough
    // because glDrawElements reads them before it returns; they must be set anew for each quad.
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    // The triangles are corners 0, 3, 2 (top-left, bottom-left, bottom-right) and 0, 2, 1. Both
    // run against the clockwise corner order, making them front faces under OpenGL's default
    // winding; a matrix that mirrors the picture would get them culled.
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, VIDEO_QUADINDEX);
}

// ---- public functions ----

const s_renderer renderer_gl = {
    "OpenGL",           gl_probe,           gl_opencontext,    gl_closecontext,  gl_setviewport,
    gl_setprojection,   gl_setmodelview,    gl_capability,     gl_setblend,      gl_setcolour,
    gl_maketarget,      gl_bindframebuffer, gl_copybackbuffer, gl_clearwindow,   gl_swapwindow,
    gl_readpixels,      gl_finish,          gl_buildshader,    gl_deleteshader,  gl_useprogram,
    gl_setuniform,      gl_largesttexture,  gl_createtexture,  gl_uploadtexture, gl_uploadtile,
    glsl_deletetexture, glsl_bindtexture,   gl_drawquad,       glsl_uploadblock,
};

const s_renderer *video_chooserenderer() { return video_choose(&renderer_gl, &renderer_soft); }
