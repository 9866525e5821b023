// Quads, the 2D projection, the bind cache and the render-state bits, read back from the render target.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "gl_fixture.h"

using namespace zebtest;

namespace
{

class Quads : public ::testing::Test {
  protected:
    // Render states left on by an earlier test go off first, and the white texture is bound last,
    // so tests that call ZEB_DrawQuad directly draw in white.
    void SetUp() override
    {
        ZEB_SetFramebuffer(gameTarget);
        solidBitmap(&white, 4, 4, 0xFFFFFFFF);
        clearTarget(0.0f, 0.0f, 0.0f, 1.0f);
        ZEB_DisableRenderState(0xF);
        ZEB_BindTexture(white.texture);
    }
    void TearDown() override
    {
        ZEB_DisableRenderState(0xF);
        ZEB_FlushGraphics();
    }
    // The count runs on from the last present, so callers compare the values before and after a
    // draw.
    int triangles()
    {
        int t, b, s;
        ZEB_GetRenderStatus(&t, &b, &s);
        return t;
    }
    s_bitmap white;
    s_bitmap rec[4]; // listed records live as long as the test's flush
};

struct QuadCase {
    float x, y, w, h;
    bool drawn;
};

class QuadRejection : public Quads, public ::testing::WithParamInterface<QuadCase> {};

// A drawn quad adds two triangles, a rejected one none. The turned quad is judged by its unturned
// box: the square at x = 1920 turned by 30 degrees about 1925 would reach back to 1918.2, yet it
// is expected to be rejected.
TEST_P(QuadRejection, DrawsOnlyQuadsOverlappingTheTarget)
{
    const QuadCase &c = GetParam();
    int before = triangles();
    ZEB_DrawQuad(c.x, c.y, c.w, c.h, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(triangles() - before, c.drawn ? 2 : 0);
    int before2 = triangles();
    ZEB_DrawRotatedQuad(c.x, c.y, c.w, c.h, 0.0f, 0.0f, 1.0f, 1.0f, 30.0f);
    EXPECT_EQ(triangles() - before2, c.drawn ? 2 : 0);
}

// The cases fit x < 1920, x + w > 0, y < 1200 and y + h > 0. A zero width at x = 0 gives 0 > 0 and
// is rejected, while at x = 1 it passes. Comparisons with NaN are false, so the test must be
// written as what to accept; asking what to reject would let NaN through.
INSTANTIATE_TEST_SUITE_P(
    Edges, QuadRejection,
    ::testing::Values(QuadCase{1920.0f, 0.0f, 10.0f, 10.0f, false},
                      QuadCase{1919.5f, 0.0f, 10.0f, 10.0f, true}, QuadCase{0.0f, 0.0f, 0.0f, 10.0f, false},
                      QuadCase{1.0f, 0.0f, 0.0f, 10.0f, true}, QuadCase{-100.0f, 0.0f, 100.0f, 10.0f, false},
                      QuadCase{-100.0f, 0.0f, 101.0f, 10.0f, true},
                      QuadCase{0.0f, 1200.0f, 10.0f, 10.0f, false},
                      QuadCase{0.0f, 1199.5f, 10.0f, 10.0f, true},
                      QuadCase{0.0f, -10.0f, 10.0f, 10.0f, false}, QuadCase{0.0f, -10.0f, 10.0f, 11.0f, true},
                      QuadCase{NAN, 0.0f, 10.0f, 10.0f, false}, QuadCase{0.0f, 0.0f, NAN, 10.0f, false}));

TEST_F(Quads, EdgeQuadsReachTheLastColumnAndRow)
{
    // Starts exactly on the centre of column 1919, which is enough to fill that column. The two
    // quads of one pixel must fill their own pixel and leave the neighbours black.
    ZEB_DrawQuad(1919.5f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    ZEB_DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    ZEB_DrawQuad(1919.0f, 1199.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    Picture target = readTarget();
    EXPECT_EQ(rgb(target.at(1919, 5)), 0xFFFFFFu);
    EXPECT_EQ(rgb(target.at(0, 0)), 0xFFFFFFu);
    EXPECT_EQ(rgb(target.at(1, 0)), 0u);
    EXPECT_EQ(rgb(target.at(0, 1)), 0u);
    EXPECT_EQ(rgb(target.at(1919, 1199)), 0xFFFFFFu);
    EXPECT_EQ(rgb(target.at(1918, 1199)), 0u);
}

TEST_F(Quads, RotatedQuadTurnsClockwiseAboutItsCentre)
{
    // 100 x 20 at (200, 200) turned by 90 degrees covers x 240 ... 260, y 160 ... 260.
    ZEB_DrawRotatedQuad(200.0f, 200.0f, 100.0f, 20.0f, 0.0f, 0.0f, 1.0f, 1.0f, 90.0f);
    Picture target = readTarget();
    EXPECT_EQ(rgb(target.at(250, 161)), 0xFFFFFFu);
    EXPECT_EQ(rgb(target.at(241, 258)), 0xFFFFFFu);
    EXPECT_EQ(rgb(target.at(259, 210)), 0xFFFFFFu);
    EXPECT_EQ(rgb(target.at(250, 158)), 0u);
    EXPECT_EQ(rgb(target.at(250, 262)), 0u);
    EXPECT_EQ(rgb(target.at(238, 210)), 0u);
    // Inside the unturned quad, which spans x 200 to 300, so black here shows that the turn took
    // place.
    EXPECT_EQ(rgb(target.at(290, 210)), 0u);
}

TEST_F(Quads, RotatedBitmapTextureFollowsTheTurn)
{
    // Left half red, right half blue; turned by 90 degrees about (410, 405) the red half is on top.
    s_bitmap &halves = rec[0];
    ZEB_CreateBitmap(20, 10, &halves);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 20; x++)
            ZEB_DrawPixel(x, y, x < 10 ? (int)0xFFFF0000 : (int)0xFF0000FF, halves);
    ZEB_UpdateBitmap(halves);
    // The turned picture spans x 405 to 415 and y 395 to 415. The last sample, (403, 405), lies in
    // the unturned box only and must stay black.
    ZEB_DrawRotatedBitmap(400, 400, halves, 90);
    Picture target = readTarget();
    EXPECT_EQ(rgb(target.at(410, 397)), 0xFF0000u);
    EXPECT_EQ(rgb(target.at(410, 412)), 0x0000FFu);
    EXPECT_EQ(rgb(target.at(403, 405)), 0u);
}

TEST_F(Quads, Enable2DBuildsTheProjectionOnlyWhenAsked)
{
    float projection[16];
    ZEB_projectionmode = 1;
    ZEB_Enable2D();
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 1920.0f);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 1200.0f);

    // A second call keeps what is there: the projection is not built again.
    glMatrixMode(GL_PROJECTION);
    // The identity serves as a marker: a 1 in element 0 afterwards shows that the projection
    // wasn't touched.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    ZEB_Enable2D();
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 1.0f);
    EXPECT_EQ(ZEB_projectionmode, 0);

