// video_gl: the OpenGL backend of the video module (video_local.h): the context on the platform's window,
// the fixed-function state, GLEW, projections, render targets as framebuffer objects with a read-back
// fallback, the present with its post-processing, GLSL programs, textures, render states and quads.
// Depends on the platform backend (driver_local.h) for the window, the context and the swap. Game thread
// only: the context is current there.
#ifdef _WIN32
#include "video_win32.h"
#else
#include <GL/glew.h>
#endif

#include <cmath>
#include <cstdio>

#include "coredebug.h"
#include "driver_local.h"
#include "video.h"
#include "video_local.h"

// ---- constants ----

static const double VIDEO_DEGREES = 57.29577951308232;
static const int VIDEO_LOGLENGTH = 512;
static const unsigned char VIDEO_QUADINDEX[6] = {0, 3, 2, 0, 2, 1};

// ---- internal functions ----

static void video_setglstate(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ZEB_Perspective(45.0f, (float)width / (float)height, 0.01f, 1000.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

static void video_initglew()
{
#ifdef _WIN32
    int glsl = video_win32_loadgl();
#else
    glewInit();
    int glsl = GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader;
#endif
    if (glsl) {
        _dbg_printf("\nReady for GLSL\n");
        ZEB_shaders_enabled = 1;
    } else {
        _dbg_printf("\nNo GLSL support\n");
        ZEB_shaders_enabled = 0;
    }
}

static void video_settexparams(GLint minfilter)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minfilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// 0 when the renderer has no memory for the target's textures.
static int video_makefbo(int i, int width, int height)
{
    s_framebufferdata *data = &ZEB_framebufferdata[i];
    glGetError(); // an earlier call's error is not this target's
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &data->colortexture);
    glBindTexture(GL_TEXTURE_2D, data->colortexture);
    video_settexparams(GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    glGenTextures(1, &data->depthtexture);
    glBindTexture(GL_TEXTURE_2D, data->depthtexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    video_settexparams(GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                 GL_UNSIGNED_INT_24_8, nullptr);
    if (glGetError() == GL_OUT_OF_MEMORY)
        return 0;

    // Without the framebuffer-object entry points the target always takes the fallback.
    if (!glGenFramebuffersEXT) {
        ZEB_framebuffers_enabled = 0;
        return 1;
    }
    glGenFramebuffersEXT(1, &data->fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, data->fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, data->colortexture,
                              0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, data->depthtexture,
                              0);
    GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
        _dbg_printf("glCheckFramebufferStatus: error %p", (void *)(uintptr_t)status);
        ZEB_framebuffers_enabled = 0;
    } else {
        ZEB_framebuffers_enabled = 1;
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return 1;
}

static void video_bindwindowfbo()
{
    if (glBindFramebufferEXT)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// The fallback path: the picture drawn into the back buffer becomes the target's colour texture.
static void video_copybackbuffer()
{
    s_framebufferdata *data = &ZEB_framebufferdata[ZEB_FrameBuffer->slot];
    if (!data->pixels)
        return;
    glReadPixels(0, 0, ZEB_FrameBuffer->width, ZEB_FrameBuffer->height, GL_RGBA, GL_UNSIGNED_BYTE,
                 data->pixels);
    glBindTexture(GL_TEXTURE_2D, data->colortexture);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, ZEB_FrameBuffer->width, ZEB_FrameBuffer->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, data->pixels);
}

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

static void video_presentfixed(const float *rect)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, ZEB_fadevalue);
    ZEB_DrawQuad(rect[0], rect[1], rect[2], rect[3], 0.0f, 1.0f, 1.0f, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, (GLuint)ZEB_scanlinebitmap.texture);
    glColor4f(1.0f, 1.0f, 1.0f, ZEB_scanlinevalue);
    ZEB_DrawQuad(rect[0], rect[1], rect[2], rect[3], 0.0f, 1.0f, 1.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
}

static void video_reportshader(GLuint shader, const char *label)
{
    char log[VIDEO_LOGLENGTH];
    GLsizei length = 0;
    glGetShaderInfoLog(shader, VIDEO_LOGLENGTH, &length, log);
    if (length > 0)
        _dbg_printf("Shader %u,%s,compiler error: %s\n", shader, label ? label : "", log);
}

static void video_reportprogram(GLuint program)
{
    char log[VIDEO_LOGLENGTH];
    GLsizei length = 0;
    glGetProgramInfoLog(program, VIDEO_LOGLENGTH, &length, log);
    if (length > 0)
        _dbg_printf("Program %u,link error: %s\n", program, log);
    GLint valid = 0;
    glValidateProgram(program);
    glGetProgramiv(program, GL_VALIDATE_STATUS, &valid);
    if (!valid)
        _dbg_printf("Error validating shader %u\n", program);
}

static GLuint video_compile(GLenum type, const char *source, const char *label)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    video_reportshader(shader, label);
    return shader;
}

static void video_drawcorners(const float *corners, float tx1, float ty1, float tx2, float ty2)
{
    const float coords[8] = {tx1, ty1, tx2, ty1, tx2, ty2, tx1, ty2};
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, VIDEO_QUADINDEX);
}

