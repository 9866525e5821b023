// Fonts: the three text calls drawn into the render target and read back. Every test builds its own font
// picture (font_fixture.h).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "font_fixture.h"

using namespace imagetest;

namespace
{

// The drawing tests start on a cleared render target.
class FontTest : public FontFixture {
  protected:
    void SetUp() override
    {
        // An override replaces the base set-up, so the fixture's own has to be called here.
        FontFixture::SetUp();
        clearTarget();
    }
};

// The runs of letter colours along row y of the target.
std::vector<Segment> Segments(const Picture &p, int y)
{
    std::vector<Segment> out;
    for (int x = 0; x < p.width; x++) {
        uint32_t c = p.at(x, y);
        // A zero pixel is background, so the gaps left by letter spacing end a run.
        if (c == 0)
            continue;
        // The low byte of a letter's colour is its index plus 10: 44 gives index 34, the letter
        // 'A'.
        int letter = (int)(c & 0xFF) - 10;
        // Equal letters that touch would merge into one run, so texts drawn without spacing must
        // not repeat a letter side by side.
        if (!out.empty() && out.back().letter == letter && out.back().x + out.back().width == x) {
            out.back().width++;
        } else {
            out.push_back({letter, x, 1});
        }
    }
    return out;
}

TEST_F(FontTest, DrawTextAdvancesByWidthAndSpacing)
{
    load("full.tga", FontTga(FullWidths(), 6), &font);
    ASSERT_EQ(font.numletters, 96);
    ZEB_SetFontSpacing(2, &font);
    ZEB_DrawText(100, 50, font, "%d", 42);
    Picture p = readTarget();
    // A letter's index is its character code minus 31: '4' (52) is 21 and '2' (50) is 19.
    int w4 = font.widths['4' - 31];
    EXPECT_EQ(Segments(p, 52),
              (std::vector<Segment>{{'4' - 31, 100, w4}, {'2' - 31, 100 + w4 + 2, font.widths['2' - 31]}}));
    EXPECT_EQ(p.at(100, 49), 0u); // top edge at y
    EXPECT_NE(p.at(100, 55), 0u);
    // Six rows from y 50 end at 55, so 56 is the first row below the letters.
    EXPECT_EQ(p.at(100, 56), 0u);
}

TEST_F(FontTest, SpaceSpacingDiffersBetweenTheCalls)
{
    load("full.tga", FontTga(FullWidths(), 6), &font);
    ZEB_SetFontSpacing(3, &font);
    const std::string text = "A B";
    int measure = font_textwidth(&font, text.c_str());
    int wa = font.widths['A' - 31], wsp = font.widths[1], wb = font.widths['B' - 31];
    // The measure counts spacing after every letter, the last included: 3 letters times 3 is 9, so
    // 4 + 3 + 5 + 9 = 21.
    EXPECT_EQ(measure, wa + wsp + wb + 9);

    ZEB_DrawCenteredText(50, font, "%s", text.c_str());
    // Half of 21 is cut to 10, so the pen starts at 950.
    int start = 960 - (measure >> 1);
    std::vector<Segment> centred = Segments(readTarget(), 52);
    // The last argument of Layout says whether the space gets spacing. Without it the space at 957
    // is followed by B at 960.
    EXPECT_EQ(centred, Layout(font, text, start, false));
    // The pen after B (its spacing included) ends 3 pixels short of the measure: the space got none.
    EXPECT_EQ(centred.back().x + wb + 3 - start, measure - 3);

    clearTarget();
    ZEB_DrawCenteredTextXW(100, 50, 400, font, "%s", text.c_str());
    // 200 is half the span of 400, which gives 100 + 190 = 290; here B stands at 303, as the space
    // is spaced too.
    start = 100 + (200 - (measure >> 1));
    std::vector<Segment> span = Segments(readTarget(), 52);
    EXPECT_EQ(span, Layout(font, text, start, true));
    EXPECT_EQ(span.back().x + wb + 3 - start, measure); // as wide as measured
}

TEST_F(FontTest, CentringOnTheTargetStartsAt910For101Pixels)
{
    load("marker.tga", FontTga({9, 10, 10, 70}, 4), &font);
    ZEB_SetFontSpacing(31, &font);
    // 70 wide plus 31 spacing makes an odd measure; its half is cut to 50, so the start is 910.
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
    // '}' and '~' have indices 94 and 95, inside the 96 letters of this font, and are skipped all
    // the same.
    const Case cases[] = {{"YOU\nWRECKED", "YOUWRECKED"}, {"A}~B", "AB"}, {"A\x7f\xe9\tB", "AB"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.same);
        EXPECT_EQ(font_textwidth(&font, c.text), font_textwidth(&font, c.same));
        clearTarget();
        ZEB_DrawText(10, 10, font, "%s", c.text);
        std::vector<Segment> got = Segments(readTarget(), 12);
        EXPECT_EQ(got, Layout(font, c.same, 10, false));
        // Spacing 1 keeps neighbouring letters apart, so there is one run per character.
        EXPECT_EQ(got.size(), strlen(c.same));
    }
}

// Lines that fit in the room stand one under the other, each centred; otherwise each break is a space and
// the text is the one line ZEB_DrawCenteredText draws of the same words.
TEST_F(FontTest, CentredLinesBreakWhereTheyFitElseTheBreakIsASpace)
{
    load("full.tga", FontTga(FullWidths(), 6), &font);
    ZEB_SetFontSpacing(1, &font);
    auto start = [&](const char *line) { return 960 - (font_textwidth(&font, line) >> 1); };
    const char *lines[] = {"AB", "C", "DEF!"};
    // Three lines of height 6 need exactly 18 rows, the smallest room that still stacks them.
    ZEB_DrawCenteredLines(50, 18, font, "AB\nC\nDEF!");
    Picture stacked = readTarget();
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(lines[k]);
        // Row 52 + 6k cuts through line k, which covers rows 50 + 6k to 55 + 6k.
        EXPECT_EQ(Segments(stacked, 52 + 6 * k), Layout(font, lines[k], start(lines[k]), false));
    }

