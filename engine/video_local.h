// video_local: the renderer seam of the video module. video.cpp (with video_matrix and video_tiles) keeps
// everything a renderer does not need to know: the engine's video state, the tables and their limits, the
// matrices, the 2D projection, the present's composition, the bind cache, the render-state bits, the quad
// test, tiled textures and the counters. It asks the renderer only for the small calls below, through the
// table of the renderer in use (s_renderer). A renderer is one file defining its table:
//   video_gl.cpp     OpenGL 1.1 fixed function with GLEW's framebuffer objects and GLSL (target zeb_video_gl)
//   video_webgl.cpp  WebGL 2 through emscripten: one shader program does the fixed-function part
//   video_soft.cpp   drawn on the CPU from the engine's pixel stores, shown through the platform's pixel
//                    present (in zeb_video_gl and zeb_video_webgl beside the GPU's renderer)
//   video_null.cpp   nothing drawn: textures are numbers, quads are recorded (target zeb_video_null)
// Each backend defines video_chooserenderer, which ZEB_InitVideo asks once (video_choose.cpp on the GPU's
// backends). For a further renderer copy video_null.cpp and fill it in. A renderer calls nothing of
// video.cpp; the data it shares with it are the records named here: hrc (the context it makes),
// ZEB_framebuffers[i] (read) and ZEB_framebufferdata[i] (its objects, filled by maketarget) of the target
// it is given, ZEB_shader[slot] (filled by buildshader), ZEB_renderstate (read by the null renderer's
// records) and video_storeuse (set by opencontext). It may call the platform (driver_local.h) for the
// window, the context and the swap. Game thread only.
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
// a picture that is only drawn (ZEB_LoadPicture): for every draw (a CPU renderer, video_soft; the engine's
// default, so a renderer that says nothing keeps every store), only while a texture is loaded from it (the
// picture is then decoded in bands straight into its texture through uploadblock, and has no store), or
// never (nothing drawn: the store is not even filled).
#define VIDEO_STORES_KEEP 0
#define VIDEO_STORES_UPLOAD 1
#define VIDEO_STORES_NONE 2
extern int video_storeuse; // VIDEO_STORES_KEEP until video_opencontext sets another

// ---- the renderer's calls ----

struct s_renderer {
    const char *name; // for the console: "OpenGL", "WebGL 2", "soft", "null"
    // Makes the window's context current where it can, before opencontext: the renderer's own name (the GL
    // renderer string), or null without a context. Null in a renderer without a context to probe.
    const char *(*probe)();

    // ---- context, matrices and fixed state ----

    // Makes the window's context current for a width x height window with the engine's fixed state (2D
    // texturing, culling of back faces, depth function LEQUAL, alpha test GREATER 0, clear colour black, the
    // texture modulated by the colour); 1 when GLSL programs can be used. Ends the process with "Error: no
    // OpenGL context for the window" without a context.
    int (*opencontext)(int width, int height);
    void (*closecontext)();
    void (*setviewport)(int x, int y, int width, int height);
    void (*setprojection)(const float m[16]); // column-major (video_matrix.h)
    void (*setmodelview)(const float m[16]);
    void (*capability)(int bits,
                       int on); // switches the ZEB_RS_ capabilities in bits, in the order 2, 1, 4, 8
    void (*setblend)(int mode); // 1, 2 as ZEB_SetBlendMode, VIDEO_BLEND_OVER; others change nothing
    void (*setcolour)(float r, float g, float b, float a); // the colour textures are modulated by

    // ---- render targets and the window ----

    // Target i of width x height: fills ZEB_framebufferdata[i] with its colour texture, depth texture and
    // framebuffer object. 0 when the renderer has no memory for them; else 1, and *complete 1 when the
    // framebuffer object can be drawn into, 0 when drawing must go to the window's back buffer.
    int (*maketarget)(int i, int width, int height, int *complete);
    void (*bindframebuffer)(int i); // draws go to target i's framebuffer object; -1: to the window's
    // The fallback: what was drawn into the window's back buffer over target i's size becomes its colour
    // texture.
    void (*copybackbuffer)(int i);
    void (*clearwindow)(); // what draws go to (the window's or a target's) colour and depth to black
    void (*swapwindow)();  // shows the window's back buffer
    // The width x height pixels at the bottom-left of what draws go to, rows from the bottom, bytes red,
    // green, blue, alpha (an OpenGL read-back).
    void (*readpixels)(int width, int height, uint32_t *rgba);
    void (*finish)(); // returns once every draw given is done

    // ---- GLSL programs: called only while ZEB_shaders_enabled is 1 ----

    void (*buildshader)(int slot, const char *vertexsource, const char *fragmentsource);
    void (*deleteshader)(int slot);
    void (*useprogram)(unsigned int program); // 0: the fixed-function path
    void (*setuniform)(unsigned int program, const char *name, float value);

    // ---- textures and quads ----

