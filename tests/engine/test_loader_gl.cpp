// ZEB_LoadBitmap through the resource root, drawn and read back: the decoded pixels reach the texture.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "image_fixture.h"
#include "video_local.h"
#include "video_tiles.h"

using namespace imagetest;

namespace
{

const uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00;

TEST(LoadBitmap, RunLengthFileIsReportedAndDrawn)
{
    // 4 x 2, bottom-left origin: a run of 5 red crosses the end of the bottom row, then three raw pixels.
    std::vector<uint8_t> f = {0,  0,    10,   0, 0, 0,   0,    0, 0,   0, 0,   0, 4,   0, 2, 0,
                              24, 0x00, 0x84, 0, 0, 255, 0x02, 0, 255, 0, 255, 0, 255, 0, 0, 255};
    writeFile("rle.tga", f);
    s_bitmap b = {};
    char name[] = "rle.tga";
    std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
    EXPECT_EQ(out, "Loading TGA image.width: 4, height: 2, bpp: 24\nTGA is RLE packed.");
    const uint32_t expect[2][4] = {{RED, GREEN, 0, RED}, {RED, RED, RED, RED}};
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(ZEB_GetPixel(x, y, b), expect[y][x]) << x << "," << y;
    }
    // The upload happened: drawn opaque at (10, 20), the keyed pixel shows black.
    clearTarget();
    ZEB_DrawBitmap(10, 20, b);
    Picture p = readTarget();
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(p.at(10 + x, 20 + y), expect[y][x] & 0xFFFFFF) << x << "," << y;
    }
    printed([] { ZEB_FlushGraphics(); });
}

// On the GL a picture only drawn gives its store back once uploaded: it still draws, and the flush deletes
// its texture.
TEST(LoadPicture, DrawsFromItsTextureAloneAndIsDeletedAtTheFlush)
{
    writeFile("pair.tga", tga32(2, 1, {RED, GREEN}));
    ASSERT_EQ(video_storeuse, VIDEO_STORES_UPLOAD);
    s_bitmap b = {};
    char name[] = "pair.tga";
    printed([&] { ZEB_LoadPicture(name, &b); });
    EXPECT_EQ(b.pixels, nullptr);
    clearTarget();
    ZEB_DrawBitmap(10, 20, b);
    Picture p = readTarget();
    EXPECT_EQ(p.at(10, 20), RED & 0xFFFFFF);
    EXPECT_EQ(p.at(11, 20), GREEN & 0xFFFFFF);
    ASSERT_TRUE(glIsTexture((GLuint)b.texture));
    EXPECT_NE(printed([] { ZEB_FlushGraphics(); }).find("deleting bitmap\n"), std::string::npos);
    EXPECT_FALSE(glIsTexture((GLuint)b.texture));
}

// A picture of several bands reaches the GL's texture whole: drawn 1:1, every pixel is the file's.
TEST(LoadPicture, PictureOfSeveralBandsDrawsWhole)
{
    const int w = 1024, h = 1100; // bands of 512 rows
    std::vector<uint32_t> colours((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            colours[(size_t)y * w + x] = 0xFF008000u | (uint32_t)(x & 0xFF) << 16 | (uint32_t)(y & 0xFF);
    writeFile("bands.tga", tga32(w, h, colours));
    s_bitmap b = {};
    char name[] = "bands.tga";
    printed([&] { ZEB_LoadPicture(name, &b); });
    EXPECT_EQ(b.pixels, nullptr);
    clearTarget();
    ZEB_DrawBitmap(0, 0, b);
    Picture p = readTarget();
    size_t wrong = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            wrong += p.at(x, y) != (colours[(size_t)y * w + x] & 0xFFFFFF);
    EXPECT_EQ(wrong, 0u);
    printed([] { ZEB_FlushGraphics(); });
}

// A picture wider than the GL's largest texture is named in one line and gets no store; an upload the GL
// refuses is seen through its error.
TEST(LoadBitmap, TextureOverTheLargestSizeIsNamed)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_EQ(video_largesttexture(), largest);
    if (largest >= 65535)
        GTEST_SKIP() << "the GL takes every TGA width";
    int side = tiles_largestpicture();
    std::vector<uint8_t> f = tga32(side + 1, 1, {});
    f[2] = 3;
    f[16] = 8;
    f.resize(f.size() + side + 1, 200);
    writeFile("wide.tga", f);
    s_bitmap b = {};
    char name[] = "wide.tga";
    std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
    std::string sides = std::to_string(side) + " x " + std::to_string(side);
    EXPECT_EQ(out, "Loading TGA image.width: " + std::to_string(side + 1) + ", height: 1, bpp: 8\n" +
                       "TGA picture of " + std::to_string(side + 1) + " x 1 is over the largest texture (" +
                       sides + ").\n- ERROR: Image wide.tga not loaded.\n");
    EXPECT_EQ(b.pixels, nullptr);
    s_bitmap over = {};
    printed([&] { ZEB_CreateBitmap(largest + 1, 1, &over); });
    ASSERT_NE(over.pixels, nullptr);
    EXPECT_EQ(video_uploadtexture(over), 0);
    over.width = 2;
    EXPECT_EQ(video_uploadtexture(over), 1);
    printed([] { ZEB_FlushGraphics(); });
}

} // namespace
