// screens: the full-frame pictures (title, wreck, water, end, black), the logo, the dialog panel, the
// three character portraits and the three fonts. Full frames are 1920 × 1200. Any thread.
#include "kazgen.h"

#include <cmath>

// ---- constants ----

static const int kg_frame_w = 1920, kg_frame_h = 1200;
static const float kg_pi = 3.14159265358979f;

// ---- internal functions ----

// A night skyline along the bottom of a frame: towers with lit windows, deterministic from seed.
static void kg_skyline(kg_canvas &c, int base, uint32_t seed, uint32_t body, float lit)
{
    int x = -20;
    for (int k = 0; x < c.width; k++) {
        uint32_t h = kg_hash(k, 0, seed);
        int w = 70 + int(h % 110), top = base - 120 - int((h >> 8) % 360);
        kg_fill_rect(c, x, top, w, c.height - top, kg_shade(body, 0.8f + 0.2f * float((h >> 20) % 3)));
        for (int wy = top + 16; wy < base - 10; wy += 22)
            for (int wx = x + 10; wx + 10 < x + w; wx += 18)
                if (kg_hash01(wx, wy, seed + 1) < lit)
                    kg_fill_rect(c, wx, wy, 9, 12, kg_rgb(255, 206, 110));
        x += w + int((h >> 16) % 12);
    }
    kg_fill_rect(c, 0, base, c.width, c.height - base, kg_shade(body, 0.6f));
}

static kg_canvas kg_black() { return kg_make_canvas(kg_frame_w, kg_frame_h, kg_rgb(0, 0, 0)); }

// The game's name in big letters with a road stripe beneath, on a transparent ground.
static void kg_draw_name(kg_canvas &c, int cx, int y, int size)
{
    kg_draw_centered_text(c, KG_SANS_BOLD, size, cx, y, "KAZ PI", kg_rgb(255, 190, 40), size / 20,
                          kg_rgb(40, 10, 0));
    int w = kg_text_width(KG_SANS_BOLD, size, "KAZ PI");
    int sy = y + size * 9 / 8;
    kg_fill_rect(c, cx - w / 2, sy, w, size / 6, kg_rgb(40, 42, 48));
    for (int x = cx - w / 2 + 20; x < cx + w / 2 - 40; x += 80)
        kg_fill_rect(c, x, sy + size / 12 - 3, 44, 6, kg_rgb(255, 226, 120));
}

// The logo keeps left of the title picture's menu panel; the title picture holds the same logo where the
// slide ends, so the menu's first picture shows it in place.
static kg_canvas kg_logo()
{
    kg_canvas c = kg_make_canvas(1120, 600, KG_MAGENTA);
    kg_draw_name(c, 400, 40, 200);
    kg_draw_centered_text(c, KG_SANS_BOLD, 44, 400, 330, "THE CITY NEVER SLEEPS", kg_rgb(240, 240, 236), 3,
                          kg_rgb(20, 20, 24));
    return c;
}

// Every opaque pixel of the picture over the frame with its top-left corner at (x, y), as the engine draws
// a keyed sprite.
static void kg_stamp(kg_canvas &c, int x, int y, const kg_canvas &picture)
{
    for (int j = 0; j < picture.height; j++)
        for (int i = 0; i < picture.width; i++)
            if (picture.pixels[size_t(j) * picture.width + i] != KG_MAGENTA)
                kg_put(c, x + i, y + j, picture.pixels[size_t(j) * picture.width + i]);
}

// The gamepad's equivalents, on the rows of the controls list the game writes: the fire, menu and select
// keys, then the driving keys.
static void kg_title_pad(kg_canvas &c)
{
    static const struct {
        int y;
        const char *text;
    } rows[] = {
        {370, "GAMEPAD"}, {410, "X or RB"}, {430, "B or START"}, {450, "A"}, {470, "D-pad, stick, RT, LT"}};
    const kg_rect &pad = KG_TITLE_PAD;
    kg_fill_rect(c, pad.x, pad.y, pad.w, pad.h, kg_rgb(0, 0, 0));
    kg_frame_rect(c, pad.x - 2, pad.y - 2, pad.w + 4, pad.h + 4, 2, kg_rgb(255, 176, 40));
    for (const auto &row : rows)
        kg_draw_text(c, KG_SANS_CONDENSED_BOLD, 14, pad.x + 12, row.y, row.text,
                     row.y == 370 ? kg_rgb(255, 200, 90) : kg_rgb(230, 230, 230), 0, 0);
}

