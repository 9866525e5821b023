// video_glentry: the OpenGL entry points past version 1.1 on Windows, where the system's opengl32 library
// exports only 1.1 and the rest comes from the driver through wglGetProcAddress. The GL backend
// (video_gl.cpp) includes this in place of GLEW and calls them by their usual names, which name the loaded
// pointers here; a call the driver lacks is a null pointer. Game thread only.
#pragma once

#define NOMINMAX
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

// Every entry point the GL backend calls past OpenGL 1.1, with its pointer type.
#define VIDEO_GLENTRY_ENTRYPOINTS(X)                                                                         \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                               \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT)                                                     \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT)                                                     \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT)                                           \
    X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, glCheckFramebufferStatusEXT)                                       \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                                 \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                 \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                               \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                         \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                               \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                                 \
    X(PFNGLDETACHSHADERPROC, glDetachShader)                                                                 \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                   \
    X(PFNGLVALIDATEPROGRAMPROC, glValidateProgram)                                                           \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                 \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                       \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                                 \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                               \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                     \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                     \
    X(PFNGLUNIFORM1FPROC, glUniform1f)

#define VIDEO_GLENTRY_DECLARE(type, name) extern type glentry_##name;
VIDEO_GLENTRY_ENTRYPOINTS(VIDEO_GLENTRY_DECLARE)
#undef VIDEO_GLENTRY_DECLARE

#define glActiveTexture glentry_glActiveTexture
#define glGenFramebuffersEXT glentry_glGenFramebuffersEXT
#define glBindFramebufferEXT glentry_glBindFramebufferEXT
#define glFramebufferTexture2DEXT glentry_glFramebufferTexture2DEXT
#define glCheckFramebufferStatusEXT glentry_glCheckFramebufferStatusEXT
#define glCreateShader glentry_glCreateShader
#define glShaderSource glentry_glShaderSource
#define glCompileShader glentry_glCompileShader
#define glGetShaderInfoLog glentry_glGetShaderInfoLog
#define glCreateProgram glentry_glCreateProgram
#define glAttachShader glentry_glAttachShader
#define glDetachShader glentry_glDetachShader
#define glLinkProgram glentry_glLinkProgram
#define glValidateProgram glentry_glValidateProgram
#define glGetProgramiv glentry_glGetProgramiv
#define glGetProgramInfoLog glentry_glGetProgramInfoLog
#define glDeleteShader glentry_glDeleteShader
#define glDeleteProgram glentry_glDeleteProgram
#define glUseProgram glentry_glUseProgram
#define glGetUniformLocation glentry_glGetUniformLocation
#define glUniform1f glentry_glUniform1f

// Loads the entry points from the current context's driver: a framebuffer call under its EXT name or, where
// the driver has only that, its core name; glActiveTexture always answers (texture unit 0 without the
// driver's). 1 when the context offers GLSL (GL_ARB_vertex_shader and GL_ARB_fragment_shader, and every
// shader call loaded), else 0.
int video_glentry_loadgl();
