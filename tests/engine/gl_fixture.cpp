// gl_fixture: opens the window and starts the video once per test program.
#include "gl_fixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
// X11 after GoogleTest: its macros would clash with GoogleTest's names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zebtest
{

// Brings the window and video up before the first test runs, and lets tests fill bitmaps and
// targets and read back what was drawn. The environment is registered during static
// initialisation; its SetUp opens the window, starts the video, then creates the render target and
// leaves its index in gameTarget. Target and window are read by different routes, OpenGL and the X
// server, but both come back as rows from the top.
int gameTarget = -1;

namespace
{

class VideoEnvironment : public ::testing::Environment {
  public:
    void SetUp() override
    {
        ASSERT_EQ(driver_openwindow(), 1);
        ZEB_InitVideo(kWindowWidth, kWindowHeight, 0);
        gameTarget = ZEB_InitFramebuffer(kTargetWidth, kTargetHeight);
        ASSERT_EQ(gameTarget, 1);
        ZEB_SetFramebuffer(gameTarget);
    }
};

// GoogleTest takes ownership of the environment; the variable exists so that registration happens
// before main.
const auto *environment = ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

Picture readPixels(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    std::vector<uint32_t> bottomup((size_t)width * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA with the reversed 8888 type packs each pixel as the number 0xAARRGGBB.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomup.data());
    picture.pixels.resize(bottomup.size());
    // OpenGL delivers the bottom row first, so with height 1200 picture row 0 comes from row 1199.
    for (int y = 0; y < height; y++)
        std::copy_n(&bottomup[(size_t)(height - 1 - y) * width], width, &picture.pixels[(size_t)y * width]);
    return picture;
}

} // namespace

Picture readTarget() { return readPixels(ZEB_FrameBuffer->width, ZEB_FrameBuffer->height); }

Picture readWindow()
{
    // What the X server shows: the window's contents after the swap.
    glFinish();
    SDL_SysWMinfo info;
    // SDL reads this version to know the layout of info, so it must be set before the query.
    SDL_VERSION(&info.version);
    Picture picture;
    // On failure the picture stays 0 x 0 without pixels, so at() must not be called on it.
    if (!SDL_GetWindowWMInfo((SDL_Window *)winhandle, &info) || info.subsystem != SDL_SYSWM_X11)
        return picture;
    Display *display = info.info.x11.display;
    XSync(display, False);
    XImage *image =
        XGetImage(display, info.info.x11.window, 0, 0, ZEB_video.width, ZEB_video.height, AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = ZEB_video.width;
    picture.height = ZEB_video.height;
    picture.pixels.resize((size_t)picture.width * picture.height);
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++)
            picture.pixels[(size_t)y * picture.width + x] = 0xFF000000u | (uint32_t)XGetPixel(image, x, y);
    XDestroyImage(image);
    return picture;
}

void clearTarget(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void solidBitmap(s_bitmap *bitmap, int width, int height, uint32_t colour)
{
    ZEB_CreateBitmap(width, height, bitmap);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            ZEB_DrawPixel(x, y, (int)colour, *bitmap);
    ZEB_UpdateBitmap(*bitmap);
}

} // namespace zebtest
