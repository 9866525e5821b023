// sprites: the game's small pictures: cars, bullet, map dots, halos, the target building's states and its
// overlay, the gauges and the health bars. Sprites are drawn four times larger and reduced, so their
// colours are smooth while their edges stay hard for the alpha test. Any thread.
#include "kazgen.h"

#include <cmath>

// ---- constants ----

static const int kg_ss = 4; // supersampling factor of keyed sprites
static const float kg_pi = 3.14159265358979f;

// ---- internal functions ----

static kg_canvas kg_big(int w, int h) { return kg_make_canvas(w * kg_ss, h * kg_ss, KG_MAGENTA); }

// Builds the shape from two overlapping rectangles and a circle in each corner. r may be at most
// half of w and of h, or a rectangle gets a negative size. With r exactly half the width the
// upright rectangle has no width and the result is a capsule, as in kg_bullet. The casts drop
// fractions, so sizes should be whole numbers once multiplied by kg_ss: a tyre of 3 × 7 with
// radius 1 becomes 12 × 28 with radius 4, from rectangles of 4 × 28 and 12 × 20.
static void kg_rounded_rect(kg_canvas &c, float x, float y, float w, float h, float r, uint32_t colour)
{
    kg_fill_rect(c, int(x + r), int(y), int(w - 2 * r), int(h), colour);
    kg_fill_rect(c, int(x), int(y + r), int(w), int(h - 2 * r), colour);
    kg_fill_circle(c, x + r, y + r, r, colour);
    kg_fill_circle(c, x + w - r, y + r, r, colour);
    kg_fill_circle(c, x + r, y + h - r, r, colour);
    kg_fill_circle(c, x + w - r, y + h - r, r, colour);
}

// A ring of the given radius around everything opaque in a keyed picture.
static void kg_rim(kg_canvas &c, int r, uint32_t colour)
{
    // The search reads this copy while c is being painted. Reading c itself would take fresh rim
    // pixels for part of the shape, and the rim would spread on to the right and downwards.
    kg_canvas shape = c;
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            if (kg_get(shape, x, y) != KG_MAGENTA)
                continue;
            bool near = false;
            // Looks for an opaque pixel within distance r and stops at the first one found. The i
            // * i + j * j test keeps the rim's corners round: with r = 4 the offset (4, 4) gives
            // 32, more than 16, and is left out. Near the border the offsets lead outside the
            // picture, so kg_get has to accept such coordinates.
            for (int j = -r; j <= r && !near; j++)
                for (int i = -r; i <= r && !near; i++)
                    near = i * i + j * j <= r * r && kg_get(shape, x + i, y + j) != KG_MAGENTA;
            if (near)
                kg_put(c, x, y, colour);
        }
}

// The picture's shape, moved by (dx, dy), filled in behind it.
static void kg_drop_shadow(kg_canvas &c, int dx, int dy, uint32_t colour)
{
    // The copy keeps the shadow to a single step. An empty pixel is filled when the pixel (dx, dy)
    // before it was opaque in the copy, so positive values throw the shadow right and down, and
    // opaque pixels of the picture are left as they are.
    kg_canvas shape = c;
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++)
            if (kg_get(shape, x, y) == KG_MAGENTA && kg_get(shape, x - dx, y - dy) != KG_MAGENTA)
                kg_put(c, x, y, colour);
}

