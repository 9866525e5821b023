// Tests of the asset generator: the files it writes (sizes, TGA and WAV headers, the transparency key,
// font marker rows, the loop of the theme), golden hashes over pictures made from code alone, the map
// reader, and that the city pictures line up with the tiles pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bitmap_tga_local.h"
#include "kazgen.h"

namespace
{

// ---- an independent reader for the TGA variant the generator writes (types 2 and 10, 32 bits) ----

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> px; // 0xAARRGGBB
    uint32_t at(int x, int y) const { return px[size_t(y) * width + x]; }
};

std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

unsigned U16(const std::vector<uint8_t> &b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t> &b, size_t at)
{
    return U16(b, at) | (uint32_t(U16(b, at + 2)) << 16);
}

// Decodes, or says why not.
std::string DecodeTga(const std::vector<uint8_t> &b, Picture &p)
{
    if (b.size() < 18)
        return "shorter than a header";
    if (b[1] != 0 || (b[2] != 2 && b[2] != 10) || b[16] != 32 || (b[17] & 0x30) != 0x20)
        return "not a 32-bit true-colour top-left TGA";
    p.width = int(U16(b, 12));
    p.height = int(U16(b, 14));
    p.px.clear();
    size_t pos = 18 + b[0], need = size_t(p.width) * p.height;
    auto pixel = [&](uint32_t &c) {
        if (pos + 4 > b.size())
            return false;
        c = uint32_t(b[pos + 2]) << 16 | uint32_t(b[pos + 1]) << 8 | b[pos] | uint32_t(b[pos + 3]) << 24;
        pos += 4;
        return true;
    };
    while (p.px.size() < need) {
        uint32_t c;
        if (b[2] == 2) {
            if (!pixel(c))
                return "truncated";
            p.px.push_back(c);
            continue;
        }
        if (pos >= b.size())
            return "truncated";
        unsigned h = b[pos++], n = (h & 0x7F) + 1;
        for (unsigned i = 0; i < n; i++) {
            if ((h & 0x80) == 0 || i == 0)
                if (!pixel(c))
                    return "truncated";
            p.px.push_back(c);
        }
        if (p.px.size() > need)
            return "a packet runs past the last pixel";
    }
    return pos == b.size() ? "" : "bytes after the pixels";
}

// The game's transparency key: red above 240, green below 16, blue above 240.
bool Keyed(uint32_t c) { return ((c >> 16) & 0xFF) > 240 && ((c >> 8) & 0xFF) < 16 && (c & 0xFF) > 240; }

uint64_t Fnv1a(const std::vector<uint8_t> &bytes, uint64_t h = 1469598103934665603ull)
{
    for (uint8_t v : bytes)
        h = (h ^ v) * 1099511628211ull;
    return h;
}

// ---- the generated small set, written once into a temporary directory ----

enum Kind { OPAQUE, KEYED, FONT };

struct Expected {
    const char *name;
    int width, height; // width 0: any (fonts)
    Kind kind;
};

const Expected kSmallFiles[] = {
    {"black.tga", 1920, 1200, OPAQUE},
    {"title.tga", 1920, 1200, OPAQUE},
    {"crash.tga", 1920, 1200, OPAQUE},
    {"watercrash.tga", 1920, 1200, OPAQUE},
    {"finish.tga", 1920, 1200, OPAQUE},
    {"logo.tga", 1120, 600, KEYED},
    {"characters.tga", 798, 618, KEYED},
    {"cartop1.tga", 32, 32, KEYED},
    {"cartop2.tga", 32, 32, KEYED},
    {"cartop2des.tga", 32, 32, KEYED},
    {"bullet.tga", 6, 12, KEYED},
    {"dotr.tga", 10, 10, KEYED},
    {"dotg.tga", 10, 10, KEYED},
    {"halored.tga", 48, 48, KEYED},
    {"halogreen.tga", 48, 48, KEYED},
    {"buildingred.tga", 480, 240, KEYED},
    {"level1building50.tga", 480, 240, OPAQUE},
    {"level1building100.tga", 480, 240, OPAQUE},
    {"arrow.tga", 220, 216, KEYED},
    {"kmteller.tga", 300, 300, KEYED},
    {"teller.tga", 300, 300, KEYED},
    {"livesbalkgreen.tga", 200, 25, OPAQUE},
    {"livesbalkred.tga", 200, 25, OPAQUE},
    {"missiondialog.tga", 1200, 80, OPAQUE},
    {"font_heat.tga", 0, 20, FONT},
    {"menu_kaz.tga", 0, 41, FONT},
    {"font_kaz.tga", 0, 43, FONT},
};