// ---- public functions: context and projections ----

void video_opencontext(int width, int height)
{
    hrc = driver_createglcontext();
    if (!hrc || !driver_makecurrent(hrc))
        error("no OpenGL context for the window");
    video_setglstate(width, height);
    video_initglew();
}

void video_closecontext()
{
    driver_makecurrent(nullptr);
    driver_deletecontext(hrc);
}

void video_enter2d(int rebuild)
{
    if (rebuild) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1] + viewport[3], viewport[1], -1.0, 1.0);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
}

void video_leave2d()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ZEB_Perspective(45.0f, (float)ZEB_FrameBuffer->width / (float)ZEB_FrameBuffer->height, 0.01f, 1000.0f);
    glMatrixMode(GL_MODELVIEW);
}

void ZEB_Perspective(float fovy, float aspect, float znear, float zfar)
{
    double fh = tan((double)fovy * M_PI / 360.0) * znear;
    double fw = fh * aspect;
    glFrustum(-fw, fw, -fh, fh, znear, zfar);
}

void ZEB_LookAt(float eyex, float eyey, float eyez, float centerx, float centery, float centerz)
{
    double dx = (double)eyex - centerx, dy = (double)eyey - centery, dz = (double)eyez - centerz;
    if (dx == 0.0 && dy == 0.0 && dz == 0.0)
        return;
    if (dx == 0.0 && dz == 0.0) {
        glRotated(dy < 0.0 ? -90.0 : 90.0, 1.0, 0.0, 0.0);
    } else {
        double xz = dx != 0.0 ? hypot(dx, dz) : dz;
        double length = dz == 0.0 ? hypot(dx, dy) : (dy != 0.0 ? hypot(dy, xz) : xz);
        double pitch = asin(dy / length) * VIDEO_DEGREES;
        double yaw = asin(dx / xz) * VIDEO_DEGREES;
        glRotated(pitch, 1.0, 0.0, 0.0);
        glRotated(dz < 0.0 ? yaw + 180.0 : 360.0 - yaw, 0.0, 1.0, 0.0);
    }
    glTranslated(-(double)eyex, -(double)eyey, -(double)eyez);
}

// ---- public functions: render targets, present, shaders ----

int video_maketarget(int i, int width, int height) { return video_makefbo(i, width, height); }

void video_bindtarget(int i)
{
    if (ZEB_framebuffers_enabled)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, ZEB_framebufferdata[i].fbo);
    glBindTexture(GL_TEXTURE_2D, ZEB_framebufferdata[i].colortexture);
    glViewport(0, 0, ZEB_framebuffers[i].width, ZEB_framebuffers[i].height);
}

void video_bindtargetpicture(int i) { glBindTexture(GL_TEXTURE_2D, ZEB_framebufferdata[i].colortexture); }

