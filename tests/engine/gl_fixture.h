// gl_fixture: one 1280 x 800 window in window mode with the video started and the game's 1920 x 1200
// render target current, for every GL test of the program; helpers that read pixels back.
#pragma once

#include <cstdint>
#include <vector>

#include "bitmap_local.h"
#include "bitmap_tga.h"
#include "corefile.h"
#include "driver_local.h"
#include "font_local.h"
#include "sprite_local.h"
#include "video.h"
#include "zeb_frame.h"

namespace zebtest
{

const int kWindowWidth = 1280;
const int kWindowHeight = 800;
const int kTargetWidth = 1920;
const int kTargetHeight = 1200;
extern int gameTarget; // index of the 1920 x 1200 render target

// Rows from the top; each pixel 0xAARRGGBB.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

Picture readTarget();                                 // the current render target
Picture readWindow();                                 // the window's front buffer, after a present
void clearTarget(float r, float g, float b, float a); // the current render target
// A bitmap of one colour 0xAARRGGBB, uploaded; listed until the next flush.
void solidBitmap(s_bitmap *bitmap, int width, int height, uint32_t colour);
inline uint32_t rgb(uint32_t c) { return c & 0xFFFFFF; }

} // namespace zebtest
