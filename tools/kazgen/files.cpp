// files: the TGA and WAV encoders of the generator and the file writer.
// TGA: type 10 (run-length, true colour), 32 bits, top-left origin, packets never cross a row.
// WAV: the canonical 44-byte PCM header, 16-bit samples. Any thread.
#include "kazgen.h"

#include <cstdio>

// ---- internal functions ----

static void kg_put16(std::vector<uint8_t> &out, unsigned v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

static void kg_put32(std::vector<uint8_t> &out, uint32_t v)
{
    kg_put16(out, v & 0xFFFF);
    kg_put16(out, v >> 16);
}

static void kg_put_tag(std::vector<uint8_t> &out, const char *tag) { out.insert(out.end(), tag, tag + 4); }

// TGA pixel bytes: blue, green, red, alpha.
static void kg_put_pixel(std::vector<uint8_t> &out, uint32_t c)
{
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
    out.push_back(uint8_t(c >> 16));
    out.push_back(uint8_t(c >> 24));
}

static void kg_encode_row(std::vector<uint8_t> &out, const uint32_t *row, int width)
{
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 128 && row[x + run] == row[x])
            run++;
        if (run >= 2) {
            out.push_back(uint8_t(0x80 | (run - 1)));
            kg_put_pixel(out, row[x]);
            x += run;
            continue;
        }
        // A raw packet holds pixels up to the next pair of equal ones.
        int n = 1;
        while (x + n < width && n < 128 && !(x + n + 1 < width && row[x + n] == row[x + n + 1]))
            n++;
        out.push_back(uint8_t(n - 1));
        for (int i = 0; i < n; i++)
            kg_put_pixel(out, row[x + i]);
        x += n;
    }
}

// ---- public functions ----

std::vector<uint8_t> kg_encode_tga(const kg_canvas &c)
{
    std::vector<uint8_t> out;
    out.reserve(18 + size_t(c.width) * c.height / 8);
    out.push_back(0);  // no image ID
    out.push_back(0);  // no colour map
    out.push_back(10); // run-length encoded true colour
    for (int i = 0; i < 5; i++)
        out.push_back(0); // colour map specification
    kg_put16(out, 0);     // x origin
    kg_put16(out, 0);     // y origin
    kg_put16(out, unsigned(c.width));
    kg_put16(out, unsigned(c.height));
    out.push_back(32);   // bits per pixel
    out.push_back(0x28); // top-left origin, 8 alpha bits
    for (int y = 0; y < c.height; y++)
        kg_encode_row(out, &c.pixels[size_t(y) * c.width], c.width);
    return out;
}

std::vector<uint8_t> kg_encode_wav(const std::vector<int16_t> &samples, int rate, int channels)
{
    uint32_t data = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + data);
    kg_put_tag(out, "RIFF");
    kg_put32(out, data + 36);
    kg_put_tag(out, "WAVE");
    kg_put_tag(out, "fmt ");
    kg_put32(out, 16);
    kg_put16(out, 1); // PCM
    kg_put16(out, unsigned(channels));
    kg_put32(out, uint32_t(rate));
    kg_put32(out, uint32_t(rate) * 2 * uint32_t(channels));
    kg_put16(out, unsigned(2 * channels)); // block align
    kg_put16(out, 16);                     // bits per sample
    kg_put_tag(out, "data");
    kg_put32(out, data);
    for (int16_t s : samples)
        kg_put16(out, uint16_t(s));
    return out;
}

bool kg_write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::string temp = path + ".tmp";
    FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok)
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}
