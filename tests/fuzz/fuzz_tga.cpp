// Decodes arbitrary bytes as a TGA picture into a pixel store of the header's size, as the loader does:
// only when the data after the header can fill the picture (tga_fewestbytes), so the store stays a small
// multiple of the input and no picture size is skipped. The store is left uninitialised, as a new bitmap's
// is.
#include <cstdint>
#include <memory>

#include "bitmap_tga_local.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    s_tgaheader h;
    if (!tga_readheader(data, size, &h))
        return 0;
    if (tga_databytes(size, &h) < tga_fewestbytes(&h))
        return 0;
    size_t numpixels = (size_t)h.width * h.height;
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[numpixels]);
    tga_decode(data, size, &h, pixels.get());
    return 0;
}
