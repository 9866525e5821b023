// canvas: pictures in memory, drawing primitives with soft edges, deterministic hashing and noise.
// No limits beyond memory; any thread, one canvas per thread.
#include "kazgen.h"

#include <algorithm>
#include <cmath>

// ---- internal functions ----

static int kg_channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// Clamping comes before packing because a component above 255 would spill into the bits of its
// neighbour. Callers such as kg_shade rely on it: 240 at factor 1.25 gives 300 and is stored as
// 255.
static uint32_t kg_argb(int a, int r, int g, int b)
{
    auto clamp = [](int v) { return std::min(255, std::max(0, v)); };
    return (uint32_t(clamp(a)) << 24) | (uint32_t(clamp(r)) << 16) | (uint32_t(clamp(g)) << 8) |
           uint32_t(clamp(b));
}

// Coordinates are those of the whole picture; ox and oy say where the canvas's first pixel lies in
// it, so storage indexes subtract them. The right and bottom bounds are exclusive.
static bool kg_inside(const kg_canvas &c, int x, int y)
{
    return x >= c.ox && y >= c.oy && x < c.ox + c.width && y < c.oy + c.height;
}

// Coverage of a pixel whose centre lies at signed distance d from an edge (negative inside).
static float kg_coverage(float d) { return std::min(1.0f, std::max(0.0f, 0.5f - d)); }

// ---- public functions ----

kg_canvas kg_make_canvas(int width, int height, uint32_t colour)
{
    kg_canvas c;
    c.width = width;
    c.height = height;
    c.pixels.assign(size_t(width) * size_t(height), colour);
    return c;
}

uint32_t kg_rgb(int r, int g, int b) { return kg_argb(255, r, g, b); }

// Blends all four channels, alpha included, rounding to nearest: t = 0 gives a, t = 1 gives b. t
// itself is not clamped, only the resulting channels.
uint32_t kg_mix(uint32_t a, uint32_t b, float t)
{
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return kg_argb(lerp(kg_channel(a, 24), kg_channel(b, 24)), lerp(kg_channel(a, 16), kg_channel(b, 16)),
                   lerp(kg_channel(a, 8), kg_channel(b, 8)), lerp(kg_channel(a, 0), kg_channel(b, 0)));
}

// Alpha is kept and the products are truncated: 102 at 1.25 is 127.5 and becomes 127. Factors
// above 1 brighten until a channel saturates.
uint32_t kg_shade(uint32_t colour, float factor)
{
    return kg_argb(kg_channel(colour, 24), int(kg_channel(colour, 16) * factor),
                   int(kg_channel(colour, 8) * factor), int(kg_channel(colour, 0) * factor));
}

uint32_t kg_get(const kg_canvas &c, int x, int y)
{
    // A pixel outside reads as the transparent colour, so a caller cannot tell the two apart;
    // kg_shade_circle uses this to skip both with one test.
    if (!kg_inside(c, x, y))
        return KG_MAGENTA;
    return c.pixels[size_t(y - c.oy) * c.width + (x - c.ox)];
}

void kg_put(kg_canvas &c, int x, int y, uint32_t colour)
{
    if (kg_inside(c, x, y))
        c.pixels[size_t(y - c.oy) * c.width + (x - c.ox)] = colour;
}

void kg_blend(kg_canvas &c, int x, int y, uint32_t colour, float alpha)
{
    // Zero coverage must leave here: a transparent pixel takes the new colour in full whatever its
    // alpha, so the corners of a ring's bounding box would otherwise be painted.
    if (!kg_inside(c, x, y) || alpha <= 0.0f)
        return;
    uint32_t &p = c.pixels[size_t(y - c.oy) * c.width + (x - c.ox)];
    // Drawing over a transparent pixel takes the new colour; its coverage decides the alpha later.
    p = (p == KG_MAGENTA || alpha >= 1.0f) ? colour : kg_mix(p, colour, alpha);
}