void video_present()
{
    video_bindwindowfbo();
    if (!ZEB_framebuffers_enabled)
        video_copybackbuffer();
    s_framebufferdata *data = &ZEB_framebufferdata[ZEB_FrameBuffer->slot];
    glBindTexture(GL_TEXTURE_2D, data->colortexture);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    int width = ZEB_video.width, height = ZEB_video.height;
    driver_getdrawablesize(&width, &height);
    float rect[4];
    video_presentrect(width, height, rect);
    glViewport(0, 0, width, height);
    ZEB_projectionmode = 1;
    ZEB_Enable2D();
    if (ZEB_shaders_enabled)
        video_presentglsl(rect);
    else
        video_presentfixed(rect);
    driver_swapwindow();

    if (ZEB_framebuffers_enabled)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, data->fbo);
    glViewport(0, 0, ZEB_FrameBuffer->width, ZEB_FrameBuffer->height);
}

void ZEB_SwapBuffers2()
{
    driver_swapwindow();
    glViewport(0, 0, ZEB_FrameBuffer->width, ZEB_FrameBuffer->height);
    video_bindwindowfbo();
}

void video_buildshader(int slot, const char *vertexsource, const char *fragmentsource)
{
    s_shader *shader = &ZEB_shader[slot];
    shader->vertexshader = video_compile(GL_VERTEX_SHADER, vertexsource, "vertexshader");
    shader->fragmentshader = video_compile(GL_FRAGMENT_SHADER, fragmentsource, "fragmentshader");
    shader->program = glCreateProgram();
    glAttachShader(shader->program, shader->fragmentshader);
    glAttachShader(shader->program, shader->vertexshader);
    glLinkProgram(shader->program);
    video_reportprogram(shader->program);
}

void video_deleteshader(int slot)
{
    s_shader *shader = &ZEB_shader[slot];
    glDetachShader(shader->program, shader->fragmentshader);
    glDetachShader(shader->program, shader->vertexshader);
    glDeleteShader(shader->fragmentshader);
    glDeleteShader(shader->vertexshader);
    glDeleteProgram(shader->program);
}

void video_useprogram(unsigned int program) { glUseProgram(program); }

void video_setuniform(unsigned int program, const char *name, float value)
{
    GLint location = glGetUniformLocation(program, name);
    if (location >= 0)
        glUniform1f(location, value);
}

// ---- public functions: textures, render states, quads ----

int ZEB_CreateTexture(s_bitmap bitmap)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    video_settexparams(GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, bitmap.width, bitmap.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bitmap.pixels);
    return (int)texture;
}

void ZEB_UpdateTexture(s_bitmap bitmap)
{
    glBindTexture(GL_TEXTURE_2D, (GLuint)bitmap.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, bitmap.width, bitmap.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bitmap.pixels);
}

int video_largesttexture()
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return (int)largest;
}

int video_uploadtexture(s_bitmap bitmap)
{
    glGetError(); // an earlier call's error is not this upload's
    ZEB_UpdateTexture(bitmap);
    return glGetError() == GL_NO_ERROR;
}

void ZEB_DeleteTexture(s_bitmap bitmap)
{
    GLuint texture = (GLuint)bitmap.texture;
    glDeleteTextures(1, &texture);
}

void video_bindtexture(int texture) { glBindTexture(GL_TEXTURE_2D, (GLuint)texture); }

void ZEB_SetBlendMode(int mode)
{
    if (mode == 1)
        glBlendFunc(GL_SRC_COLOR, GL_DST_COLOR);
    else if (mode == 2)
        glBlendFunc(GL_SRC_COLOR, GL_ONE);
}

void video_capability(int bits, int on)
{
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

void video_drawquad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2)
{
    const float corners[12] = {x, y, 0.0f, x + w, y, 0.0f, x + w, y + h, 0.0f, x, y + h, 0.0f};
    video_drawcorners(corners, tx1, ty1, tx2, ty2);
}

void video_drawrotatedquad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2,
                           float angle)
{
    float hw = w / 2.0f, hh = h / 2.0f;
    const float corners[12] = {-hw, -hh, 0.0f, hw, -hh, 0.0f, hw, hh, 0.0f, -hw, hh, 0.0f};
    glLoadIdentity();
    glTranslatef(x + hw, y + hh, 0.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    video_drawcorners(corners, tx1, ty1, tx2, ty2);
}
