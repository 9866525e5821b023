// colourkey: the magenta key test shared by the TGA decoder and the sprite calls.
#pragma once

#include <cstdint>

// 1 when colour (0xAARRGGBB) is the magenta key: red > 240, green < 16, blue > 240; alpha is not looked at.
// Branch-free, as decoded noise keys at random.
inline int zeb_iskey(uint32_t colour)
{
    uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return (r > 240) & (g < 16) & (b > 240);
}
