// image_fixture: the video, render target and resource root shared by the tests of the program, on either
// video backend.
#include "image_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace imagetest
{

namespace
{

// Prepares one temporary resource directory and one video session for the whole program, and
// supplies tests with files, a sample sprite and captured output. The environment stores the
// directory in rootdir before any test runs; writeFile puts files there and the engine loads them
// by bare name through the mount. FourColours shows the whole path: tga32 builds the bytes,
// writeFile stores them, ZEB_LoadSprite reads them.
std::string rootdir;

class VideoEnvironment : public ::testing::Environment {
  public:
    void SetUp() override
    {
        char pattern[] = "/tmp/zeb_image_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        rootdir = std::string(pattern) + "/";
        ASSERT_EQ(corefile_mountimage(pattern, 2), 1);
        ASSERT_EQ(driver_openwindow(), 1);
        ZEB_InitVideo(1280, 800, 0);
        int target = ZEB_InitFramebuffer(kTargetWidth, kTargetHeight);
        ASSERT_GE(target, 0);
        ZEB_SetFramebuffer(target);
    }
    void TearDown() override
    {
        // The mount is closed before its directory is deleted.
        corefile_closeimage();
        std::string command = "rm -rf '" + rootdir + "'";
        (void)std::system(command.c_str());
    }
};

const auto *environment = ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

} // namespace

std::string root() { return rootdir; }

void writeFile(const std::string &name, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen((rootdir + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::vector<uint8_t> tga32(int width, int height, const std::vector<uint32_t> &colours)
{
    // The 18-byte header stores sizes low byte first: width 1920 (0x0780) becomes 0x80, 0x07. In
    // the last byte 0x20 means rows from the top and 8 the number of alpha bits.
    std::vector<uint8_t> f = {0,
                              0,
                              2,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              (uint8_t)width,
                              (uint8_t)(width >> 8),
                              (uint8_t)height,
                              (uint8_t)(height >> 8),
                              32,
                              0x28};
    for (uint32_t c : colours) {
        // Low byte first turns 0xAARRGGBB into blue, green, red, alpha, the order TGA stores.
        for (int i = 0; i < 4; i++)
            f.push_back((uint8_t)(c >> (8 * i)));
    }
    return f;
}

s_sprite FourColours()
{
    const uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, M = 0xFFFF00FF;
    writeFile("four.tga", tga32(4, 2, {R, G, B, M, R, G, B, M}));
    // Static because the sprite list keeps this address until the flush; callers get a copy.
    static s_sprite s;
    char name[] = "four.tga";
    printed([&] { ZEB_LoadSprite(name, &s); });
    return s;
}

void captureBegin()
{
    // Text still buffered from before would otherwise end up in the capture.
    fflush(stdout);
    ::testing::internal::CaptureStdout();
}

std::string captureEnd()
{
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

} // namespace imagetest
