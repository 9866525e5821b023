// Decodes arbitrary bytes as a TGA picture into a pixel store of the header's size, as the loader does:
// only when the data after the header can fill the picture (tga_fewestbytes), so the store stays a small
// multiple of the input and no picture size is skipped. The store is left uninitialised, as a new bitmap's
// is. The same bytes are then decoded in bands, from memory and read in pieces, and must give the same
// pixels and result; the last byte chooses the band height and the piece size.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bitmap_tga_local.h"

namespace
{

struct Pieces {
    const uint8_t *data;
    size_t size, at, piece;
};

size_t fuzz_read(void *context, uint8_t *to, size_t n)
{
    Pieces *p = (Pieces *)context;
    size_t k = std::min({n, p->piece, p->size - p->at});
    memcpy(to, p->data + p->at, k);
    p->at += k;
    return k;
}

// The bands put together into a store of the picture's size.
struct Assembly {
    uint32_t *store;
    int width;
};

void fuzz_band(void *context, int y, int count, const uint32_t *pixels)
{
    Assembly *a = (Assembly *)context;
    memcpy(a->store + (size_t)y * a->width, pixels, (size_t)count * a->width * 4);
}

// Decodes in bands (from memory when piece is 0) and aborts unless the pixels and the result match.
void fuzz_bands(const uint8_t *data, size_t size, const s_tgaheader &h, const uint32_t *whole, int complete,
                int rows, size_t piece)
{
    size_t numpixels = (size_t)h.width * h.height;
    std::vector<uint32_t> store(numpixels), band((size_t)rows * h.width);
    Assembly a = {store.data(), h.width};
    s_tgabands bands = {band.data(), rows, fuzz_band, &a};
    int result;
    if (piece == 0) {
        result = tga_decodebands(data, size, &h, &bands);
    } else {
        Pieces p = {data, size, 0, piece};
        std::vector<uint8_t> buffer(TGA_STREAMBYTES);
        s_tgastream stream = {fuzz_read, &p, buffer.data(), buffer.size(), 0};
        tga_fill(&stream, 18);
        result = tga_decodestream(&stream, &h, &bands);
    }
    if (result != complete || memcmp(store.data(), whole, numpixels * 4) != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    s_tgaheader h;
    if (!tga_readheader(data, size, &h))
        return 0;
    if (tga_databytes(size, &h) < tga_fewestbytes(&h))
        return 0;
    size_t numpixels = (size_t)h.width * h.height;
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[numpixels]);
    int complete = tga_decode(data, size, &h, pixels.get());
    if (numpixels == 0)
        return 0;
    int choice = data[size - 1];
    int rows = std::min(1 + choice % 8, h.height);
    fuzz_bands(data, size, h, pixels.get(), complete, rows, 0);
    fuzz_bands(data, size, h, pixels.get(), complete, rows, 1 + (size_t)(choice >> 3) * 37);
    return 0;
}
