// The present's rectangle on the null backends: the target stretched over the window's drawable size, or
// kept in shape and centred between black bars.
#include <gtest/gtest.h>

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
