// The present on the null backends: its rectangle (the target stretched over the window's drawable size, or
// kept in shape and centred between black bars) and its composition with and without GLSL.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "driver_local.h"
#include "video.h"
#include "video_null.h"

namespace
{

TEST(PresentRect, StretchedOrKeptInShapeAndCentred)
{
    const struct {
        int width, height, keep;
        float x, y, w, h;
    } cases[] = {
        {1920, 1080, 0, 0, 0, 1920, 1080},   {1920, 1080, 1, 96, 0, 1728, 1080},
        {1920, 1200, 1, 0, 0, 1920, 1200},   {1280, 800, 1, 0, 0, 1280, 800},
        {1280, 720, 1, 64, 0, 1152, 720},    {1280, 1024, 1, 0, 112, 1280, 800},
        {2560, 1440, 1, 128, 0, 2304, 1440}, {1921, 1080, 1, 96, 0, 1728, 1080},
        {333, 201, 1, 5, 0, 322, 201},       {1, 1, 1, 0, 0, 1, 1},
    };
    ZEB_SetFramebuffer(ZEB_InitFramebuffer(1920, 1200));
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " keep " << c.keep);
        driver_setwindowmode(c.width, c.height, 0);
        ZEB_SetKeepAspect(c.keep);
        video_null_reset();
        ZEB_SwapBuffers();
        ASSERT_EQ(zeb_numnullquads, 1);
        const s_nullquad &q = zeb_nullquads[0];
        EXPECT_EQ(q.target, -1);
        EXPECT_FLOAT_EQ(q.x, c.x);
        EXPECT_FLOAT_EQ(q.y, c.y);
        EXPECT_FLOAT_EQ(q.w, c.w);
        EXPECT_FLOAT_EQ(q.h, c.h);
    }
    ZEB_SetKeepAspect(0);
}

} // namespace

namespace
{

// The present's composition: with GLSL the picture once through the post shader's program; without it the
// picture at the fade's alpha, then the scanline overlay at the scanlines' strength, and the colour white
// again for the next frame.
TEST(PresentComposition, PictureThenScanlinesWithoutGlslAndOnceWith)
{
    int target = ZEB_InitFramebuffer(1920, 1200);
    ZEB_SetFramebuffer(target);
    driver_setwindowmode(1280, 800, 0);
    const int picture = (int)ZEB_framebufferdata[target].colortexture;
    const int saved = ZEB_shaders_enabled;
    for (int glsl : {1, 0}) {
        SCOPED_TRACE(glsl);
        ZEB_shaders_enabled = glsl;
        ZEB_SetFadeValue(0.5f);
        ZEB_SetScanlineValue(0.25f);
        video_null_reset();
        ZEB_SwapBuffers();
        ASSERT_EQ(zeb_numnullquads, glsl ? 1 : 2);
        for (int i = 0; i < zeb_numnullquads; i++) {
            const s_nullquad &q = zeb_nullquads[i];
            EXPECT_EQ(q.target, -1);
            EXPECT_EQ((std::vector<float>{q.x, q.y, q.w, q.h, q.tx1, q.ty1, q.tx2, q.ty2}),
                      (std::vector<float>{0, 0, 1280, 800, 0, 1, 1, 0}));
        }
        EXPECT_EQ(zeb_nullquads[0].texture, picture);
        EXPECT_EQ(zeb_nullquads[0].colour[3], glsl ? 1.0f : 0.5f);
        if (!glsl) {
            EXPECT_EQ(zeb_nullquads[1].texture, ZEB_scanlinebitmap.texture);
            EXPECT_EQ(zeb_nullquads[1].colour[3], 0.25f);
        }
        // The next frame's quads go to the target again, in white.
        video_null_reset();
        ZEB_BindTexture(picture);
        ZEB_DrawQuad(0, 0, 10, 10, 0, 0, 1, 1);
        ASSERT_EQ(zeb_numnullquads, 1);
        EXPECT_EQ(zeb_nullquads[0].target, target);
        EXPECT_EQ(zeb_nullquads[0].colour[3], 1.0f);
    }
    ZEB_shaders_enabled = saved;
    ZEB_SetFadeValue(1.0f);
    ZEB_SetScanlineValue(0.0f);
}

} // namespace

namespace
{

// A long headless run draws more quads than an int counts: the count stops at INT_MAX and no quad is kept
// out of the list's bounds (a recording of hours crashed here once the count went negative).
TEST(NullRenderer, QuadCountStopsAtIntMaxAndKeepsTheListInBounds)
{
    ZEB_SetFramebuffer(ZEB_InitFramebuffer(1920, 1200));
    video_null_reset();
    ZEB_DrawQuad(1, 2, 3, 4, 0, 0, 1, 1);
    const s_nullquad first = zeb_nullquads[0];
    zeb_numnullquads = INT_MAX - 1;
    for (int i = 0; i < 3; i++)
        ZEB_DrawQuad(5, 6, 7, 8, 0, 0, 1, 1);
    EXPECT_EQ(zeb_numnullquads, INT_MAX);
    EXPECT_FLOAT_EQ(zeb_nullquads[0].x, first.x);
    EXPECT_FLOAT_EQ(zeb_nullquads[0].w, first.w);
    video_null_reset();
}

} // namespace