class GeneratedFiles : public ::testing::Test {
  protected:
    static std::string dir;

    static void SetUpTestSuite()
    {
        dir = (std::filesystem::temp_directory_path() / ("kazgen_test_" + std::to_string(getpid()))).string();
        std::string command = std::string(ZEB_BINARY_DIR) + "/tools/kazgen " + dir + " --small";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }

    static Picture Load(const std::string &name)
    {
        Picture p;
        std::string why = DecodeTga(ReadFile(dir + "/" + name), p);
        EXPECT_EQ(why, "") << name;
        return p;
    }
};

std::string GeneratedFiles::dir;

TEST_F(GeneratedFiles, EveryPictureHasItsSizeAndKey)
{
    for (const Expected &e : kSmallFiles) {
        SCOPED_TRACE(e.name);
        Picture p = Load(e.name);
        if (e.width) {
            EXPECT_EQ(p.width, e.width);
        }
        EXPECT_EQ(p.height, e.height);
        size_t key = 0, near_key = 0;
        for (uint32_t c : p.px) {
            key += c == KG_MAGENTA;
            near_key += Keyed(c) && c != KG_MAGENTA;
        }
        EXPECT_EQ(near_key, 0u) << "colours the loader would key out by accident";
        if (e.kind == OPAQUE) {
            EXPECT_EQ(key, 0u);
        } else {
            EXPECT_TRUE(key > 0 && key < p.px.size());
        }
    }
}

// The game's own decoder sees the same pixels, magenta keyed out, red and blue in memory order.
TEST_F(GeneratedFiles, TheEngineDecoderReadsEveryPictureAsWritten)
{
    for (const Expected &e : kSmallFiles) {
        SCOPED_TRACE(e.name);
        std::vector<uint8_t> bytes = ReadFile(dir + "/" + e.name);
        Picture p = Load(e.name);
        s_tgaheader header;
        ASSERT_EQ(tga_readheader(bytes.data(), bytes.size(), &header), 1);
        ASSERT_EQ(header.width, p.width);
        ASSERT_EQ(header.height, p.height);
        std::vector<uint32_t> pixels(p.px.size());
        tga_decode(bytes.data(), bytes.size(), &header, pixels.data());
        size_t differ = 0;
        for (size_t i = 0; i < pixels.size(); i++) {
            uint32_t c = p.px[i] == KG_MAGENTA ? 0 : p.px[i];
            uint32_t word = (c & 0xFF00FF00u) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16);
            differ += pixels[i] != word;
        }
        EXPECT_EQ(differ, 0u);
    }
}

TEST_F(GeneratedFiles, BlackIsBlack)
{
    Picture p = Load("black.tga");
    for (uint32_t c : p.px)
        ASSERT_EQ(c, 0xFF000000u);
}

// The engine's measuring of a font picture: a marker is any opaque pixel of the top row.
std::vector<int> LetterWidths(const Picture &p)
{
    std::vector<int> widths{1};
    int last = 1;
    for (int x = 0; x < p.width; x++)
        if (p.at(x, 0) != KG_MAGENTA) {
            widths.push_back(x - last);
            last = x;
        }
    widths.push_back(p.width - last);
    return widths;
}

