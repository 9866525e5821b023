// video_glsl: the GLSL and texture steps the OpenGL and WebGL 2 renderers (video_gl.cpp, video_webgl.cpp)
// take alike, by the same entry points: compiling a shader, reporting a program's link, taking a program
// apart, filling, binding and deleting textures. Each renderer includes this after its own GL header, which
// declares the calls and types used here.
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

// Fills a texture from a whole store, in the renderer's internal format.
static inline int glsl_uploadtexture(s_bitmap bitmap, GLint internal)
{
    glGetError(); // an earlier call's error is not this upload's
    glBindTexture(GL_TEXTURE_2D, (GLuint)bitmap.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, bitmap.width, bitmap.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bitmap.pixels);
    return glGetError() == GL_NO_ERROR;
}

// Makes texture the w × h block of bitmap's store at (x, y); no store leaves the texture undefined.
static inline int glsl_uploadtile(int texture, s_bitmap bitmap, int x, int y, int w, int h, GLint internal)
{
    glGetError();
    glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    const uint32_t *from = bitmap.pixels ? bitmap.pixels + (size_t)y * bitmap.width + x : nullptr;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, bitmap.width);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, from);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return glGetError() == GL_NO_ERROR;
}

// Writes a w × h block of pixels (rows rowlength apart) into texture at (x, y).
static inline int glsl_uploadblock(int texture, int x, int y, int w, int h, const uint32_t *pixels,
                                   int rowlength)
{
    glGetError();
    glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowlength);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return glGetError() == GL_NO_ERROR;
}

static inline void glsl_deletetexture(int texture)
{
    GLuint name = (GLuint)texture;
    glDeleteTextures(1, &name);
}

static inline void glsl_bindtexture(int texture) { glBindTexture(GL_TEXTURE_2D, (GLuint)texture); }
