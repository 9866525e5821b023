// video_webgl: the WebGL 2 renderer of the video module (video_local.h), through emscripten's GL. One
// shader program does what the desktop's fixed-function path does: the corners through the projection and
// model-view matrices, the texture modulated by the colour, the alpha test (a fragment whose alpha is not
// above 0 is discarded while ZEB_RS_ALPHATEST is on), and the choice between the nearest texel and the
// texture's minification filter made from the quad's exact texels per pixel. A quad's four corners go through
// one vertex buffer with a fixed index buffer; render targets are framebuffer objects with a colour and a
// depth texture. A program built through ZEB_InitShader is GLSL ES 3.00 and receives the corners as the
// attribute "zeb_position" (vec3), the texture coordinates as "zeb_coord" (vec2) and the matrices as the
// uniforms "zeb_projection" and "zeb_modelview" (mat4), beside the present's four float uniforms. Lighting
// has no effect (the engine draws no lit geometry). Depends on the platform backend (driver_local.h) for the
// canvas's context and the swap. Game thread only: the context is current there.
#include <GLES3/gl3.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "coredebug.h"
#include "driver_local.h"
#include "video.h"
#include "video_glsl.h"
#include "video_local.h"

// ---- constants ----

static const GLuint WEBGL_POSITION = 0; // attribute locations of every program
static const GLuint WEBGL_COORD = 1;
static const unsigned char WEBGL_QUADINDEX[6] = {0, 3, 2, 0, 2, 1};

static const char WEBGL_VERTEX[] =
    "#version 300 es\n"
    "uniform mat4 zeb_projection;\n"
    "uniform mat4 zeb_modelview;\n"
    "in vec3 zeb_position;\n"
    "in vec2 zeb_coord;\n"
    "out vec2 coord;\n"
    "void main() {\n"
    "    coord = zeb_coord;\n"
    "    gl_Position = zeb_projection * (zeb_modelview * vec4(zeb_position, 1.0));\n"
    "}\n";
static const char WEBGL_FRAGMENT[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform sampler2D picture;\n"
    "uniform vec4 colour;\n"
    "uniform int alphatest;\n"
    "uniform vec4 texelstep;\n"
    "in vec2 coord;\n"
    "out vec4 fragment;\n"
    "vec4 sampled() {\n"
    "    vec2 size = vec2(textureSize(picture, 0));\n"
    "    float rho = max(length(texelstep.xy * size), length(texelstep.zw * size));\n"
    "    if (rho <= 0.0 || rho > 1.0)\n"
    "        return texture(picture, coord);\n"
    "    ivec2 last = ivec2(size) - 1;\n"
    "    return texelFetch(picture, clamp(ivec2(floor(coord * size)), ivec2(0), last), 0);\n"
    "}\n"
    "void main() {\n"
    "    vec4 c = sampled() * colour;\n"
    "    if (alphatest != 0 && c.a <= 0.0)\n"
    "        discard;\n"
    "    fragment = c;\n"
    "}\n";

// ---- types ----

// The engine's own program and where its uniforms are.
struct s_webglprogram {
    GLuint program;
    GLint projection, modelview, colour, alphatest, texelstep;
};

// ---- module state ----

static s_webglprogram webgl_fixed;
static GLuint webgl_user = 0; // the program of ZEB_BindShader; 0: the engine's own
static GLuint webgl_vertices = 0, webgl_indices = 0, webgl_layout = 0;
static float webgl_projection[16], webgl_modelview[16];
static int webgl_viewport[4];
static float webgl_texelstep[4]; // the last quad's texture steps per window pixel (see webgl_steps)
static float webgl_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
static int webgl_alphatest = 0;
static int webgl_stale = 1; // 1 when the engine's program has not been given the state above yet

// ---- internal functions ----

// Links a program of the two shaders with the corners and coordinates at their fixed locations.
static GLuint webgl_link(GLuint vertexshader, GLuint fragmentshader)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, fragmentshader);
    glAttachShader(program, vertexshader);
    glBindAttribLocation(program, WEBGL_POSITION, "zeb_position");
    glBindAttribLocation(program, WEBGL_COORD, "zeb_coord");
    glLinkProgram(program);
    return program;
}

static void webgl_makeprogram()
{
    GLuint vertex = glsl_compile(GL_VERTEX_SHADER, WEBGL_VERTEX, "vertexshader");
    GLuint fragment = glsl_compile(GL_FRAGMENT_SHADER, WEBGL_FRAGMENT, "fragmentshader");
    GLuint program = webgl_link(vertex, fragment);
    glsl_reportprogram(program);
    webgl_fixed = {program,
                   glGetUniformLocation(program, "zeb_projection"),
                   glGetUniformLocation(program, "zeb_modelview"),
                   glGetUniformLocation(program, "colour"),
                   glGetUniformLocation(program, "alphatest"),
                   glGetUniformLocation(program, "texelstep")};
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);
}

