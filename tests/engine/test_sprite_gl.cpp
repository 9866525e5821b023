// Sprites drawn into the render target and read back: the magenta key, mirroring, turning, scaling and
// blending.
#include <gtest/gtest.h>

#include "image_fixture.h"

using namespace imagetest;

namespace
{

std::vector<uint32_t> Row(const Picture &p, int x, int y, int n)
{
    std::vector<uint32_t> row;
    for (int i = 0; i < n; i++)
        row.push_back(p.at(x + i, y));
    return row;
}

TEST_F(SpriteTest, DrawingCutsOutKeyedPixelsAndMirrors)
{
    s = FourColours();
    ZEB_CreateBitmap(16, 16, &grey);
    ZEB_ClearColorBitmap(grey, (int)0xFF808080); // grey either way round
    clearTarget();
    ZEB_DrawBitmap(100, 100, grey);
    ZEB_DrawBitmap(200, 100, grey);
    ZEB_DrawBitmap(300, 100, grey);
    ZEB_DrawSprite(100, 100, s);
    ZEB_DrawMirroredSprite(200, 100, s);
    ZEB_DrawRotatedSprite(300, 100, s, 0);
    Picture p = readTarget();
    const uint32_t G = 0x808080;
    for (int y : {100, 101}) {
        // The keyed column shows the grey below; mirrored, that right column lands at x.
        EXPECT_EQ(Row(p, 100, y, 5), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, G, G}));
        EXPECT_EQ(Row(p, 200, y, 5), (std::vector<uint32_t>{G, 0x0000FF, 0x00FF00, 0xFF0000, G}));
        EXPECT_EQ(Row(p, 300, y, 5), Row(p, 100, y, 5)); // turned by 0: the same pixels
    }
    EXPECT_EQ(Row(p, 100, 102, 4), (std::vector<uint32_t>{G, G, G, G}));
}

TEST_F(SpriteTest, ScaledAndBlendedDrawing)
{
    s = FourColours();
    clearTarget();
    ZEB_DrawScaledSprite(400, 100, 8, 4, s);
    Picture p = readTarget();
    EXPECT_EQ(Row(p, 400, 103, 8),
              (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, 0, 0}));
    // Mode 2 (SRC_COLOR, ONE) over grey 0x40: red 0xFF * 0xFF / 0xFF + 0x40 saturates, green and blue stay.
    ZEB_CreateBitmap(4, 2, &grey);
    ZEB_ClearColorBitmap(grey, (int)0xFF404040);
    ZEB_DrawBitmap(500, 100, grey);
    ZEB_DrawBlendSprite(500, 100, s, 2);
    EXPECT_EQ(ZEB_renderstate & ZEB_RS_BLEND, 0);
    p = readTarget();
    EXPECT_EQ(p.at(500, 100), 0xFF4040u);
    EXPECT_EQ(p.at(501, 100), 0x40FF40u);
    EXPECT_EQ(p.at(503, 100), 0x404040u);
}

} // namespace
