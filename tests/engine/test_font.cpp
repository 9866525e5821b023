// Fonts: measuring the marker row, cutting letters, and the three text calls read back from the render
// target. Every test builds its own font picture; letter i is a solid block whose blue byte is 10 + i.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_fixture.h"

using namespace imagetest;

namespace
{

const uint32_t MARKER = 0xFFFFFFFF, KEY = 0xFFFF00FF;

uint32_t LetterColour(int i) { return 0xFF204000u | (uint32_t)(10 + i); }

// A font picture of letter 0 (one column) and letters 1 ... of the given widths, height rows of letters
// below the marker row; markers stand above the first column of letters 2 onwards.
std::vector<uint8_t> FontTga(const std::vector<int> &widths, int height)
{
    std::vector<int> owner(1, 0);
    for (size_t i = 0; i < widths.size(); i++)
        owner.insert(owner.end(), widths[i], (int)i + 1);
    int w = (int)owner.size();
    std::vector<uint32_t> px((size_t)w * (height + 1));
    for (int x = 0; x < w; x++) {
        bool marker = owner[x] >= 2 && owner[x - 1] != owner[x];
        px[x] = marker ? MARKER : KEY;
        for (int y = 1; y <= height; y++)
            px[(size_t)y * w + x] = LetterColour(owner[x]);
    }
    return tga32(w, height + 1, px);
}

// 96 letters, widths 2 ... 5.
std::vector<int> FullWidths()
{
    std::vector<int> widths;
    for (int i = 1; i < 96; i++)
        widths.push_back(2 + i % 4);
    return widths;
}

struct Segment {
    int letter, x, width;
    bool operator==(const Segment &o) const { return letter == o.letter && x == o.x && width == o.width; }
};

std::ostream &operator<<(std::ostream &os, const Segment &s)
{
    return os << "{" << s.letter << " at " << s.x << " w " << s.width << "}";
}

// The runs of letter colours along row y of the target.
std::vector<Segment> Segments(const Picture &p, int y)
{
    std::vector<Segment> out;
    for (int x = 0; x < p.width; x++) {
        uint32_t c = p.at(x, y);
        if (c == 0)
            continue;
        int letter = (int)(c & 0xFF) - 10;
        if (!out.empty() && out.back().letter == letter && out.back().x + out.back().width == x) {
            out.back().width++;
        } else {
            out.push_back({letter, x, 1});
        }
    }
    return out;
}

// Where ZEB_DrawText puts each letter of text from pen x: one segment per drawn letter.
std::vector<Segment> Layout(const s_font &f, const std::string &text, int pen, bool spacedspace)
{
    std::vector<Segment> out;
    for (unsigned char c : text) {
        int i = c - 31;
        if (i < 0 || i > 93 || i >= f.numletters)
            continue;
        if (i >= 1 && f.widths[i] > 0)
            out.push_back({i, pen, f.widths[i]});
        pen += f.widths[i] + ((i != 1 || spacedspace) ? f.spacing : 0);
    }
    return out;
}

class FontTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        printed([] { ZEB_FlushGraphics(); });
        clearTarget();
    }
    void TearDown() override
    {
        printed([] { ZEB_FlushGraphics(); });
    }
    std::string load(const std::string &name, const std::vector<uint8_t> &file, s_font *font)
    {
        writeFile(name, file);
        std::string n = name;
        return printed([&] { ZEB_InitFont(&n[0], font); });
    }
    s_font font = {}, other = {};
};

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

TEST_F(FontTest, DrawTextAdvancesByWidthAndSpacing)
{
    load("full.tga", FontTga(FullWidths(), 6), &font);
    ASSERT_EQ(font.numletters, 96);
    ZEB_SetFontSpacing(2, &font);
    ZEB_DrawText(100, 50, font, "%d", 42);
    Picture p = readTarget();
    int w4 = font.widths['4' - 31];
    EXPECT_EQ(Segments(p, 52),
              (std::vector<Segment>{{'4' - 31, 100, w4}, {'2' - 31, 100 + w4 + 2, font.widths['2' - 31]}}));
    EXPECT_EQ(p.at(100, 49), 0u); // top edge at y
    EXPECT_NE(p.at(100, 55), 0u);
    EXPECT_EQ(p.at(100, 56), 0u);
}