// "ENTER / A" in a small framed box, for the screens that wait for ENTER without a word.
static void kg_enter_hint(kg_canvas &c)
{
    const kg_rect &box = KG_SCREEN_HINT;
    for (int y = box.y; y < box.y + box.h; y++)
        for (int x = box.x; x < box.x + box.w; x++)
            kg_put(c, x, y, kg_mix(kg_get(c, x, y), kg_rgb(0, 0, 0), 0.7f));
    kg_frame_rect(c, box.x, box.y, box.w, box.h, 2, kg_rgb(255, 176, 40));
    kg_draw_centered_text(c, KG_SANS_BOLD, 26, box.x + box.w / 2, box.y + 8, "ENTER / A",
                          kg_rgb(255, 255, 255), 0, 0);
}

static kg_canvas kg_title()
{
    kg_canvas c = kg_make_canvas(kg_frame_w, kg_frame_h, 0);
    kg_vertical_gradient(c, 0, 0, kg_frame_w, 800, kg_rgb(14, 10, 40), kg_rgb(170, 70, 60));
    kg_vertical_gradient(c, 0, 800, kg_frame_w, 400, kg_rgb(170, 70, 60), kg_rgb(60, 20, 30));
    kg_fill_circle(c, 780, 700, 220, kg_rgb(255, 170, 80));
    for (int k = 0; k < 160; k++)
        kg_fill_circle(c, kg_hash01(k, 0, 3) * kg_frame_w, kg_hash01(k, 1, 3) * 420, 1.5f,
                       kg_rgb(255, 255, 230));
    kg_skyline(c, 1080, 101, kg_rgb(30, 22, 44), 0.3f);
    kg_stamp(c, KG_TITLE_LOGO_X, KG_TITLE_LOGO_Y, kg_logo());
    // A dark panel behind the menu and the controls list keeps the texts readable.
    const kg_rect &p = KG_TITLE_PANEL, &box = KG_TITLE_CONTROLS;
    for (int y = p.y; y < p.y + p.h; y++)
        for (int x = p.x; x < p.x + p.w; x++)
            kg_put(c, x, y, kg_mix(kg_get(c, x, y), kg_rgb(0, 0, 0), 0.72f));
    kg_frame_rect(c, p.x, p.y, p.w, p.h, 3, kg_rgb(255, 176, 40));
    // The game blacks out the controls box's left part; the picture blacks out the rest and frames it.
    kg_fill_rect(c, box.x, box.y, box.w, box.h, kg_rgb(0, 0, 0));
    kg_frame_rect(c, box.x - 2, box.y - 2, box.w + 4, box.h + 4, 2, kg_rgb(255, 176, 40));
    kg_title_pad(c);
    kg_draw_text(c, KG_SANS, 20, 40, 1160, "Use the arrow keys and ENTER", kg_rgb(230, 230, 230), 2,
                 kg_rgb(0, 0, 0));
    return c;
}

static void kg_smoke(kg_canvas &c, float x, float y, uint32_t seed)
{
    for (int k = 0; k < 18; k++) {
        uint32_t h = kg_hash(k, 0, seed);
        float r = 40.0f + (h % 60);
        kg_fill_circle(c, x + float(h % 300) - 150, y - float((h >> 10) % 500), r,
                       kg_rgb(60 + (h >> 20) % 40, 58 + (h >> 20) % 40, 62 + (h >> 20) % 40));
    }
}

// A big car, front up, for the wreck and water screens (in frame pixels).
static void kg_big_car(kg_canvas &c, float x, float y, float s, uint32_t body, bool wrecked)
{
    kg_fill_rect(c, int(x - 10 * s), int(y + 6 * s), int(20 * s), int(7 * s), kg_rgb(20, 20, 22));
    kg_fill_rect(c, int(x - 10 * s), int(y + 40 * s), int(20 * s), int(7 * s), kg_rgb(20, 20, 22));
    kg_fill_rect(c, int(x - 8 * s), int(y), int(16 * s), int(52 * s), body);
    kg_fill_circle(c, x - 4 * s, y + 4 * s, 4 * s, body);
    kg_fill_circle(c, x + 4 * s, y + 4 * s, 4 * s, body);
    float screen[] = {x - 7 * s,    y + 14 * s, x + 7 * s,    y + 14 * s,
                      x + 5.5f * s, y + 20 * s, x - 5.5f * s, y + 20 * s};
    kg_fill_polygon(c, screen, 4, kg_rgb(40, 56, 72));
    kg_fill_rect(c, int(x - 5.5f * s), int(y + 20 * s), int(11 * s), int(16 * s), kg_shade(body, 1.2f));
    if (wrecked) {
        kg_shade_circle(c, x - 2 * s, y + 12 * s, 9 * s, 0.4f);
        kg_fill_circle(c, x + 2 * s, y + 8 * s, 3 * s, kg_rgb(255, 150, 30));
        kg_fill_circle(c, x + 2 * s, y + 8 * s, 1.5f * s, kg_rgb(255, 240, 140));
        kg_line(c, x - 7 * s, y + 15 * s, x + 6 * s, y + 19 * s, 0.6f * s, kg_rgb(220, 230, 240));
    }
}