// A wreck's damage over the car: soot, rust, a crushed front corner, a cracked windscreen, a fire on the
// bonnet and pale smoke, so the wreck reads as one on the dark road.
static void kg_car_damage(kg_canvas &c)
{
    const float s = kg_ss;
    // Both soot circles lie wholly on the body, so they do not reach background pixels. A shaded
    // background pixel would no longer equal KG_MAGENTA and would count as part of the car.
    kg_shade_circle(c, 14 * s, 12 * s, 6 * s, 0.5f);
    kg_shade_circle(c, 20 * s, 23 * s, 4 * s, 0.55f);
    kg_fill_circle(c, 10.5f * s, 26 * s, 2 * s, kg_rgb(150, 82, 42));
    kg_fill_circle(c, 21.5f * s, 16 * s, 1.6f * s, kg_rgb(150, 82, 42));
    // Painting the corner in KG_MAGENTA cuts it out of the car. This has to happen before kg_car
    // adds rim and shadow, so that both follow the dented outline. The line after it runs along
    // the cut as bent metal.
    float crushed[] = {7 * s, 1 * s, 13 * s, 1 * s, 7 * s, 7 * s};
    kg_fill_polygon(c, crushed, 3, KG_MAGENTA);
    kg_line(c, 7.5f * s, 7 * s, 13 * s, 1.5f * s, 1 * s, kg_rgb(60, 54, 50));
    kg_line(c, 10 * s, 10.5f * s, 22 * s, 13 * s, 0.8f * s, kg_rgb(220, 230, 240));
    kg_line(c, 17 * s, 10 * s, 13 * s, 14 * s, 0.6f * s, kg_rgb(220, 230, 240));
    kg_fill_circle(c, 17 * s, 6 * s, 2.6f * s, kg_rgb(250, 140, 30));
    kg_fill_circle(c, 17.4f * s, 6.4f * s, 1.4f * s, kg_rgb(255, 232, 120));
    kg_fill_circle(c, 14 * s, 19 * s, 3 * s, kg_rgb(186, 184, 178));
    kg_fill_circle(c, 17 * s, 21 * s, 2.4f * s, kg_rgb(214, 212, 206));
}

// A car seen from above, front up, in a 32 × 32 picture (drawn at four times the size), ringed by a dark
// outline with a shadow to its lower right so that it stands out from the road.
static kg_canvas kg_car(uint32_t body, uint32_t roof, bool wrecked)
{
    const float s = kg_ss;
    kg_canvas c = kg_big(32, 32);
    uint32_t tyre = kg_rgb(24, 24, 26), glass = kg_rgb(40, 56, 72);
    // Bit 0 of i picks the side and bit 1 the axle. The tyres come first because the body, from 7
    // to 25 across, then covers their inner parts and leaves 1.5 pixels showing on each side.
    for (int i = 0; i < 4; i++)
        kg_rounded_rect(c, (i % 2 ? 23.5f : 5.5f) * s, (i / 2 ? 21.0f : 5.0f) * s, 3 * s, 7 * s, 1 * s, tyre);
    kg_rounded_rect(c, 7 * s, 1 * s, 18 * s, 30 * s, 5 * s, kg_shade(body, 0.7f));
    kg_rounded_rect(c, 8 * s, 2 * s, 16 * s, 28 * s, 4.5f * s, body);
    float screen[] = {9.5f * s, 10 * s, 22.5f * s, 10 * s, 21 * s, 14 * s, 11 * s, 14 * s};
    kg_fill_polygon(c, screen, 4, glass);
    float rear[] = {11 * s, 23 * s, 21 * s, 23 * s, 22 * s, 26 * s, 10 * s, 26 * s};
    kg_fill_polygon(c, rear, 4, glass);
    // The roof fills the gap between the two panes exactly: it starts at 14, where the windscreen
    // ends, and reaches 23, where the rear window begins.
    kg_rounded_rect(c, 11 * s, 14 * s, 10 * s, 9 * s, 1.5f * s, roof);
    kg_fill_rect(c, int(12 * s), int(4 * s), int(8 * s), int(1 * s), kg_shade(body, 1.2f));
    uint32_t lamp = wrecked ? kg_rgb(60, 60, 56) : kg_rgb(255, 246, 200);
    kg_fill_circle(c, 10.5f * s, 3 * s, 1.4f * s, lamp);
    kg_fill_circle(c, 21.5f * s, 3 * s, 1.4f * s, lamp);
    kg_fill_rect(c, int(9.5f * s), int(29 * s), int(3 * s), int(1 * s), kg_rgb(200, 30, 30));
    kg_fill_rect(c, int(19.5f * s), int(29 * s), int(3 * s), int(1 * s), kg_rgb(200, 30, 30));
    if (wrecked)
        kg_car_damage(c);
    // One pixel of the finished picture. The rim comes after the damage and before the shadow: the
    // shadow is then cast by the outlined car, and no dark rim is drawn around the shadow.
    kg_rim(c, int(s), kg_rgb(12, 12, 14));
    kg_drop_shadow(c, int(s), int(s), kg_rgb(22, 22, 26));
    return kg_downsample(c, kg_ss, true);
}

