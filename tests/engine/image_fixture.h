// image_fixture: the video started on the linked backend, the game's 1920 x 1200 render target current and
// a directory-tree resource root in a fresh temporary directory, for every test of the program. The
// read-back helpers (image_fixture_gl.cpp) exist only in programs linked with the OpenGL backend.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_local.h"
#include "bitmap_tga.h"
#include "corefile.h"
#include "driver_local.h"
#include "font_local.h"
#include "sprite_local.h"
#include "video.h"
#include "zeb_frame.h"

namespace imagetest
{

const int kTargetWidth = 1920;
const int kTargetHeight = 1200;

// Rows from the top; each pixel 0xAARRGGBB.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[(size_t)y * width + x] & 0xFFFFFF; }
};

std::string root(); // the mounted directory, ending in "/"
void writeFile(const std::string &name, const std::vector<uint8_t> &bytes); // into the root
// A 32-bit top-left uncompressed TGA of colours 0xAARRGGBB, rows from the top.
std::vector<uint8_t> tga32(int width, int height, const std::vector<uint32_t> &colours);
// A 4 x 2 sprite loaded from four.tga: red, green, blue, magenta (keyed out on loading) over both rows.
s_sprite FourColours();
Picture readTarget(); // the current render target (OpenGL only)
void clearTarget();   // opaque black (OpenGL only)

void captureBegin();
std::string captureEnd();
// Text printed to standard output while fn runs.
template <class F> std::string printed(F fn)
{
    captureBegin();
    fn();
    return captureEnd();
}

// The sprite tests' fixture; the records live in it: the lists hold their addresses until the flush of
// TearDown.
class SpriteTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        printed([] { ZEB_FlushGraphics(); });
    }
    s_sprite s = {}, a = {}, b = {}, loaded = {};
    s_bitmap sheet = {}, grey = {}, bmp = {};
};

} // namespace imagetest