    const struct {
        const char *text, *line;
        // A room of 17 is one row too few for three lines; text without a break draws the same at
        // room 0 and 600.
        int room;
    } cases[] = {
        {"AB\nC\nDEF!", "AB C DEF!", 17}, {"AB\nC", "AB C", 0}, {"AB C", "AB C", 0}, {"AB", "AB", 600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        clearTarget();
        ZEB_DrawCenteredText(50, font, "%s", c.line);
        Picture expected = readTarget();
        clearTarget();
        ZEB_DrawCenteredLines(50, c.room, font, c.text);
        Picture got = readTarget();
        EXPECT_EQ(Segments(got, 52), Layout(font, c.line, start(c.line), false));
        // Rows 0 to 69 include those where a second and third line would stand (56 to 67), so a
        // stray stacked line would show.
        for (int y = 0; y < 70; y++)
            ASSERT_EQ(Segments(got, y), Segments(expected, y)) << "row " << y;
    }
}

TEST_F(FontTest, LongTextDrawsItsFirst255Characters)
{
    load("full.tga", FontTga(FullWidths(), 6), &font);
    std::string text;
    // Cycling through three letters keeps neighbours different, so they stay separate runs at
    // spacing 0.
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
    // Five letters end at index 4, which is '#'; '$' and '%' would be 5 and 6 and add no width.
    EXPECT_EQ(font_textwidth(&font, "#$%!"), 70 + 10);
    // The text is itself the format here, so the percent sign is doubled to print once.
    ZEB_DrawText(0, 10, font, "#$%%!");
    EXPECT_EQ(Segments(readTarget(), 11), (std::vector<Segment>{{4, 0, 70}, {2, 70, 10}}));
}

TEST_F(FontTest, FailedPictureGivesAFontThatDrawsNothing)
{
    std::string n = "nofont.tga";
    std::string out = printed([&] { ZEB_InitFont(&n[0], &font); });
    EXPECT_NE(out.find("- ERROR: Image nofont.tga not loaded.\n"), std::string::npos) << out;
    // A font whose picture failed still takes a place in the font list.
    EXPECT_NE(out.find("numletters: 0\nadd fontbmp, num.fonts: 1\n"), std::string::npos) << out;
    EXPECT_EQ(font.numletters, 0);
    ZEB_DrawText(10, 10, font, "HELLO");
    ZEB_DrawCenteredText(10, font, "HELLO");
    EXPECT_EQ(font_textwidth(&font, "HELLO"), 0);
    Picture p = readTarget();
    // Only the colour channels are compared; alpha is masked off.
    for (uint32_t c : p.pixels)
        ASSERT_EQ(c & 0xFFFFFF, 0u);
}

} // namespace
