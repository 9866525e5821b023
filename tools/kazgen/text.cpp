// text: text drawing and bitmap font pictures, rasterised by FreeType from the system's DejaVu fonts.
// Every call opens its own FreeType library, so calls on different threads share nothing.
#include "kazgen.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// ---- constants ----

static const char *const kg_font_dir = "/usr/share/fonts/truetype/dejavu/";
static const char *const kg_font_files[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                            "DejaVuSansCondensed-Bold.ttf"};
static const int kg_first_code = 31;
static const int kg_last_code = 126;
static const int kg_rule_ink = 3; // ink rows of a rule between its rims

// ---- types ----

// Coverage of a run of text: 0 … 1 per pixel; the baseline lies at row `baseline`.
struct kg_mask {
    int width = 0, height = 0, baseline = 0, advance = 0;
    std::vector<float> a;
    float at(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0.0f : a[size_t(y) * width + x];
    }
};

struct kg_ft {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
};

// ---- internal functions ----

static void kg_ft_open(kg_ft &ft, kg_face face, int pixel_size)
{
    std::string path = kg_font_path(face);
    if (FT_Init_FreeType(&ft.lib) || FT_New_Face(ft.lib, path.c_str(), 0, &ft.face) ||
        FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(pixel_size))) {
        std::printf("kazgen: cannot open font %s\n", path.c_str());
        std::exit(1);
    }
}

static void kg_ft_close(kg_ft &ft)
{
    FT_Done_Face(ft.face);
    FT_Done_FreeType(ft.lib);
}

// Renders one line of text. The mask spans the pen's way from 0 to the advance and side pixels more at both
// ends, widened where the ink with rim pixels around it reaches further; rim rows above and below the
// face's line box leave room for an outline of rim pixels.
static kg_mask kg_text_mask(kg_face face, int pixel_size, const std::string &text, int side, int rim)
{
    kg_ft ft;
    kg_ft_open(ft, face, pixel_size);
    int ascent = int(ft.face->size->metrics.ascender >> 6),
        descent = int(-ft.face->size->metrics.descender >> 6);
    int pen = 0, minx = -side, maxx = 0;
    for (unsigned char ch : text) {
        FT_Load_Char(ft.face, ch, FT_LOAD_RENDER);
        FT_GlyphSlot g = ft.face->glyph;
        minx = std::min(minx, pen + g->bitmap_left - rim);
        maxx = std::max(maxx, pen + g->bitmap_left + int(g->bitmap.width) + rim);
        pen += int(g->advance.x >> 6);
    }
    maxx = std::max(maxx, pen + side);
    kg_mask m;
    m.width = maxx - minx;
    m.height = ascent + descent + 2 * rim;
    m.baseline = ascent + rim;
    m.advance = pen;
    m.a.assign(size_t(m.width) * m.height, 0.0f);
    pen = -minx;
    for (unsigned char ch : text) {
        FT_Load_Char(ft.face, ch, FT_LOAD_RENDER);
        FT_GlyphSlot g = ft.face->glyph;
        for (unsigned j = 0; j < g->bitmap.rows; j++)
            for (unsigned i = 0; i < g->bitmap.width; i++) {
                int x = pen + g->bitmap_left + int(i), y = m.baseline - g->bitmap_top + int(j);
                if (x >= 0 && y >= 0 && x < m.width && y < m.height)
                    m.a[size_t(y) * m.width + x] = std::max(
                        m.a[size_t(y) * m.width + x], g->bitmap.buffer[j * g->bitmap.pitch + i] / 255.0f);
            }
        pen += int(g->advance.x >> 6);
    }
    kg_ft_close(ft);
    return m;
}

// The mask grown by a disc of radius r, for outlines.
static kg_mask kg_dilate(const kg_mask &m, int r)
{
    kg_mask out = m;
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++) {
            float best = 0.0f;
            for (int j = -r; j <= r; j++)
                for (int i = -r; i <= r; i++) {
                    float d = std::sqrt(float(i * i + j * j)) - r;
                    if (d < 1.0f)
                        best = std::max(best, m.at(x + i, y + j) * std::min(1.0f, 1.0f - d));
                }
            out.a[size_t(y) * m.width + x] = best;
        }
    return out;
}

