// The present: the 1920 x 1200 target stretched over the 1280 x 800 window, the fade and scanline overlay
// of the path without GLSL, and render targets drawn into each other.
#include <GL/glew.h>
#include <SDL.h>
#include <cstdio>
#include <gtest/gtest.h>

#include "gl_fixture.h"

using namespace zebtest;

namespace
{

class Present : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ZEB_SetFramebuffer(gameTarget);
        shaders = ZEB_shaders_enabled;
    }
    // Puts back what the tests change, also after a failed ASSERT. The flush comes while rec still
    // exists, since the fixture is destroyed only after TearDown.
    void TearDown() override
    {
        ZEB_shaders_enabled = shaders;
        ZEB_SetFadeValue(1.0f);
        ZEB_SetScanlineValue(0.0f);
        ZEB_FlushGraphics();
    }
    // A white target presented with the given fade and scanline values.
    Picture presentWhite(float fade, float scanline)
    {
        // The fade and scanline values must be set before the swap, which draws with them; the
        // window is read after it.
        clearTarget(1.0f, 1.0f, 1.0f, 1.0f);
        ZEB_SetFadeValue(fade);
        ZEB_SetScanlineValue(scanline);
        ZEB_SwapBuffers();
        return readWindow();
    }
    int shaders = 0;
    s_bitmap rec[4]; // listed records live as long as the test's flush
};

TEST(WindowMode, LeavesTheWindowDecoratedAt100x100WithTheClientSize)
{
    SDL_Window *window = (SDL_Window *)winhandle;
    int x, y, w, h;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(w, kWindowWidth);
    EXPECT_EQ(h, kWindowHeight);
    Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_EQ(flags & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN), 0u);
    EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0u);
    EXPECT_EQ(ZEB_video.width, kWindowWidth);
    EXPECT_EQ(ZEB_video.pitch, kWindowWidth);
    EXPECT_EQ(ZEB_video.rmask, 0xFF0000);
    EXPECT_EQ(ZEB_scanlinebitmap.width, kWindowWidth);
    // Odd rows of the overlay are opaque black and even rows fully transparent.
    EXPECT_EQ(ZEB_GetPixel(7, 1, ZEB_scanlinebitmap), 0xFF000000u);
    EXPECT_EQ(ZEB_GetPixel(7, 2, ZEB_scanlinebitmap), 0u);
}

TEST_F(Present, StretchesTheTargetOverTheWindowUpright)
{
    // Both directions shrink by 2/3 (1280 / 1920 = 800 / 1200). The green block lands on columns
    // 640 to 767 and rows 400 to 439, the blue one on rows 440 to 479; most samples keep a pixel
    // or more away from the edges, where filtering may mix colours.
    s_bitmap &red = rec[0], &top = rec[1], &bottom = rec[2];
    solidBitmap(&red, 2, 2, 0xFFFF0000);
    solidBitmap(&top, 192, 60, 0xFF00FF00);
    solidBitmap(&bottom, 192, 60, 0xFF0000FF);
    clearTarget(0.0f, 0.0f, 0.0f, 1.0f);
    ZEB_DrawBitmap(0, 0, red);
    ZEB_DrawBitmap(960, 600, top);
    ZEB_DrawBitmap(960, 660, bottom);
    ZEB_SwapBuffers();
    Picture window = readWindow();

    // The 2 x 2 block becomes about one window pixel at the top-left corner.
    EXPECT_EQ(rgb(window.at(0, 0)), 0xFF0000u);
    EXPECT_EQ(rgb(window.at(2, 0)), 0u);
    EXPECT_EQ(rgb(window.at(0, 2)), 0u);
    // Target (960, 600) lands at window (640, 400); green above blue: the picture is upright.
    EXPECT_EQ(rgb(window.at(641, 401)), 0x00FF00u);
    EXPECT_EQ(rgb(window.at(700, 438)), 0x00FF00u);
    EXPECT_EQ(rgb(window.at(700, 441)), 0x0000FFu);
    EXPECT_EQ(rgb(window.at(767, 479)), 0x0000FFu);
    EXPECT_EQ(rgb(window.at(639, 420)), 0u);
    EXPECT_EQ(rgb(window.at(769, 420)), 0u);
    EXPECT_EQ(rgb(window.at(700, 481)), 0u);
}