// The asset table takes functions without arguments, so each colour variant gets a small wrapper
// like these.
static kg_canvas kg_player_car() { return kg_car(kg_rgb(230, 120, 20), kg_rgb(250, 170, 60), false); }
static kg_canvas kg_enemy_car() { return kg_car(kg_rgb(50, 136, 250), kg_rgb(236, 242, 250), false); }
static kg_canvas kg_enemy_wreck() { return kg_car(kg_rgb(158, 148, 136), kg_rgb(96, 88, 80), true); }

static kg_canvas kg_bullet()
{
    kg_canvas c = kg_big(6, 12);
    const float s = kg_ss;
    // Three capsules, each smaller and paler than the one beneath, make a glowing tip at the top
    // and a darker tail.
    kg_rounded_rect(c, 1 * s, 3 * s, 4 * s, 9 * s, 2 * s, kg_rgb(230, 90, 20));
    kg_rounded_rect(c, 1.5f * s, 0.5f * s, 3 * s, 7 * s, 1.5f * s, kg_rgb(255, 210, 60));
    kg_rounded_rect(c, 2.2f * s, 1 * s, 1.6f * s, 4 * s, 0.8f * s, kg_rgb(255, 250, 220));
    return kg_downsample(c, kg_ss, true);
}

static kg_canvas kg_dot(uint32_t colour)
{
    kg_canvas c = kg_big(10, 10);
    // The dark disc touches all four sides of the 10 × 10 picture. The coloured one over it has
    // radius 3.8, which leaves an outline 1.2 pixels wide.
    kg_fill_circle(c, 5.0f * kg_ss, 5.0f * kg_ss, 5.0f * kg_ss, kg_rgb(16, 16, 16));
    kg_fill_circle(c, 5.0f * kg_ss, 5.0f * kg_ss, 3.8f * kg_ss, colour);
    kg_fill_circle(c, 4.0f * kg_ss, 4.0f * kg_ss, 1.4f * kg_ss, kg_mix(colour, kg_rgb(255, 255, 255), 0.6f));
    return kg_downsample(c, kg_ss, true);
}

static kg_canvas kg_dot_red() { return kg_dot(kg_rgb(236, 40, 40)); }
static kg_canvas kg_dot_green() { return kg_dot(kg_rgb(50, 230, 80)); }

// A marker ring of 48 × 48 with four ticks pointing inwards.
static kg_canvas kg_halo(uint32_t colour)
{
    kg_canvas c = kg_big(48, 48);
    const float s = kg_ss, m = 24 * s;
    uint32_t dark = kg_shade(colour, 0.35f);
    // The dark ring is one pixel wider than the coloured one on both its inner and outer side,
    // which gives the outline. Its outer radius of 23.5 stays within the 24 available from the
    // middle.
    kg_fill_ring(c, m, m, 15 * s, 23.5f * s, dark);
    kg_fill_ring(c, m, m, 16 * s, 22.5f * s, colour);
    kg_fill_ring(c, m, m, 18.5f * s, 20 * s, kg_mix(colour, kg_rgb(255, 255, 255), 0.55f));
    for (int k = 0; k < 4; k++) {
        // k = 0 gives (0, -1), which is up because y grows downwards, and k = 1 gives (1, 0), to
        // the right. Each tick runs from radius 15 in to 10; the coloured line is thinner and
        // stops at 10.5, so a dark edge remains.
        float a = k * kg_pi / 2, dx = std::sin(a), dy = -std::cos(a);
        kg_line(c, m + dx * 15 * s, m + dy * 15 * s, m + dx * 10 * s, m + dy * 10 * s, 3.2f * s, dark);
        kg_line(c, m + dx * 15 * s, m + dy * 15 * s, m + dx * 10.5f * s, m + dy * 10.5f * s, 2 * s, colour);
    }
    return kg_downsample(c, kg_ss, true);
}