TEST_F(GeneratedFiles, FontsGiveNinetySixLettersThatTileThePicture)
{
    for (const char *name : {"font_heat.tga", "menu_kaz.tga", "font_kaz.tga"}) {
        SCOPED_TRACE(name);
        Picture p = Load(name);
        std::vector<int> widths = LetterWidths(p);
        ASSERT_EQ(widths.size(), 96u) << "letters for the codes 31 to 126";
        int sum = 0, x = 0;
        for (size_t i = 0; i < widths.size(); i++) {
            EXPECT_GT(widths[i], 0);
            EXPECT_LT(widths[i], 256) << "advance widths are bytes";
            bool ink = false;
            for (int y = 1; y < p.height; y++)
                for (int i2 = x; i2 < x + widths[i]; i2++)
                    ink |= p.at(i2, y) != KG_MAGENTA;
            EXPECT_EQ(ink, i >= 2) << "letter " << i << ": only letters from '!' on have ink";
            x += widths[i];
            sum += widths[i];
        }
        EXPECT_EQ(sum, p.width);
    }
}

TEST_F(GeneratedFiles, ThemeIsCanonicalStereoPcmThatLoops)
{
    std::vector<uint8_t> b = ReadFile(dir + "/kaztheme.wav");
    ASSERT_GT(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1u);
    EXPECT_EQ(U16(b, 22), 2u);
    EXPECT_EQ(U32(b, 24), 44100u);
    EXPECT_EQ(U32(b, 28), 44100u * 4);
    EXPECT_EQ(U16(b, 32), 4u);
    EXPECT_EQ(U16(b, 34), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    ASSERT_EQ(U32(b, 40), b.size() - 44);
    double seconds = (b.size() - 44) / (44100.0 * 4);
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 40.0);
    // The step from the last frame back to the first is no larger than the steps inside the tune.
    size_t frames = (b.size() - 44) / 4;
    auto sample = [&](size_t frame, int ch) { return int(int16_t(U16(b, 44 + frame * 4 + ch * 2))); };
    int peak = 0, step = 0;
    for (size_t f = 1; f < frames; f++)
        for (int ch = 0; ch < 2; ch++) {
            peak = std::max(peak, std::abs(sample(f, ch)));
            step = std::max(step, std::abs(sample(f, ch) - sample(f - 1, ch)));
        }
    for (int ch = 0; ch < 2; ch++)
        EXPECT_LE(std::abs(sample(0, ch) - sample(frames - 1, ch)), step);
    EXPECT_GT(peak, 8000) << "audible";
    EXPECT_LT(peak, 32767) << "not clipped";
}

// Pictures drawn from code alone (no font rasteriser): a change to any of them must be deliberate.
TEST_F(GeneratedFiles, GoldenHashOfCodeDrawnSprites)
{
    uint64_t h = 1469598103934665603ull;
    for (const char *name : {"cartop1.tga", "cartop2.tga", "cartop2des.tga", "bullet.tga", "halogreen.tga",
                             "arrow.tga", "teller.tga", "dotr.tga"})
        h = Fnv1a(ReadFile(dir + "/" + name), h);
    EXPECT_EQ(h, 0x5573cd5430eac2c9ull) << std::hex << h;
}

// ---- the pictures against the screens that draw them ----

// The ink of a text as the engine's ZEB_DrawText lays it out: letter i of the font at the pen, the pen moved
// on by its width; frame pixels, inclusive.
struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
};

Box TextInk(const Picture &font, int x, int y, const std::string &text)
{
    std::vector<int> widths = LetterWidths(font), first(widths.size(), 0);
    for (size_t i = 1; i < widths.size(); i++)
        first[i] = first[i - 1] + widths[i - 1];
    Box b;
    int pen = x;
    for (unsigned char ch : text) {
        int i = ch - 31;
        for (int cx = 0; cx < widths[i]; cx++)
            for (int row = 1; row < font.height; row++)
                if (font.at(first[i] + cx, row) != KG_MAGENTA) {
                    b.x0 = std::min(b.x0, pen + cx);
                    b.x1 = std::max(b.x1, pen + cx);
                    b.y0 = std::min(b.y0, y + row - 1);
                    b.y1 = std::max(b.y1, y + row - 1);
                }
        pen += widths[i];
    }
    return b;
}

// A menu entry and the underline drawn under it when it is chosen, as the title screen and the pause menu
// draw them.
struct Underlined {
    const char *font;
    int x, y;
    const char *text, *underline;
};