// Overwrites without blending. The rectangle is clipped to the canvas first, and a width that is
// negative or clipped away becomes a count of 0.
void kg_fill_rect(kg_canvas &c, int x, int y, int w, int h, uint32_t colour)
{
    int x0 = std::max(x, c.ox), y0 = std::max(y, c.oy);
    int x1 = std::min(x + w, c.ox + c.width), y1 = std::min(y + h, c.oy + c.height);
    for (int yy = y0; yy < y1; yy++)
        std::fill_n(&c.pixels[size_t(yy - c.oy) * c.width + (x0 - c.ox)], std::max(0, x1 - x0), colour);
}

void kg_frame_rect(kg_canvas &c, int x, int y, int w, int h, int t, uint32_t colour)
{
    kg_fill_rect(c, x, y, w, t, colour);
    kg_fill_rect(c, x, y + h - t, w, t, colour);
    // The sides leave out the rows already covered by the top and bottom bars: a frame 11 high
    // with t = 1 gets sides of 9 rows.
    kg_fill_rect(c, x, y + t, t, h - 2 * t, colour);
    kg_fill_rect(c, x + w - t, y + t, t, h - 2 * t, colour);
}

void kg_shade_rect(kg_canvas &c, int x, int y, int w, int h, float factor)
{
    for (int yy = std::max(y, c.oy); yy < std::min(y + h, c.oy + c.height); yy++)
        for (int xx = std::max(x, c.ox); xx < std::min(x + w, c.ox + c.width); xx++) {
            uint32_t &p = c.pixels[size_t(yy - c.oy) * c.width + (xx - c.ox)];
            // Shading the transparency key would turn it into an ordinary visible colour.
            if (p != KG_MAGENTA)
                p = kg_shade(p, factor);
        }
}

void kg_fill_ring(kg_canvas &c, float cx, float cy, float r0, float r1, uint32_t colour)
{
    // The box is one pixel wider than the outer radius on each side to hold the soft edge.
    int x0 = int(std::floor(cx - r1 - 1)), x1 = int(std::ceil(cx + r1 + 1));
    int y0 = int(std::floor(cy - r1 - 1)), y1 = int(std::ceil(cy + r1 + 1));
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float a = std::min(kg_coverage(d - r1), kg_coverage(r0 - d));
            // A full disc must ignore the inner edge: with r0 = 0, a pixel centre at d = 0.2 would
            // get only 0.7 coverage there, leaving a faint spot in the middle.
            kg_blend(c, x, y, colour, r0 <= 0.0f ? kg_coverage(d - r1) : a);
        }
}

void kg_fill_circle(kg_canvas &c, float cx, float cy, float r, uint32_t colour)
{
    kg_fill_ring(c, cx, cy, 0.0f, r, colour);
}

void kg_shade_circle(kg_canvas &c, float cx, float cy, float r, float factor)
{
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); y++)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); x++) {
            float a = kg_coverage(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r);
            uint32_t p = kg_get(c, x, y);
            if (a > 0.0f && p != KG_MAGENTA)
                kg_put(c, x, y, kg_mix(p, kg_shade(p, factor), a));
        }
}

// Even-odd fill with hard edges: a pixel is painted whole when a ray from its centre to the right
// crosses an odd number of sides. Areas a self-crossing outline covers twice stay empty. At least
// one point is needed, and the last is joined to the first.
void kg_fill_polygon(kg_canvas &c, const float *xy, int points, uint32_t colour)
{
    float minx = xy[0], maxx = xy[0], miny = xy[1], maxy = xy[1];
    for (int i = 1; i < points; i++) {
        minx = std::min(minx, xy[2 * i]);
        maxx = std::max(maxx, xy[2 * i]);
        miny = std::min(miny, xy[2 * i + 1]);
        maxy = std::max(maxy, xy[2 * i + 1]);
    }
    for (int y = int(std::floor(miny)); y <= int(std::ceil(maxy)); y++)
        for (int x = int(std::floor(minx)); x <= int(std::ceil(maxx)); x++) {
            float px = x + 0.5f, py = y + 0.5f;
            bool in = false;
            for (int i = 0, j = points - 1; i < points; j = i++) {
                float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                // The first test also keeps the division from a zero yj - yi, and its strict
                // comparison on one side counts a corner shared by two sides consistently.
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                    in = !in;
            }
            if (in)
                kg_put(c, x, y, colour);
        }
}

