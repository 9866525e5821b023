// video_local: what a video backend supplies to the portable video module (video.cpp). A backend is one
// file defining these functions and ZEB_Perspective, ZEB_LookAt, ZEB_SwapBuffers2, ZEB_CreateTexture,
// ZEB_UpdateTexture, ZEB_DeleteTexture and ZEB_SetBlendMode of video.h:
//   video_gl.cpp    OpenGL 1.1 fixed function with GLEW's framebuffer objects and GLSL (target zeb_video_gl)
//   video_null.cpp  no GL: textures are counters, quads are recorded (target zeb_video_null)
// For a further renderer (WebGL, say), copy video_null.cpp and fill it in. video.cpp keeps the engine's
// video state, the tables and their limits, the bind cache, the render-state bits and the counters, and
// calls these only for what reaches the renderer. Game thread only.
#pragma once

#include "bitmap.h"

// Makes the window's context current (hrc) and sets the fixed-function state for a width x height window;
// sets ZEB_shaders_enabled. Ends the process with "Error: no OpenGL context for the window" without one.
void video_opencontext(int width, int height);
void video_closecontext(); // releases hrc
// The 2D projection: rebuild is 1 when the projection matrix must be built again.
void video_enter2d(int rebuild);
void video_leave2d(); // back to the 45 degree perspective of the current render target

// Render target i of width x height: its colour and depth textures and framebuffer object; sets
// ZEB_framebuffers_enabled. 0 when the renderer has no memory for the textures.
int video_maketarget(int i, int width, int height);
void video_bindtarget(int i);        // draws go to target i, its colour texture bound
void video_bindtargetpicture(int i); // target i's colour texture bound for drawing
// Stretches the current target over the window through the post-processing and swaps the window's
// buffers; the current target is bound again afterwards. The window's size is the drawable size the
// platform reports (ZEB_video's without one), and the picture covers video_presentrect of it.
void video_present();
// The rectangle of a width x height window the present covers, in window pixels from the top-left
// corner: the whole window, or with ZEB_keepaspect the largest centred one of the current target's shape.
void video_presentrect(int width, int height, float rect[4]);

// GLSL programs; called only while ZEB_shaders_enabled is 1.
void video_buildshader(int slot, const char *vertexsource, const char *fragmentsource);
void video_deleteshader(int slot);
void video_useprogram(unsigned int program); // 0: fixed function
void video_setuniform(unsigned int program, const char *name, float value);

void video_bindtexture(int texture);
int video_largesttexture(); // the widest and tallest texture the renderer takes, in pixels
// Loads the bitmap's pixels into its texture as ZEB_UpdateTexture does; 0 when the renderer refused them.
int video_uploadtexture(s_bitmap bitmap);
void video_capability(int bits, int on); // switches the ZEB_RS_ capabilities in bits
// A quad with the bound texture, the quad tests already passed: upright at (x, y), or turned by angle
// degrees about its centre.
void video_drawquad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2);
void video_drawrotatedquad(float x, float y, float w, float h, float tx1, float ty1, float tx2, float ty2,
                           float angle);