const Underlined kTitleEntries[] = {
    {"font_kaz.tga", 1250, 530, "START       NEW       GAME", "---------------------"},
    {"font_kaz.tga", 1250, 610, "LOAD       GAME", "-------------"},
    {"font_kaz.tga", 1250, 690, "GAME       SETTINGS", "-------------------"},
    {"font_kaz.tga", 1250, 770, "EXIT       GAME", "-------------"},
};

const Underlined kMenuEntries[] = {
    {"menu_kaz.tga", 200, 50, "MAP", "-----"},
    {"menu_kaz.tga", 400, 50, "MISSION INFORMATION", "--------------------------"},
    {"menu_kaz.tga", 1100, 50, "SAVE GAME", "------------"},
    {"menu_kaz.tga", 1500, 50, "EXIT", "-----"},
    {"menu_kaz.tga", 1000, 400, "HD", "---"},
    {"menu_kaz.tga", 1150, 400, "SD", "---"},
};

// Seven spaces part the words of a title entry: together they stay narrower than one letter of the entry.
TEST_F(GeneratedFiles, TheLargeFontsSpaceKeepsAnEntryTogether)
{
    Picture font = Load("font_kaz.tga");
    std::vector<int> widths = LetterWidths(font);
    for (const Underlined &e : kTitleEntries) {
        SCOPED_TRACE(e.text);
        int letters = 0, width = 0;
        for (const char *c = e.text; *c; c++)
            if (*c != ' ') {
                letters++;
                width += widths[*c - 31];
            }
        EXPECT_LT(7 * widths[1], width / letters);
    }
}

TEST_F(GeneratedFiles, UnderlinesAreAsLongAsTheirEntriesAndClearOfThePanelBorder)
{
    std::vector<Underlined> all(std::begin(kTitleEntries), std::end(kTitleEntries));
    all.insert(all.end(), std::begin(kMenuEntries), std::end(kMenuEntries));
    const kg_rect &panel = KG_TITLE_PANEL;
    for (const Underlined &e : all) {
        SCOPED_TRACE(e.text);
        Picture font = Load(e.font);
        Box text = TextInk(font, e.x, e.y, e.text), line = TextInk(font, e.x, e.y + 30, e.underline);
        ASSERT_FALSE(text.empty() || line.empty());
        // An underline of dashes can only be as long as a whole number of dashes.
        int dash = LetterWidths(font)['-' - 31];
        EXPECT_LE(std::abs(line.x0 - text.x0), 4) << "starts with the entry";
        EXPECT_LE(std::abs(line.x1 - text.x1), dash) << "ends with the entry, within one dash";
        EXPECT_GT(line.y0, text.y1) << "below the letters";
        EXPECT_LT(line.y1 - line.y0, 10) << "one line";
    }
    Picture title = Load("title.tga");
    EXPECT_EQ(title.at(panel.x + panel.w / 2, panel.y + panel.h - 1), 0xFFFFB028u) << "the panel's border";
    for (const Underlined &e : kTitleEntries) {
        SCOPED_TRACE(e.text);
        Box line = TextInk(Load(e.font), e.x, e.y + 30, e.underline);
        EXPECT_GE(line.x0, panel.x + 12);
        EXPECT_LE(line.x1, panel.x + panel.w - 12);
        EXPECT_LE(line.y1, panel.y + panel.h - 12);
    }
}