void kg_line(kg_canvas &c, float x0, float y0, float x1, float y1, float width, uint32_t colour)
{
    // The floor on len2 avoids 0 / 0 when both ends coincide; the line is then a round dot of
    // diameter width.
    float dx = x1 - x0, dy = y1 - y0, len2 = std::max(1e-6f, dx * dx + dy * dy), r = width * 0.5f;
    for (int y = int(std::min(y0, y1) - r - 1); y <= int(std::max(y0, y1) + r + 1); y++)
        for (int x = int(std::min(x0, x1) - r - 1); x <= int(std::max(x0, x1) + r + 1); x++) {
            float px = x + 0.5f, py = y + 0.5f;
            // Clamping t to the segment rounds the ends. For (0, 0) to (10, 0) with width 4, the
            // centre (11.5, 0.5) gets t = 1, d = 1.58 and coverage 0.92.
            float t = std::min(1.0f, std::max(0.0f, ((px - x0) * dx + (py - y0) * dy) / len2));
            float d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
            kg_blend(c, x, y, colour, kg_coverage(d - r));
        }
}

void kg_vertical_gradient(kg_canvas &c, int x, int y, int w, int h, uint32_t top, uint32_t bottom)
{
    // Dividing by h - 1 makes the last row exactly bottom: five rows use 0, 0.25, 0.5, 0.75 and 1.
    // A single row takes top.
    for (int j = 0; j < h; j++)
        kg_fill_rect(c, x, y + j, w, 1, kg_mix(top, bottom, h > 1 ? float(j) / (h - 1) : 0.0f));
}

// Averages each f × f block into one pixel; columns and rows left over when f does not divide the
// size are dropped. With keyed set, transparent pixels stay out of the average, so the key does
// not tint the edges.
kg_canvas kg_downsample(const kg_canvas &c, int f, bool keyed)
{
    kg_canvas out = kg_make_canvas(c.width / f, c.height / f, KG_MAGENTA);
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++) {
            int sum[4] = {0, 0, 0, 0}, n = 0;
            for (int j = 0; j < f; j++)
                for (int i = 0; i < f; i++) {
                    uint32_t p = c.pixels[size_t(y * f + j) * c.width + (x * f + i)];
                    if (keyed && p == KG_MAGENTA)
                        continue;
                    for (int k = 0; k < 4; k++)
                        sum[k] += kg_channel(p, 8 * k);
                    n++;
                }
            // The output starts as KG_MAGENTA, so skipping leaves the pixel transparent. With f =
            // 4, 8 of 16 opaque samples are enough and 7 are not.
            if (n == 0 || (keyed && 2 * n < f * f))
                continue;
            uint32_t p = kg_argb(sum[3] / n, sum[2] / n, sum[1] / n, sum[0] / n);
            // An averaged edge colour may not fall into the transparency key by accident.
            if (kg_channel(p, 16) > 240 && kg_channel(p, 8) < 16 && kg_channel(p, 0) > 240)
                p = kg_rgb(240, 16, 240);
            out.pixels[size_t(y) * out.width + x] = p;
        }
    return out;
}

// The same inputs give the same value on every run, and negative coordinates simply wrap as
// unsigned. Changing a constant here moves everything placed by it, such as the city's trees and
// roof patterns.
uint32_t kg_hash(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Only the top 24 bits are used, which a float holds exactly, so the result stays below 1.
float kg_hash01(int x, int y, uint32_t seed) { return (kg_hash(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

// Smooth value noise: random values at the corners of cells scale pixels wide, interpolated in
// between. scale must not be 0.
float kg_noise(float x, float y, float scale, uint32_t seed)
{
    float fx = x / scale, fy = y / scale;
    // floor rather than a plain cast keeps tx and ty within 0 to 1 for negative coordinates too.
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    // This easing has zero slope at both ends, so cell borders show no crease: 0.25 becomes 0.156,
    // while 0.5 stays.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = kg_hash01(ix, iy, seed), b = kg_hash01(ix + 1, iy, seed);
    float c = kg_hash01(ix, iy + 1, seed), d = kg_hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}