// One quad's four corners (x, y, z, s, t) in a buffer rewritten for every quad, the two triangles fixed.
static void webgl_makebuffers()
{
    glGenVertexArrays(1, &webgl_layout);
    glBindVertexArray(webgl_layout);
    glGenBuffers(1, &webgl_vertices);
    glBindBuffer(GL_ARRAY_BUFFER, webgl_vertices);
    glBufferData(GL_ARRAY_BUFFER, 20 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glGenBuffers(1, &webgl_indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, webgl_indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof WEBGL_QUADINDEX, WEBGL_QUADINDEX, GL_STATIC_DRAW);
    glEnableVertexAttribArray(WEBGL_POSITION);
    glVertexAttribPointer(WEBGL_POSITION, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), (void *)0);
    glEnableVertexAttribArray(WEBGL_COORD);
    glVertexAttribPointer(WEBGL_COORD, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), (void *)(3 * sizeof(float)));
}

static void webgl_setstate()
{
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
}

// The program a quad is drawn with, given the matrices, the colour and the alpha test.
static void webgl_useprogram()
{
    if (webgl_user) {
        glUseProgram(webgl_user);
        GLint projection = glGetUniformLocation(webgl_user, "zeb_projection");
        GLint modelview = glGetUniformLocation(webgl_user, "zeb_modelview");
        if (projection >= 0)
            glUniformMatrix4fv(projection, 1, GL_FALSE, webgl_projection);
        if (modelview >= 0)
            glUniformMatrix4fv(modelview, 1, GL_FALSE, webgl_modelview);
        webgl_stale = 1;
        return;
    }
    if (!webgl_stale)
        return;
    glUseProgram(webgl_fixed.program);
    glUniformMatrix4fv(webgl_fixed.projection, 1, GL_FALSE, webgl_projection);
    glUniformMatrix4fv(webgl_fixed.modelview, 1, GL_FALSE, webgl_modelview);
    glUniform4fv(webgl_fixed.colour, 1, webgl_colour);
    glUniform1i(webgl_fixed.alphatest, webgl_alphatest);
    glUniform4fv(webgl_fixed.texelstep, 1, webgl_texelstep);
    webgl_stale = 0;
}

// A uniform of the engine's program changed: given at once while it is current, else on its next use.
static void webgl_changed(void (*give)())
{
    if (webgl_user || webgl_stale)
        webgl_stale = 1;
    else
        give();
}

static void webgl_giveprojection()
{
    glUniformMatrix4fv(webgl_fixed.projection, 1, GL_FALSE, webgl_projection);
}

static void webgl_givemodelview() { glUniformMatrix4fv(webgl_fixed.modelview, 1, GL_FALSE, webgl_modelview); }

static void webgl_givecolour() { glUniform4fv(webgl_fixed.colour, 1, webgl_colour); }

static void webgl_givealphatest() { glUniform1i(webgl_fixed.alphatest, webgl_alphatest); }

// The change of the texture coordinates (u, v) per window pixel along x and y, (du/dx, dv/dx, du/dy, dv/dy),
// from the quad's corners through the matrices and the viewport: what a texture lookup's derivatives are,
// without their rounding. The program chooses the magnification (nearest texel) from them as OpenGL's level
// of detail does (at most one texel per pixel); rounded derivatives would turn a picture drawn at one texel
// a pixel into a blend of neighbours wherever they fall just over it. All 0 where the projection is not
// affine or the quad has no area: the sampler then chooses.
static void webgl_steps(const s_quad &q, float steps[4])
{
    const float *p = webgl_projection, *m = webgl_modelview, *c = q.corners;
    for (int i = 0; i < 4; i++)
        steps[i] = 0.0f;
    if (p[3] != 0.0f || p[7] != 0.0f || p[11] != 0.0f || m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f)
        return;
    // Window pixels per model unit: viewport x projection x model-view, upper-left 2 x 2 of each.
    float sx = (float)webgl_viewport[2] / 2.0f, sy = (float)webgl_viewport[3] / 2.0f;
    float k[4] = {sx * (p[0] * m[0] + p[4] * m[1]), sy * (p[1] * m[0] + p[5] * m[1]),
                  sx * (p[0] * m[4] + p[4] * m[5]), sy * (p[1] * m[4] + p[5] * m[5])};
    // The top edge (u from tx1 to tx2) and the left edge (v from ty1 to ty2) on the window.
    float ax = c[2] - c[0], ay = c[3] - c[1], bx = c[6] - c[0], by = c[7] - c[1];
    float e11 = k[0] * ax + k[2] * ay, e21 = k[1] * ax + k[3] * ay;
    float e12 = k[0] * bx + k[2] * by, e22 = k[1] * bx + k[3] * by;
    float det = e11 * e22 - e12 * e21;
    if (det == 0.0f)
        return;
    float du = q.tx2 - q.tx1, dv = q.ty2 - q.ty1;
    steps[0] = du * e22 / det;
    steps[1] = -dv * e21 / det;
    steps[2] = -du * e12 / det;
    steps[3] = dv * e11 / det;
}

