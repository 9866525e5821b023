// DrawBackground into the game's 1920 x 1200 render target: both city pictures at their world places
// around the scroll position the car gives. Small stand-in pictures keep the test light.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <vector>

#include "c_player.h"
#include "citymap.h"
#include "driver_local.h"
#include "zeb.h"

static const int BG_WIDTH = 1920, BG_HEIGHT = 1200;
static const unsigned BG_LEFT = 0xFF0000, BG_RIGHT = 0x0000FF;
// The same colours as pixel words, whose bytes are red, green, blue, alpha in memory.
static const int BG_LEFT_WORD = (int)0xFF0000FFu, BG_RIGHT_WORD = (int)0xFFFF0000u;

class BackgroundTest : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(driver_openwindow(), 1);
        ZEB_InitVideo(1280, 800, 0);
        int target = ZEB_InitFramebuffer(BG_WIDTH, BG_HEIGHT);
        ASSERT_GE(target, 0);
        ZEB_SetFramebuffer(target);
    }
    void SetUp() override
    {
        ZEB_CreateBitmap(64, 64, &bmp_background);
        ZEB_ClearColorBitmap(bmp_background, BG_LEFT_WORD);
        ZEB_CreateBitmap(64, 64, &bmp_background2);
        ZEB_ClearColorBitmap(bmp_background2, BG_RIGHT_WORD);
    }
    void TearDown() override { ZEB_FlushGraphics(); }

    // Draws the background for a car at (x, y) and reads the frame back, rows from the top, 0xRRGGBB.
    std::vector<unsigned> Draw(float x, float y)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        player.x = x;
        player.y = y;
        DrawBackground();
        std::vector<unsigned> up((size_t)BG_WIDTH * BG_HEIGHT), rows(up.size());
        glReadPixels(0, 0, BG_WIDTH, BG_HEIGHT, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, up.data());
        for (int r = 0; r < BG_HEIGHT; r++) {
            for (int c = 0; c < BG_WIDTH; c++)
                rows[(size_t)r * BG_WIDTH + c] = up[(size_t)(BG_HEIGHT - 1 - r) * BG_WIDTH + c] & 0xFFFFFF;
        }
        return rows;
    }
    static unsigned At(const std::vector<unsigned> &frame, int x, int y)
    {
        return frame[(size_t)y * BG_WIDTH + x];
    }
};

TEST_F(BackgroundTest, TheLeftPictureStartsAtTheWorldOrigin)
{
    std::vector<unsigned> frame = Draw(1000, 620); // scroll (20, 20)
    EXPECT_EQ(scrollx, 20);
    EXPECT_EQ(scrolly, 20);
    EXPECT_EQ(At(frame, 0, 0), BG_LEFT);
    EXPECT_EQ(At(frame, 43, 43), BG_LEFT);
    EXPECT_EQ(At(frame, 44, 10), 0u);
    EXPECT_EQ(At(frame, 10, 44), 0u);
}

TEST_F(BackgroundTest, TheRightPictureStartsAtWorldX7200)
{
    std::vector<unsigned> frame = Draw(8150, 600); // scroll (7170, 0)
    EXPECT_EQ(At(frame, 29, 10), 0u);
    EXPECT_EQ(At(frame, 30, 0), BG_RIGHT);
    EXPECT_EQ(At(frame, 93, 63), BG_RIGHT);
    EXPECT_EQ(At(frame, 94, 10), 0u);
}

TEST_F(BackgroundTest, NearTheTopLeftCornerTheScrollStopsAtZero)
{
    std::vector<unsigned> frame = Draw(100, 100);
    EXPECT_EQ(scrollx, 0);
    EXPECT_EQ(scrolly, 0);
    EXPECT_EQ(At(frame, 0, 0), BG_LEFT);
    EXPECT_EQ(At(frame, 63, 63), BG_LEFT);
    EXPECT_EQ(At(frame, 64, 0), 0u);
}