    int (*largesttexture)(); // the widest and tallest texture the renderer takes, in pixels
    // A new width x height texture (minified linearly, magnified to the nearest texel) from pixels, or
    // undefined contents for null pixels; edges 1 clamps its coordinates to the edge texels (a tile), 0
    // leaves the renderer's default. Returns its name.
    int (*createtexture)(int width, int height, const uint32_t *pixels, int edges);
    // Loads the bitmap's whole pixel buffer into its texture; 0 when the renderer refused it. A renderer
    // that draws from the store itself keeps the store's address: the store then stays as long as the
    // texture.
    int (*uploadtexture)(s_bitmap bitmap);
    // Loads the w x h block at (x, y) of the bitmap's pixels into texture (a w x h tile); 0 when refused.
    int (*uploadtile)(int texture, s_bitmap bitmap, int x, int y, int w, int h);
    void (*deletetexture)(int texture);
    void (*bindtexture)(int texture);
    void (*drawquad)(const s_quad &quad); // with the bound texture
    // Loads w x h pixels, rows rowlength words apart, into the block at (x, y) of texture (rows from the
    // top); 0 when refused. Null in a renderer that keeps the stores (VIDEO_STORES_KEEP), which the engine
    // never gives blocks.
    int (*uploadblock)(int texture, int x, int y, int w, int h, const uint32_t *pixels, int rowlength);
};

// The renderer ZEB_InitVideo uses, chosen once by the backend (the first renderer call asks for it).
const s_renderer *video_chooserenderer();
// The choice of the backends with a GPU renderer beside the soft one (video.cpp): what ZEB_SetRenderer or
// ZEB_VIDEO asked for, else soft where gpu's probe names a software rasteriser or finds no context and the
// platform shows pictures from memory, else gpu. Prints one line naming the renderer and why.
const s_renderer *video_choose(const s_renderer *gpu, const s_renderer *soft);
// 1 when a renderer's name is one of a software rasteriser's (llvmpipe, softpipe, swrast, GDI Generic,
// SwiftShader), in any case.
int video_issoftware(const char *name);

extern const s_renderer renderer_soft; // video_soft.cpp, in the backends that offer it

extern const s_renderer *video_renderer; // the renderer in use; null until the first call asks

inline const s_renderer *video_r()
{
    if (!video_renderer)
        video_renderer = video_chooserenderer();
    return video_renderer;
}

// ---- the calls of the renderer in use ----

inline int video_opencontext(int width, int height) { return video_r()->opencontext(width, height); }
inline void video_closecontext() { video_r()->closecontext(); }
inline void video_setviewport(int x, int y, int width, int height)
{
    video_r()->setviewport(x, y, width, height);
}
inline void video_setprojection(const float m[16]) { video_r()->setprojection(m); }
inline void video_setmodelview(const float m[16]) { video_r()->setmodelview(m); }
inline void video_capability(int bits, int on) { video_r()->capability(bits, on); }
inline void video_setblend(int mode) { video_r()->setblend(mode); }
inline void video_setcolour(float r, float g, float b, float a) { video_r()->setcolour(r, g, b, a); }
inline int video_maketarget(int i, int width, int height, int *complete)
{
    return video_r()->maketarget(i, width, height, complete);
}
inline void video_bindframebuffer(int i) { video_r()->bindframebuffer(i); }
inline void video_copybackbuffer(int i) { video_r()->copybackbuffer(i); }
inline void video_clearwindow() { video_r()->clearwindow(); }
inline void video_swapwindow() { video_r()->swapwindow(); }
inline void video_buildshader(int slot, const char *vertexsource, const char *fragmentsource)
{
    video_r()->buildshader(slot, vertexsource, fragmentsource);
}
inline void video_deleteshader(int slot) { video_r()->deleteshader(slot); }
inline void video_useprogram(unsigned int program) { video_r()->useprogram(program); }
inline void video_setuniform(unsigned int program, const char *name, float value)
{
    video_r()->setuniform(program, name, value);
}
inline int video_largesttexture() { return video_r()->largesttexture(); }
inline int video_createtexture(int width, int height, const uint32_t *pixels, int edges)
{
    return video_r()->createtexture(width, height, pixels, edges);
}
inline int video_uploadtexture(s_bitmap bitmap) { return video_r()->uploadtexture(bitmap); }
inline int video_uploadtile(int texture, s_bitmap bitmap, int x, int y, int w, int h)
{
    return video_r()->uploadtile(texture, bitmap, x, y, w, h);
}
inline int video_uploadblock(int texture, int x, int y, int w, int h, const uint32_t *pixels, int rowlength)
{
    const s_renderer *r = video_r();
    return r->uploadblock && r->uploadblock(texture, x, y, w, h, pixels, rowlength);
}
inline void video_deletetexture(int texture) { video_r()->deletetexture(texture); }
inline void video_bindtexture(int texture) { video_r()->bindtexture(texture); }
inline void video_drawquad(const s_quad &quad) { video_r()->drawquad(quad); }
