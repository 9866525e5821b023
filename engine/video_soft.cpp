// video_soft: the renderer that draws on the CPU (video_local.h), for machines whose only OpenGL is a
// software rasteriser or none. Textures are the engine's own pixel stores, read where they lie (no copy):
// a bitmap's texture keeps its store's address from its upload on. Render targets draw into their
// read-back buffers (ZEB_framebufferdata[i].pixels) and the window into the picture the platform lends
// (driver_lockpixels), both rows from the top in the window's byte order (0xAARRGGBB words on the desktop,
// the stores' red first in a canvas), so that the present of a target the window's size is a copy. Quads are
// drawn as OpenGL's fixed function draws them: the corners through the projection, the model-view matrix and
// the viewport, back faces culled, pixel centres inside, the nearest texel at the interpolated coordinates
// (the linear filter where a bitmap is minified), the colour modulation, the alpha test GREATER 0 and the
// three blend functions; shaders are unavailable. Up to 4096 textures. Game thread only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "coredebug.h"
#include "driver_local.h"
#include "video.h"
#include "video_local.h"

// ---- constants ----

#define SOFT_MAXTEXTURES 4096
#define SOFT_LARGESTTEXTURE 16384

// Texture flags.
#define SOFT_STORE 0x1   // words in the stores' byte order (red first in memory): red and blue change places
#define SOFT_FLIPPED 0x2 // a render target: texture row 0 is the picture's bottom row
#define SOFT_CLAMP 0x4   // coordinates clamped to the edge texels; else repeated
#define SOFT_OWN 0x8     // pixels belong to the texture

static const uint32_t SOFT_WHITE = 0xFFFFFFFFu; // texture 0 and a missing texture: OpenGL's untextured colour
static const uint32_t SOFT_NOTHING = 0;         // a texture made without pixels and never loaded

// ---- types ----

struct s_softtexture {
    const uint32_t *pixels; // row 0 the store's top row, a target's bottom row after the flip; null: free
    int width, height, pitch, flags;
    int target; // 1 + the render target whose colour texture it is; 0: none
};

// What draws go to: rows from the top, pitch words a row.
struct s_softsurface {
    uint32_t *pixels;
    int width, height, pitch;
};

// An affine map of target pixels (centres at +0.5) to texels: s = sx * x + sy * y + s0, the same for t.
struct s_softmap {
    double sx, sy, s0, tx, ty, t0;
};

// One row's span of a quad and where its texels start.
struct s_softspan {
    uint32_t *out;
    int count;
    double s, t; // texel coordinates at the first pixel's centre
};

// What the pixels of a quad drawn through the linear filter took, kept to be drawn again while the texture,
// the quad on the surface and the clipping stay the same (the filter is most of a HUD's cost).
struct s_softkey {
    const uint32_t *pixels;
    int name, width, height, pitch, flags, storeswap;
    int box[4];
    double corners[8];
    s_softmap map;
};

struct s_softfiltered {
    s_softkey key;
    int y0, y1;       // its rows
    int *spans;       // for each row its first column and its count; null: the entry is free
    uint32_t *texels; // the rows' pixels one after the other, before the alpha test
};

#define SOFT_FILTERED 16
#define SOFT_FILTEREDMOST (1 << 20) // pixels of one kept quad at most

// The quad that last drew every pixel of a target as a copy of texels (unblended, white, upright, one texel a
// pixel), and the boxes drawn over it since: the same quad again redraws only those boxes.
#define SOFT_OVERDRAWN 256
struct s_softbase {
    s_softkey key;
    int target;       // 1 + the target; 0: none
    uint32_t written; // the AND of its pixels' alphas
    int boxes;        // the boxes drawn over it; more than SOFT_OVERDRAWN: too many to keep
    int box[SOFT_OVERDRAWN][4];
};

// ---- module state ----

static s_softtexture soft_textures[SOFT_MAXTEXTURES + 1]; // by name; 0 stays free
static int soft_bound = 0;
static int soft_target = -1; // the render target drawn into; -1: the window
static s_softsurface soft_surface;
static int soft_windowblack = 0; // 1 while the window's clear is still to be done (see soft_clearpending)
static int soft_viewport[4];
static float soft_projection[16], soft_modelview[16];
static int soft_alphatest = 0, soft_blend = 0, soft_blendmode = 0;
static int soft_colour[4] = {255, 255, 255, 255};
static int soft_told3d = 0;
static int soft_storeswap = 1;   // 1 where the window's byte order is not the stores' (blue first)
static uint32_t soft_opaque = 0; // 0xFF000000 while drawing into the window, which has no alpha
// A target the window's size draws straight into the window's picture while the present would copy it
// unchanged (upright, 1:1, every pixel opaque, no fade or overlay): soft_direct names it, soft_window is
// the picture as last lent. Else every target draws into its own pixels.
static int soft_direct = -1;
static s_softsurface soft_window;
// The box of target i's pixels that may have an alpha other than 255 (x0, y0, x1, y1); empty: none.
static int soft_mixed[ZEB_MAXFRAMEBUFFERS][4];
// The direct target's pixels the present changed in the window's picture, as they were: put back after the
// swap. At most SOFT_MAXCHANGED; a present that would change more copies the target instead.
#define SOFT_MAXCHANGED 65536
static uint32_t soft_changedat[SOFT_MAXCHANGED], soft_changedwas[SOFT_MAXCHANGED];
static int soft_changed = 0;
static int soft_exact = -1; // the target the window's picture is an exact copy of since the last present
// 1 once the window's picture was read back: a read between a frame's draws must find the picture last
// presented, which a direct target overwrites, so from then on no target draws into the window.
static int soft_windowread = 0;
// What the quad being drawn wrote: the AND of its pixels' alphas, and 1 when it left a pixel of its
// spans as it was.
static uint32_t soft_written = 0xFF000000u;
static int soft_gaps = 0;
static s_softfiltered soft_filtered[SOFT_FILTERED];
static int soft_nextfiltered = 0; // the entry a new quad takes
static s_softbase soft_base;

// ---- internal functions: pixels ----

static uint32_t soft_swapredblue(uint32_t c)
{
    return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}

// n texels to the surface, red and blue exchanged when swap is 1, alpha or-ed with opaque; returns the AND
// of the alphas written. Four at a time with SSE2 (the x86-64 baseline): this copy is most of a frame.
static uint32_t soft_copyrow(uint32_t *out, const uint32_t *from, int n, int swap, uint32_t opaque)
{
    int i = 0;
    uint32_t written = 0xFF000000u;
#ifdef __SSE2__
    const __m128i keep = _mm_set1_epi32((int)0xFF00FF00u), redblue = _mm_set1_epi32(0x00FF00FF);
    const __m128i alpha = _mm_set1_epi32((int)opaque), full = _mm_set1_epi32((int)0xFF000000u);
    __m128i all = full;
    for (; i + 4 <= n; i += 4) {
        __m128i c = _mm_loadu_si128((const __m128i *)(from + i));
        if (swap) {
            __m128i rb = _mm_and_si128(c, redblue);
            c = _mm_or_si128(_mm_and_si128(c, keep),
                             _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)));
        }
        c = _mm_or_si128(c, alpha);
        all = _mm_and_si128(all, c);
        _mm_storeu_si128((__m128i *)(out + i), c);
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, full), full)) != 0xFFFF)
        written = 0;