// A 16:9 target in the 16:10 window: kept in shape it fills 1280 x 720 between black bars of 40 rows.
TEST_F(Present, KeepingTheAspectLetterboxesTheTarget)
{
    // Static, so that repeating the test in one process doesn't create another target.
    static int wide = ZEB_InitFramebuffer(1920, 1080);
    ZEB_SetFramebuffer(wide);
    const struct {
        int keep;
        uint32_t row0, row39, row40, row759, row760, row799;
    } cases[] = {{1, 0, 0, 0xFFFFFF, 0xFFFFFF, 0, 0},
                 {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.keep);
        ZEB_SetKeepAspect(c.keep);
        Picture window = presentWhite(1.0f, 0.0f);
        // The rows on both sides of each bar's edge: 1280 * 1080 / 1920 = 720 rows of picture
        // leave (800 - 720) / 2 = 40 above and below. The outer columns show that there are no
        // bars at the sides.
        const int rows[] = {0, 39, 40, 759, 760, 799};
        const uint32_t expect[] = {c.row0, c.row39, c.row40, c.row759, c.row760, c.row799};
        for (int i = 0; i < 6; i++)
            for (int x : {0, 640, 1279})
                EXPECT_EQ(rgb(window.at(x, rows[i])), expect[i]) << "row " << rows[i] << " column " << x;
    }
    // TearDown doesn't reset the aspect setting, so the test does.
    ZEB_SetKeepAspect(0);
}

TEST_F(Present, FadeHalvesThePictureWithoutGlsl)
{
    ZEB_shaders_enabled = 0;
    Picture window = presentWhite(0.5f, 0.0f);
    // White at alpha 0.5 over black is 127.5. Neighbouring rows 0 and 1 must agree, which also
    // shows that no scanlines are drawn at strength 0.
    for (int y : {0, 1, 399, 799}) {
        uint32_t green = (window.at(640, y) >> 8) & 0xFF;
        EXPECT_NEAR((int)green, 128, 2) << "row " << y;
    }
}

TEST_F(Present, ScanlinesBlackenEverySecondWindowRowWithoutGlsl)
{
    ZEB_shaders_enabled = 0;
    Picture window = presentWhite(1.0f, 1.0f);
    for (int y = 0; y < 8; y++) {
        SCOPED_TRACE(y);
        // Even window rows are black although the overlay's odd rows are: the present draws its
        // quads with the vertical texture coordinate running from 1 to 0, so with one overlay row
        // to each of the 800 window rows, row 1 lands on row 798.
        EXPECT_EQ(rgb(window.at(5, y)), y % 2 == 0 ? 0u : 0xFFFFFFu);
        // Rows 790 and 791, far down and in another column, show that the pattern doesn't drift
        // over the height.
        EXPECT_EQ(rgb(window.at(1000, 790 + y % 2)), y % 2 == 0 ? 0u : 0xFFFFFFu);
    }
    Picture plain = presentWhite(1.0f, 0.0f);
    for (int y = 0; y < 8; y++)
        EXPECT_EQ(rgb(plain.at(5, y)), 0xFFFFFFu) << "row " << y;
}

// With GLSL on, the fade and the scanlines are left to a post shader. With none set, the white
// picture must come through unchanged even at fade 0.5 and full scanlines.
TEST_F(Present, GlslWithoutAShaderIgnoresFadeAndScanlines)
{
    if (!ZEB_shaders_enabled)
        GTEST_SKIP() << "no GLSL on this OpenGL";
    Picture window = presentWhite(0.5f, 1.0f);
    for (int y = 0; y < 4; y++)
        EXPECT_EQ(rgb(window.at(640, y)), 0xFFFFFFu) << "row " << y;
}

TEST_F(Present, FramebufferDrawnAtHalfSizeShowsTheWholeTargetUpright)
{
    s_bitmap &red = rec[0], &blue = rec[1];
    solidBitmap(&red, 1920, 600, 0xFFFF0000);
    solidBitmap(&blue, 1920, 600, 0xFF0000FF);
    clearTarget(0.0f, 0.0f, 0.0f, 1.0f);
    ZEB_DrawBitmap(0, 0, red);
    ZEB_DrawBitmap(0, 600, blue);

    static int scratch = -1;
    if (scratch < 0)
        scratch = ZEB_InitFramebuffer(kTargetWidth, kTargetHeight);
    ASSERT_GE(scratch, 0);
    ZEB_SetFramebuffer(scratch);
    // Green marks what the half-size picture doesn't cover, as the samples at column 961 and row
    // 601 check.
    clearTarget(0.0f, 1.0f, 0.0f, 1.0f);
    // At half size the seam between red and blue moves from row 600 to row 300, hence the samples
    // at 298 and 301.
    ZEB_DrawFramebuffer(0, 0, 960, 600, gameTarget);
    Picture half = readTarget();

    EXPECT_EQ(rgb(half.at(0, 0)), 0xFF0000u);
    EXPECT_EQ(rgb(half.at(959, 298)), 0xFF0000u);
    EXPECT_EQ(rgb(half.at(0, 301)), 0x0000FFu);
    EXPECT_EQ(rgb(half.at(959, 599)), 0x0000FFu);
    EXPECT_EQ(rgb(half.at(961, 10)), 0x00FF00u);
    EXPECT_EQ(rgb(half.at(10, 601)), 0x00FF00u);
}

