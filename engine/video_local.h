// video_local: the renderer seam of the video module. video.cpp (with video_matrix and video_tiles) keeps
// everything a renderer does not need to know: the engine's video state, the tables and their limits, the
// matrices, the 2D projection, the present's composition, the bind cache, the render-state bits, the quad
// test, tiled textures and the counters. It asks the renderer only for the small calls below. A renderer
// is one file defining them, linked in place of another:
//   video_gl.cpp     OpenGL 1.1 fixed function with GLEW's framebuffer objects and GLSL (target zeb_video_gl)
//   video_webgl.cpp  WebGL 2 through emscripten: one shader program does the fixed-function part
//   video_null.cpp   nothing drawn: textures are numbers, quads are recorded (target zeb_video_null)
// For a further renderer copy video_null.cpp and fill it in. A renderer calls nothing of video.cpp; the
// data it shares with it are the records named here: hrc (the context it makes), ZEB_framebuffers[i] (read)
// and ZEB_framebufferdata[i] (its objects, filled by video_maketarget) of the target it is given,
// ZEB_shader[slot] (filled by video_buildshader), ZEB_renderstate (read by the null renderer's records) and
// video_storeuse (set by video_opencontext).
// It may call the platform (driver_local.h) for the window, the context and the swap. Game thread only.
#pragma once

#include "bitmap.h"

// The blend function of the present's fade and scanlines: (SRC_ALPHA, ONE_MINUS_SRC_ALPHA). Modes 1 and 2
// are ZEB_SetBlendMode's.
#define VIDEO_BLEND_OVER 3

// One quad as it reaches the renderer, after the render-target test.
struct s_quad {
    float x, y, w, h;         // the rectangle in target pixels, before any turn
    float tx1, ty1, tx2, ty2; // texture coordinates of its top-left and bottom-right corners
    float angle;              // degrees clockwise about the rectangle's centre; 0 upright
    int rotated;              // 1 when drawn through ZEB_DrawRotatedQuad
    // What the renderer draws: the corners (x, y) clockwise from the top-left in model space, through the
    // model-view matrix last given (the rectangle itself under the identity, or about the origin turned).
    float corners[8];
};

// What the renderer reads of the pictures' pixel stores, which decides how long the engine keeps the store of
// a picture that is only drawn (ZEB_LoadPicture): for every draw (a CPU renderer; the engine's default, so a
// renderer that says nothing keeps every store), only while a texture is loaded from it (the store is then
// given back), or never (nothing drawn: the store is not even filled).
#define VIDEO_STORES_KEEP 0
#define VIDEO_STORES_UPLOAD 1
#define VIDEO_STORES_NONE 2
extern int video_storeuse; // VIDEO_STORES_KEEP until video_opencontext sets another

// ---- context, matrices and fixed state ----

// Makes the window's context current for a width x height window with the engine's fixed state (2D
// texturing, culling of back faces, depth function LEQUAL, alpha test GREATER 0, clear colour black, the
// texture modulated by the colour); 1 when GLSL programs can be used. Ends the process with "Error: no
// OpenGL context for the window" without a context.
int video_opencontext(int width, int height);
void video_closecontext();
void video_setviewport(int x, int y, int width, int height);
void video_setprojection(const float m[16]); // column-major (video_matrix.h)
void video_setmodelview(const float m[16]);
void video_capability(int bits, int on); // switches the ZEB_RS_ capabilities in bits, in the order 2, 1, 4, 8
void video_setblend(int mode);           // 1, 2 as ZEB_SetBlendMode, VIDEO_BLEND_OVER; others change nothing
void video_setcolour(float r, float g, float b, float a); // the colour textures are modulated by

// ---- render targets and the window ----

// Target i of width x height: fills ZEB_framebufferdata[i] with its colour texture, depth texture and
// framebuffer object. 0 when the renderer has no memory for them; else 1, and *complete 1 when the
// framebuffer object can be drawn into, 0 when drawing must go to the window's back buffer.
int video_maketarget(int i, int width, int height, int *complete);
void video_bindframebuffer(int i); // draws go to target i's framebuffer object; -1: to the window's
// The fallback: what was drawn into the window's back buffer over target i's size becomes its colour texture.
void video_copybackbuffer(int i);
void video_clearwindow(); // the window's colour and depth buffers to black
void video_swapwindow();  // shows the window's back buffer

// ---- GLSL programs: called only while ZEB_shaders_enabled is 1 ----

void video_buildshader(int slot, const char *vertexsource, const char *fragmentsource);
void video_deleteshader(int slot);
void video_useprogram(unsigned int program); // 0: the fixed-function path
void video_setuniform(unsigned int program, const char *name, float value);

// ---- textures and quads ----

int video_largesttexture(); // the widest and tallest texture the renderer takes, in pixels
// A new width x height texture (minified linearly, magnified to the nearest texel) from pixels, or
// undefined contents for null pixels; edges 1 clamps its coordinates to the edge texels (a tile), 0 leaves
// the renderer's default. Returns its name.
int video_createtexture(int width, int height, const uint32_t *pixels, int edges);
// Loads the bitmap's whole pixel buffer into its texture; 0 when the renderer refused it.
int video_uploadtexture(s_bitmap bitmap);
// Loads the w x h block at (x, y) of the bitmap's pixels into texture (a w x h tile); 0 when refused.
int video_uploadtile(int texture, s_bitmap bitmap, int x, int y, int w, int h);
void video_deletetexture(int texture);
void video_bindtexture(int texture);
void video_drawquad(const s_quad &quad); // with the bound texture