static kg_canvas kg_crash()
{
    kg_canvas c = kg_make_canvas(kg_frame_w, kg_frame_h, 0);
    kg_vertical_gradient(c, 0, 0, kg_frame_w, kg_frame_h, kg_rgb(40, 8, 8), kg_rgb(120, 30, 16));
    kg_fill_rect(c, 0, 380, kg_frame_w, 420, kg_rgb(54, 54, 60));
    for (int x = 0; x < kg_frame_w; x += 120)
        kg_fill_rect(c, x, 586, 64, 8, kg_rgb(230, 220, 180));
    kg_line(c, 200, 700, 860, 560, 14, kg_rgb(24, 24, 26));
    kg_line(c, 220, 740, 880, 610, 14, kg_rgb(24, 24, 26));
    kg_fill_rect(c, 1100, 300, 420, 520, kg_rgb(110, 100, 96));
    kg_frame_rect(c, 1100, 300, 420, 520, 14, kg_rgb(70, 62, 60));
    kg_smoke(c, 960, 500, 71);
    kg_big_car(c, 960, 360, 9, kg_rgb(230, 120, 20), true);
    kg_draw_centered_text(c, KG_SANS_BOLD, 150, 960, 60, "CRASH!", kg_rgb(255, 210, 60), 8, kg_rgb(60, 0, 0));
    kg_enter_hint(c);
    return c;
}

static kg_canvas kg_water_crash()
{
    kg_canvas c = kg_make_canvas(kg_frame_w, kg_frame_h, 0);
    kg_vertical_gradient(c, 0, 0, kg_frame_w, kg_frame_h, kg_rgb(20, 70, 110), kg_rgb(6, 20, 48));
    for (int k = 0; k < 7; k++)
        kg_fill_ring(c, 960, 560, 120.0f + k * 70, 126.0f + k * 70, kg_rgb(90, 150, 190));
    kg_big_car(c, 960, 330, 9, kg_rgb(230, 120, 20), false);
    for (int y = 560; y < 820; y++)
        for (int x = 800; x < 1120; x++)
            kg_put(c, x, y, kg_mix(kg_get(c, x, y), kg_rgb(20, 70, 110), 0.75f));
    for (int k = 0; k < 40; k++) {
        uint32_t h = kg_hash(k, 0, 81);
        float r = 4.0f + h % 14;
        kg_fill_ring(c, 700.0f + h % 520, 200.0f + (h >> 10) % 600, r - 2, r, kg_rgb(200, 230, 250));
    }
    kg_draw_centered_text(c, KG_SANS_BOLD, 150, 960, 60, "SPLASH!", kg_rgb(180, 230, 255), 8,
                          kg_rgb(0, 20, 50));
    kg_enter_hint(c);
    return c;
}

static kg_canvas kg_finish()
{
    kg_canvas c = kg_make_canvas(kg_frame_w, kg_frame_h, 0);
    kg_vertical_gradient(c, 0, 0, kg_frame_w, 900, kg_rgb(40, 60, 130), kg_rgb(255, 180, 110));
    kg_fill_circle(c, 1400, 820, 260, kg_rgb(255, 220, 140));
    kg_skyline(c, 1000, 202, kg_rgb(44, 36, 60), 0.12f);
    kg_draw_name(c, 960, 140, 200);
    kg_draw_centered_text(c, KG_SANS_BOLD, 64, 960, 520, "THE CITY IS QUIET AGAIN", kg_rgb(255, 255, 255), 4,
                          kg_rgb(30, 20, 40));
    kg_enter_hint(c);
    return c;
}

static kg_canvas kg_dialog_panel()
{
    kg_canvas c = kg_make_canvas(1200, 80, kg_rgb(10, 10, 14));
    kg_frame_rect(c, 0, 0, 1200, 80, 3, kg_rgb(255, 176, 40));
    return c;
}