TEST_F(FontTest, SpaceSpacingDiffersBetweenTheCalls)
{
    load("full.tga", FontTga(FullWidths(), 6), &font);
    ZEB_SetFontSpacing(3, &font);
    const std::string text = "A B";
    int measure = font_textwidth(&font, text.c_str());
    int wa = font.widths['A' - 31], wsp = font.widths[1], wb = font.widths['B' - 31];
    EXPECT_EQ(measure, wa + wsp + wb + 9);

    ZEB_DrawCenteredText(50, font, "%s", text.c_str());
    int start = 960 - (measure >> 1);
    std::vector<Segment> centred = Segments(readTarget(), 52);
    EXPECT_EQ(centred, Layout(font, text, start, false));
    // The pen after B (its spacing included) ends 3 pixels short of the measure: the space got none.
    EXPECT_EQ(centred.back().x + wb + 3 - start, measure - 3);

    clearTarget();
    ZEB_DrawCenteredTextXW(100, 50, 400, font, "%s", text.c_str());
    start = 100 + (200 - (measure >> 1));
    std::vector<Segment> span = Segments(readTarget(), 52);
    EXPECT_EQ(span, Layout(font, text, start, true));
    EXPECT_EQ(span.back().x + wb + 3 - start, measure); // as wide as measured
}

TEST_F(FontTest, CentringOnTheTargetStartsAt910For101Pixels)
{
    load("marker.tga", FontTga({9, 10, 10, 70}, 4), &font);
    ZEB_SetFontSpacing(31, &font);
    ASSERT_EQ(font_textwidth(&font, "#"), 101);
    ZEB_DrawCenteredText(300, font, "#");
    EXPECT_EQ(Segments(readTarget(), 301), (std::vector<Segment>{{4, 910, 70}}));
}

TEST_F(FontTest, SkippedCodesAreNeitherDrawnNorMeasured)
{
    load("full.tga", FontTga(FullWidths(), 6), &font);
    ZEB_SetFontSpacing(1, &font);
    struct Case {
        const char *text, *same;
    };
    const Case cases[] = {{"YOU\nWRECKED", "YOUWRECKED"}, {"A}~B", "AB"}, {"A\x7f\xe9\tB", "AB"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.same);
        EXPECT_EQ(font_textwidth(&font, c.text), font_textwidth(&font, c.same));
        clearTarget();
        ZEB_DrawText(10, 10, font, "%s", c.text);
        std::vector<Segment> got = Segments(readTarget(), 12);
        EXPECT_EQ(got, Layout(font, c.same, 10, false));
        EXPECT_EQ(got.size(), strlen(c.same));
    }
}

TEST_F(FontTest, LongTextDrawsItsFirst255Characters)
{
    load("full.tga", FontTga(FullWidths(), 6), &font);
    std::string text;
    for (int k = 0; k < 300; k++)
        text += (char)('!' + k % 3);
    ZEB_DrawText(0, 10, font, "%s", text.c_str());
    std::vector<Segment> got = Segments(readTarget(), 12);
    EXPECT_EQ(got, Layout(font, text.substr(0, 255), 0, false));
    EXPECT_EQ(got.size(), 255u);
}

TEST_F(FontTest, LettersBeyondTheFontDrawAndAdvanceNothing)
{
    load("marker.tga", FontTga({9, 10, 10, 70}, 4), &font);
    EXPECT_EQ(font_textwidth(&font, "#$%!"), 70 + 10);
    ZEB_DrawText(0, 10, font, "#$%%!");
    EXPECT_EQ(Segments(readTarget(), 11), (std::vector<Segment>{{4, 0, 70}, {2, 70, 10}}));
}

TEST_F(FontTest, FailedPictureGivesAFontThatDrawsNothing)
{
    std::string n = "nofont.tga";
    std::string out = printed([&] { ZEB_InitFont(&n[0], &font); });
    EXPECT_NE(out.find("- ERROR: Image nofont.tga not loaded.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("numletters: 0\nadd fontbmp, num.fonts: 1\n"), std::string::npos) << out;
    EXPECT_EQ(font.numletters, 0);
    ZEB_DrawText(10, 10, font, "HELLO");
    ZEB_DrawCenteredText(10, font, "HELLO");
    EXPECT_EQ(font_textwidth(&font, "HELLO"), 0);
    Picture p = readTarget();
    for (uint32_t c : p.pixels)
        ASSERT_EQ(c & 0xFFFFFF, 0u);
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