static void webgl_settexparams(GLint minfilter, int edges)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minfilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (edges) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

// The renderer a WebGL 2 context of a canvas of its own reports (WEBGL_debug_renderer_info's unmasked name
// where the browser gives it), so that the game's canvas stays free for the soft renderer's 2D context;
// null without WebGL 2. The context is lost again at once.
EM_JS(char *, webgl_probename, (void), {
    var gl = document.createElement("canvas").getContext("webgl2");
    if (!gl)
        return 0;
    var info = gl.getExtension("WEBGL_debug_renderer_info");
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "WebGL 2");
    var lose = gl.getExtension("WEBGL_lose_context");
    if (lose)
        lose.loseContext();
    var size = lengthBytesUTF8(name) + 1;
    var text = _malloc(size);
    stringToUTF8(name, text, size);
    return text;
});

// ---- the renderer's calls: context, matrices and fixed state ----

static const char *webgl_probe()
{
    static char *name = webgl_probename();
    return name;
}

static int webgl_opencontext(int width, int height)
{
    hrc = driver_createglcontext();
    if (!hrc || !driver_makecurrent(hrc))
        error("no OpenGL context for the window");
    webgl_setstate();
    webgl_makeprogram();
    webgl_makebuffers();
    // Textures hold everything drawn: a store is read only while it is uploaded.
    video_storeuse = VIDEO_STORES_UPLOAD;
    _dbg_printf("\nReady for GLSL\n");
    return 1;
}

static void webgl_closecontext()
{
    driver_makecurrent(nullptr);
    driver_deletecontext(hrc);
}

static void webgl_setviewport(int x, int y, int width, int height)
{
    const int viewport[4] = {x, y, width, height};
    memcpy(webgl_viewport, viewport, sizeof webgl_viewport);
    glViewport(x, y, width, height);
}

static void webgl_setprojection(const float m[16])
{
    memcpy(webgl_projection, m, sizeof webgl_projection);
    webgl_changed(webgl_giveprojection);
}

static void webgl_setmodelview(const float m[16])
{
    if (memcmp(webgl_modelview, m, sizeof webgl_modelview) == 0)
        return;
    memcpy(webgl_modelview, m, sizeof webgl_modelview);
    webgl_changed(webgl_givemodelview);
}

static void webgl_capability(int bits, int on)
{
    if (bits & ZEB_RS_ALPHATEST) {
        webgl_alphatest = on;
        webgl_changed(webgl_givealphatest);
    }
    if (bits & ZEB_RS_DEPTHTEST) {
        if (on)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
    }
    if (bits & ZEB_RS_BLEND) {
        if (on)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
    }
}