static int kg_pad(int outline) { return outline + 1; }

// An empty letter of the given width on the font's baseline.
static kg_mask kg_blank_mask(const kg_font_style &s, int width)
{
    kg_mask m;
    m.width = m.advance = width;
    m.height = s.cell_height;
    m.baseline = s.baseline;
    m.a.assign(size_t(m.width) * m.height, 0.0f);
    return m;
}

// One letter of a font: the face's glyph with room for its rim, or the space and the rule as styled.
static kg_mask kg_letter_mask(const kg_font_style &s, char code)
{
    if (code == ' ' && s.space > 0)
        return kg_blank_mask(s, s.space);
    if (code != '-' || s.rule <= 0)
        return kg_text_mask(s.face, s.pixel_size, std::string(1, code), 0, s.outline);
    // The rule's ink rows; the rim grows around them but not past the letter's sides, so rules meet.
    kg_mask m = kg_blank_mask(s, s.rule);
    for (int j = s.rule_top + s.outline; j < s.rule_top + s.outline + kg_rule_ink && j < m.height; j++)
        std::fill_n(&m.a[size_t(j) * m.width], m.width, 1.0f);
    return m;
}

// ---- public functions ----

std::string kg_font_path(kg_face face) { return std::string(kg_font_dir) + kg_font_files[face]; }

int kg_text_width(kg_face face, int pixel_size, const std::string &text)
{
    return kg_text_mask(face, pixel_size, text, 0, 0).advance;
}

int kg_draw_text(kg_canvas &c, kg_face face, int pixel_size, int x, int y, const std::string &text,
                 uint32_t colour, int outline, uint32_t outline_colour)
{
    int pad = kg_pad(outline);
    kg_mask m = kg_text_mask(face, pixel_size, text, pad, pad);
    kg_mask rim = outline > 0 ? kg_dilate(m, outline) : m;
    for (int j = 0; j < m.height; j++)
        for (int i = 0; i < m.width; i++) {
            int px = x - pad + i, py = y - pad + j;
            if (outline > 0)
                kg_blend(c, px, py, outline_colour, rim.at(i, j));
            kg_blend(c, px, py, colour, m.at(i, j));
        }
    return m.advance;
}

void kg_draw_centered_text(kg_canvas &c, kg_face face, int pixel_size, int cx, int y, const std::string &text,
                           uint32_t colour, int outline, uint32_t outline_colour)
{
    kg_draw_text(c, face, pixel_size, cx - kg_text_width(face, pixel_size, text) / 2, y, text, colour,
                 outline, outline_colour);
}

kg_canvas kg_make_font(const kg_font_style &s)
{
    std::vector<kg_mask> letters;
    int total = 1; // column 0 is letter 0 (code 31), never drawn
    for (int code = kg_first_code + 1; code <= kg_last_code; code++) {
        letters.push_back(kg_letter_mask(s, char(code)));
        total += letters.back().width;
    }
    int height = s.cell_height + 1;
    kg_canvas c = kg_make_canvas(total, height, KG_MAGENTA);
    int x = 1;
    for (size_t k = 0; k < letters.size(); k++) {
        const kg_mask &m = letters[k];
        kg_mask rim = kg_dilate(m, s.outline);
        if (k > 0)
            kg_put(c, x, 0, kg_rgb(255, 255, 255)); // marker: a letter from "!" on begins here
        int top = 1 + s.baseline - m.baseline;
        for (int j = 0; j < m.height; j++)
            for (int i = 0; i < m.width; i++) {
                int py = top + j;
                float a = m.at(i, j), r = rim.at(i, j);
                if (py < 1 || py >= height || r < 0.4f)
                    continue;
                uint32_t ink = kg_mix(s.top, s.bottom, float(py - 1) / std::max(1, s.cell_height - 1));
                kg_put(c, x + i, py, kg_mix(s.rim, ink, a));
            }
        x += m.width;
    }
    return c;
}