static kg_canvas kg_halo_green() { return kg_halo(kg_rgb(60, 240, 90)); }
static kg_canvas kg_halo_red() { return kg_halo(kg_rgb(240, 50, 50)); }

static kg_canvas kg_motel_state(int state)
{
    // The canvas has exactly the roof's size and kg_draw_motel covers all of it, so no key colour
    // is left.
    kg_canvas c = kg_make_canvas(480, 240, KG_MAGENTA);
    kg_draw_motel(c, 0, 0, state);
    return c;
}

static kg_canvas kg_motel_half() { return kg_motel_state(1); }
static kg_canvas kg_motel_ruin() { return kg_motel_state(2); }

// The target marking laid over the building: a red rim, corner brackets, nothing over the roof's middle.
static kg_canvas kg_building_red()
{
    // Drawn at its final size without reduction, so the widths below are real pixels. What stays
    // magenta is the part that lets the building show through.
    kg_canvas c = kg_make_canvas(480, 240, KG_MAGENTA);
    uint32_t red = kg_rgb(236, 36, 36), dark = kg_rgb(90, 0, 0);
    kg_frame_rect(c, 0, 0, 480, 240, 6, dark);
    kg_frame_rect(c, 1, 1, 478, 238, 4, red);
    for (int k = 0; k < 4; k++) {
        // Bit 0 of k selects the right side and bit 1 the bottom. The offsets keep the brackets 8
        // pixels from each edge: on the right the long arm starts at 420 and ends at 472, and the
        // short one runs from 460 to 472.
        int x = (k & 1) ? 480 - 60 : 8, y = (k & 2) ? 240 - 20 : 8;
        kg_fill_rect(c, x, y, 52, 12, dark);
        kg_fill_rect(c, x + 2, y + 2, 48, 8, red);
        int vx = (k & 1) ? 480 - 20 : 8, vy = (k & 2) ? 240 - 60 : 8;
        kg_fill_rect(c, vx, vy, 12, 52, dark);
        kg_fill_rect(c, vx + 2, vy + 2, 8, 48, red);
    }
    for (int i = 0; i < 6; i++) {
        // Six chevrons pointing up along the lower edge, the first from 70 to 94 and the last from
        // 390 to 414.
        int x = 70 + i * 64;
        float chevron[] = {float(x), 226, float(x + 12), 214, float(x + 24), 226, float(x + 12), 220};
        kg_fill_polygon(c, chevron, 4, red);
    }
    return c;
}

// The arrow towards the mission target, pointing up, centred on the speedometer's middle.
static kg_canvas kg_arrow()
{
    kg_canvas c = kg_big(220, 216);
    const float s = kg_ss, cx = 110 * s, cy = 108 * s;
    // The three polygons are painted from back to front: dark outline, green body, then a light
    // left half that gives the arrow a ridge. The farthest point is 66 from the middle and the
    // nearest canvas edge 108, so the arrow stays inside the picture at any angle.
    float outline[] = {cx,          cy - 66 * s, cx + 38 * s, cy - 14 * s, cx + 14 * s,
                       cy - 14 * s, cx + 14 * s, cy + 56 * s, cx - 14 * s, cy + 56 * s,
                       cx - 14 * s, cy - 14 * s, cx - 38 * s, cy - 14 * s};
    kg_fill_polygon(c, outline, 7, kg_rgb(10, 40, 16));
    float body[] = {cx,          cy - 58 * s, cx + 30 * s, cy - 18 * s, cx + 10 * s,
                    cy - 18 * s, cx + 10 * s, cy + 52 * s, cx - 10 * s, cy + 52 * s,
                    cx - 10 * s, cy - 18 * s, cx - 30 * s, cy - 18 * s};
    kg_fill_polygon(c, body, 7, kg_rgb(60, 230, 90));
    float light[] = {cx,          cy - 58 * s, cx - 30 * s, cy - 18 * s, cx - 10 * s,
                     cy - 18 * s, cx - 10 * s, cy + 52 * s, cx,          cy + 52 * s};
    kg_fill_polygon(c, light, 5, kg_rgb(150, 255, 160));
    return kg_downsample(c, kg_ss, true);
}

