// Fonts: measuring the marker row, cutting letters, the list limit, and the quads of the three text calls
// on the null backend. Every test builds its own font picture (font_fixture.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_fixture.h"
#include "video_null.h"

using namespace imagetest;

namespace
{

using FontTest = FontFixture;

// The letters drawn since the last reset from font f along row y, each quad's letter found by its texture
// edge; every quad must be a letter of f at its height, alpha-tested and upright.
std::vector<Segment> Drawn(const s_font &f, int y)
{
    std::vector<Segment> out;
    for (int n = 0; n < zeb_numnullquads && n < ZEB_NULLMAXQUADS; n++) {
        const s_nullquad &q = zeb_nullquads[n];
        int letter = -1;
        for (int i = 0; i < f.numletters; i++) {
            if (f.letters[i].tx1 == q.tx1 && f.letters[i].tx2 == q.tx2)
                letter = i;
        }
        EXPECT_EQ(q.texture, f.bitmap->texture);
        EXPECT_EQ(q.y, (float)y);
        EXPECT_EQ(q.h, (float)f.height);
        EXPECT_NE(q.renderstate & ZEB_RS_ALPHATEST, 0);
        EXPECT_EQ(q.rotated, 0);
        out.push_back({letter, (int)q.x, (int)q.w});
    }
    return out;
}

TEST_F(FontTest, MarkersGiveWidthsAndLetters)
{
    std::string out = load("marker.tga", FontTga({9, 10, 10, 70}, 4), &font);
    EXPECT_EQ(out,
              "Loading TGA image.width: 100, height: 5, bpp: 32\nnumletters: 5\nadd fontbmp, num.fonts: 1\n");
    EXPECT_EQ(font.numletters, 5);
    EXPECT_EQ(std::vector<int>(font.widths, font.widths + 5), (std::vector<int>{1, 9, 10, 10, 70}));
    EXPECT_EQ(font.height, 4);
    EXPECT_EQ(font.spacing, 0);
    EXPECT_EQ(font.bitmap, &zeb_fontbmp[0]);
    const int starts[] = {0, 1, 10, 20, 30};
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const s_sprite &l = font.letters[i];
        EXPECT_EQ(l.width, font.widths[i]);
        EXPECT_EQ(l.height, 4);
        EXPECT_EQ(l.tx1, starts[i] / 100.0f);
        EXPECT_EQ(l.ty1, 1 / 5.0f);
        EXPECT_EQ(l.texture, zeb_fontbmp[0].texture);
        for (int p = 0; p < l.width * l.height; p++)
            ASSERT_EQ(l.pixels[p], LetterColour(i)) << p;
    }
    EXPECT_EQ(zeb_numsprites, 5);
}

TEST_F(FontTest, TextCallsDrawOneQuadPerLetterAtThePen)
{
    load("full.tga", FontTga(FullWidths(), 6), &font);       // "A" 4, " " 3, "B" 5, "2" 5, "4" 3 wide
    load("marker.tga", FontTga({9, 10, 10, 70}, 4), &other); // "!" 10, "#" 70 wide, "$" onwards beyond it
    s_font none = {};
    std::string n = "nofont.tga";
    printed([&] { ZEB_InitFont(&n[0], &none); });
    typedef void (*Call)(const s_font &, const char *);
    const Call text = [](const s_font &f, const char *t) { ZEB_DrawText(100, 50, f, "%s", t); };
    const Call centred = [](const s_font &f, const char *t) { ZEB_DrawCenteredText(50, f, "%s", t); };
    const Call span = [](const s_font &f, const char *t) {
        ZEB_DrawCenteredTextXW(100, 50, 400, f, "%s", t);
    };
    struct Case {
        const char *what;
        s_font *font;
        int spacing;
        Call call;
        const char *text;
        std::vector<Segment> drawn;
    };
    const Case cases[] = {
        {"widths and spacing", &font, 2, text, "42", {{21, 100, 3}, {19, 105, 5}}},
        // "A B" measures 21 with spacing 3; centred, the space gets no spacing, across a span it does.
        {"centred on the target", &font, 3, centred, "A B", {{34, 950, 4}, {1, 957, 3}, {35, 960, 5}}},
        {"centred on a span", &font, 3, span, "A B", {{34, 290, 4}, {1, 297, 3}, {35, 303, 5}}},
        {"101 pixels centred", &other, 31, centred, "#", {{4, 910, 70}}},
        {"new line", &font, 1, text, "A\nB", {{34, 100, 4}, {35, 105, 5}}},
        {"after the bar", &font, 1, text, "A}~B", {{34, 100, 4}, {35, 105, 5}}},
        {"control and high codes", &font, 1, text, "A\x7f\xe9\tB", {{34, 100, 4}, {35, 105, 5}}},
        {"beyond the font", &other, 0, text, "#$%!", {{4, 100, 70}, {2, 170, 10}}},
        {"failed picture", &none, 0, text, "HELLO", {}},
        {"failed picture centred", &none, 0, centred, "HELLO", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZEB_SetFontSpacing(c.spacing, c.font);
        video_null_reset();
        c.call(*c.font, c.text);
        EXPECT_EQ(Drawn(*c.font, 50), c.drawn);
    }

    // Only the first 255 characters are formatted: 85 runs of "!\"#", 11 pixels each.
    std::string text300;
    for (int k = 0; k < 300; k++)
        text300 += (char)('!' + k % 3);
    ZEB_SetFontSpacing(0, &font);
    video_null_reset();
    text(font, text300.c_str());
    std::vector<Segment> drawn = Drawn(font, 50);
    ASSERT_EQ(drawn.size(), 255u);
    EXPECT_EQ(drawn.back(), (Segment{4, 100 + 84 * 11 + 9, 2}));
}

TEST_F(FontTest, SeventeenthFontIsRefused)
{
    writeFile("small.tga", FontTga({3, 3}, 2));
    static s_font fonts[ZEB_MAXFONTS];
    std::string n = "small.tga";
    printed([&] {
        for (s_font &f : fonts)
            ZEB_InitFont(&n[0], &f);
    });
    EXPECT_EQ(zeb_numfonts, ZEB_MAXFONTS);
    std::string out = printed([&] { ZEB_InitFont(&n[0], &other); });
    EXPECT_EQ(out, "ZEB_InitFont: font list full (16), small.tga not loaded\n");
    EXPECT_EQ(other.numletters, 0);
    out = printed([] { ZEB_FlushGraphics(); });
    EXPECT_EQ(zeb_numfonts, 0);
    EXPECT_EQ(out.rfind("[48 sprites deleted]\n", 0), 0u) << out;
}

} // namespace