// The game blacks out 200 x 150 pixels at (1400, 350) and writes the controls list into them; the title
// picture widens that box to the right, so the list stays inside black with a margin.
TEST_F(GeneratedFiles, TheControlsListStaysInsideItsBox)
{
    struct Line {
        int x, y;
        const char *text;
    } lines[] = {{1450, 370, "INGAME CONTROLS"},
                 {1420, 410, "CTRL = Schooting"},
                 {1420, 430, "ESC = menu"},
                 {1420, 450, "ENTER = select menu item"},
                 {1420, 470, "Right,Left,Up,Down = Driving"}};
    const kg_rect &box = KG_TITLE_CONTROLS;
    ASSERT_TRUE(box.x <= 1400 && box.y <= 350 && box.x + box.w >= 1600 && box.y + box.h >= 500);
    Picture title = Load("title.tga"), font = Load("font_heat.tga");
    for (int y = box.y; y < box.y + box.h; y++)
        for (int x = box.x; x < box.x + box.w; x++)
            ASSERT_EQ(title.at(x, y), 0xFF000000u) << x << ", " << y;
    for (const Line &l : lines) {
        SCOPED_TRACE(l.text);
        Box ink = TextInk(font, l.x, l.y, l.text);
        EXPECT_GE(ink.x0, box.x + 8);
        EXPECT_LE(ink.x1, box.x + box.w - 8);
        EXPECT_GE(ink.y0, box.y);
        EXPECT_LT(ink.y1, box.y + box.h);
    }
}

bool Overlap(const kg_rect &a, const kg_rect &b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Near-white pixels in a rectangle of a picture: the letters of a hint.
int WhiteInk(const Picture &p, const kg_rect &r)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++)
            n += ((p.at(x, y) >> 16) & 0xFF) > 200 && ((p.at(x, y) >> 8) & 0xFF) > 200 &&
                 (p.at(x, y) & 0xFF) > 200;
    return n;
}

