// icon: the desktop icon (the player's orange car on a stretch of road, seen from above, on a rounded tile)
// at the hicolor sizes, and the PNG files that carry it (8-bit RGBA, zlib-compressed). Drawn four times
// larger and reduced with soft edges. Any thread.
#include <zlib.h>

#include <cstdio>
#include <filesystem>

#include "icon.h"

// ---- constants ----

static const int kg_icon_ss = 4;       // supersampling factor
static const float kg_icon_units = 64; // the design grid the shapes are given in

// ---- internal functions ----

static void kg_icon_roundrect(kg_canvas &c, float s, float x, float y, float w, float h, float r,
                              uint32_t colour)
{
    x *= s, y *= s, w *= s, h *= s, r *= s;
    kg_fill_rect(c, int(x + r), int(y), int(w - 2 * r), int(h), colour);
    kg_fill_rect(c, int(x), int(y + r), int(w), int(h - 2 * r), colour);
    for (int i = 0; i < 4; i++)
        kg_fill_circle(c, i % 2 ? x + w - r : x + r, i / 2 ? y + h - r : y + r, r, colour);
}

// The picture on the 64-unit grid scaled by s: tile, road, lane marks, the car heading up and right.
static void kg_icon_draw(kg_canvas &c, float s)
{
    kg_icon_roundrect(c, s, 2, 2, 60, 60, 12, kg_rgb(46, 112, 60));
    float road[] = {22 * s, 2 * s, 42 * s, 2 * s, 42 * s, 62 * s, 22 * s, 62 * s};
    kg_fill_polygon(c, road, 4, kg_rgb(62, 64, 70));
    for (int i = 0; i < 4; i++)
        kg_fill_rect(c, int(31 * s), int((5 + i * 15) * s), int(2 * s), int(8 * s), kg_rgb(240, 210, 60));
    uint32_t body = kg_rgb(230, 120, 20), glass = kg_rgb(40, 56, 72), tyre = kg_rgb(24, 24, 26);
    for (int i = 0; i < 4; i++)
        kg_icon_roundrect(c, s, i % 2 ? 41 : 19, i / 2 ? 40 : 17, 4, 9, 1.5f, tyre);
    kg_icon_roundrect(c, s, 20.5f, 10, 23, 44, 7, kg_shade(body, 0.7f));
    kg_icon_roundrect(c, s, 22, 11, 20, 42, 6, body);
    float screen[] = {24 * s, 23 * s, 40 * s, 23 * s, 38 * s, 29 * s, 26 * s, 29 * s};
    kg_fill_polygon(c, screen, 4, glass);
    kg_icon_roundrect(c, s, 26, 29, 12, 14, 2, kg_rgb(250, 170, 60));
    float rear[] = {26 * s, 43 * s, 38 * s, 43 * s, 39.5f * s, 47 * s, 24.5f * s, 47 * s};
    kg_fill_polygon(c, rear, 4, glass);
    kg_fill_circle(c, 25.5f * s, 13.5f * s, 2 * s, kg_rgb(255, 246, 200));
    kg_fill_circle(c, 38.5f * s, 13.5f * s, 2 * s, kg_rgb(255, 246, 200));
}

// Reduces factor × factor blocks: alpha is the share of drawn (non-magenta) samples, the colour their mean.
static kg_canvas kg_icon_reduce(const kg_canvas &c, int f)
{
    kg_canvas out = kg_make_canvas(c.width / f, c.height / f, 0);
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++) {
            int sum[3] = {0, 0, 0}, n = 0;
            for (int j = 0; j < f * f; j++) {
                uint32_t p = c.pixels[size_t(y * f + j / f) * c.width + (x * f + j % f)];
                if (p == KG_MAGENTA)
                    continue;
                for (int k = 0; k < 3; k++)
                    sum[k] += (p >> (16 - 8 * k)) & 0xFF;
                n++;
            }
            if (n)
                out.pixels[size_t(y) * out.width + x] = uint32_t(255 * n / (f * f)) << 24 |
                                                        uint32_t(sum[0] / n) << 16 |
                                                        uint32_t(sum[1] / n) << 8 | uint32_t(sum[2] / n);
        }
    return out;
}

static void kg_png_put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 3; i >= 0; i--)
        out.push_back(uint8_t(v >> (8 * i)));
}

// One chunk: length, type, data, and the CRC over type and data.
static void kg_png_chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data)
{
    kg_png_put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    kg_png_put32(out, uint32_t(crc32(0, &out[start], uInt(out.size() - start))));
}

// ---- public functions ----

kg_canvas kg_icon(int size)
{
    kg_canvas big = kg_make_canvas(size * kg_icon_ss, size * kg_icon_ss, KG_MAGENTA);
    kg_icon_draw(big, size * kg_icon_ss / kg_icon_units);
    return kg_icon_reduce(big, kg_icon_ss);
}

std::vector<uint8_t> kg_encode_png(const kg_canvas &c)
{
    // Each row is filter type 0 followed by R, G, B, A.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(c.height) * (1 + 4 * size_t(c.width)));
    for (int y = 0; y < c.height; y++) {
        raw.push_back(0);
        for (int x = 0; x < c.width; x++) {
            uint32_t p = c.pixels[size_t(y) * c.width + x];
            for (int shift : {16, 8, 0, 24})
                raw.push_back(uint8_t(p >> shift));
        }
    }
    uLongf packedsize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedsize);
    if (compress2(packed.data(), &packedsize, raw.data(), uLong(raw.size()), 9) != Z_OK)
        return {};
    packed.resize(packedsize);
    std::vector<uint8_t> header;
    kg_png_put32(header, uint32_t(c.width));
    kg_png_put32(header, uint32_t(c.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    kg_png_chunk(png, "IHDR", header);
    kg_png_chunk(png, "IDAT", packed);
    kg_png_chunk(png, "IEND", {});
    return png;
}

bool kg_write_icons(const std::string &dir)
{
    bool ok = true;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        std::vector<uint8_t> png = kg_encode_png(kg_icon(size));
        if (made || png.empty() || !kg_write_file(folder + "/kazpi.png", png)) {
            std::printf("kazgen: cannot write %s/kazpi.png\n", folder.c_str());
            ok = false;
        }
    }
    return ok;
}
