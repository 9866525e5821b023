// video_win32: the OpenGL entry points past version 1.1 on Windows, where the system's opengl32 library
// exports only 1.1 and the rest comes from the driver through wglGetProcAddress. The GL backend
// (video_gl.cpp) includes this in place of GLEW and calls them by their usual names, which name the loaded
// pointers here; a call the driver lacks is a null pointer. Game thread only.
#pragma once

#define NOMINMAX
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

// Every entry point the GL backend calls past OpenGL 1.1, with its pointer type.
#define VIDEO_WIN32_ENTRYPOINTS(X)                                                                           \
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

#define VIDEO_WIN32_DECLARE(type, name) extern type win32gl_##name;
VIDEO_WIN32_ENTRYPOINTS(VIDEO_WIN32_DECLARE)
#undef VIDEO_WIN32_DECLARE

#define glActiveTexture win32gl_glActiveTexture
#define glGenFramebuffersEXT win32gl_glGenFramebuffersEXT
#define glBindFramebufferEXT win32gl_glBindFramebufferEXT
#define glFramebufferTexture2DEXT win32gl_glFramebufferTexture2DEXT
#define glCheckFramebufferStatusEXT win32gl_glCheckFramebufferStatusEXT
#define glCreateShader win32gl_glCreateShader
#define glShaderSource win32gl_glShaderSource
#define glCompileShader win32gl_glCompileShader
#define glGetShaderInfoLog win32gl_glGetShaderInfoLog
#define glCreateProgram win32gl_glCreateProgram
#define glAttachShader win32gl_glAttachShader
#define glDetachShader win32gl_glDetachShader
#define glLinkProgram win32gl_glLinkProgram
#define glValidateProgram win32gl_glValidateProgram
#define glGetProgramiv win32gl_glGetProgramiv
#define glGetProgramInfoLog win32gl_glGetProgramInfoLog
#define glDeleteShader win32gl_glDeleteShader
#define glDeleteProgram win32gl_glDeleteProgram
#define glUseProgram win32gl_glUseProgram
#define glGetUniformLocation win32gl_glGetUniformLocation
#define glUniform1f win32gl_glUniform1f

// Loads the entry points from the current context's driver: a framebuffer call under its EXT name or, where
// the driver has only that, its core name; glActiveTexture always answers (texture unit 0 without the
// driver's). 1 when the context offers GLSL (GL_ARB_vertex_shader and GL_ARB_fragment_shader, and every
// shader call loaded), else 0.
int video_win32_loadgl();
