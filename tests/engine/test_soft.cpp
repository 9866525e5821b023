// The soft renderer on the null platform, whose window is a picture in memory: quads upright and turned,
// the nearest texel, the alpha test, the blend modes, the colour modulation, render targets drawn upright,
// the present (stretched, letterboxed, faded, scanlines), clear and the read-back; and the renderer's choice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver_local.h"
#include "driver_null.h"
#include "video.h"
#include "video_local.h"
#include "zeb_frame.h"

namespace
{

const int kWindowWidth = 1280, kWindowHeight = 800;
int target = -1; // the 1920 x 1200 render target

class SoftEnvironment : public ::testing::Environment {
  public:
    void SetUp() override
    {
        ASSERT_EQ(ZEB_SetRenderer("soft", "the test"), 1);
        ZEB_InitVideo(kWindowWidth, kWindowHeight, 0);
        ASSERT_STREQ(ZEB_RendererName(), "soft");
        target = ZEB_InitFramebuffer(1920, 1200);
        ASSERT_GE(target, 0);
        ZEB_SetFramebuffer(target);
    }
};

const auto *environment = ::testing::AddGlobalTestEnvironment(new SoftEnvironment);

// The current target's pixel at (x, y) from the top, 0xAARRGGBB.
uint32_t At(int x, int y)
{
    std::vector<uint32_t> rgba(1920 * 1200);
    ZEB_ReadPixels(target, 1920, 1200, rgba.data());
    uint32_t c = rgba[(size_t)(1199 - y) * 1920 + x];
    return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}

// The window's shown pixel at (x, y), 0x00RRGGBB.
uint32_t WindowAt(int x, int y)
{
    int width = 0, height = 0, shown = 0;
    const uint32_t *picture = driver_null_picture(&width, &height, &shown);
    return picture && x < width && y < height ? picture[(size_t)y * width + x] & 0xFFFFFF : 0xDEADBEEF;
}

// A bitmap of width x height whose pixel (x, y) is colour(x, y), uploaded; the records live to the flush.
s_bitmap bitmaps[16];
int numbitmaps = 0;
template <typename F> s_bitmap &Picture(int width, int height, F colour)
{
    s_bitmap &b = bitmaps[numbitmaps++];
    ZEB_CreateBitmap(width, height, &b);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            ZEB_DrawPixel(x, y, (int)colour(x, y), b);
    ZEB_UpdateBitmap(b);
    return b;
}

class SoftTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ZEB_SetFramebuffer(target);
        ZEB_ClearFramebuffer();
        // Texture names come again after a flush: the bind cache must not take one for the last test's.
        ZEB_lasttextureid = -1;
    }
    void TearDown() override
    {
        ZEB_FlushGraphics();
        numbitmaps = 0;
    }
};

