// video_glentry: the OpenGL entry points past version 1.1 on Windows (video_glentry.h), loaded through
// wglGetProcAddress once the GL backend's context is current, and the GLSL check that GLEW makes elsewhere.
// Game thread only.
#include "video_glentry.h"

#include <cstring>

// ---- module state ----

#define VIDEO_GLENTRY_DEFINE(type, name) type glentry_##name = nullptr;
VIDEO_GLENTRY_ENTRYPOINTS(VIDEO_GLENTRY_DEFINE)
#undef VIDEO_GLENTRY_DEFINE

// ---- internal functions ----

// The driver's entry point name; null where it has none (some drivers answer 1, 2, 3 or -1 then).
static PROC video_glentry_proc(const char *name)
{
    PROC proc = wglGetProcAddress(name);
    intptr_t value = (intptr_t)proc;
    return value >= -1 && value <= 3 ? nullptr : proc;
}

// The entry point under its first name, else under its second.
template <typename T> static void video_glentry_load(T *entry, const char *name, const char *other)
{
    PROC proc = video_glentry_proc(name);
    if (!proc && other)
        proc = video_glentry_proc(other);
    *entry = (T)(void *)proc;
}

// Texture unit 0, which every context starts with, for a driver without multitexturing.
static void APIENTRY video_glentry_unit0(GLenum unit) {}

// 1 when the context's extension string holds name as a whole word.
static int video_glentry_hasextension(const char *name)
{
    const char *all = (const char *)glGetString(GL_EXTENSIONS);
    size_t length = strlen(name);
    for (const char *at = all; at && (at = strstr(at, name)) != nullptr; at += length) {
        int starts = at == all || at[-1] == ' ';
        int ends = at[length] == ' ' || at[length] == 0;
        if (starts && ends)
            return 1;
    }
    return 0;
}

static void video_glentry_loadframebuffers()
{
    video_glentry_load(&glGenFramebuffersEXT, "glGenFramebuffersEXT", "glGenFramebuffers");
    video_glentry_load(&glBindFramebufferEXT, "glBindFramebufferEXT", "glBindFramebuffer");
    video_glentry_load(&glFramebufferTexture2DEXT, "glFramebufferTexture2DEXT", "glFramebufferTexture2D");
    video_glentry_load(&glCheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT",
                       "glCheckFramebufferStatus");
    // The backend tells the framebuffer calls' presence by the first; all four or none.
    if (!glBindFramebufferEXT || !glFramebufferTexture2DEXT || !glCheckFramebufferStatusEXT)
        glGenFramebuffersEXT = nullptr;
}

// 1 when every shader call is there.
static int video_glentry_loadshaders()
{
    video_glentry_load(&glCreateShader, "glCreateShader", nullptr);
    video_glentry_load(&glShaderSource, "glShaderSource", nullptr);
    video_glentry_load(&glCompileShader, "glCompileShader", nullptr);
    video_glentry_load(&glGetShaderInfoLog, "glGetShaderInfoLog", nullptr);
    video_glentry_load(&glCreateProgram, "glCreateProgram", nullptr);
    video_glentry_load(&glAttachShader, "glAttachShader", nullptr);
    video_glentry_load(&glDetachShader, "glDetachShader", nullptr);
    video_glentry_load(&glLinkProgram, "glLinkProgram", nullptr);
    video_glentry_load(&glValidateProgram, "glValidateProgram", nullptr);
    video_glentry_load(&glGetProgramiv, "glGetProgramiv", nullptr);
    video_glentry_load(&glGetProgramInfoLog, "glGetProgramInfoLog", nullptr);
    video_glentry_load(&glDeleteShader, "glDeleteShader", nullptr);
    video_glentry_load(&glDeleteProgram, "glDeleteProgram", nullptr);
    video_glentry_load(&glUseProgram, "glUseProgram", nullptr);
    video_glentry_load(&glGetUniformLocation, "glGetUniformLocation", nullptr);
    video_glentry_load(&glUniform1f, "glUniform1f", nullptr);
    return glCreateShader && glShaderSource && glCompileShader && glGetShaderInfoLog && glCreateProgram &&
           glAttachShader && glDetachShader && glLinkProgram && glValidateProgram && glGetProgramiv &&
           glGetProgramInfoLog && glDeleteShader && glDeleteProgram && glUseProgram && glGetUniformLocation &&
           glUniform1f;
}

// ---- public functions ----

int video_glentry_loadgl()
{
    video_glentry_load(&glActiveTexture, "glActiveTexture", "glActiveTextureARB");
    if (!glActiveTexture)
        glActiveTexture = video_glentry_unit0;
    video_glentry_loadframebuffers();
    int shaders = video_glentry_loadshaders();
    return shaders && video_glentry_hasextension("GL_ARB_vertex_shader") &&
           video_glentry_hasextension("GL_ARB_fragment_shader");
}