TEST_F(Present, WithoutFramebufferObjectsThePictureIsCopiedFromTheBackBuffer)
{
    // The fallback draws into the 1280 x 800 window with the target's 1920 x 1200 viewport: the window
    // holds target columns 0 ... 1279 of rows 400 ... 1199, and only those show.
    s_bitmap &red = rec[0];
    solidBitmap(&red, 300, 150, 0xFFFF0000);
    ZEB_framebuffers_enabled = 0;
    // Unbound by hand, so that the drawing that follows goes to the window's back buffer and not
    // into a target still bound from before.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    ZEB_SetFramebuffer(gameTarget);
    clearTarget(0.0f, 0.0f, 1.0f, 1.0f);
    ZEB_DrawBitmap(300, 900, red);
    ZEB_SwapBuffers();
    Picture window = readWindow();
    // The flag goes back on before the target is selected again, so that later tests draw into the
    // framebuffer object.
    ZEB_framebuffers_enabled = 1;
    ZEB_SetFramebuffer(gameTarget);

    // The block covers target columns 300 to 599 and rows 900 to 1049. Two thirds of that is
    // window columns 200 to 399 and rows 600 to 699; the samples lie 10 pixels inside and outside
    // those edges.
    EXPECT_EQ(rgb(window.at(210, 610)), 0xFF0000u);
    EXPECT_EQ(rgb(window.at(390, 690)), 0xFF0000u);
    EXPECT_EQ(rgb(window.at(190, 650)), 0x0000FFu);
    EXPECT_EQ(rgb(window.at(300, 710)), 0x0000FFu);
    EXPECT_EQ(rgb(window.at(700, 500)), 0x0000FFu);
}

TEST_F(Present, ShaderWithAMissingTextIsRefusedAndItsSlotReused)
{
    int before = ZEB_numshaders;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ZEB_InitShader("void main() { gl_Position = ftransform(); }", nullptr), -1);
    EXPECT_EQ(ZEB_LoadShader("no-such.vert", "no-such.frag"), -1);
    // An empty file is refused with the same message as a missing one.
    FILE *empty = fopen("empty.frag", "w");
    fclose(empty);
    EXPECT_EQ(ZEB_LoadShader("empty.frag", "empty.frag"), -1);
    // The message ends without a line break, so three refusals print it three times in a row, and
    // nothing else may be printed.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Either vertex shader or fragment shader file not found."
              "Either vertex shader or fragment shader file not found."
              "Either vertex shader or fragment shader file not found.");
    EXPECT_EQ(ZEB_numshaders, before);
}

TEST_F(Present, WithoutGlslShaderSlotsAreOnlyCounted)
{
    ZEB_shaders_enabled = 0;
    int slot = ZEB_numshaders;
    EXPECT_EQ(ZEB_InitShader(nullptr, nullptr), slot);
    EXPECT_EQ(ZEB_numshaders, slot + 1);
    // None of these calls may reach OpenGL for a slot that is only a number; the current program
    // must still be 0.
    ZEB_BindShader(slot);
    ZEB_SetShaderValue(slot, "fadevalue", 0.5f);
    ZEB_DeleteShader(slot);
    // Starts at -1, so that a query that writes nothing can't pass for program 0.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

// Only the binding changes to the window: the viewport keeps the target's size, 1920 x 1200, not
// the window's 1280 x 800.
TEST_F(Present, SwapBuffers2LeavesTheWindowFramebufferBound)
{
    ZEB_SwapBuffers2();
    GLint bound = -1, viewport[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(viewport[2], kTargetWidth);
    EXPECT_EQ(viewport[3], kTargetHeight);
}

TEST_F(Present, PostShaderReceivesThePictureAndTheFade)
{
    if (!ZEB_shaders_enabled)
        GTEST_SKIP() << "no GLSL on this OpenGL";
    const char *vertex = "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }";
    // The uniform fadevalue must be spelled like this, as the engine hands the fade over by name.
    const char *fragment =
        "uniform sampler2D fbo_texture; uniform float fadevalue;\n"
        "void main() { gl_FragColor = texture2D(fbo_texture, gl_TexCoord[0].st) * fadevalue; }";
    ::testing::internal::CaptureStdout();
    int slot = ZEB_InitShader(vertex, fragment);
    std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_GE(slot, 0);
    // A shader that builds must print nothing.
    EXPECT_EQ(log, "");
    ZEB_SetPostShader(slot);
    Picture window = presentWhite(0.25f, 0.0f);
    // TearDown leaves the post shader alone, so it is taken off here, before the check.
    ZEB_SetPostShader(0);
    // 0.25 * 255 = 63.75; the fade has been applied once, by the shader.
    EXPECT_NEAR((int)((window.at(640, 400) >> 8) & 0xFF), 64, 2);
}

} // namespace
