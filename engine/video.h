// video: the drawing surface on the platform's window, projections, render targets (framebuffer objects
// with a read-back fallback), the present with its post-processing, the GLSL program table, textures with a
// one-entry bind cache, render-state bits and the textured quads everything is drawn with.
// The portable part is video.cpp with video_matrix.cpp and video_tiles.cpp (matrices, the present's
// composition, textures tiled where a picture is larger than the renderer's largest texture); a renderer
// supplies the small calls of video_local.h: video_gl.cpp on OpenGL (target zeb_video_gl; on Windows with
// the entry points of video_glentry.cpp), video_webgl.cpp on WebGL 2 in a browser page (zeb_video_webgl),
// or video_null.cpp, which records quads instead of drawing them (zeb_video_null). Up to 16 render targets
// and 64 shader slots. Game thread only: the context is current there.
#pragma once

#include <cstdint>

#include "bitmap.h"

#define ZEB_MAXFRAMEBUFFERS 16
#define ZEB_MAXSHADERS 64

// Render-state bits.
#define ZEB_RS_DEPTHTEST 0x1
#define ZEB_RS_ALPHATEST 0x2
#define ZEB_RS_BLEND 0x4
#define ZEB_RS_LIGHTING 0x8

// The window mode: fifteen words; only width and height are read.
struct s_video {
    int32_t width, height, pitch;        // pixels; pitch equals width
    int32_t bitsperpixel, bytesperpixel; // 32, 4
    int32_t rmask, gmask, bmask;         // 0xFF0000, 0xFF00, 0xFF
    int32_t rshift, gshift, bshift;      // 16, 8, 0
    int32_t rbits, gbits, bbits;         // 8, 8, 8
    int32_t reserved;                    // 0
};

struct s_framebuffer {
    int32_t width, height; // pixels
    int32_t slot;          // index of its s_framebufferdata, equal to its own index
};

struct s_framebufferdata {
    uint32_t *pixels;      // width * height words, read back into in the fallback path
    uint32_t fbo;          // framebuffer object name
    uint32_t colortexture; // texture names
    uint32_t depthtexture;
    uint32_t reserved;
};

struct s_shader {
    uint32_t program, vertexshader, fragmentshader; // 0: never filled, program 0 is fixed function
};

// ---- the renderer ----

// The renderer ZEB_InitVideo is to use: "gl" (the GPU's: OpenGL, in a browser WebGL 2) or "soft" (drawn on
// the CPU), source naming who asked for the console ("--video=soft"); null: chosen by itself, by ZEB_VIDEO
// (gl or soft) where it is set, else soft where the GPU's renderer is a software rasteriser or missing and
// the platform shows pictures from memory. 0 for another name, which changes nothing. Before ZEB_InitVideo.
int ZEB_SetRenderer(const char *name, const char *source);
// The renderer in use: "OpenGL", "WebGL 2", "soft" or "null"; null before the video starts.
const char *ZEB_RendererName();

// ---- video context and pacing ----

extern void *hrc; // the window's OpenGL context from the platform backend; null without one (video_null)
extern s_video ZEB_video;
extern s_bitmap ZEB_scanlinebitmap; // window-sized: odd rows opaque black, even rows transparent
extern int ZEB_projectionmode;      // 0 while the 2D projection is in force, 1 when it must be built again
extern int ZEB_shaders_enabled;     // 1 when GLSL programs can be used

// Sizes and shows the window (flags bit 0: full screen at width x height), creates the OpenGL context
// current on this thread, sets the engine's fixed-function state, render target 0 of the window's size and
// refresh rate 60. Call once, after the shell has made the window. Without memory for render target 0 it
// ends the process with "Error: the window's render target cannot be made: out of memory".
void ZEB_InitVideo(int width, int height, int flags);
void ZEB_CloseVideo(); // releases the context
void ZEB_Enable2D();   // one unit per target pixel, origin top-left, y down; model-view identity
void ZEB_Disable2D();  // back to the 45 degree perspective
// The current matrix (the model-view) times a fovy-degree perspective frustum, or times the camera turn
// and translation that look from the eye at the centre.
void ZEB_Perspective(float fovy, float aspect, float znear, float zfar);
void ZEB_LookAt(float eyex, float eyey, float eyez, float centerx, float centery, float centerz);

// ---- render targets, present and shaders ----