    // Mode 1 is the request to build; ZEB_Enable2D answers it and sets the mode to 0. Code that
    // changes the projection itself must set it again to get the 2D one back.
    ZEB_projectionmode = 1;
    ZEB_Enable2D();
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 1920.0f);
}

TEST_F(Quads, Disable2DReturnsToPerspectiveOnlyAfterEnable2D)
{
    float projection[16];
    ZEB_Enable2D();
    ZEB_Disable2D();
    EXPECT_EQ(ZEB_projectionmode, 1);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // 1 / tan(22.5 degrees) = 2.414 for the height, and 2.414 / 1.6 = 1.509 for the width.
    float f = 1.0f / std::tan(45.0f * (float)M_PI / 360.0f);
    EXPECT_NEAR(projection[5], f, 1e-4);
    EXPECT_NEAR(projection[0], f / (1920.0f / 1200.0f), 1e-4);
    EXPECT_FLOAT_EQ(projection[11], -1.0f);

    // The marker again: the mode is already 1, so the second ZEB_Disable2D must leave the identity
    // alone. The next ZEB_Enable2D replaces it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    ZEB_Disable2D();
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 1.0f);
}

TEST_F(Quads, BindCacheBindsOnceUntilThePresent)
{
    // Starts from an empty cache and zero counters, so that the first bind of 7 counts and the
    // second is skipped.
    ZEB_SwapBuffers();
    ZEB_BindTexture(7);
    ZEB_BindTexture(7);
    int t, binds, s;
    ZEB_GetRenderStatus(&t, &binds, &s);
    EXPECT_EQ(binds, 1);
    ZEB_SwapBuffers();
    // -1 matches no texture in use, so the first bind after a present always goes through.
    EXPECT_EQ(ZEB_lasttextureid, -1);
    ZEB_BindTexture(7);
    ZEB_GetRenderStatus(&t, &binds, &s);
    EXPECT_EQ(binds, 1);
    EXPECT_EQ(ZEB_lasttextureid, 7);
}

TEST_F(Quads, CountersOfAFrameOfTenQuadsOverThreeTextures)
{
    s_bitmap &a = rec[0], &b2 = rec[1], &c = rec[2];
    solidBitmap(&a, 2, 2, 0xFFFF0000);
    solidBitmap(&b2, 2, 2, 0xFF00FF00);
    solidBitmap(&c, 2, 2, 0xFF0000FF);
    // Clears the binds made while the bitmaps were created; only the ten draws are counted.
    ZEB_SwapBuffers();
    for (int i = 0; i < 4; i++)
        ZEB_DrawBitmap(i * 10, 0, a);
    for (int i = 0; i < 3; i++)
        ZEB_DrawBitmap(i * 10, 20, b2);
    for (int i = 0; i < 3; i++)
        ZEB_DrawBitmap(i * 10, 40, c);
    int triangles, binds, switches;
    ZEB_GetRenderStatus(&triangles, &binds, &switches);
    // 4 + 3 + 3 quads of two triangles. The draws are grouped by texture, so each texture is bound
    // once.
    EXPECT_EQ(triangles, 20);
    EXPECT_EQ(binds, 3);
    EXPECT_EQ(switches, 0);
    ZEB_SwapBuffers();
    ZEB_GetRenderStatus(&triangles, &binds, &switches);
    EXPECT_EQ(triangles + binds + switches, 0);
}

