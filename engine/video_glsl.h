// video_glsl: the GLSL steps the OpenGL and WebGL 2 renderers (video_gl.cpp, video_webgl.cpp) take alike,
// by the same entry points: compiling a shader, reporting a program's link, taking a program apart. Each
// renderer includes this after its own GL header, which declares the calls and types used here.
#pragma once

#include "coredebug.h"
#include "video.h"

static const int GLSL_LOGLENGTH = 512;

static inline void glsl_reportshader(GLuint shader, const char *label)
{
    char log[GLSL_LOGLENGTH];
    GLsizei length = 0;
    glGetShaderInfoLog(shader, GLSL_LOGLENGTH, &length, log);
    if (length > 0)
        _dbg_printf("Shader %u,%s,compiler error: %s\n", shader, label ? label : "", log);
}

// Prints the link log of program, if any, and a line when it does not validate.
static inline void glsl_reportprogram(GLuint program)
{
    char log[GLSL_LOGLENGTH];
    GLsizei length = 0;
    glGetProgramInfoLog(program, GLSL_LOGLENGTH, &length, log);
    if (length > 0)
        _dbg_printf("Program %u,link error: %s\n", program, log);
    GLint valid = 0;
    glValidateProgram(program);
    glGetProgramiv(program, GL_VALIDATE_STATUS, &valid);
    if (!valid)
        _dbg_printf("Error validating shader %u\n", program);
}

// A shader of type compiled from source; its compiler log, if any, is printed with label.
static inline GLuint glsl_compile(GLenum type, const char *source, const char *label)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glsl_reportshader(shader, label);
    return shader;
}

// Detaches and deletes the shader's two stages and its program.
static inline void glsl_deleteshader(const s_shader *shader)
{
    glDetachShader(shader->program, shader->fragmentshader);
    glDetachShader(shader->program, shader->vertexshader);
    glDeleteShader(shader->fragmentshader);
    glDeleteShader(shader->vertexshader);
    glDeleteProgram(shader->program);
}