// Heading in degrees (0 up, clockwise) of the speedometer's scale at value v km/h: 0 at the left, 240 at the
// right; the needle turns 15 degrees per pixel per frame, so full speed reads about 130.
static float kg_dial_heading(float v) { return 270.0f + v * 0.75f; }

// Turns a heading into a point around the dial's middle (150, 150), in pixels of the finished
// picture; callers drawing on the enlarged canvas multiply by kg_ss. Sine goes to x and minus
// cosine to y because 0 is up. For v = 0 the heading is 270, and radius 128 gives (22, 150), at
// the far left; v = 120 gives 360, straight up.
static void kg_dial_point(float heading, float radius, float &x, float &y)
{
    float a = heading * kg_pi / 180.0f;
    x = 150.0f + std::sin(a) * radius;
    y = 150.0f - std::cos(a) * radius;
}

static kg_canvas kg_dial()
{
    kg_canvas big = kg_big(300, 300);
    const float s = kg_ss;
    // Each disc covers the middle of the one before, so only rims of 5, 6 and 6 pixels remain
    // around the face.
    kg_fill_circle(big, 150 * s, 150 * s, 149 * s, kg_rgb(30, 30, 34));
    kg_fill_circle(big, 150 * s, 150 * s, 144 * s, kg_rgb(150, 152, 160));
    kg_fill_circle(big, 150 * s, 150 * s, 138 * s, kg_rgb(20, 22, 28));
    kg_fill_circle(big, 150 * s, 150 * s, 132 * s, kg_rgb(30, 33, 42));
    for (int v = 0; v <= 240; v += 10) {
        float x0, y0, x1, y1;
        // Every fourth mark is longer and thicker. These are the same multiples of 40 that get a
        // number below.
        bool major = v % 40 == 0;
        kg_dial_point(kg_dial_heading(float(v)), 128, x0, y0);
        kg_dial_point(kg_dial_heading(float(v)), major ? 108 : 116, x1, y1);
        uint32_t col = v >= 160 ? kg_rgb(240, 60, 50) : kg_rgb(236, 236, 230);
        kg_line(big, x0 * s, y0 * s, x1 * s, y1 * s, (major ? 4.0f : 2.0f) * s, col);
    }
    // The numbers are written after the reduction, at their final size and in unscaled
    // coordinates. Text of size 20 drawn before it would shrink to 5.
    kg_canvas c = kg_downsample(big, kg_ss, true);
    for (int v = 0; v <= 240; v += 40) {
        float x, y;
        kg_dial_point(kg_dial_heading(float(v)), 88, x, y);
        kg_draw_centered_text(c, KG_SANS_BOLD, 20, int(x), int(y) - 12, std::to_string(v),
                              kg_rgb(236, 236, 230), 0, 0);
    }
    kg_draw_centered_text(c, KG_SANS_BOLD, 18, 150, 222, "km/h", kg_rgb(255, 176, 40), 0, 0);
    return c;
}

// The needle of the speedometer: the dial's size, pointing at 0 (left) from the dial's middle.
static kg_canvas kg_needle()
{
    kg_canvas c = kg_big(300, 300);
    const float s = kg_ss;
    // The tip at x = 22 lies 128 from the middle, just where the scale's marks have their outer
    // ends. Size and middle have to stay equal to those in kg_dial, or the needle no longer fits
    // the scale.
    float dark[] = {150 * s, 143 * s, 150 * s, 157 * s, 22 * s, 151 * s, 22 * s, 149 * s};
    kg_fill_polygon(c, dark, 4, kg_rgb(60, 10, 10));
    float red[] = {150 * s, 145 * s, 150 * s, 155 * s, 26 * s, 150.6f * s, 26 * s, 149.4f * s};
    kg_fill_polygon(c, red, 4, kg_rgb(240, 40, 30));
    kg_fill_circle(c, 150 * s, 150 * s, 14 * s, kg_rgb(20, 20, 24));
    kg_fill_circle(c, 150 * s, 150 * s, 11 * s, kg_rgb(170, 172, 180));
    kg_fill_circle(c, 147 * s, 147 * s, 4 * s, kg_rgb(230, 232, 240));
    return kg_downsample(c, kg_ss, true);
}