TEST_F(SoftTest, UprightQuadTakesTheNearestTexelAtEachPixelCentre)
{
    // Four columns of colours, drawn twice as wide: each texel covers two pixels.
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    s_bitmap &b = Picture(4, 1, [&](int x, int y) { return colours[x]; });
    ZEB_BindTexture(b.texture);
    ZEB_DrawQuad(10.0f, 20.0f, 8.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(At(10 + x, 20), colours[x / 2]) << x;
    EXPECT_EQ(At(9, 20), 0xFF000000u);
    EXPECT_EQ(At(18, 20), 0xFF000000u);
    EXPECT_EQ(At(10, 22), 0xFF000000u);
}

TEST_F(SoftTest, TurnedQuadCoversItsTurnedRectangle)
{
    // 100 x 20 at (0, 0) turned by 90 degrees about (50, 10): x 40 ... 60, y -40 ... 60.
    s_bitmap &b = Picture(1, 1, [](int, int) { return 0xFF00FF00u; });
    ZEB_BindTexture(b.texture);
    ZEB_DrawRotatedQuad(0.0f, 0.0f, 100.0f, 20.0f, 0.0f, 0.0f, 1.0f, 1.0f, 90.0f);
    EXPECT_EQ(At(40, 0), 0xFF00FF00u);
    EXPECT_EQ(At(59, 59), 0xFF00FF00u);
    EXPECT_EQ(At(39, 30), 0xFF000000u);
    EXPECT_EQ(At(60, 30), 0xFF000000u);
    EXPECT_EQ(At(50, 60), 0xFF000000u);
    EXPECT_EQ(At(70, 5), 0xFF000000u);
}

TEST_F(SoftTest, TurnedQuadKeepsItsPictureTurned)
{
    // The top row red, the rest blue; turned 90 degrees clockwise the red row is the right column.
    s_bitmap &b = Picture(4, 4, [](int x, int y) { return y == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    ZEB_BindTexture(b.texture);
    ZEB_DrawRotatedQuad(100.0f, 100.0f, 40.0f, 40.0f, 0.0f, 0.0f, 1.0f, 1.0f, 90.0f);
    EXPECT_EQ(At(135, 120), 0xFFFF0000u);
    EXPECT_EQ(At(105, 120), 0xFF0000FFu);
}

TEST_F(SoftTest, AlphaTestDropsTransparentTexelsAndBitmapsDrawThemOpaque)
{
    s_bitmap &b = Picture(2, 1, [](int x, int) { return x == 0 ? 0xFFFF0000u : 0x00000000u; });
    ZEB_EnableRenderState(ZEB_RS_ALPHATEST);
    ZEB_BindTexture(b.texture);
    ZEB_DrawQuad(0.0f, 0.0f, 2.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(1, 0), 0xFF000000u);
    ZEB_DrawBitmap(0, 5, b);
    EXPECT_EQ(At(1, 5), 0x00000000u);
}

TEST_F(SoftTest, BlendModesAddTheSquares)
{
    const struct {
        int mode;
        uint32_t under, over, result;
    } cases[] = {
        // (SRC_COLOR, DST_COLOR): s * s + d * d, clamped.
        {1, 0xFF808080, 0xFF808080, 0xFF808080},
        {1, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00},
        // (SRC_COLOR, ONE): s * s + d.
        {2, 0xFF202020, 0xFF808080, 0xFF606060},
        {2, 0xFFFFFFFF, 0xFF808080, 0xFFFFFFFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " over " << std::hex << c.over);
        s_bitmap &under = Picture(1, 1, [&](int, int) { return c.under; });
        s_bitmap &over = Picture(1, 1, [&](int, int) { return c.over; });
        ZEB_DrawBitmap(0, 0, under);
        ZEB_DrawBlendBitmap(0, 0, over, c.mode);
        uint32_t got = At(0, 0);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR((int)(got >> shift & 0xFF), (int)(c.result >> shift & 0xFF), 1);
        ZEB_FlushGraphics();
        numbitmaps = 0;
    }
}

TEST_F(SoftTest, RenderTargetDrawsUprightAtHalfSize)
{
    int small = ZEB_InitFramebuffer(8, 8);
    ASSERT_GE(small, 0);
    s_bitmap &b = Picture(8, 8, [](int x, int y) { return y < 4 ? 0xFFFF0000u : 0xFF0000FFu; });
    ZEB_SetFramebuffer(small);
    ZEB_DrawBitmap(0, 0, b);
    ZEB_SetFramebuffer(target);
    ZEB_DrawFramebuffer(0, 0, 4, 4, small);
    EXPECT_EQ(At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(At(1, 3), 0xFF0000FFu);
}

TEST_F(SoftTest, PresentStretchesTheTargetUprightOverTheWindow)
{
    // A 2 x 2 block at the target's top-left shows as a block of about 1 x 1 at the window's top-left.
    s_bitmap &b = Picture(1, 1, [](int, int) { return 0xFFFFFFFFu; });
    ZEB_DrawScaledBitmap(0, 0, 2, 2, b);
    ZEB_DrawScaledBitmap(1918, 1198, 2, 2, b);
    ZEB_SwapBuffers();
    EXPECT_EQ(WindowAt(0, 0), 0xFFFFFFu);
    EXPECT_EQ(WindowAt(2, 2), 0u);
    EXPECT_EQ(WindowAt(kWindowWidth - 1, kWindowHeight - 1), 0xFFFFFFu);
}

TEST_F(SoftTest, PresentFadesAndDrawsScanlinesWithoutShaders)
{
    ASSERT_EQ(ZEB_shaders_enabled, 0);
    s_bitmap &b = Picture(1, 1, [](int, int) { return 0xFFC8C8C8u; });
    ZEB_DrawScaledBitmap(0, 0, 1920, 1200, b);
    ZEB_SetFadeValue(0.5f);
    ZEB_SwapBuffers();
    EXPECT_NEAR((int)(WindowAt(10, 10) & 0xFF), 100, 1);
    ZEB_SetFadeValue(1.0f);
    ZEB_SetScanlineValue(1.0f);
    ZEB_SwapBuffers();
    // The overlay is drawn as the picture is, its bottom row at the window's top: there, an odd row.
    EXPECT_EQ(WindowAt(10, 10), 0u);
    EXPECT_EQ(WindowAt(10, 11), 0xC8C8C8u);
    EXPECT_EQ(WindowAt(10, 12), 0u);
    ZEB_SetScanlineValue(0.0f);
}

TEST_F(SoftTest, KeptShapeLeavesBlackBars)
{
    driver_setwindowmode(1280, 1024, 0);
    ZEB_SetKeepAspect(1);
    s_bitmap &b = Picture(1, 1, [](int, int) { return 0xFFFFFFFFu; });
    ZEB_DrawScaledBitmap(0, 0, 1920, 1200, b);
    ZEB_SwapBuffers();
    EXPECT_EQ(WindowAt(640, 111), 0u);
    EXPECT_EQ(WindowAt(640, 112), 0xFFFFFFu);
    EXPECT_EQ(WindowAt(640, 911), 0xFFFFFFu);
    EXPECT_EQ(WindowAt(640, 912), 0u);
    ZEB_SetKeepAspect(0);
    driver_setwindowmode(kWindowWidth, kWindowHeight, 0);
}

TEST(SoftChoice, SoftwareRasterisersByTheirNames)
{
    const struct {
        const char *name;
        int software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {"softpipe", 1},
        {"Mesa X11 swrast", 1},
        {"GDI Generic", 1},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", 1},
        {"LLVMPIPE", 1},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 0},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 0},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(video_issoftware(c.name), c.software) << c.name;
}

// ZEB_VIDEO set to value, or unset for null.
void SetVideoVariable(const char *value)
{
#ifdef _WIN32
    _putenv_s("ZEB_VIDEO", value ? value : "");
#else
    if (value)
        setenv("ZEB_VIDEO", value, 1);
    else
        unsetenv("ZEB_VIDEO");
#endif
}

// A GPU renderer whose probe names probename; closes counts its closecontext calls.
const char *probename = nullptr;
int closes = 0;
const char *FakeProbe() { return probename; }
void FakeClose() { closes++; }

TEST(SoftChoice, ChosenByItselfWhereOpenGlIsSoftwareOrMissing)
{
    s_renderer gpu = {}, soft = {};
    gpu.name = "OpenGL";
    gpu.probe = FakeProbe;
    gpu.closecontext = FakeClose;
    soft.name = "soft";
    const struct {
        const char *probe, *asked, *env;
        const s_renderer *chosen;
        int closed;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, nullptr, &soft, 1},
        {nullptr, nullptr, nullptr, &soft, 0},
        {"AMD Radeon RX 6600", nullptr, nullptr, &gpu, 0},
        {"AMD Radeon RX 6600", "soft", nullptr, &soft, 0},
        {"llvmpipe", "gl", nullptr, &gpu, 0},
        {"AMD Radeon RX 6600", nullptr, "soft", &soft, 0},
        {"llvmpipe", nullptr, "gl", &gpu, 0},
        {"llvmpipe", "gl", "soft", &gpu, 0},
        {"llvmpipe", nullptr, "metal", &soft, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.probe ? c.probe : "no context") << ", asked " << (c.asked ? c.asked : "nothing")
                     << ", ZEB_VIDEO " << (c.env ? c.env : "unset"));
        probename = c.probe;
        closes = 0;
        ZEB_SetRenderer(c.asked, "the test");
        SetVideoVariable(c.env);
        EXPECT_EQ(video_choose(&gpu, &soft), c.chosen);
        EXPECT_EQ(closes, c.closed);
    }
    SetVideoVariable(nullptr);
    ZEB_SetRenderer("soft", "the test");
}

TEST(SoftChoice, UnknownRendererNamesChangeNothing)
{
    EXPECT_EQ(ZEB_SetRenderer("vulkan", "the test"), 0);
    EXPECT_STREQ(ZEB_RendererName(), "soft");
}

} // namespace