TEST_F(Quads, EnableRenderStateDoesNothingWhenAnyBitIsOn)
{
    ZEB_EnableRenderState(ZEB_RS_ALPHATEST);
    int t, b, before, after;
    ZEB_GetRenderStatus(&t, &b, &before);
    // One requested bit is already on, so the whole call is skipped and blending stays off too. To
    // add a state, ask for the missing bit alone, as the call further down does.
    ZEB_EnableRenderState(ZEB_RS_ALPHATEST | ZEB_RS_BLEND);
    ZEB_GetRenderStatus(&t, &b, &after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(ZEB_renderstate, ZEB_RS_ALPHATEST);

    ZEB_EnableRenderState(ZEB_RS_BLEND);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(ZEB_renderstate, ZEB_RS_ALPHATEST | ZEB_RS_BLEND);
}

TEST_F(Quads, DisableRenderStateSwitchesOffEveryRequestedBit)
{
    ZEB_EnableRenderState(ZEB_RS_ALPHATEST);
    glEnable(GL_BLEND); // on in OpenGL but not in the bits
    // One requested bit that is on is enough for the call to go ahead, and it then switches off
    // everything requested, even the blending that the bits don't know of.
    ZEB_DisableRenderState(ZEB_RS_ALPHATEST | ZEB_RS_BLEND);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(ZEB_renderstate, 0);

    glEnable(GL_BLEND);
    int t, b, before, after;
    ZEB_GetRenderStatus(&t, &b, &before);
    // No requested bit is on, so the call does nothing and OpenGL's own blending stays on.
    ZEB_DisableRenderState(ZEB_RS_BLEND);
    ZEB_GetRenderStatus(&t, &b, &after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // Must be done directly: with the bits at 0, the engine's call in TearDown would skip it.
    glDisable(GL_BLEND);
}

TEST_F(Quads, BlendModesAndTheSecondName)
{
    struct {
        int mode;
        GLint src, dst;
    } cases[] = {{1, GL_SRC_COLOR, GL_DST_COLOR},
                 {0, GL_SRC_COLOR, GL_DST_COLOR},
                 {2, GL_SRC_COLOR, GL_ONE},
                 {7, GL_SRC_COLOR, GL_ONE}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.mode);
        ZEB_SetBlendmode(c.mode);
        GLint src, dst;
        // Read straight after the call, so the mode must reach OpenGL at once and not with a later
        // flush.
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(src, c.src);
        EXPECT_EQ(dst, c.dst);
    }
}

TEST_F(Quads, BlendBitmapAddsOverTheTargetAndSwitchesBlendingOffAfter)
{
    s_bitmap &grey = rec[0];
    solidBitmap(&grey, 4, 4, 0xFF404040);
    clearTarget(0.25f, 0.25f, 0.25f, 1.0f);
    ZEB_DrawBlendBitmap(10, 10, grey, 2); // source * source colour + destination
    Picture target = readTarget();
    int red = (target.at(11, 11) >> 16) & 0xFF;
    // 64 * 64 / 255 = 16 from the bitmap plus 64 from the target, about 80.
    EXPECT_NEAR(red, 0x40 * 0x40 / 255 + 64, 2);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(ZEB_renderstate & ZEB_RS_BLEND, 0);
}

} // namespace

namespace
{

TEST(LookAt, PutsTheEyeAtItsDistanceInFrontOfTheCamera)
{
    // Each eye is 5 units from the origin, (3, 0, 4) included, so one expected depth serves for
    // all; the two on the y axis look straight down and up.
    const struct {
        float eye[3];
    } cases[] = {{{0.0f, 0.0f, 5.0f}}, {{5.0f, 0.0f, 0.0f}},  {{0.0f, 0.0f, -5.0f}},
                 {{0.0f, 5.0f, 0.0f}}, {{0.0f, -5.0f, 0.0f}}, {{3.0f, 0.0f, 4.0f}}};
    for (auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.eye[0] << "," << c.eye[1] << "," << c.eye[2]);
        // The engine's model-view starts from the identity; GL is handed what the engine computes.
        ZEB_Enable2D();
        ZEB_LookAt(c.eye[0], c.eye[1], c.eye[2], 0.0f, 0.0f, 0.0f);
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // The centre (the origin) lands on the view axis, 5 units ahead.
        EXPECT_NEAR(m[12], 0.0f, 1e-4);
        EXPECT_NEAR(m[13], 0.0f, 1e-4);
        EXPECT_NEAR(m[14], -5.0f, 1e-4);
    }
    ZEB_Enable2D();
    ZEB_LookAt(1.0f, 2.0f, 3.0f, 1.0f, 2.0f, 3.0f); // no direction: nothing happens
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Had the translation been applied, element 12 would be -1; the identity must be left whole.
    EXPECT_FLOAT_EQ(m[12], 0.0f);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
}

} // namespace
