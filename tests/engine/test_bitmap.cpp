// Bitmaps: the record, pixel access with the red/blue exchange, the quad of a zoomed bitmap on the null
// backend, the list limit, the flush and the graphics memory report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "video_null.h"

namespace
{

// Checks bitmap records, pixel access and list handling through the engine's own state, and
// drawing through the quads the null backend records instead of pixels. Each test starts and ends
// with a flush, so counts such as zeb_numbitmaps begin at 0. The engine lists bitmaps by address,
// so the records sit in the fixture, which outlives the flush in TearDown. flushQuietly also
// returns the printed text, which tests compare to see what was released.
class Bitmaps : public ::testing::Test {
  protected:
    void SetUp() override { flushQuietly(); }
    void TearDown() override { flushQuietly(); }
    static std::string flushQuietly()
    {
        ::testing::internal::CaptureStdout();
        ZEB_FlushGraphics();
        return ::testing::internal::GetCapturedStdout();
    }
    s_bitmap rec[4]; // listed records live as long as the test's flush
};

// Copies the bits so a comparison is exact, with no rounding tolerance.
uint32_t floatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_F(Bitmaps, CreateFillsTheRecordAndListsIt)
{
    s_bitmap &bitmap = rec[0];
    // The filler makes any field that creation leaves unset show up in the checks below.
    memset(&bitmap, 0x55, sizeof bitmap);
    ZEB_CreateBitmap(5, 3, &bitmap);
    // With 8-byte pointers this is 20 + 8 + 24 + 4 bytes of padding = 56; with 4-byte pointers 20
    // + 4 + 24 = 48.
    EXPECT_EQ(sizeof(s_bitmap), 5 * 4 + sizeof(void *) + 6 * 4 + (sizeof(void *) == 8 ? 4 : 0));
    EXPECT_EQ(bitmap.width, 5);
    EXPECT_EQ(bitmap.height, 3);
    EXPECT_EQ(bitmap.reserved, 0);
    EXPECT_EQ(bitmap.size, 60);
    EXPECT_EQ(bitmap.numpixels, 15);
    EXPECT_NE(bitmap.pixels, nullptr);
    EXPECT_EQ(bitmap.tx1, 0.0f);
    EXPECT_EQ(bitmap.ty1, 0.0f);
    // The far texture edges lie just inside 1: about 0.99999 across and 0.9999 down.
    EXPECT_EQ(floatBits(bitmap.tx2), 0x3F7FFF58u);
    EXPECT_EQ(floatBits(bitmap.ty2), 0x3F7FF972u);
    EXPECT_NE(bitmap.texture, 0);
    EXPECT_EQ(bitmap.reserved2, 0);
    ASSERT_EQ(zeb_numbitmaps, 1);
    EXPECT_EQ(zeb_bitmaplist[0], &bitmap);
}

TEST_F(Bitmaps, PixelsCrossTheInterfaceAsAarrggbb)
{
    s_bitmap &bitmap = rec[0];
    ZEB_CreateBitmap(4, 2, &bitmap);
    ZEB_DrawPixel(0, 0, (int)0xFF112233, bitmap);
    // In memory the order is red, green, blue, alpha, so the drawn colour has had red and blue
    // exchanged, and ZEB_GetPixel exchanges them back.
    const uint8_t *bytes = (const uint8_t *)bitmap.pixels;
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(ZEB_GetPixel(0, 0, bitmap), 0xFF112233u);

    ZEB_ClearColorBitmap(bitmap, (int)0x80112233); // stored as given
    // Index 7 is the last pixel, 1 * 4 + 3. Clearing does not exchange red and blue, so reading
    // the pixel back gives them swapped.
    EXPECT_EQ(bitmap.pixels[7], 0x80112233u);
    EXPECT_EQ(ZEB_GetPixel(3, 1, bitmap), 0x80332211u);
}

TEST_F(Bitmaps, AccessOutsideTheBitmapReadsZeroAndWritesNothing)
{
    s_bitmap &bitmap = rec[0];
    ZEB_CreateBitmap(4, 2, &bitmap);
    ZEB_ClearColorBitmap(bitmap, 0x01010101);
    // Each coordinate needs its own check: (4, 0) would give index 4, which is a real pixel of row
    // 1. The last two pairs try the smallest and largest int.
    const int places[][2] = {{-1, 0}, {4, 0}, {0, -1}, {0, 2}, {-2147483647 - 1, 0}, {2147483647, 1}};
    for (auto &p : places) {
        SCOPED_TRACE(::testing::Message() << p[0] << "," << p[1]);
        EXPECT_EQ(ZEB_GetPixel(p[0], p[1], bitmap), 0u);
        ZEB_DrawPixel(p[0], p[1], -1, bitmap);
    }
    for (int i = 0; i < bitmap.numpixels; i++)
        EXPECT_EQ(bitmap.pixels[i], 0x01010101u);

    // Only the copy loses its pointer; the listed record keeps the buffer for the flush to free.
    s_bitmap empty = bitmap;
    empty.pixels = nullptr;
    EXPECT_EQ(ZEB_GetPixel(0, 0, empty), 0u);
    ZEB_DrawPixel(0, 0, -1, empty);
    ZEB_ClearBitmap(empty);
    ZEB_ClearColorBitmap(empty, -1);
}

TEST_F(Bitmaps, DrawnQuadHasTheTruncatedSizeAndNoAlphaTest)
{
    s_bitmap &white = rec[0];
    ZEB_CreateBitmap(5, 3, &white);
    // Sizes are cut, not rounded: 50 percent of 5 x 3 is 2.5 x 1.5 and gives 2 x 1. In the last
    // case 5 * 1000000000 exceeds 32 bits, so the product must not be formed in an int.
    struct {
        int percent, width, height;
    } cases[] = {{50, 2, 1}, {100, 5, 3}, {200, 10, 6}, {0, 0, 0}, {1000000000, 50000000, 30000000}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.percent);
        ZEB_EnableRenderState(ZEB_RS_ALPHATEST); // as a sprite would leave it
        // Must come before the draw, so that the count of 1 covers this case's quad alone.
        video_null_reset();
        ZEB_DrawZoomedBitmap(100, 100, c.percent, white);
        ASSERT_EQ(zeb_numnullquads, 1);
        const s_nullquad &q = zeb_nullquads[0];
        EXPECT_EQ(q.texture, white.texture);
        EXPECT_EQ((std::vector<float>{q.x, q.y, q.w, q.h, q.tx1, q.ty1, q.tx2, q.ty2}),
                  (std::vector<float>{100, 100, (float)c.width, (float)c.height, white.tx1, white.ty1,
                                      white.tx2, white.ty2}));
        EXPECT_EQ(q.renderstate & ZEB_RS_ALPHATEST, 0);
    }
}