// The screens that wait for ENTER say so in their pictures, where none of the game's drawing falls: the
// wreck, water and end screens draw a black panel of 1440 x 200 at (240, 900) and their texts inside it.
TEST_F(GeneratedFiles, EnterHintsStandClearOfWhatTheScreensDraw)
{
    const kg_rect panel = {240, 900, 1440, 200}, hint = KG_SCREEN_HINT;
    EXPECT_FALSE(Overlap(hint, panel));
    EXPECT_TRUE(hint.x >= 0 && hint.y >= 0 && hint.x + hint.w <= 1920 && hint.y + hint.h <= 1200);
    for (const char *name : {"crash.tga", "watercrash.tga", "finish.tga"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(WhiteInk(Load(name), hint), 200) << "the letters of ENTER / A";
    }
}

// The gamepad's buttons stand in a box of their own beside the controls box, inside the menu panel and above
// the first entry, each on the row of the key it stands for.
TEST_F(GeneratedFiles, GamepadButtonsStandBesideTheControlsBox)
{
    const kg_rect &pad = KG_TITLE_PAD, &panel = KG_TITLE_PANEL;
    EXPECT_FALSE(Overlap(pad, KG_TITLE_CONTROLS));
    EXPECT_GE(pad.x, panel.x + 12);
    EXPECT_GE(pad.y, panel.y + 12);
    Box first =
        TextInk(Load(kTitleEntries[0].font), kTitleEntries[0].x, kTitleEntries[0].y, kTitleEntries[0].text);
    EXPECT_LT(pad.y + pad.h, first.y0);
    EXPECT_GT(WhiteInk(Load("title.tga"), pad), 300);
}

// The intro's logo stops at x 1500 - 1100, y 0, the menu's first pass draws the title picture: every pixel
// of the logo is there in the title picture, so nothing moves.
TEST_F(GeneratedFiles, TheTitlePictureHoldsTheLogoWhereItsSlideEnds)
{
    Picture logo = Load("logo.tga"), title = Load("title.tga");
    ASSERT_EQ(KG_TITLE_LOGO_X, 1500 - 1100);
    ASSERT_EQ(KG_TITLE_LOGO_Y, 0);
    size_t opaque = 0, differ = 0, over_panel = 0;
    for (int y = 0; y < logo.height; y++)
        for (int x = 0; x < logo.width; x++) {
            if (logo.at(x, y) == KG_MAGENTA)
                continue;
            opaque++;
            differ += title.at(KG_TITLE_LOGO_X + x, KG_TITLE_LOGO_Y + y) != logo.at(x, y);
            over_panel += KG_TITLE_LOGO_X + x >= KG_TITLE_PANEL.x;
        }
    EXPECT_GT(opaque, 10000u);
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(over_panel, 0u) << "the logo stands left of the menu panel";
}

// Relative luminance of an sRGB colour.
double Luminance(uint32_t c)
{
    auto linear = [](int v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((c >> 16) & 0xFF) + 0.7152 * linear((c >> 8) & 0xFF) + 0.0722 * linear(c & 0xFF);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The mean luminance of a road tile amid road tiles of the project map, SD and HD.
double RoadLuminance(bool hd)
{
    kg_levelmap map;
    std::string error;
    EXPECT_TRUE(kg_load_levelmap(std::string(ZEB_SOURCE_DIR) + "/game/levelmap.txt", map, error)) << error;
    for (int r = 1; r < KG_MAP_ROWS - 1; r++)
        for (int c = 1; c < KG_MAP_COLUMNS - 1; c++) {
            bool amid = true;
            for (int j = -1; j <= 1; j++)
                for (int i = -1; i <= 1; i++)
                    amid &= map.at(c + i, r + j) == 3;
            if (!amid)
                continue;
            kg_canvas tile = kg_render_city_region(map, c * KG_TILE, r * KG_TILE, KG_TILE, KG_TILE, hd);
            double sum = 0;
            for (uint32_t p : tile.pixels)
                sum += Luminance(p);
            return sum / tile.pixels.size();
        }
    ADD_FAILURE() << "no road amid road";
    return 0;
}

// A driving and a wrecked enemy car: the inside is clearly lighter than the road, the rim darker.
TEST_F(GeneratedFiles, EnemyCarsStandOutFromTheRoad)
{
    for (bool hd : {false, true}) {
        double road = RoadLuminance(hd);
        for (const char *name : {"cartop2.tga", "cartop2des.tga"}) {
            SCOPED_TRACE(std::string(name) + (hd ? " on HD" : " on SD"));
            Picture car = Load(name);
            auto opaque = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < car.width && y < car.height && car.at(x, y) != KG_MAGENTA;
            };
            double inside = 0;
            int inner = 0, edge = 0, dark_edge = 0;
            for (int y = 0; y < car.height; y++)
                for (int x = 0; x < car.width; x++) {
                    if (!opaque(x, y))
                        continue;
                    double l = Luminance(car.at(x, y));
                    if (opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1)) {
                        inside += l;
                        inner++;
                    } else {
                        edge++;
                        dark_edge += l < road && Contrast(l, road) >= 1.5;
                    }
                }
            ASSERT_GT(inner, 0);
            inside /= inner;
            EXPECT_GT(inside, road);
            EXPECT_GE(Contrast(inside, road), 2.0) << "inside " << inside << ", road " << road;
            EXPECT_GE(dark_edge * 10, edge * 9) << dark_edge << " of " << edge << " edge pixels darker";
        }
    }
}

// ---- the map reader ----

std::string Rows(int rows, const std::string &row)
{
    std::string text;
    for (int r = 0; r < rows; r++)
        text += row + "\n";
    return text;
}

TEST(Levelmap, ReadsTheLegendAndSkipsComments)
{
    std::string first = ".~=#oabT01234567" + std::string(300 - 16, '.');
    std::string text = "// a comment\n" + first + "\r\n" + Rows(149, std::string(300, '~'));
    kg_levelmap map;
    std::string error;
    ASSERT_TRUE(kg_parse_levelmap(text, map, error)) << error;
    const int want[] = {1, 2, 3, 4, 5, 10, 11, 12, 20, 21, 22, 23, 24, 25, 26, 27};
    for (int c = 0; c < 16; c++)
        EXPECT_EQ(map.at(c, 0), want[c]) << c;
    EXPECT_EQ(map.at(299, 149), 2);
    EXPECT_EQ(map.at(-1, 0), 2);
    EXPECT_EQ(map.at(0, 150), 2);
}

TEST(Levelmap, RefusesBadMapsWithOneLine)
{
    struct Case {
        std::string text, error;
    } cases[] = {
        {Rows(149, std::string(300, '.')), "149 map rows, 150 expected"},
        {Rows(151, std::string(300, '.')), "line 151: more than 150 map rows"},
        {Rows(1, std::string(299, '.')) + Rows(149, std::string(300, '.')),
         "line 1: 299 characters, 300 expected"},
        {Rows(1, std::string(299, '.') + "x") + Rows(149, std::string(300, '.')),
         "line 1, column 299: 'x' is not in the legend"},
        {"", "0 map rows, 150 expected"},
    };
    for (const Case &c : cases) {
        kg_levelmap map;
        std::string error;
        EXPECT_FALSE(kg_parse_levelmap(c.text, map, error));
        EXPECT_EQ(error, c.error);
    }
}

// ---- the city pictures line up with the tiles ----

// A small town in the top-left corner: every kind of tile, the target block at its fixed place.
kg_levelmap TestTown()
{
    std::vector<std::string> rows(KG_MAP_ROWS, std::string(KG_MAP_COLUMNS, '~'));
    auto fill = [&](int c0, int r0, int c1, int r1, char ch) {
        for (int r = r0; r <= r1; r++)
            for (int c = c0; c <= c1; c++)
                rows[r][c] = ch;
    };
    fill(0, 0, 24, 16, '.');
    fill(0, 2, 24, 3, '=');
    fill(2, 0, 3, 16, '=');
    fill(16, 0, 18, 16, '=');
    fill(5, 5, 14, 9, 'T');
    fill(20, 6, 23, 9, '#');
    fill(5, 12, 7, 14, 'o');
    fill(10, 12, 11, 12, 'a');
    fill(17, 12, 17, 12, '3');
    fill(16, 17, 18, 19, '='); // a bridge over the water
    std::string text;
    for (const std::string &r : rows)
        text += r + "\n";
    kg_levelmap map;
    std::string error;
    EXPECT_TRUE(kg_parse_levelmap(text, map, error)) << error;
    return map;
}

int R(uint32_t c) { return (c >> 16) & 0xFF; }
int G(uint32_t c) { return (c >> 8) & 0xFF; }
int B(uint32_t c) { return c & 0xFF; }

// Whether a pixel has the colour family of its tile kind, whatever the detail on it.
bool Fits(int tile, uint32_t c)
{
    int spread = std::max({R(c), G(c), B(c)}) - std::min({R(c), G(c), B(c)});
    switch (tile) {
    case 1: return (G(c) > R(c) && G(c) > B(c)) || (R(c) > G(c) && G(c) > B(c) && B(c) > 100); // grass, sand
    case 2: return B(c) > R(c);
    case 3:
    case 23: return spread <= 32;
    case 4: return !(G(c) > R(c) + 8 && G(c) > B(c) + 8);
    case 5: return !(G(c) > R(c) + 8 && G(c) > B(c) + 8);
    default: return true;
    }
}

TEST(CityPictures, EveryPixelHasTheLookOfItsTile)
{
    kg_levelmap map = TestTown();
    for (bool hd : {false, true}) {
        SCOPED_TRACE(hd ? "HD" : "SD");
        kg_canvas c = kg_render_city_region(map, 0, 0, 26 * KG_TILE, 21 * KG_TILE, hd);
        int wrong = 0;
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                int tile = map.at(x / KG_TILE, y / KG_TILE);
                if (!Fits(tile, c.pixels[size_t(y) * c.width + x]) && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") does not look like tile " << tile;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(CityPictures, TargetBuildingAndMissionPlaceFillTheirTilesExactly)
{
    kg_levelmap map = TestTown();
    kg_canvas c = kg_render_city_region(map, 0, 0, 26 * KG_TILE, 21 * KG_TILE, false);
    auto px = [&](int x, int y) { return c.pixels[size_t(y) * c.width + x]; };
    // The motel's red rim runs along the first and last pixels of its 10 × 5 tiles, the grass just outside.
    for (int x = 240; x < 720; x++) {
        EXPECT_GT(R(px(x, 240)), 2 * G(px(x, 240))) << x;
        EXPECT_GT(R(px(x, 479)), 2 * G(px(x, 479))) << x;
        EXPECT_TRUE(Fits(1, px(x, 239)) && Fits(1, px(x, 480))) << x;
    }
    for (int y = 240; y < 480; y++) {
        EXPECT_GT(R(px(240, y)), 2 * G(px(240, y))) << y;
        EXPECT_GT(R(px(719, y)), 2 * G(px(719, y))) << y;
    }
    // The mission place's yellow rim starts at the first pixel of its two tiles.
    for (int x = 480; x < 576; x++) {
        uint32_t p = px(x, 576);
        EXPECT_TRUE(R(p) > 200 && G(p) > 150 && B(p) < 100) << x;
    }
}

// The two halves are drawn separately; across the edge at x 7200 they continue without a seam.
TEST(CityPictures, HalvesMeetWithoutASeam)
{
    kg_levelmap map;
    std::string error;
    ASSERT_TRUE(kg_load_levelmap(std::string(ZEB_SOURCE_DIR) + "/game/levelmap.txt", map, error)) << error;
    for (bool hd : {false, true}) {
        kg_canvas whole = kg_render_city_region(map, 7100, 2000, 200, 600, hd);
        kg_canvas left = kg_render_city_region(map, 7100, 2000, 100, 600, hd);
        kg_canvas right = kg_render_city_region(map, 7200, 2000, 100, 600, hd);
        int differ = 0;
        for (int y = 2000; y < 2600; y++)
            for (int x = 7100; x < 7300; x++)
                differ += kg_get(whole, x, y) != kg_get(x < 7200 ? left : right, x, y);
        EXPECT_EQ(differ, 0) << (hd ? "HD" : "SD");
    }
}

TEST(CityPictures, MinimapShowsTheWorldAtOneTenth)
{
    kg_levelmap map = TestTown();
    kg_canvas m = kg_render_minimap(map);
    ASSERT_EQ(m.width, 1440);
    ASSERT_EQ(m.height, 720);
    auto tile_pixel = [&](int c, int r) {
        return m.pixels[size_t(r * 48 / 10 + 2) * 1440 + c * 48 / 10 + 2];
    };
    EXPECT_TRUE(Fits(2, tile_pixel(100, 100)));
    EXPECT_TRUE(Fits(1, tile_pixel(8, 0)));
    EXPECT_GT(R(tile_pixel(8, 7)), 2 * G(tile_pixel(8, 7))) << "target building in red";
}

TEST(CityPictures, TheProjectMapRendersAndTheResFilesHaveTheirSizes)
{
    kg_levelmap map;
    std::string error;
    ASSERT_TRUE(kg_load_levelmap(std::string(ZEB_SOURCE_DIR) + "/game/levelmap.txt", map, error)) << error;
    EXPECT_EQ(map.at(5, 5), 12);
    kg_canvas c = kg_render_city_region(map, 192, 192, 576, 336, false);
    EXPECT_GT(R(kg_get(c, 240, 240)), 2 * G(kg_get(c, 240, 240)));

    std::string res = std::string(ZEB_SOURCE_DIR) + "/res/";
    if (!std::filesystem::exists(res + "background1.tga"))
        GTEST_SKIP() << "res/ not generated";
    const Expected big[] = {{"background1.tga", 7200, 7200, OPAQUE},
                            {"background2.tga", 7200, 7200, OPAQUE},
                            {"background1_hd.tga", 7200, 7200, OPAQUE},
                            {"background2_hd.tga", 7200, 7200, OPAQUE},
                            {"minimap.tga", 1440, 720, OPAQUE}};
    for (const Expected &e : big) {
        std::vector<uint8_t> head(18);
        FILE *f = std::fopen((res + e.name).c_str(), "rb");
        ASSERT_TRUE(f) << e.name;
        EXPECT_EQ(std::fread(head.data(), 1, 18, f), 18u);
        std::fclose(f);
        EXPECT_EQ(head[2], 10) << e.name;
        EXPECT_EQ(head[16], 32) << e.name;
        EXPECT_EQ(int(U16(head, 12)), e.width) << e.name;
        EXPECT_EQ(int(U16(head, 14)), e.height) << e.name;
    }
    for (const Expected &e : kSmallFiles)
        EXPECT_TRUE(std::filesystem::exists(res + e.name)) << e.name;
    EXPECT_TRUE(std::filesystem::exists(res + "kaztheme.wav"));
}

} // namespace
