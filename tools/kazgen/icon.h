// icon: the desktop icon at the hicolor sizes, and its PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kazgen.h"

kg_canvas kg_icon(int size);                            // size × size, 0xAARRGGBB with soft alpha edges
std::vector<uint8_t> kg_encode_png(const kg_canvas &c); // 8-bit RGBA; empty when compression fails
// Writes <dir>/<n>x<n>/apps/kazpi.png for every size; prints one line per failed file, false if any failed.
bool kg_write_icons(const std::string &dir);