static void webgl_setblend(int mode)
{
    if (mode == 1)
        glBlendFunc(GL_SRC_COLOR, GL_DST_COLOR);
    else if (mode == 2)
        glBlendFunc(GL_SRC_COLOR, GL_ONE);
    else if (mode == VIDEO_BLEND_OVER)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

static void webgl_setcolour(float r, float g, float b, float a)
{
    const float colour[4] = {r, g, b, a};
    memcpy(webgl_colour, colour, sizeof webgl_colour);
    webgl_changed(webgl_givecolour);
}

// ---- the renderer's calls: render targets and the window ----

static int webgl_maketarget(int i, int width, int height, int *complete)
{
    s_framebufferdata *data = &ZEB_framebufferdata[i];
    glGetError(); // an earlier call's error is not this target's
    glGenTextures(1, &data->colortexture);
    glBindTexture(GL_TEXTURE_2D, data->colortexture);
    webgl_settexparams(GL_NEAREST, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenTextures(1, &data->depthtexture);
    glBindTexture(GL_TEXTURE_2D, data->depthtexture);
    webgl_settexparams(GL_NEAREST, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                 GL_UNSIGNED_INT_24_8, nullptr);
    if (glGetError() == GL_OUT_OF_MEMORY)
        return 0;

    glGenFramebuffers(1, &data->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, data->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, data->colortexture, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, data->depthtexture, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    *complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!*complete)
        _dbg_printf("glCheckFramebufferStatus: error %p", (void *)(uintptr_t)status);
    return 1;
}

static void webgl_bindframebuffer(int i)
{
    glBindFramebuffer(GL_FRAMEBUFFER, i < 0 ? 0 : ZEB_framebufferdata[i].fbo);
}

static void webgl_copybackbuffer(int i)
{
    s_framebufferdata *data = &ZEB_framebufferdata[i];
    int width = ZEB_framebuffers[i].width, height = ZEB_framebuffers[i].height;
    if (!data->pixels)
        return;
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data->pixels);
    glBindTexture(GL_TEXTURE_2D, data->colortexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data->pixels);
}

static void webgl_clearwindow() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

static void webgl_swapwindow() { driver_swapwindow(); }

static void webgl_readpixels(int width, int height, uint32_t *rgba)
{
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

static void webgl_finish() { glFinish(); }

// ---- the renderer's calls: GLSL programs ----

static void webgl_buildshader(int slot, const char *vertexsource, const char *fragmentsource)
{
    s_shader *shader = &ZEB_shader[slot];
    shader->vertexshader = glsl_compile(GL_VERTEX_SHADER, vertexsource, "vertexshader");
    shader->fragmentshader = glsl_compile(GL_FRAGMENT_SHADER, fragmentsource, "fragmentshader");
    shader->program = webgl_link(shader->vertexshader, shader->fragmentshader);
    glsl_reportprogram(shader->program);
}

static void webgl_deleteshader(int slot)
{
    s_shader *shader = &ZEB_shader[slot];
    glsl_deleteshader(shader);
    if (webgl_user == shader->program)
        webgl_user = 0;
}

static void webgl_useprogram(unsigned int program)
{
    webgl_user = program;
    if (program) {
        glUseProgram(program);
        webgl_stale = 1;
    }
}

static void webgl_setuniform(unsigned int program, const char *name, float value)
{
    GLint location = glGetUniformLocation(program, name);
    if (location >= 0)
        glUniform1f(location, value);
}

// ---- the renderer's calls: textures and quads ----

static int webgl_largesttexture()
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return (int)largest;
}

static int webgl_createtexture(int width, int height, const uint32_t *pixels, int edges)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    webgl_settexparams(GL_LINEAR, edges);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return (int)texture;
}

static int webgl_uploadtexture(s_bitmap bitmap) { return glsl_uploadtexture(bitmap, GL_RGBA8); }

static int webgl_uploadtile(int texture, s_bitmap bitmap, int x, int y, int w, int h)
{
    return glsl_uploadtile(texture, bitmap, x, y, w, h, GL_RGBA8);
}

static void webgl_drawquad(const s_quad &q)
{
    const float *c = q.corners;
    const float vertices[20] = {c[0], c[1], 0.0f, q.tx1, q.ty1, c[2], c[3], 0.0f, q.tx2, q.ty1,
                                c[4], c[5], 0.0f, q.tx2, q.ty2, c[6], c[7], 0.0f, q.tx1, q.ty2};
    float steps[4];
    webgl_steps(q, steps);
    if (!webgl_user && !webgl_stale && memcmp(steps, webgl_texelstep, sizeof steps) != 0)
        glUniform4fv(webgl_fixed.texelstep, 1, steps);
    memcpy(webgl_texelstep, steps, sizeof steps);
    webgl_useprogram();
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof vertices, vertices);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, (void *)0);
}

// ---- public functions ----

const s_renderer renderer_webgl = {
    "WebGL 2",           webgl_probe,           webgl_opencontext,    webgl_closecontext,  webgl_setviewport,
    webgl_setprojection, webgl_setmodelview,    webgl_capability,     webgl_setblend,      webgl_setcolour,
    webgl_maketarget,    webgl_bindframebuffer, webgl_copybackbuffer, webgl_clearwindow,   webgl_swapwindow,
    webgl_readpixels,    webgl_finish,          webgl_buildshader,    webgl_deleteshader,  webgl_useprogram,
    webgl_setuniform,    webgl_largesttexture,  webgl_createtexture,  webgl_uploadtexture, webgl_uploadtile,
    glsl_deletetexture,  glsl_bindtexture,      webgl_drawquad,       glsl_uploadblock,
};

const s_renderer *video_chooserenderer() { return video_choose(&renderer_webgl, &renderer_soft); }