// One standing figure of 266 × 618: the clothes, hair and accessories tell the three apart.
struct kg_figure {
    uint32_t skin, hair, coat, shirt, trousers, shoes;
    float girth; // 1 slim … 1.4 heavy
    int hat;     // 0 none, 1 cap, 2 hat with brim
    bool glasses, moustache;
};

static void kg_draw_figure(kg_canvas &c, int ox, const kg_figure &f)
{
    const float s = 2.0f; // the figure is drawn at twice the size and reduced
    auto X = [&](float v) { return (ox + v) * s; };
    auto Y = [&](float v) { return v * s; };
    uint32_t line = kg_rgb(20, 16, 16);
    float g = f.girth, cx = 133;
    // Legs and shoes.
    for (int side = -1; side <= 1; side += 2) {
        float lx = cx + side * 24 * g;
        float leg[] = {X(lx - 20), Y(360), X(lx + 20), Y(360), X(lx + 16), Y(580), X(lx - 16), Y(580)};
        kg_fill_polygon(c, leg, 4, line);
        float inner[] = {X(lx - 17), Y(362), X(lx + 17), Y(362), X(lx + 13), Y(577), X(lx - 13), Y(577)};
        kg_fill_polygon(c, inner, 4, f.trousers);
        kg_fill_circle(c, X(lx + side * 6), Y(592), 22 * s, line);
        kg_fill_circle(c, X(lx + side * 6), Y(592), 19 * s, f.shoes);
    }
    // Body, arms.
    for (int side = -1; side <= 1; side += 2) {
        float ax = cx + side * 64 * g;
        kg_line(c, X(ax), Y(180), X(ax + side * 14), Y(350), 36 * s, line);
        kg_line(c, X(ax), Y(180), X(ax + side * 14), Y(350), 30 * s, f.coat);
        kg_fill_circle(c, X(ax + side * 14), Y(365), 16 * s, line);
        kg_fill_circle(c, X(ax + side * 14), Y(365), 13 * s, f.skin);
    }
    float body[] = {X(cx - 62 * g), Y(160), X(cx + 62 * g), Y(160),
                    X(cx + 54 * g), Y(380), X(cx - 54 * g), Y(380)};
    kg_fill_polygon(c, body, 4, line);
    float coat[] = {X(cx - 58 * g), Y(164), X(cx + 58 * g), Y(164),
                    X(cx + 50 * g), Y(376), X(cx - 50 * g), Y(376)};
    kg_fill_polygon(c, coat, 4, f.coat);
    float shirt[] = {X(cx - 20), Y(164), X(cx + 20), Y(164), X(cx + 8), Y(300), X(cx - 8), Y(300)};
    kg_fill_polygon(c, shirt, 4, f.shirt);
    // Head.
    kg_fill_rect(c, int(X(cx - 16)), int(Y(130)), int(32 * s), int(36 * s), f.skin);
    kg_fill_circle(c, X(cx), Y(96), 54 * s, line);
    kg_fill_circle(c, X(cx), Y(96), 51 * s, f.skin);
    switch (f.hat) {
    case 1:
        kg_fill_circle(c, X(cx), Y(70), 50 * s, f.hair);
        kg_fill_rect(c, int(X(cx - 52)), int(Y(66)), int(104 * s), int(60 * s), KG_MAGENTA);
        kg_fill_rect(c, int(X(cx - 52)), int(Y(60)), int(104 * s), int(12 * s), f.hair);
        kg_fill_rect(c, int(X(cx + 10)), int(Y(60)), int(60 * s), int(12 * s), kg_shade(f.hair, 0.7f));
        kg_fill_circle(c, X(cx), Y(96), 51 * s - 1, f.skin);
        kg_fill_rect(c, int(X(cx - 50)), int(Y(56)), int(100 * s), int(16 * s), f.hair);
        break;
    case 2:
        kg_fill_rect(c, int(X(cx - 80)), int(Y(46)), int(160 * s), int(14 * s), f.hair);
        kg_fill_rect(c, int(X(cx - 46)), int(Y(4)), int(92 * s), int(46 * s), f.hair);
        kg_fill_rect(c, int(X(cx - 46)), int(Y(36)), int(92 * s), int(8 * s), kg_rgb(150, 30, 30));
        break;
    default:
        kg_fill_circle(c, X(cx - 44), Y(80), 12 * s, f.hair);
        kg_fill_circle(c, X(cx + 44), Y(80), 12 * s, f.hair);
        break;
    }
    // Face: eyes with a highlight, brows, nose, mouth.
    for (int side = -1; side <= 1; side += 2) {
        kg_fill_circle(c, X(cx + side * 18), Y(92), 7 * s, kg_rgb(250, 250, 250));
        kg_fill_circle(c, X(cx + side * 18 + 1), Y(93), 4 * s, line);
        kg_line(c, X(cx + side * 10), Y(78), X(cx + side * 28), Y(76), 4 * s, kg_shade(f.hair, 0.8f));
    }
    kg_line(c, X(cx), Y(96), X(cx + 4), Y(108), 3 * s, kg_shade(f.skin, 0.75f));
    kg_line(c, X(cx - 14), Y(124), X(cx + 14), Y(122), 4 * s, kg_rgb(130, 50, 44));
    if (f.glasses) {
        kg_fill_rect(c, int(X(cx - 38)), int(Y(80)), int(32 * s), int(20 * s), kg_rgb(10, 10, 12));
        kg_fill_rect(c, int(X(cx + 6)), int(Y(80)), int(32 * s), int(20 * s), kg_rgb(10, 10, 12));
        kg_fill_rect(c, int(X(cx - 8)), int(Y(84)), int(16 * s), int(4 * s), kg_rgb(10, 10, 12));
    }
    if (f.moustache)
        kg_line(c, X(cx - 22), Y(112), X(cx + 22), Y(112), 9 * s, f.hair);
}