extern s_framebuffer ZEB_framebuffers[ZEB_MAXFRAMEBUFFERS];
extern s_framebufferdata ZEB_framebufferdata[ZEB_MAXFRAMEBUFFERS];
extern int ZEB_numframebuffers;
extern s_framebuffer *ZEB_FrameBuffer; // the current render target
extern int ZEB_framebuffers_enabled;   // 1 when the most recently created framebuffer object was complete
extern s_shader ZEB_shader[ZEB_MAXSHADERS];
extern int ZEB_numshaders;
extern int ZEB_postshader_id;
extern float ZEB_fadevalue;
extern float ZEB_scanlinevalue;
extern int ZEB_keepaspect; // 1: the present keeps the target's shape with black bars; 0 (start): stretches

// The index of a new width x height render target; -1 with one line when all 16 are in use, -1 without one
// when there is no memory for it.
int ZEB_InitFramebuffer(int width, int height);
void ZEB_SetFramebuffer(int index); // makes it the current render target
// Draws render target index's picture upright as a w x h quad at (x, y) of the current target.
void ZEB_DrawFramebuffer(int x, int y, int w, int h, int index);
void ZEB_SwapBuffers();  // stretches the current target over the window and swaps the window's buffers
void ZEB_SwapBuffers2(); // swaps only, leaves the window's framebuffer bound
// The width x height pixels at the bottom-left of render target index, or of the window's last presented
// picture for index -1, rows from the bottom, bytes red, green, blue, alpha (the window's alpha 255). The
// current target stays current.
void ZEB_ReadPixels(int index, int width, int height, uint32_t *rgba);
void ZEB_ClearFramebuffer(); // what draws go to (the current target) to black
void ZEB_FinishDrawing();    // returns once every draw given is done (for timing)
// Slot of a program built from two text files; -1 when either is missing or empty.
int ZEB_LoadShader(const char *vertexfile, const char *fragmentfile);
// Slot of a program built from two texts (problems are printed, the slot still counts); -1 when either text
// is null or all 64 slots are in use.
int ZEB_InitShader(const char *vertexsource, const char *fragmentsource);
void ZEB_DeleteShader(int slot);
void ZEB_SetShaderValue(int slot, const char *name, float value); // binds the program, sets a float uniform
void ZEB_BindShader(int slot);
void ZEB_UnbindShader();
void ZEB_SetFadeValue(float value);     // present without GLSL: 1.0 full picture, 0.0 black
void ZEB_SetScanlineValue(float value); // present without GLSL: darkening of every second window row
void ZEB_SetPostShader(int slot);       // program the present draws through
void ZEB_SetKeepAspect(int keep);       // 1: letterbox the present; 0: stretch it over the window
// Switches the running window between full screen (fullscreen 1) and a window of width x height pixels.
void ZEB_SetWindowMode(int width, int height, int fullscreen);

// ---- textures, render states and quads ----

extern int ZEB_lasttextureid; // texture last bound through ZEB_BindTexture; -1: none
extern int ZEB_renderstate;   // ZEB_RS_ bits switched on
extern int ZEB_stats_numtriangles;
extern int ZEB_stats_numtexturebinds;
extern int ZEB_stats_numstateswitches;

// A new texture from the pixels (null pixels: undefined contents); tiles behind one name when the bitmap is
// larger than the renderer's largest texture (video_tiles.h).
int ZEB_CreateTexture(s_bitmap bitmap);
void ZEB_UpdateTexture(s_bitmap bitmap); // loads the whole pixel buffer into texture again
void ZEB_DeleteTexture(s_bitmap bitmap);
void ZEB_BindTexture(int texture);     // binds unless it was the last texture bound through this call
void ZEB_SetBlendMode(int mode);       // 1: (SRC_COLOR, DST_COLOR), 2: (SRC_COLOR, ONE), other: unchanged
void ZEB_SetBlendmode(int mode);       // same as ZEB_SetBlendMode
void ZEB_EnableRenderState(int bits);  // nothing when any of bits is already on
void ZEB_DisableRenderState(int bits); // nothing when none of bits is on
// An upright quad with the bound texture, (tx1, ty1) at the top-left, (tx2, ty2) at the bottom-right;
// skipped unless it overlaps the current render target (strict tests).
void ZEB_DrawQuad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2);
// The same quad turned by angle degrees about its centre, clockwise on screen.
void ZEB_DrawRotatedQuad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2,
                         float angle);
void ZEB_UpdateMatrix();     // no effect
void ZEB_UpdateVertexData(); // no effect
void ZEB_DrawTriangles();    // no effect
