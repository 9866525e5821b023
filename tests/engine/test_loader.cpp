// ZEB_LoadBitmap and LoadImageTGA through the resource root: names, console lines and pixels.
#include <gtest/gtest.h>

#include "image_fixture.h"

using namespace imagetest;

namespace
{

const uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, MAGENTA = 0xFFFF00FF, BLUE = 0x800000FF;

TEST(LoadBitmap, NamesWithoutTgaExtensionAreRefused)
{
    writeFile("pic.tga", tga32(2, 1, {RED, GREEN}));
    struct Case {
        const char *name;
        bool accepted;
    };
    const Case cases[] = {{"pic", false},    {".tga", false},   {"pic.png", false}, {"pic.tgax", false},
                          {"pic.tga", true}, {"pic.Tga", true}, {"PIC.TGA", true},  {"a.b/pic.tga", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s_bitmap b = {};
        b.width = 77;
        std::string name = c.name;
        std::string out = printed([&] { ZEB_LoadBitmap(&name[0], &b); });
        EXPECT_EQ(name, c.name); // the name itself is not changed
        if (c.accepted) {
            EXPECT_EQ(out, "Loading TGA image.width: 2, height: 1, bpp: 32\n");
            EXPECT_EQ(ZEB_GetPixel(1, 0, b), GREEN);
        } else if (name.find('/') == std::string::npos) {
            EXPECT_EQ(out, "File format not supported.\n");
            EXPECT_EQ(b.width, 77); // the record is not touched
        } else {
            EXPECT_NE(out.find("- ERROR: Image a.b/pic.tga not loaded.\n"), std::string::npos) << out;
        }
        printed([] { ZEB_FlushGraphics(); }); // while the record still exists
    }
}

TEST(LoadBitmap, MissingFileIsNotLoaded)
{
    s_bitmap b = {};
    char name[] = "nothere.tga";
    std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
    EXPECT_EQ(out.rfind("Loading TGA image.", 0), 0u) << out;
    EXPECT_NE(out.find("- ERROR: Image nothere.tga not loaded.\n"), std::string::npos) << out;
    EXPECT_EQ(b.pixels, nullptr);
}

TEST(LoadBitmap, TruncatedFileSaysSoAndLoads)
{
    std::vector<uint8_t> f = tga32(3, 1, {BLUE, MAGENTA, RED});
    f.resize(f.size() - 2);
    writeFile("cut.tga", f);
    s_bitmap b = {};
    char name[] = "cut.tga";
    std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
    EXPECT_EQ(out, "Loading TGA image.width: 3, height: 1, bpp: 32\n"
                   "TGA data ends before the last pixel: the rest is transparent.\n");
    EXPECT_EQ(ZEB_GetPixel(0, 0, b), BLUE);
    EXPECT_EQ(ZEB_GetPixel(1, 0, b), 0u);
    EXPECT_EQ(ZEB_GetPixel(2, 0, b), 0u);
    printed([] { ZEB_FlushGraphics(); });
}

TEST(LoadBitmap, HeaderCutShortIsNotLoaded)
{
    writeFile("short.tga", {0, 0, 2, 0, 0});
    s_bitmap b = {};
    char name[] = "short.tga";
    std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
    EXPECT_EQ(out,
              "Loading TGA image.TGA header cut short: 5 bytes.\n- ERROR: Image short.tga not loaded.\n");
    EXPECT_EQ(b.pixels, nullptr);
}

} // namespace