static kg_canvas kg_characters()
{
    kg_canvas big = kg_make_canvas(798 * 2, 618 * 2, KG_MAGENTA);
    kg_figure vesk{kg_rgb(232, 190, 150),
                   kg_rgb(200, 60, 40),
                   kg_rgb(46, 46, 52),
                   kg_rgb(230, 120, 20),
                   kg_rgb(40, 60, 110),
                   kg_rgb(230, 230, 230),
                   1.0f,
                   1,
                   false,
                   false};
    kg_figure mordo{kg_rgb(214, 170, 130),
                    kg_rgb(60, 40, 30),
                    kg_rgb(120, 40, 50),
                    kg_rgb(240, 230, 200),
                    kg_rgb(70, 50, 40),
                    kg_rgb(40, 30, 24),
                    1.35f,
                    0,
                    false,
                    true};
    kg_figure barla{kg_rgb(180, 130, 96),
                    kg_rgb(30, 30, 34),
                    kg_rgb(40, 42, 60),
                    kg_rgb(230, 230, 236),
                    kg_rgb(30, 30, 40),
                    kg_rgb(20, 20, 20),
                    1.1f,
                    2,
                    true,
                    false};
    kg_draw_figure(big, 0, vesk);
    kg_draw_figure(big, 266, mordo);
    kg_draw_figure(big, 532, barla);
    return kg_downsample(big, 2, true);
}

static kg_canvas kg_font_small()
{
    return kg_make_font({KG_SANS_CONDENSED_BOLD, 15, 19, 14, 1, kg_rgb(255, 255, 255), kg_rgb(214, 220, 230),
                         kg_rgb(0, 0, 0)});
}

// The pause menu's underlines ("-----" under "MAP") join into rules about as long as the entries, just below
// the letters.
static kg_canvas kg_font_menu()
{
    return kg_make_font({KG_SANS_CONDENSED_BOLD, 32, 40, 31, 2, kg_rgb(255, 230, 120), kg_rgb(255, 140, 20),
                         kg_rgb(30, 10, 0), 10, 16, 6});
}

// The title menu's entries part their words by seven spaces, so the space is narrow; their underlines join
// into rules about as long as the entries, just below the letters.
static kg_canvas kg_font_large()
{
    return kg_make_font({KG_SANS_BOLD, 34, 42, 32, 2, kg_rgb(255, 255, 255), kg_rgb(255, 190, 80),
                         kg_rgb(20, 10, 20), 2, 18, 8});
}

// ---- public functions ----

const std::vector<kg_asset> &kg_screen_assets()
{
    static const std::vector<kg_asset> assets = {
        {"black.tga", kg_black},
        {"title.tga", kg_title},
        {"logo.tga", kg_logo},
        {"crash.tga", kg_crash},
        {"watercrash.tga", kg_water_crash},
        {"finish.tga", kg_finish},
        {"missiondialog.tga", kg_dialog_panel},
        {"characters.tga", kg_characters},
        {"font_heat.tga", kg_font_small},
        {"menu_kaz.tga", kg_font_menu},
        {"font_kaz.tga", kg_font_large},
    };
    return assets;
}
