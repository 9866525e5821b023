// Bitmaps drawn into the render target and read back: zoomed sizes, and a cleared bitmap drawn opaque.
#include <gtest/gtest.h>

#include <string>

#include "gl_fixture.h"

using namespace zebtest;

namespace
{

// Draws bitmaps with OpenGL and judges them by the pixels read back from the render target. SetUp
// makes the shared target current again before each test, and the flushes on both sides keep one
// test's bitmaps out of the next. Within a test the order is clear, draw, then read.
class Bitmaps : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ZEB_SetFramebuffer(gameTarget);
        flushQuietly();
    }
    void TearDown() override { flushQuietly(); }
    static std::string flushQuietly()
    {
        ::testing::internal::CaptureStdout();
        ZEB_FlushGraphics();
        return ::testing::internal::GetCapturedStdout();
    }
    s_bitmap rec[4]; // listed records live as long as the test's flush
};

TEST_F(Bitmaps, ZoomedBitmapTruncatesItsSize)
{
    s_bitmap &white = rec[0];
    solidBitmap(&white, 5, 3, 0xFFFFFFFF);
    struct {
        int percent, width, height;
    } cases[] = {{50, 2, 1}, {100, 5, 3}, {200, 10, 6}, {0, 0, 0}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.percent);
        clearTarget(0.0f, 0.0f, 0.0f, 1.0f);
        ZEB_DrawZoomedBitmap(100, 100, c.percent, white);
        Picture target = readTarget();
        int w = 0, h = 0;
        // Counts white pixels from the drawn corner; 20 exceeds the largest expected side, 10, so
        // an oversized result still shows. At 0 percent the first pixel is already black and both
        // counts stay 0.
        while (w < 20 && rgb(target.at(100 + w, 100)) == 0xFFFFFFu)
            w++;
        while (h < 20 && rgb(target.at(100, 100 + h)) == 0xFFFFFFu)
            h++;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

TEST_F(Bitmaps, ClearedBitmapDrawsBlackAlthoughItsAlphaIsZero)
{
    s_bitmap &bitmap = rec[0];
    ZEB_CreateBitmap(8, 8, &bitmap);
    ZEB_ClearBitmap(bitmap);
    // A white background makes the black bitmap visible.
    clearTarget(1.0f, 1.0f, 1.0f, 1.0f);
    ZEB_EnableRenderState(ZEB_RS_ALPHATEST); // as a sprite would leave it
    ZEB_DrawBitmap(20, 20, bitmap);
    Picture target = readTarget();
    EXPECT_EQ(rgb(target.at(24, 24)), 0u);
    // The bitmap covers x 20 to 27, so x 30 must still be white.
    EXPECT_EQ(rgb(target.at(30, 24)), 0xFFFFFFu);
    EXPECT_EQ(ZEB_renderstate & ZEB_RS_ALPHATEST, 0);
}

} // namespace