TEST_F(Bitmaps, FlushReleasesEveryListedBitmapOnce)
{
    s_bitmap &a = rec[0], &b2 = rec[1];
    ZEB_CreateBitmap(2, 2, &a);
    ZEB_CreateBitmap(3, 3, &b2);
    EXPECT_EQ(flushQuietly(), "[0 sprites deleted]\ndeleting bitmap\ndeleting bitmap\n[2 bitmaps deleted]\n");
    EXPECT_EQ(a.pixels, nullptr);
    EXPECT_EQ(b2.pixels, nullptr);
    EXPECT_EQ(b2.width, 3); // the record keeps its size
    EXPECT_EQ(zeb_numbitmaps, 0);
    // A second flush finds an empty list and frees nothing.
    EXPECT_EQ(flushQuietly(), "[0 sprites deleted]\n[0 bitmaps deleted]\n");
}

TEST_F(Bitmaps, ARecordCreatedTwiceIsListedTwiceAndFreedOnce)
{
    s_bitmap &a = rec[0];
    ZEB_CreateBitmap(2, 2, &a);
    // The second creation overwrites the pointer and texture in the record, so this copy is the
    // only way left to reach the first ones.
    s_bitmap first = a;
    ZEB_CreateBitmap(2, 2, &a);
    // Both list entries point to the same record. Releasing it once nulls its pixels, so the other
    // entry is counted but not freed again.
    EXPECT_EQ(flushQuietly(), "[0 sprites deleted]\ndeleting bitmap\n[2 bitmaps deleted]\n");
    // The first creation's buffer and texture are the caller's loss; the test gives them back.
    free(first.pixels);
    ZEB_DeleteTexture(first);
}

TEST_F(Bitmaps, TheListRefusesTheBitmapAfterTheLast)
{
    // Static, since TearDown flushes after the locals of the test body are gone.
    static s_bitmap many[ZEB_MAXBITMAPS + 1];
    for (int i = 0; i < ZEB_MAXBITMAPS; i++)
        ZEB_CreateBitmap(1, 1, &many[i]);
    ::testing::internal::CaptureStdout();
    ZEB_CreateBitmap(1, 1, &many[ZEB_MAXBITMAPS]);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "ZEB_CreateBitmap: bitmap list full (1024), 1 x 1 bitmap not created\n");
    EXPECT_EQ(zeb_numbitmaps, ZEB_MAXBITMAPS);
    // A refused bitmap still gets its size, but no buffer or texture.
    EXPECT_EQ(many[ZEB_MAXBITMAPS].pixels, nullptr);
    EXPECT_EQ(many[ZEB_MAXBITMAPS].texture, 0);
    EXPECT_EQ(many[ZEB_MAXBITMAPS].width, 1);
}

TEST_F(Bitmaps, ASizeTooLargeForTheFieldsGetsNoPixels)
{
    s_bitmap &huge = rec[0];
    // 65535 * 65535 is 4294836225 pixels, more than a signed 32-bit count can hold, even before
    // multiplying by 4 bytes.
    ZEB_CreateBitmap(65535, 65535, &huge);
    EXPECT_EQ(huge.pixels, nullptr);
    EXPECT_EQ(ZEB_GetPixel(0, 0, huge), 0u);
}

TEST_F(Bitmaps, ReportShowsTheCountsAndLimits)
{
    s_bitmap &a = rec[0];
    ZEB_CreateBitmap(2, 2, &a);
    ::testing::internal::CaptureStdout();
    ZEB_ShowGraphicsMemory();
    // The limits are written out, so changing one fails this test; the framebuffer count is read
    // live because the shared environment has already created a target.
    std::string expected = "[=== GRAPHICS MEMORY INFO ===]\nNum.Bitmaps: 1 / 1024\nNum.Sprites: 0 / 1024\n"
                           "Num.Fonts: 0 / 16\nNum.Framebuffers: " +
                           std::to_string(ZEB_numframebuffers) + " / 16\n[============================]\n";
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
}

} // namespace