static kg_canvas kg_bar(uint32_t top, uint32_t bottom)
{
    kg_canvas c = kg_make_canvas(200, 25, 0);
    // The gradient covers the whole canvas, so the initial 0 does not show. The light strip and
    // the dark lower edge must come after it.
    kg_vertical_gradient(c, 0, 0, 200, 25, top, bottom);
    kg_fill_rect(c, 0, 3, 200, 3, kg_mix(top, kg_rgb(255, 255, 255), 0.4f));
    kg_fill_rect(c, 0, 23, 200, 2, kg_shade(bottom, 0.6f));
    return c;
}

static kg_canvas kg_bar_green() { return kg_bar(kg_rgb(90, 230, 90), kg_rgb(20, 120, 30)); }
static kg_canvas kg_bar_red() { return kg_bar(kg_rgb(190, 40, 36), kg_rgb(90, 10, 10)); }

// ---- public functions ----

// Roof of the motel, 480 × 240: rooms along two wings, a neon sign in the middle; then the damage.
void kg_draw_motel(kg_canvas &c, int x, int y, int state)
{
    // States 1 and 2 add damage or draw the ruin; any other value gives the intact roof. The
    // damage is placed by kg_hash and kg_noise from positions relative to the roof or from loop
    // counters, so it does not depend on x and y.
    uint32_t roof = kg_rgb(176, 62, 46), rim = kg_rgb(96, 30, 24);
    // The ruin is a separate picture that sets every pixel itself and returns early, so neither
    // the roof nor the sign is drawn under it.
    if (state == 2) {
        for (int j = 0; j < 240; j++)
            for (int i = 0; i < 480; i++) {
                float n = kg_noise(float(i), float(j), 22.0f, 91);
                uint32_t col = n < 0.3f   ? kg_rgb(78, 72, 68)
                               : n < 0.7f ? kg_rgb(104, 98, 92)
                                          : kg_rgb(124, 116, 106);
                // Dividing by 4 gives each block of 4 × 4 pixels the same hash, so the
                // brick-coloured flecks are small squares, in roughly one block out of 29.
                if (kg_hash(i / 4, j / 4, 92) % 29 == 0)
                    col = kg_rgb(150, 70, 52);
                kg_put(c, x + i, y + j, col);
            }
        for (int k = 0; k < 14; k++) {
            // One hash supplies several values: its low part the column, the bits from 9 up the
            // row and those from 20 up the radius, here 14 to 39.
            uint32_t h = kg_hash(k, 0, 93);
            kg_shade_circle(c, x + float(h % 480), y + float((h >> 9) % 240), 14.0f + (h >> 20) % 26, 0.45f);
        }
        // Remains of the outer wall: pieces 18 long in steps of 24, of which about a third are
        // missing. One hash decides for both opposite sides, so their gaps lie at the same places.
        for (int i = 0; i < 480; i += 24)
            if (kg_hash(i, 1, 94) % 3) {
                kg_fill_rect(c, x + i, y, 18, 6, rim);
                kg_fill_rect(c, x + i, y + 234, 18, 6, rim);
            }
        for (int j = 0; j < 240; j += 24)
            if (kg_hash(j, 2, 94) % 3) {
                kg_fill_rect(c, x, y + j, 6, 18, rim);
                kg_fill_rect(c, x + 474, y + j, 6, 18, rim);
            }
        for (int k = 0; k < 10; k++) {
            uint32_t h = kg_hash(k, 3, 95);
            // Fallen beams, 60 long, each starting at least 30 pixels inside the roof and turned
            // to a whole degree taken from the hash.
            float bx = x + 40.0f + h % 400, by = y + 30.0f + (h >> 9) % 180,
                  a = float((h >> 18) % 360) * kg_pi / 180;
            kg_line(c, bx, by, bx + std::cos(a) * 60, by + std::sin(a) * 60, 5, kg_rgb(36, 26, 22));
        }
        return;
    }
    kg_fill_rect(c, x, y, 480, 240, roof);
    for (int j = 8; j < 232; j += 8)
        kg_fill_rect(c, x + 8, y + j, 464, 1, kg_shade(roof, 0.86f));
    // Nine ridges divide the roof into ten strips of 48. Their ends run one pixel under the 7
    // pixel rim, which is therefore drawn after them.
    for (int i = 48; i < 480; i += 48)
        kg_fill_rect(c, x + i - 1, y + 6, 3, 228, kg_rgb(204, 96, 72));
    kg_frame_rect(c, x, y, 480, 240, 7, rim);
    kg_frame_rect(c, x + 2, y + 2, 476, 236, 2, kg_rgb(140, 46, 36));
    for (int i = 0; i < 8; i++) {
        int bx = x + 30 + i * 58;
        kg_fill_rect(c, bx, y + 18, 16, 12, kg_rgb(190, 192, 196));
        kg_fill_circle(c, bx + 8.0f, y + 24.0f, 4, kg_rgb(70, 72, 76));
    }
    // The sign is centred across the roof, with 80 pixels free on either side. It is drawn before
    // the damage of state 1, so holes and cracks can run across it.
    kg_fill_rect(c, x + 80, y + 68, 320, 110, kg_rgb(40, 16, 36));
    kg_frame_rect(c, x + 80, y + 68, 320, 110, 5, kg_rgb(255, 80, 170));
    kg_frame_rect(c, x + 87, y + 75, 306, 96, 2, kg_rgb(120, 30, 80));
    kg_draw_centered_text(c, KG_SANS_BOLD, 78, x + 240, y + 76, "MOTEL", kg_rgb(255, 224, 90), 4,
                          kg_rgb(200, 40, 120));
    if (state == 1) {
        for (int k = 0; k < 9; k++) {
            uint32_t h = kg_hash(k, 4, 96);
            // Hole radii run from 14 to 33, with a scorched margin 10 wider painted first. The two
            // fire circles sit slightly up and to the right in the hole.
            float hx = x + 30.0f + h % 420, hy = y + 24.0f + (h >> 9) % 190, r = 14.0f + (h >> 20) % 20;
            kg_shade_circle(c, hx, hy, r + 10, 0.55f);
            kg_fill_circle(c, hx, hy, r, kg_rgb(30, 22, 20));
            kg_fill_circle(c, hx + 3, hy - 2, r * 0.45f, kg_rgb(240, 120, 30));
            kg_fill_circle(c, hx + 3, hy - 2, r * 0.2f, kg_rgb(255, 220, 100));
        }
        for (int k = 0; k < 7; k++) {
            uint32_t h = kg_hash(k, 5, 97);
            float bx = x + 20.0f + h % 440, by = y + 20.0f + (h >> 9) % 200;
            // The remainders become float before 25 and 20 are subtracted. As unsigned numbers the
            // small ones would wrap to huge values; this way the crack's end lies -25 to 24 across
            // and -20 to 19 down from its start.
            kg_line(c, bx, by, bx + float((h >> 18) % 50) - 25, by + float((h >> 24) % 40) - 20, 2,
                    kg_rgb(40, 20, 16));
        }
    }
}

// Pairs each file name with the function that draws it. The table is built once, on the first
// call, which C++ makes safe between threads, and building it draws nothing. Callers get a
// reference to the one shared table. A new sprite needs a function without arguments and a line
// here.
const std::vector<kg_asset> &kg_sprite_assets()
{
    static const std::vector<kg_asset> assets = {
        {"dotr.tga", kg_dot_red},
        {"dotg.tga", kg_dot_green},
        {"cartop1.tga", kg_player_car},
        {"cartop2.tga", kg_enemy_car},
        {"cartop2des.tga", kg_enemy_wreck},
        {"halored.tga", kg_halo_red},
        {"halogreen.tga", kg_halo_green},
        {"buildingred.tga", kg_building_red},
        {"level1building50.tga", kg_motel_half},
        {"level1building100.tga", kg_motel_ruin},
        {"arrow.tga", kg_arrow},
        {"kmteller.tga", kg_dial},
        {"teller.tga", kg_needle},
        {"livesbalkgreen.tga", kg_bar_green},
        {"livesbalkred.tga", kg_bar_red},
        {"bullet.tga", kg_bullet},
    };
    return assets;
}
