// The OpenGL renderer's tile upload: a block of a larger bitmap becomes a texture of its own, read back
// through a quad pixel for pixel.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "video_local.h"

using namespace zebtest;

namespace
{

TEST(TilesGl, ABlockOfTheBitmapIsUploadedAsItsOwnTexture)
{
    ZEB_SetFramebuffer(gameTarget);
    ZEB_DisableRenderState(0xF);
    s_bitmap b;
    ZEB_CreateBitmap(8, 4, &b);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++)
            ZEB_DrawPixel(x, y,
                          (int)(0xFF000000u | (uint32_t)(x * 30) << 16 | (uint32_t)(y * 60) << 8 | 0x40), b);
    int tile = video_createtexture(3, 2, nullptr, 1);
    ASSERT_EQ(video_uploadtile(tile, b, 4, 1, 3, 2), 1);
    clearTarget(0.0f, 0.0f, 0.0f, 1.0f);
    ZEB_BindTexture(tile);
    ZEB_DrawQuad(10.0f, 20.0f, 3.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    Picture target = readTarget();
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(rgb(target.at(10 + x, 20 + y)), ZEB_GetPixel(4 + x, 1 + y, b) & 0xFFFFFF)
                << x << "," << y;
    // The upload leaves the unpacking as it was: a whole bitmap still loads from its first row.
    EXPECT_EQ(video_uploadtexture(b), 1);
    ZEB_BindTexture(-1);
    ZEB_BindTexture(b.texture);
    ZEB_DrawQuad(0.0f, 0.0f, 8.0f, 4.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    target = readTarget();
    EXPECT_EQ(rgb(target.at(7, 3)), ZEB_GetPixel(7, 3, b) & 0xFFFFFF);
    video_deletetexture(tile);
    ZEB_FlushGraphics();
}

} // namespace
