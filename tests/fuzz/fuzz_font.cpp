// Reads arbitrary bytes as a font picture: decodes the TGA, measures the marker row, cuts the letters as
// sprites and measures the bytes after the picture as a text, then releases the letters. No window: the
// picture's record has no texture. Pictures above 64K pixels or 64 rows are skipped to keep runs fast.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bitmap_tga_local.h"
#include "font_local.h"
#include "sprite_local.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The font lines ("numletters: ...") would flood the log.
    if (!freopen("/dev/null", "w", stdout))
        return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    s_tgaheader h;
    if (!tga_readheader(data, size, &h))
        return 0;
    size_t numpixels = (size_t)h.width * h.height;
    if (numpixels == 0 || numpixels > (64u << 10) || h.height > 64)
        return 0;
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[numpixels]);
    tga_decode(data, size, &h, pixels.get());

    s_bitmap image = {};
    image.width = h.width;
    image.height = h.height;
    image.numpixels = (int32_t)numpixels;
    image.size = (int32_t)numpixels * 4;
    image.pixels = pixels.get();
    static s_font font;
    font_cut(&image, &font);

    char text[ZEB_TEXTLENGTH + 1];
    size_t n = size > 18 + ZEB_TEXTLENGTH ? ZEB_TEXTLENGTH : size - 18;
    memcpy(text, data + size - n, n);
    text[n] = 0;
    font.spacing = (int8_t)data[0];
    font_textwidth(&font, text);
    zeb_flushsprites();
    return 0;
}