#endif
    for (; i < n; i++) {
        out[i] = (swap ? soft_swapredblue(from[i]) : from[i]) | opaque;
        written &= out[i];
    }
    return written & 0xFF000000u;
}

// The index of the first of from's n texels from i on whose alpha is not 255 (n when none).
static int soft_opaquerun(const uint32_t *from, int i, int n)
{
#ifdef __SSE2__
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u);
    for (; i + 4 <= n; i += 4) {
        __m128i c = _mm_and_si128(_mm_loadu_si128((const __m128i *)(from + i)), alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(c, alpha)) != 0xFFFF)
            break;
    }
#endif
    while (i < n && from[i] >> 24 == 255)
        i++;
    return i;
}

// a * b / 255 rounded, for bytes.
static int soft_mul(int a, int b)
{
    int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

static int soft_channel(uint32_t c, int shift) { return (int)(c >> shift) & 0xFF; }

static uint32_t soft_pack(int a, int r, int g, int b)
{
    return (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

static uint32_t soft_modulate(uint32_t c)
{
    return soft_pack(
        soft_mul(soft_channel(c, 24), soft_colour[3]), soft_mul(soft_channel(c, 16), soft_colour[0]),
        soft_mul(soft_channel(c, 8), soft_colour[1]), soft_mul(soft_channel(c, 0), soft_colour[2]));
}

static int soft_clampbyte(int v) { return v > 255 ? 255 : v; }

// The fragment src over the pixel dst by the blend function in force.
static uint32_t soft_blendpixel(uint32_t src, uint32_t dst)
{
    int out[4];
    int sa = soft_channel(src, 24);
    for (int i = 0; i < 4; i++) {
        int s = soft_channel(src, i * 8), d = soft_channel(dst, i * 8);
        if (soft_blendmode == 1)
            out[i] = soft_clampbyte(soft_mul(s, s) + soft_mul(d, d));
        else if (soft_blendmode == 2)
            out[i] = soft_clampbyte(soft_mul(s, s) + d);
        else if (soft_blendmode == VIDEO_BLEND_OVER)
            out[i] = soft_clampbyte(soft_mul(s, sa) + soft_mul(d, 255 - sa));
        else
            out[i] = s;
    }
    return soft_pack(out[3], out[2], out[1], out[0]);
}

// ---- internal functions: textures ----

static const s_softtexture *soft_texture(int name)
{
    static const s_softtexture white = {&SOFT_WHITE, 1, 1, 1, SOFT_CLAMP, 0};
    static const s_softtexture nothing = {&SOFT_NOTHING, 1, 1, 1, SOFT_CLAMP, 0};
    if (name <= 0 || name > SOFT_MAXTEXTURES || !soft_textures[name].width)
        return &white;
    return soft_textures[name].pixels ? &soft_textures[name] : &nothing;
}

static void soft_forget(s_softfiltered *f)
{
    free(f->spans);
    free(f->texels);
    *f = {};
}

// A texture's pixels change or go: every kept quad goes with them.
static void soft_release(s_softtexture *t)
{
    if (t->flags & SOFT_OWN)
        free((void *)t->pixels);
    *t = {};
    for (s_softfiltered &f : soft_filtered)
        if (f.spans)
            soft_forget(&f);
    soft_base.target = 0;
}

// A free name for a width x height texture; 0 with one line when all are in use.
static int soft_newname(int width, int height, int flags)
{
    for (int name = 1; name <= SOFT_MAXTEXTURES; name++) {
        if (!soft_textures[name].width) {
            soft_textures[name] = {nullptr, width > 0 ? width : 1, height > 0 ? height : 1, 0, flags, 0};
            return name;
        }
    }
    _dbg_printf("soft renderer: all %d textures in use, %d x %d not made\n", SOFT_MAXTEXTURES, width, height);
    return 0;
}

// The texel at (ix, iy) of texture row space, wrapped or clamped, in the window's byte order.
static uint32_t soft_texel(const s_softtexture *t, int ix, int iy)
{
    if ((unsigned)ix >= (unsigned)t->width)
        ix = (t->flags & SOFT_CLAMP) ? (ix < 0 ? 0 : t->width - 1) : ((ix % t->width) + t->width) % t->width;
    if ((unsigned)iy >= (unsigned)t->height)
        iy = (t->flags & SOFT_CLAMP) ? (iy < 0 ? 0 : t->height - 1)
                                     : ((iy % t->height) + t->height) % t->height;
    if (t->flags & SOFT_FLIPPED)
        iy = t->height - 1 - iy;
    uint32_t c = t->pixels[(size_t)iy * (size_t)t->pitch + (size_t)ix];
    return (t->flags & SOFT_STORE) && soft_storeswap ? soft_swapredblue(c) : c;
}

// Four texels weighted by the fractions ws and wt (0 ... 255) of the sample between their centres, two
// channels at a time (red and blue, green and alpha) in 8-bit weights that sum to 256.
static uint32_t soft_bilinear(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t ws,
                              uint32_t wt)
{
    uint32_t w11 = (ws * wt + 128) >> 8, w10 = ws - w11, w01 = wt - w11, w00 = 256 - ws - wt + w11;
    uint32_t rb = (c00 & 0x00FF00FFu) * w00 + (c10 & 0x00FF00FFu) * w10 + (c01 & 0x00FF00FFu) * w01 +
                  (c11 & 0x00FF00FFu) * w11;
    uint32_t ga = ((c00 >> 8) & 0x00FF00FFu) * w00 + ((c10 >> 8) & 0x00FF00FFu) * w10 +
                  ((c01 >> 8) & 0x00FF00FFu) * w01 + ((c11 >> 8) & 0x00FF00FFu) * w11;
    return ((rb + 0x00800080u) >> 8 & 0x00FF00FFu) | ((ga + 0x00800080u) & 0xFF00FF00u);
}

// The linear filter's texel at (s, t): the four nearest texels weighted by the distances of their centres.
static uint32_t soft_linear(const s_softtexture *t, double s, double tt)
{
    double fs = floor(s - 0.5), ft = floor(tt - 0.5);
    int ix = (int)fs, iy = (int)ft;
    uint32_t ws = (uint32_t)((s - 0.5 - fs) * 256.0), wt = (uint32_t)((tt - 0.5 - ft) * 256.0);
    return soft_bilinear(soft_texel(t, ix, iy), soft_texel(t, ix + 1, iy), soft_texel(t, ix, iy + 1),
                         soft_texel(t, ix + 1, iy + 1), ws, wt);
}

// ---- internal functions: spans ----

static int soft_whitecolour()
{
    return soft_colour[0] == 255 && soft_colour[1] == 255 && soft_colour[2] == 255 && soft_colour[3] == 255;
}

// 1 when the span's texels are a run of one texture row, one texel a pixel from its first: a copy. A step a
// hair from one texel (a bitmap's far coordinate stops short of 1) still is one while the nearest texels of
// the span's ends lie exactly as far apart as its ends: each step between them then moves one texel.
static int soft_isrun(const s_softtexture *t, const s_softmap &m, const s_softspan &span, int *ix, int *iy)
{
    if (m.tx != 0.0 || m.sx <= 0.0 || m.sx >= 2.0)
        return 0;
    double first = floor(span.s), last = floor(span.s + (span.count - 1) * m.sx);
    if (last - first != (double)(span.count - 1))
        return 0;
    *ix = (int)first;
    *iy = (int)floor(span.t);
    return *ix >= 0 && *ix + span.count <= t->width && *iy >= 0 && *iy < t->height;
}

// The span as a copy of texels: no blending, the colour white.
static int soft_copyrun(const s_softtexture *t, const s_softmap &m, const s_softspan &span)
{
    int ix, iy;
    if (soft_blend || !soft_whitecolour() || !soft_isrun(t, m, span, &ix, &iy))
        return 0;
    int row = (t->flags & SOFT_FLIPPED) ? t->height - 1 - iy : iy;
    const uint32_t *from = t->pixels + (size_t)row * (size_t)t->pitch + (size_t)ix;
    uint32_t *out = span.out;
    int n = span.count;
    int swap = (t->flags & SOFT_STORE) && soft_storeswap;
    uint32_t written = 0xFF000000u;
    if (soft_alphatest) {
        for (int i = 0; i < n; i++) {
            uint32_t c = from[i];
            if (c >> 24) {
                out[i] = (swap ? soft_swapredblue(c) : c) | soft_opaque;
                written &= out[i];
            } else {
                soft_gaps = 1;
            }
        }
    } else {
        written = soft_copyrow(out, from, n, swap, soft_opaque);
    }
    soft_written &= written;
    return 1;
}

// Where a span's texels lie without wrapping or clamping: texel coordinates in 32.32 fixed point from the
// first pixel, a step a pixel, and the rows from texture row 0 on (a target's run from its bottom row).
struct s_softwalk {
    int64_t s, t, ds, dt;
    const uint32_t *row0;
    ptrdiff_t rowstep;
    int swap;
};

static int64_t soft_fixed(double v) { return (int64_t)llround(v * 4294967296.0); }

// 1 when every texel from the span's (s, t) on, widened by margin texels each way, lies inside the texture;
// the walk over it then.
static int soft_inside(const s_softtexture *t, const s_softmap &m, const s_softspan &span, double margin,
                       s_softwalk *walk)
{
    double s1 = span.s + (span.count - 1) * m.sx, t1 = span.t + (span.count - 1) * m.tx;
    double lo = margin, hs = t->width - margin, ht = t->height - margin;
    if (fmin(span.s, s1) < lo || fmax(span.s, s1) >= hs || fmin(span.t, t1) < lo || fmax(span.t, t1) >= ht)
        return 0;
    walk->s = soft_fixed(span.s);
    walk->t = soft_fixed(span.t);
    walk->ds = soft_fixed(m.sx);
    walk->dt = soft_fixed(m.tx);
    int flipped = (t->flags & SOFT_FLIPPED) != 0;
    walk->row0 = t->pixels + (flipped ? (size_t)(t->height - 1) * (size_t)t->pitch : 0);
    walk->rowstep = flipped ? -(ptrdiff_t)t->pitch : (ptrdiff_t)t->pitch;
    walk->swap = (t->flags & SOFT_STORE) && soft_storeswap;
    return 1;
}

// A texel over black by its alpha (times the fade): c * a, the alpha a * a.
static uint32_t soft_overblackpixel(uint32_t c)
{
    int a = soft_channel(c, 24);
    if (a == 255)
        return c;
    return soft_pack(soft_mul(a, a), soft_mul(soft_channel(c, 16), a), soft_mul(soft_channel(c, 8), a),
                     soft_mul(soft_channel(c, 0), a));
}

// The present's span over a black window: the picture times its alpha and the fade, blended over nothing.
static int soft_overblack(const s_softtexture *t, const s_softmap &m, const s_softspan &span)
{
    if (!soft_windowblack || soft_blendmode != VIDEO_BLEND_OVER || !soft_blend)
        return 0;
    soft_written = 0;
    int ix, iy;
    if (soft_whitecolour() && soft_isrun(t, m, span, &ix, &iy)) {
        int row = (t->flags & SOFT_FLIPPED) ? t->height - 1 - iy : iy;
        const uint32_t *from = t->pixels + (size_t)row * (size_t)t->pitch + (size_t)ix;
        int swap = (t->flags & SOFT_STORE) && soft_storeswap;
        // Opaque texels over black are themselves: copied a run at a time.
        for (int i = 0; i < span.count;) {
            int end = soft_opaquerun(from, i, span.count);
            soft_copyrow(span.out + i, from + i, end - i, swap, soft_opaque);
            if (end == span.count)
                break;
            uint32_t c = swap ? soft_swapredblue(from[end]) : from[end];
            c = soft_alphatest && !(c >> 24) ? 0xFF000000u : soft_overblackpixel(c);
            span.out[end] = c | soft_opaque;
            i = end + 1;
        }
        return 1;
    }
    s_softwalk w;
    int inside = soft_inside(t, m, span, 0.0, &w);
    double s = span.s, tt = span.t;
    for (int i = 0; i < span.count; i++, s += m.sx, tt += m.tx, w.s += w.ds, w.t += w.dt) {
        uint32_t c;
        if (inside) {
            c = w.row0[(ptrdiff_t)(w.t >> 32) * w.rowstep + (ptrdiff_t)(w.s >> 32)];
            c = w.swap ? soft_swapredblue(c) : c;
        } else {
            c = soft_texel(t, (int)floor(s), (int)floor(tt));
        }
        if (!soft_whitecolour())
            c = soft_modulate(c);
        if (soft_alphatest && !(c >> 24))
            span.out[i] = 0xFF000000u;
        else
            span.out[i] = soft_overblackpixel(c) | soft_opaque;
    }
    return 1;
}

// The nearest texels of a span inside its texture, white, unblended: a turned sprite, a scaled bitmap.
static int soft_fastnearest(const s_softtexture *t, const s_softmap &m, const s_softspan &span)
{
    s_softwalk w;
    if (soft_blend || !soft_whitecolour() || !soft_inside(t, m, span, 0.0, &w))
        return 0;
    uint32_t written = 0xFF000000u;
    int gaps = 0;
    for (int i = 0; i < span.count; i++, w.s += w.ds, w.t += w.dt) {
        uint32_t c = w.row0[(ptrdiff_t)(w.t >> 32) * w.rowstep + (ptrdiff_t)(w.s >> 32)];
        if (soft_alphatest && !(c >> 24)) {
            gaps = 1;
            continue;
        }
        span.out[i] = (w.swap ? soft_swapredblue(c) : c) | soft_opaque;
        written &= span.out[i];
    }
    soft_written &= written;
    soft_gaps |= gaps;
    return 1;
}

// The linear filter's texels of a span inside its texture, white, unblended: a bitmap drawn smaller.
static int soft_fastlinear(const s_softtexture *t, const s_softmap &m, const s_softspan &span)
{
    s_softwalk w;
    s_softspan shifted = {span.out, span.count, span.s - 0.5, span.t - 0.5};
    if (soft_blend || !soft_whitecolour() || !soft_inside(t, m, shifted, 0.0, &w))
        return 0;
    if (((w.s + (int64_t)(span.count - 1) * w.ds) >> 32) + 1 >= t->width ||
        ((w.t + (int64_t)(span.count - 1) * w.dt) >> 32) + 1 >= t->height || (w.t >> 32) + 1 >= t->height ||
        (w.s >> 32) + 1 >= t->width)
        return 0;
    uint32_t written = 0xFF000000u;
    int gaps = 0;
    for (int i = 0; i < span.count; i++, w.s += w.ds, w.t += w.dt) {
        const uint32_t *p = w.row0 + (ptrdiff_t)(w.t >> 32) * w.rowstep + (ptrdiff_t)(w.s >> 32);
        uint32_t out = soft_bilinear(p[0], p[1], p[w.rowstep], p[w.rowstep + 1], (uint32_t)(w.s >> 24) & 0xFF,
                                     (uint32_t)(w.t >> 24) & 0xFF);
        if (soft_alphatest && !(out >> 24)) {
            gaps = 1;
            continue;
        }
        span.out[i] = (w.swap ? soft_swapredblue(out) : out) | soft_opaque;
        written &= span.out[i];
    }
    soft_written &= written;
    soft_gaps |= gaps;
    return 1;
}

// Any span, pixel by pixel.
static void soft_anyspan(const s_softtexture *t, const s_softmap &m, const s_softspan &span, int linear)
{
    double s = span.s, tt = span.t;
    int white = soft_whitecolour();
    for (int i = 0; i < span.count; i++, s += m.sx, tt += m.tx) {
        uint32_t c = linear ? soft_linear(t, s, tt) : soft_texel(t, (int)floor(s), (int)floor(tt));
        if (!white)
            c = soft_modulate(c);
        if (soft_alphatest && !(c >> 24)) {
            soft_gaps = 1;
            continue;
        }
        span.out[i] = (soft_blend ? soft_blendpixel(c, span.out[i]) : c) | soft_opaque;
        soft_written &= span.out[i];
    }
}

static void soft_drawspan(const s_softtexture *t, const s_softmap &m, const s_softspan &span, int linear)
{
    if (span.count <= 0)
        return;
    if (linear ? soft_fastlinear(t, m, span)
               : soft_copyrun(t, m, span) || soft_overblack(t, m, span) || soft_fastnearest(t, m, span))
        return;
    soft_anyspan(t, m, span, linear);
}

// ---- internal functions: the window's clear ----

static void soft_fill(int x0, int y0, int x1, int y1, uint32_t colour)
{
    for (int y = y0; y < y1; y++) {
        uint32_t *row = soft_surface.pixels + (size_t)y * (size_t)soft_surface.pitch;
        for (int x = x0; x < x1; x++)
            row[x] = colour;
    }
}

// The window's clear is kept back until the first quad: the present's picture then lands on black without
// the black being written under it; only the rest of the window (the bars) is cleared.
static void soft_clearpending(int x0, int y0, int x1, int y1)
{
    if (!soft_windowblack)
        return;
    int w = soft_surface.width, h = soft_surface.height;
    soft_fill(0, 0, w, y0, 0xFF000000u);
    soft_fill(0, y1, w, h, 0xFF000000u);
    soft_fill(0, y0, x0, y1, 0xFF000000u);
    soft_fill(x1, y0, w, y1, 0xFF000000u);
}

// ---- internal functions: quads ----

// The corners on the surface: model space through the model-view, the projection and the viewport, rows from
// the top. 0 when the projection is not an affine 2D one.
static int soft_screencorners(const s_quad &q, double out[8])
{
    float m[16];
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++)
                sum += soft_projection[k * 4 + r] * soft_modelview[c * 4 + k];
            m[c * 4 + r] = sum;
        }
    if (m[3] != 0.0f || m[7] != 0.0f || m[15] == 0.0f)
        return 0;
    const int *v = soft_viewport;
    for (int i = 0; i < 4; i++) {
        double x = q.corners[i * 2], y = q.corners[i * 2 + 1];
        double nx = (m[0] * x + m[4] * y + m[12]) / m[15], ny = (m[1] * x + m[5] * y + m[13]) / m[15];
        out[i * 2] = v[0] + (nx + 1.0) * v[2] / 2.0;
        out[i * 2 + 1] = soft_surface.height - (v[1] + (ny + 1.0) * v[3] / 2.0);
    }
    return 1;
}

// The texel map of the quad on the surface; 0 when it has no area.
static int soft_texelmap(const s_quad &q, const s_softtexture *t, const double c[8], s_softmap *m)
{
    // The top edge runs from corner 0 to 1 (u from tx1 to tx2), the left edge from 0 to 3 (v from ty1 to
    // ty2).
    double ax = c[2] - c[0], ay = c[3] - c[1], bx = c[6] - c[0], by = c[7] - c[1];
    double det = ax * by - ay * bx;
    if (det == 0.0)
        return 0;
    double du = ((double)q.tx2 - q.tx1) * t->width, dv = ((double)q.ty2 - q.ty1) * t->height;
    // (x, y) = corner 0 + a (ax, ay) + b (bx, by): a and b from the inverse.
    double ax_ = by / det, ay_ = -bx / det, bx_ = -ay / det, by_ = ax / det;
    m->sx = du * ax_;
    m->sy = du * ay_;
    m->s0 = q.tx1 * (double)t->width - m->sx * c[0] - m->sy * c[1];
    m->tx = dv * bx_;
    m->ty = dv * by_;
    m->t0 = q.ty1 * (double)t->height - m->tx * c[0] - m->ty * c[1];
    return 1;
}

// 1 when a bitmap is minified there (more than one texel a pixel) and takes the linear filter.
static int soft_minified(const s_softtexture *t, const s_softmap &m)
{
    if (t->flags & SOFT_FLIPPED)
        return 0;
    // Rounding leaves a picture drawn at its own size a hair from one texel a pixel either way.
    double rho = fmax(hypot(m.sx, m.tx), hypot(m.sy, m.ty));
    return rho > 1.0 + 1.0e-4;
}

// The columns of row y's centre inside the convex quad c: [*x0, *x1).
static void soft_rowspan(const double c[8], double y, int *x0, int *x1)
{
    double lo = -INFINITY, hi = INFINITY;
    for (int i = 0; i < 4; i++) {
        double px = c[i * 2], py = c[i * 2 + 1], qx = c[(i + 1) % 4 * 2], qy = c[(i + 1) % 4 * 2 + 1];
        // Inside lies right of each edge going clockwise on the surface: (q - p) x (point - p) >= 0.
        double ex = qx - px, ey = qy - py;
        double k = ex * (y - py);
        if (ey == 0.0) {
            if (ex * (y - py) < 0.0) {
                *x0 = *x1 = 0;
                return;
            }
            continue;
        }
        double at = px + k / ey;
        if (ey > 0.0)
            hi = fmin(hi, at);
        else
            lo = fmax(lo, at);
    }
    *x0 = lo == -INFINITY ? -0x40000000 : (int)ceil(lo - 0.5);
    *x1 = hi == INFINITY ? 0x40000000 : (int)ceil(hi - 0.5);
}

// The clipping box: the viewport on the surface.
static void soft_clipbox(int box[4])
{
    const int *v = soft_viewport;
    box[0] = v[0] > 0 ? v[0] : 0;
    box[2] = v[0] + v[2] < soft_surface.width ? v[0] + v[2] : soft_surface.width;
    int top = soft_surface.height - (v[1] + v[3]), bottom = soft_surface.height - v[1];
    box[1] = top > 0 ? top : 0;
    box[3] = bottom < soft_surface.height ? bottom : soft_surface.height;
}

// The rows [*y0, *y1) of the quad c inside the clipping box.
static void soft_rows(const double c[8], const int box[4], int *y0, int *y1)
{
    double top = fmin(fmin(c[1], c[3]), fmin(c[5], c[7])), bottom = fmax(fmax(c[1], c[3]), fmax(c[5], c[7]));
    *y0 = (int)fmax(ceil(top - 0.5), (double)box[1]);
    *y1 = (int)fmin(ceil(bottom - 0.5), (double)box[3]);
}

// The columns [*x0, *x1) of row y of the quad c inside the clipping box.
static void soft_columns(const double c[8], const int box[4], int y, int *x0, int *x1)
{
    soft_rowspan(c, y + 0.5, x0, x1);
    *x0 = *x0 > box[0] ? *x0 : box[0];
    *x1 = *x1 < box[2] ? *x1 : box[2];
}

// The quad's spans inside box (in the clipping box).
static void soft_rasterise(const double c[8], const s_softtexture *t, const s_softmap &m, int linear,
                           const int box[4])
{
    int y0, y1;
    soft_rows(c, box, &y0, &y1);
    for (int y = y0; y < y1; y++) {
        int x0, x1;
        soft_columns(c, box, y, &x0, &x1);
        double cx = x0 + 0.5, cy = y + 0.5;
        s_softspan span = {soft_surface.pixels + (size_t)y * (size_t)soft_surface.pitch + x0, x1 - x0,
                           m.sx * cx + m.sy * cy + m.s0, m.tx * cx + m.ty * cy + m.t0};
        soft_drawspan(t, m, span, linear);
    }
}

// The box a quad upright on the surface covers, for the window's kept-back clear; the whole window else.
static void soft_coverbox(const double c[8], int box[4])
{
    int upright = c[1] == c[3] && c[0] == c[6] && c[2] == c[4] && c[5] == c[7];
    if (!upright) {
        box[0] = box[1] = box[2] = box[3] = 0;
        return;
    }
    int clip[4];
    soft_clipbox(clip);
    box[0] = (int)fmax(ceil(fmin(c[0], c[2]) - 0.5), (double)clip[0]);
    box[2] = (int)fmin(ceil(fmax(c[0], c[2]) - 0.5), (double)clip[2]);
    box[1] = (int)fmax(ceil(fmin(c[1], c[5]) - 0.5), (double)clip[1]);
    box[3] = (int)fmin(ceil(fmax(c[1], c[5]) - 0.5), (double)clip[3]);
    if (box[0] >= box[2] || box[1] >= box[3])
        box[0] = box[1] = box[2] = box[3] = 0;
}

// ---- internal functions: kept filtered quads ----

// What decides the pixels of the quad c of texture t through map m, its padding zero.
static void soft_makekey(const double c[8], const s_softtexture *t, const s_softmap &m, s_softkey *key)
{
    memset(key, 0, sizeof *key);
    key->pixels = t->pixels;
    key->name = soft_bound;
    key->width = t->width;
    key->height = t->height;
    key->pitch = t->pitch;
    key->flags = t->flags;
    key->storeswap = soft_storeswap;
    soft_clipbox(key->box);
    memcpy(key->corners, c, sizeof key->corners);
    key->map = m;
}

// Keeps what the quad's pixels take in f: 0 when it has too many.
static int soft_keepfiltered(s_softfiltered *f, const double c[8], const s_softtexture *t, const s_softmap &m)
{
    int y0, y1, total = 0;
    soft_rows(c, f->key.box, &y0, &y1);
    for (int y = y0; y < y1; y++) {
        int x0, x1;
        soft_columns(c, f->key.box, y, &x0, &x1);
        total += x1 > x0 ? x1 - x0 : 0;
        if (total > SOFT_FILTEREDMOST)
            return 0;
    }
    int rows = y1 > y0 ? y1 - y0 : 0;
    f->spans = (int *)malloc((size_t)rows * 2 * sizeof(int) + 1);
    f->texels = (uint32_t *)malloc((size_t)total * 4 + 4);
    if (!f->spans || !f->texels) {
        soft_forget(f);
        return 0;
    }
    f->y0 = y0;
    f->y1 = y1;
    // Every pixel as it is before the alpha test and the window's alpha.
    int alphatest = soft_alphatest, gaps = soft_gaps;
    uint32_t written = soft_written;
    uint32_t opaque = soft_opaque;
    soft_alphatest = 0;
    soft_opaque = 0;
    for (int y = y0, k = 0; y < y1; y++) {
        int x0, x1;
        soft_columns(c, f->key.box, y, &x0, &x1);
        int n = x1 > x0 ? x1 - x0 : 0;
        double cx = x0 + 0.5, cy = y + 0.5;
        s_softspan span = {f->texels + k, n, m.sx * cx + m.sy * cy + m.s0, m.tx * cx + m.ty * cy + m.t0};
        soft_drawspan(t, m, span, 1);
        f->spans[(y - y0) * 2] = x0;
        f->spans[(y - y0) * 2 + 1] = n;
        k += n;
    }
    soft_alphatest = alphatest;
    soft_opaque = opaque;
    soft_written = written;
    soft_gaps = gaps;
    return 1;
}

// The kept quad drawn: its pixels through the alpha test onto the surface.
static void soft_drawkept(const s_softfiltered *f)
{
    uint32_t written = 0xFF000000u;
    int gaps = 0;
    for (int y = f->y0, k = 0; y < f->y1; y++) {
        int x0 = f->spans[(y - f->y0) * 2], n = f->spans[(y - f->y0) * 2 + 1];
        uint32_t *out = soft_surface.pixels + (size_t)y * (size_t)soft_surface.pitch + x0;
        const uint32_t *from = f->texels + k;
        for (int i = 0; i < n; i++) {
            if (soft_alphatest && !(from[i] >> 24)) {
                gaps = 1;
                continue;
            }
            out[i] = from[i] | soft_opaque;
            written &= out[i];
        }
        k += n;
    }
    soft_written &= written;
    soft_gaps |= gaps;
}

// Draws an unblended, white quad through the linear filter from what was kept of it, kept first when it is
// new; 0 when it is not kept.
static int soft_drawfiltered(const double c[8], const s_softtexture *t, const s_softmap &m)
{
    if (soft_blend || !soft_whitecolour())
        return 0;
    s_softkey key;
    soft_makekey(c, t, m, &key);
    for (const s_softfiltered &f : soft_filtered) {
        if (f.spans && !memcmp(&f.key, &key, sizeof key)) {
            soft_drawkept(&f);
            return 1;
        }
    }
    s_softfiltered *f = &soft_filtered[soft_nextfiltered];
    soft_nextfiltered = (soft_nextfiltered + 1) % SOFT_FILTERED;
    if (f->spans)
        soft_forget(f);
    f->key = key;
    if (!soft_keepfiltered(f, c, t, m))
        return 0;
    soft_drawkept(f);
    return 1;
}

// ---- internal functions: the target drawn straight into the window ----

static int soft_ismixed(int i) { return soft_mixed[i][0] < soft_mixed[i][2]; }

static void soft_setmixed(int i, int x0, int y0, int x1, int y1)
{
    const int box[4] = {x0, y0, x1, y1};
    memcpy(soft_mixed[i], box, sizeof box);
}

// Target i's mixed box grown by the box the quad's corners c span on the surface.
static void soft_addmixed(int i, const double c[8])
{
    double left = fmin(fmin(c[0], c[2]), fmin(c[4], c[6])), right = fmax(fmax(c[0], c[2]), fmax(c[4], c[6]));
    double top = fmin(fmin(c[1], c[3]), fmin(c[5], c[7])), bottom = fmax(fmax(c[1], c[3]), fmax(c[5], c[7]));
    int x0 = (int)fmax(floor(left), 0.0), x1 = (int)fmin(ceil(right), (double)soft_surface.width);
    int y0 = (int)fmax(floor(top), 0.0), y1 = (int)fmin(ceil(bottom), (double)soft_surface.height);
    if (!soft_ismixed(i)) {
        soft_setmixed(i, x0, y0, x1, y1);
        return;
    }
    int *b = soft_mixed[i];
    soft_setmixed(i, x0 < b[0] ? x0 : b[0], y0 < b[1] ? y0 : b[1], x1 > b[2] ? x1 : b[2],
                  y1 > b[3] ? y1 : b[3]);
}

// Puts the pixels the present changed back into pixels (the window's picture or the target's own).
static void soft_restorechanged(uint32_t *pixels)
{
    for (int k = 0; k < soft_changed; k++)
        pixels[soft_changedat[k]] = soft_changedwas[k];
    soft_changed = 0;
}

// The present over black of the direct target's mixed pixels, in place in the window's picture: each
// texel times its alpha, kept to be put back after the swap. 0 when there are too many.
static int soft_presentmixed(int i)
{
    const int *b = soft_mixed[i];
    for (int y = b[1]; y < b[3]; y++) {
        uint32_t *row = soft_window.pixels + (size_t)y * (size_t)soft_window.pitch;
        for (int x = b[0]; x < b[2]; x++) {
            if (row[x] >> 24 == 255)
                continue;
            if (soft_changed == SOFT_MAXCHANGED) {
                soft_restorechanged(soft_window.pixels);
                return 0;
            }
            soft_changedat[soft_changed] = (uint32_t)((size_t)y * (size_t)soft_window.pitch + (size_t)x);
            soft_changedwas[soft_changed++] = row[x];
            row[x] = soft_overblackpixel(row[x]) | 0xFF000000u;
        }
    }
    return 1;
}

// 1 when the quad on the surface covers every pixel of it, upright.
static int soft_coversall(const double c[8])
{
    int box[4];
    soft_coverbox(c, box);
    return box[0] == 0 && box[1] == 0 && box[2] == soft_surface.width && box[3] == soft_surface.height &&
           box[2] > 0 && box[3] > 0;
}

// 1 when the texels' floors over n pixel centres from first, step apart, run one by one from lo to hi.
static int soft_onebyone(double first, double step, int n, int lo, int hi)
{
    return floor(first) == (double)lo && floor(first + (n - 1) * step) == (double)hi;
}

// The target the quad draws into the window unchanged: a target of the window's size, 1:1, upright and
// covering it, white, unblended or blended over, every pixel opaque. -1 when it is none.
static int soft_unchangedpresent(const s_softtexture *t, const s_softmap &m, const double c[8])
{
    int i = t->target - 1, w = soft_surface.width, h = soft_surface.height;
    if (soft_target >= 0 || i < 0 || (soft_ismixed(i) && (!soft_windowblack || !soft_blend)) ||
        t->width != w || t->height != h || !soft_whitecolour() ||
        (soft_blend && soft_blendmode != VIDEO_BLEND_OVER) || m.sy != 0.0 || m.tx != 0.0 ||
        !soft_coversall(c))
        return -1;
    // Texture rows run from the picture's bottom: pixel row y takes texel row h - 1 - y.
    if (!soft_onebyone(m.sx * 0.5 + m.s0, m.sx, w, 0, w - 1) ||
        !soft_onebyone(m.ty * 0.5 + m.t0, m.ty, h, h - 1, 0))
        return -1;
    return i;
}

// The direct target draws into its own pixels from now on, the window's picture copied into them when
// keep is 1 (else the picture is gone, and with it what the target held).
static void soft_leavedirect(int keep)
{
    int i = soft_direct, w = ZEB_framebuffers[i].width, h = ZEB_framebuffers[i].height;
    uint32_t *own = ZEB_framebufferdata[i].pixels;
    soft_direct = -1;
    if (keep) {
        for (int y = 0; y < h; y++)
            memcpy(own + (size_t)y * w, soft_window.pixels + (size_t)y * soft_window.pitch, (size_t)w * 4);
        // The pitches may differ: the changed pixels go back by their rows and columns.
        for (int k = 0; k < soft_changed; k++)
            own[soft_changedat[k] / soft_window.pitch * w + soft_changedat[k] % soft_window.pitch] =
                soft_changedwas[k];
    } else {
        soft_setmixed(i, 0, 0, w, h);
        if (soft_base.target == i + 1)
            soft_base.target = 0;
    }
    soft_changed = 0;
    s_softtexture &t = soft_textures[ZEB_framebufferdata[i].colortexture];
    t.pixels = own;
    t.pitch = w;
    if (soft_target == i)
        soft_surface = {own, w, h, w};
}

// Target i draws into the window's picture while the picture is an exact copy of it.
static void soft_enterdirect(int i)
{
    if (soft_direct >= 0 || soft_windowread || soft_exact != i || !ZEB_framebufferdata[i].pixels ||
        soft_window.width != ZEB_framebuffers[i].width || soft_window.height != ZEB_framebuffers[i].height)
        return;
    soft_exact = -1;
    soft_direct = i;
    // The present changed the mixed pixels in the window's picture: the target's own go back there.
    const int *b = soft_mixed[i];
    int w = ZEB_framebuffers[i].width;
    for (int y = b[1]; y < b[3]; y++)
        memcpy(soft_window.pixels + (size_t)y * soft_window.pitch + b[0],
               ZEB_framebufferdata[i].pixels + (size_t)y * w + b[0], (size_t)(b[2] - b[0]) * 4);
    s_softtexture &t = soft_textures[ZEB_framebufferdata[i].colortexture];
    t.pixels = soft_window.pixels;
    t.pitch = soft_window.pitch;
}

// The window as the platform lends it now; the direct target's pixels go where the picture moved.
static void soft_lockwindow()
{
    int redfirst = 0;
    s_softsurface was = soft_window;
    soft_window.pixels =
        driver_lockpixels(&soft_window.width, &soft_window.height, &soft_window.pitch, &redfirst);
    soft_storeswap = !redfirst;
    if (!soft_window.pixels)
        soft_window = {};
    if (soft_window.pixels != was.pixels || soft_window.width != was.width ||
        soft_window.height != was.height || soft_window.pitch != was.pitch) {
        soft_exact = -1;
        if (soft_direct >= 0)
            soft_leavedirect(0);
    }
}

// ---- internal functions: a target's base quad ----

// 1 when the quad is a copy of texels, upright, unblended and white, one texel a pixel both ways: each
// pixel's texel then is the same whichever span draws it.
static int soft_isgrid(const s_softtexture *t, const s_softmap &m, const double c[8])
{
    // A target's pixels change without an upload: never a base.
    if ((t->flags & SOFT_FLIPPED) || soft_blend || !soft_whitecolour() || m.sy != 0.0 || m.tx != 0.0 ||
        fabs(m.sx - 1.0) > 1.0e-3 || fabs(fabs(m.ty) - 1.0) > 1.0e-3)
        return 0;
    int box[4];
    soft_coverbox(c, box);
    int w = box[2] - box[0], h = box[3] - box[1];
    if (w <= 0 || h <= 0)
        return 0;
    double s = m.sx * (box[0] + 0.5) + m.s0, tt = m.ty * (box[1] + 0.5) + m.t0;
    int ds = (int)floor(m.sx * (box[2] - 0.5) + m.s0) - (int)floor(s);
    int dt = (int)floor(m.ty * (box[3] - 0.5) + m.t0) - (int)floor(tt);
    return ds == w - 1 && (dt == h - 1 || dt == -(h - 1));
}

// The target's alpha box after the quad c.
static void soft_mixedafter(const double c[8])
{
    if (soft_written != 0xFF000000u)
        soft_addmixed(soft_target, c);
    else if (!soft_gaps && soft_coversall(c))
        soft_setmixed(soft_target, 0, 0, 0, 0);
}

// After a quad drawn into the target: it becomes the target's base when key names it and it drew every
// pixel; else its box is drawn over the base.
static void soft_overdraw(const double c[8], const s_softkey *key)
{
    if (key && !soft_gaps && soft_coversall(c)) {
        soft_base.key = *key;
        soft_base.target = soft_target + 1;
        soft_base.written = soft_written;
        soft_base.boxes = 0;
        return;
    }
    if (soft_base.target != soft_target + 1 || soft_base.boxes > SOFT_OVERDRAWN)
        return;
    if (soft_base.boxes == SOFT_OVERDRAWN) {
        soft_base.boxes++;
        return;
    }
    double left = fmin(fmin(c[0], c[2]), fmin(c[4], c[6])), right = fmax(fmax(c[0], c[2]), fmax(c[4], c[6]));
    double top = fmin(fmin(c[1], c[3]), fmin(c[5], c[7])), bottom = fmax(fmax(c[1], c[3]), fmax(c[5], c[7]));
    int *b = soft_base.box[soft_base.boxes++];
    b[0] = (int)fmax(floor(left), 0.0);
    b[1] = (int)fmax(floor(top), 0.0);
    b[2] = (int)fmin(ceil(right) + 1.0, (double)soft_surface.width);
    b[3] = (int)fmin(ceil(bottom) + 1.0, (double)soft_surface.height);
}

// The target's base quad again: only the boxes drawn over it since are drawn. 0 when it is another quad.
static int soft_redrawbase(const double c[8], const s_softtexture *t, const s_softmap &m,
                           const s_softkey &key)
{
    if (soft_base.target != soft_target + 1 || soft_base.boxes > SOFT_OVERDRAWN ||
        memcmp(&soft_base.key, &key, sizeof key))
        return 0;
    int clip[4];
    soft_clipbox(clip);
    for (int i = 0; i < soft_base.boxes; i++) {
        const int *b = soft_base.box[i];
        const int box[4] = {b[0] > clip[0] ? b[0] : clip[0], b[1] > clip[1] ? b[1] : clip[1],
                            b[2] < clip[2] ? b[2] : clip[2], b[3] < clip[3] ? b[3] : clip[3]};
        if (box[0] < box[2] && box[1] < box[3])
            soft_rasterise(c, t, m, 0, box);
    }
    soft_base.boxes = 0;
    soft_written = soft_base.written;
    soft_gaps = 0;
    return 1;
}

// ---- the renderer's calls: context, matrices and fixed state ----

// Every draw reads the stores: they stay.
static int soft_opencontext(int width, int height)
{
    video_storeuse = VIDEO_STORES_KEEP;
    // The window's byte order decides the targets': the stores' own where the window takes theirs.
    int w = 0, h = 0, pitch = 0, redfirst = 0;
    if (driver_lockpixels(&w, &h, &pitch, &redfirst))
        soft_storeswap = !redfirst;
    _dbg_printf("\nNo GLSL support\n");
    return 0;
}

static void soft_closecontext()
{
    for (s_softtexture &t : soft_textures)
        soft_release(&t);
    soft_direct = soft_exact = -1;
    soft_window = {};
}

static void soft_setviewport(int x, int y, int width, int height)
{
    const int viewport[4] = {x, y, width, height};
    memcpy(soft_viewport, viewport, sizeof soft_viewport);
}

static void soft_setprojection(const float m[16]) { memcpy(soft_projection, m, sizeof soft_projection); }

static void soft_setmodelview(const float m[16]) { memcpy(soft_modelview, m, sizeof soft_modelview); }

static void soft_capability(int bits, int on)
{
    if (bits & ZEB_RS_ALPHATEST)
        soft_alphatest = on;
    if (bits & ZEB_RS_BLEND)
        soft_blend = on;
}

static void soft_setblend(int mode)
{
    if (mode == 1 || mode == 2 || mode == VIDEO_BLEND_OVER)
        soft_blendmode = mode;
}

static int soft_unit(float value)
{
    float v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return (int)(v * 255.0f + 0.5f);
}

static void soft_setcolour(float r, float g, float b, float a)
{
    const int colour[4] = {soft_unit(r), soft_unit(g), soft_unit(b), soft_unit(a)};
    memcpy(soft_colour, colour, sizeof soft_colour);
}

// ---- the renderer's calls: render targets and the window ----

static int soft_maketarget(int i, int width, int height, int *complete)
{
    s_framebufferdata *data = &ZEB_framebufferdata[i];
    int name = soft_newname(width, height, SOFT_FLIPPED | SOFT_CLAMP);
    if (!name)
        return 0;
    if (data->pixels) {
        memset(data->pixels, 0, (size_t)width * (size_t)height * 4);
        soft_textures[name].pixels = data->pixels;
        soft_textures[name].pitch = width;
    }
    soft_textures[name].target = i + 1;
    if (soft_direct == i)
        soft_direct = -1;
    if (soft_exact == i)
        soft_exact = -1;
    soft_setmixed(i, 0, 0, width, height);
    if (soft_base.target == i + 1)
        soft_base.target = 0;
    data->colortexture = (uint32_t)name;
    data->depthtexture = 0;
    data->fbo = (uint32_t)i + 1;
    *complete = 1;
    return 1;
}

static void soft_bindframebuffer(int i)
{
    soft_target = i;
    soft_opaque = i < 0 ? 0xFF000000u : 0;
    if (i >= 0) {
        soft_enterdirect(i);
        soft_surface = {ZEB_framebufferdata[i].pixels, ZEB_framebuffers[i].width, ZEB_framebuffers[i].height,
                        ZEB_framebuffers[i].width};
        if (soft_direct == i)
            soft_surface = soft_window;
        if (!soft_surface.pixels)
            soft_surface = {};
        return;
    }
    soft_lockwindow();
    soft_surface = soft_window;
}

static void soft_copybackbuffer(int i) {}

static void soft_clearwindow()
{
    if (soft_target < 0) {
        soft_windowblack = 1;
        return;
    }
    soft_fill(0, 0, soft_surface.width, soft_surface.height, 0xFF000000u);
    soft_setmixed(soft_target, 0, 0, 0, 0);
    if (soft_base.target == soft_target + 1)
        soft_base.target = 0;
}

static void soft_swapwindow()
{
    if (soft_target < 0 && soft_windowblack) {
        if (soft_direct >= 0)
            soft_leavedirect(1);
        soft_exact = -1;
        soft_clearpending(0, 0, 0, 0);
        soft_windowblack = 0;
    }
    driver_showpixels();
    if (soft_direct >= 0)
        soft_restorechanged(soft_window.pixels);
}

static void soft_readpixels(int width, int height, uint32_t *rgba)
{
    if (soft_target < 0)
        soft_windowread = 1;
    memset(rgba, 0, (size_t)width * (size_t)height * 4);
    uint32_t alpha = soft_target < 0 ? 0xFF000000u : 0;
    // The window's picture holds the direct target: its mixed pixels as the present showed them.
    static const int none[4] = {0, 0, 0, 0};
    const int *b = soft_target < 0 && soft_direct >= 0 ? soft_mixed[soft_direct] : none;
    for (int k = 0; k < height && k < soft_surface.height; k++) {
        int y = soft_surface.height - 1 - k;
        const uint32_t *row = soft_surface.pixels + (size_t)y * soft_surface.pitch;
        for (int x = 0; x < width && x < soft_surface.width; x++) {
            uint32_t c = row[x];
            if (c >> 24 != 255 && x >= b[0] && x < b[2] && y >= b[1] && y < b[3])
                c = soft_overblackpixel(c);
            rgba[(size_t)k * width + x] = soft_storeswap ? soft_swapredblue(c | alpha) : c | alpha;
        }
    }
}

static void soft_finish() {}

// ---- the renderer's calls: GLSL programs, never called without GLSL ----

static void soft_buildshader(int slot, const char *vertexsource, const char *fragmentsource) {}

static void soft_deleteshader(int slot) {}

static void soft_useprogram(unsigned int program) {}

static void soft_setuniform(unsigned int program, const char *name, float value) {}

// ---- the renderer's calls: textures and quads ----

static int soft_largesttexture() { return SOFT_LARGESTTEXTURE; }

// A texture made from given pixels keeps a copy: the caller's buffer may go.
static int soft_createtexture(int width, int height, const uint32_t *pixels, int edges)
{
    int name = soft_newname(width, height, SOFT_STORE | (edges ? SOFT_CLAMP : 0));
    soft_bound = name;
    if (!name || !pixels || width <= 0 || height <= 0)
        return name;
    size_t bytes = (size_t)width * (size_t)height * 4;
    uint32_t *own = (uint32_t *)malloc(bytes);
    if (!own)
        return name;
    memcpy(own, pixels, bytes);
    s_softtexture &t = soft_textures[name];
    t.pixels = own;
    t.pitch = width;
    t.flags |= SOFT_OWN;
    return name;
}

// The texture draws from the block at (x, y) of the bitmap's store from now on.
static int soft_usestore(int texture, s_bitmap bitmap, int x, int y, int w, int h)
{
    soft_bound = texture;
    if (texture <= 0 || texture > SOFT_MAXTEXTURES || !soft_textures[texture].width)
        return 0;
    s_softtexture &t = soft_textures[texture];
    int flags = (t.flags & SOFT_CLAMP) | SOFT_STORE;
    soft_release(&t);
    t = {bitmap.pixels ? bitmap.pixels + (size_t)y * (size_t)bitmap.width + x : nullptr,
         w > 0 ? w : 1,
         h > 0 ? h : 1,
         bitmap.width,
         flags,
         0};
    return 1;
}

static int soft_uploadtexture(s_bitmap bitmap)
{
    return soft_usestore(bitmap.texture, bitmap, 0, 0, bitmap.width, bitmap.height);
}

static int soft_uploadtile(int texture, s_bitmap bitmap, int x, int y, int w, int h)
{
    return soft_usestore(texture, bitmap, x, y, w, h);
}

static void soft_deletetexture(int texture)
{
    if (texture > 0 && texture <= SOFT_MAXTEXTURES)
        soft_release(&soft_textures[texture]);
}

static void soft_bindtexture(int texture) { soft_bound = texture; }

// The quad's pixels: through the kept filtered quads where it is minified.
static void soft_drawpixels(const double c[8], const s_softtexture *t, const s_softmap &m)
{
    soft_written = 0xFF000000u;
    soft_gaps = 0;
    int linear = soft_minified(t, m), box[4];
    soft_clipbox(box);
    if (!linear || !soft_drawfiltered(c, t, m))
        soft_rasterise(c, t, m, linear, box);
}

// A quad into the window: nothing for the direct target's present, which the window already shows; else
// the direct target gets its own pixels back and the window's kept-back clear is done first.
static void soft_drawintowindow(const double c[8], const s_softtexture *t, const s_softmap &m)
{
    int unchanged = soft_unchangedpresent(t, m, c);
    if (soft_direct >= 0) {
        if (unchanged == soft_direct && !soft_windowread && soft_presentmixed(soft_direct))
            return;
        soft_leavedirect(1);
        t = soft_texture(soft_bound);
    }
    if (soft_windowblack) {
        int cover[4];
        soft_coverbox(c, cover);
        soft_clearpending(cover[0], cover[1], cover[2], cover[3]);
        // Not upright: the whole window is black now, and the quad blends over it.
        if (cover[2] == 0)
            soft_windowblack = 0;
    }
    soft_drawpixels(c, t, m);
    soft_exact = unchanged;
}

// A quad into a target: its base again only where others drew over it.
static void soft_drawintotarget(const double c[8], const s_softtexture *t, const s_softmap &m)
{
    s_softkey key;
    int base = soft_isgrid(t, m, c);
    if (base)
        soft_makekey(c, t, m, &key);
    if (!base || !soft_redrawbase(c, t, m, key)) {
        soft_drawpixels(c, t, m);
        soft_overdraw(c, base ? &key : nullptr);
    }
    soft_mixedafter(c);
}

static void soft_drawquad(const s_quad &q)
{
    if (!soft_surface.pixels || (soft_blend && soft_blendmode == VIDEO_BLEND_OVER && soft_colour[3] == 0))
        return;
    double c[8];
    if (!soft_screencorners(q, c)) {
        if (!soft_told3d)
            _dbg_printf("soft renderer: quads under a 3D projection are not drawn\n");
        soft_told3d = 1;
        return;
    }
    // Back faces are culled: the corners must run clockwise on the surface.
    if ((c[6] - c[0]) * (c[5] - c[1]) - (c[7] - c[1]) * (c[4] - c[0]) >= 0.0)
        return;
    const s_softtexture *t = soft_texture(soft_bound);
    s_softmap m;
    if (!soft_texelmap(q, t, c, &m))
        return;
    if (soft_target < 0)
        soft_drawintowindow(c, t, m);
    else
        soft_drawintotarget(c, t, m);
    soft_windowblack = 0;
}

// ---- public functions ----

const s_renderer renderer_soft = {
    "soft",
    nullptr,
    soft_opencontext,
    soft_closecontext,
    soft_setviewport,
    soft_setprojection,
    soft_setmodelview,
    soft_capability,
    soft_setblend,
    soft_setcolour,
    soft_maketarget,
    soft_bindframebuffer,
    soft_copybackbuffer,
    soft_clearwindow,
    soft_swapwindow,
    soft_readpixels,
    soft_finish,
    soft_buildshader,
    soft_deleteshader,
    soft_useprogram,
    soft_setuniform,
    soft_largesttexture,
    soft_createtexture,
    soft_uploadtexture,
    soft_uploadtile,
    soft_deletetexture,
    soft_bindtexture,
    soft_drawquad,
    nullptr, // the stores are kept: no blocks
};
