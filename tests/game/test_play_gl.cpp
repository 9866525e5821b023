// The car, its bullets, its gauges and the story drawn through the engine into the 1920 x 1200 render
// target of a real window (Mesa, or the soft renderer as ZEB_VIDEO chooses), read back. Pictures are solid
// squares made in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "c_player.h"
#include "citymap.h"
#include "driver_local.h"
#include "play_test.h"
#include "storyline.h"
#include "zeb.h"

namespace
{

// Packed as 0xAARRGGBB with full alpha. Target::at masks the alpha off, so RED is expected back as
// 0xFF0000.
const uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, GREY = 0xFF808080;

// Runs once before the first test. The window is 1280 x 800, but drawing is directed into the 1920
// x 1200 target, so the coordinates in the tests are target pixels.
class VideoEnvironment : public ::testing::Environment {
  public:
    void SetUp() override
    {
        ASSERT_EQ(driver_openwindow(), 1);
        ZEB_InitVideo(1280, 800, 0);
        int target = ZEB_InitFramebuffer(1920, 1200);
        ASSERT_GE(target, 0);
        ZEB_SetFramebuffer(target);
    }
};

// Registered while statics are initialised, before main runs the tests. googletest takes ownership
// and deletes the object itself.
const auto *environment = ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

// The engine lists bitmap records by address until the flush, so they live here.
s_bitmap bitmaps[4];
// Next free slot in bitmaps. A test can make at most four solid sprites, since SolidSprite does
// not check the index.
int numbitmaps;

void SolidSprite(s_sprite *sprite, int size, uint32_t colour)
{
    s_bitmap &bitmap = bitmaps[numbitmaps++];
    ZEB_CreateBitmap(size, size, &bitmap);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            ZEB_DrawPixel(x, y, (int)colour, bitmap);
    ZEB_UpdateBitmap(bitmap);
    ZEB_GetSprite(0, 0, size, size, bitmap, sprite);
}

// The render target, rows from the top, colours 0xRRGGBB.
struct Target {
    std::vector<uint32_t> pixels;
    // OpenGL returns the bottom row first, so y counted from the top is turned round: at(964, 584)
    // reads row 1199 - 584 = 615 of the buffer.
    uint32_t at(int x, int y) const { return pixels[(size_t)(1199 - y) * 1920 + x] & 0xFFFFFF; }
};

Target ReadTarget()
{
    Target t;
    t.pixels.resize(1920 * 1200);
    ZEB_ReadPixels(ZEB_FrameBuffer->slot, 1920, 1200, t.pixels.data());
    // Bytes red, green, blue, alpha to 0xAARRGGBB.
    for (uint32_t &c : t.pixels)
        c = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
    return t;
}

void ClearTarget() { ZEB_ClearFramebuffer(); }

class PlayGlTest : public ::testing::Test {
  protected:
    void SetUp() override { PlayResetWorld(); }
    void TearDown() override
    {
        // The flush must come before the counter reset, because the next test overwrites the
        // records that the engine still lists by address.
        ZEB_FlushGraphics();
        numbitmaps = 0;
    }
};

TEST_F(PlayGlTest, CarAndBulletLandWhereTheirCentresSay)
{
    SolidSprite(&spr_player, 32, RED);
    SolidSprite(&spr_bullet, 4, GREEN);
    SolidSprite(&spr_KmTeller, 10, BLUE);
    // The scroll puts the car's centre (5888, 3350) at (980, 600). The 32 pixel square then covers
    // x 964 to 995 and y 584 to 615.
    scrollx = 4908;
    scrolly = 2750;
    // On the target this is (5000 - 4908, 3000 - 2750) = (92, 250), the top left pixel of the 4
    // pixel square.
    player.bullets[3].Init(5000.0f, 3000.0f, 0.0f, -8.0f, 90.0f);
    ClearTarget();
    player.Draw();
    Target t = ReadTarget();
    EXPECT_EQ(t.at(964, 584), 0xFF0000u);
    EXPECT_EQ(t.at(995, 615), 0xFF0000u);
    EXPECT_EQ(t.at(963, 600), 0u);
    EXPECT_EQ(t.at(996, 600), 0u);
    EXPECT_EQ(t.at(980, 583), 0u);
    EXPECT_EQ(t.at(92, 250), 0x00FF00u);
    EXPECT_EQ(t.at(95, 253), 0x00FF00u);
    EXPECT_EQ(t.at(96, 250), 0u);
    EXPECT_EQ(t.at(0, 858), 0x0000FFu);
    // Draw also moves the bullet on by 12. The green pixels at x 92 show that it was drawn before
    // the move.
    EXPECT_EQ(player.bullets[3].x, 5012.0f);
}

TEST_F(PlayGlTest, StoryDrawsTheHaloAndTheDialogBar)
{
    SolidSprite(&spr_Hgreen, 8, GREEN);
    // A 4 x 4 picture is enough: the bar it fills reaches at least from (640, 1050) to (1839,
    // 1129).
    ZEB_CreateBitmap(4, 4, &bmp_reset);
    ZEB_ClearColorBitmap(bmp_reset, (int)GREY);
    scrollx = 10000;
    scrolly = 3000;
    ClearTarget();
    HandleStoryLine();
    Target t = ReadTarget();
    EXPECT_EQ(t.at(728, 410), 0x00FF00u);
    EXPECT_EQ(t.at(735, 417), 0x00FF00u);
    EXPECT_EQ(t.at(736, 410), 0u);
    EXPECT_EQ(t.at(640, 1050), 0x808080u);
    EXPECT_EQ(t.at(1839, 1129), 0x808080u);
    EXPECT_EQ(t.at(639, 1050), 0u);
}

} // namespace
