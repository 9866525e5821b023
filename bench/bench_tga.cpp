// TGA decoding of 7200 x 7200 pictures from memory into a pixel store, beside stb_image on the same bytes and
// a copy of the pixels into the same kind of store. Pictures: 24-bit bottom-up raw, 32-bit raw, 32-bit
// run-length. Stores: a fresh heap block per picture (as a new bitmap gets, and as stb_image allocates; the
// decoder asks for huge pages over it), one block reused (the decoding work alone), and for the copy also a
// fresh block with the same huge-page advice, the floor under the decoder's own page policy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <vector>

#include "bitmap_tga_local.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace
{

const int SIDE = 7200;
const int TILE = 48;

typedef std::vector<uint8_t> Bytes;

uint32_t Hash(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    return v ^ (v >> 16);
}

// A city-like picture, 0xAARRGGBB: tiles of flat ground, tiles of noise and tiles of short stripes.
uint32_t Colour(int x, int y)
{
    uint32_t tile = Hash((uint32_t)(x / TILE) * 40503u + (uint32_t)(y / TILE));
    switch (tile & 3) {
    case 0:
    case 1: return 0xFF000000u | (tile >> 8 & 0x3F3F3Fu) | 0x404040u;
    case 2: return 0xFF000000u | (Hash((uint32_t)y * SIDE + x) & 0xFFFFFFu);
    default: return ((x / 6) & 1) ? 0xFFE0E0E0u : 0xFF303030u;
    }
}

Bytes Header(int bpp, int imagetype, int descriptor)
{
    return Bytes{0,
                 0,
                 (uint8_t)imagetype,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 (uint8_t)SIDE,
                 (uint8_t)(SIDE >> 8),
                 (uint8_t)SIDE,
                 (uint8_t)(SIDE >> 8),
                 (uint8_t)bpp,
                 (uint8_t)descriptor};
}

void Put(Bytes *b, uint32_t c, int bytes)
{
    for (int i = 0; i < bytes; i++)
        b->push_back((uint8_t)(c >> (8 * i)));
}

// Uncompressed; bottom-up stores the picture's last row first.
Bytes Raw(int bpp, int descriptor)
{
    Bytes f = Header(bpp, 2, descriptor);
    f.reserve(f.size() + (size_t)SIDE * SIDE * (bpp / 8));
    for (int r = 0; r < SIDE; r++) {
        int y = (descriptor & 0x20) ? r : SIDE - 1 - r;
        for (int x = 0; x < SIDE; x++)
            Put(&f, Colour(x, y), bpp / 8);
    }
    return f;
}

// 32-bit run-length, top-down, packets within each row: runs of two or more, raw packets between them.
Bytes Rle32()
{
    Bytes f = Header(32, 10, 0x28);
    std::vector<uint32_t> row(SIDE);
    for (int y = 0; y < SIDE; y++) {
        for (int x = 0; x < SIDE; x++)
            row[x] = Colour(x, y);
        for (int x = 0; x < SIDE;) {
            int run = 1;
            while (x + run < SIDE && run < 128 && row[x + run] == row[x])
                run++;
            if (run >= 2) {
                f.push_back((uint8_t)(0x80 | (run - 1)));
                Put(&f, row[x], 4);
                x += run;
                continue;
            }
            int n = 1;
            while (x + n < SIDE && n < 128 && !(x + n + 1 < SIDE && row[x + n] == row[x + n + 1]))
                n++;
            f.push_back((uint8_t)(n - 1));
            for (int i = 0; i < n; i++)
                Put(&f, row[x + i], 4);
            x += n;
        }
    }
    return f;
}

const Bytes &Picture(int kind)
{
    static Bytes pictures[3];
    if (pictures[kind].empty())
        pictures[kind] = kind == 0 ? Raw(24, 0x00) : kind == 1 ? Raw(32, 0x28) : Rle32();
    return pictures[kind];
}

const size_t HUGEPAGE = 2u << 20;

enum { STORE_HEAP, STORE_HUGE, STORE_WARM };

// A store of `bytes` bytes of the given kind; warm stores are kept and handed out again.
uint32_t *StoreAlloc(int kind, size_t bytes)
{
    static uint32_t *warm;
    if (kind == STORE_HEAP)
        return (uint32_t *)malloc(bytes);
    if (kind == STORE_WARM) {
        if (!warm)
            warm = (uint32_t *)calloc(bytes, 1);
        return warm;
    }
    size_t rounded = (bytes + HUGEPAGE - 1) & ~(HUGEPAGE - 1);
    uint32_t *p = (uint32_t *)aligned_alloc(HUGEPAGE, rounded);
    if (p)
        madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void StoreFree(int kind, uint32_t *p)
{
    if (kind != STORE_WARM)
        free(p);
}

void SetCounters(benchmark::State &state, size_t bytes)
{
    state.counters["MPixel/s"] =
        benchmark::Counter((double)SIDE * SIDE / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_MB"] = (double)bytes / 1e6;
}

void BM_ZebTga(benchmark::State &state, int picture, int store)
{
    const Bytes &file = Picture(picture);
    for (auto _ : state) {
        s_tgaheader h;
        tga_readheader(file.data(), file.size(), &h);
        uint32_t *pixels = StoreAlloc(store, (size_t)h.width * h.height * 4);
        tga_decode(file.data(), file.size(), &h, pixels);
        benchmark::DoNotOptimize(pixels[(size_t)h.width * h.height - 1]);
        StoreFree(store, pixels);
    }
    SetCounters(state, file.size());
}

void BM_StbImage(benchmark::State &state, int picture)
{
    const Bytes &file = Picture(picture);
    for (auto _ : state) {
        int w, h, n;
        stbi_uc *pixels = stbi_load_from_memory(file.data(), (int)file.size(), &w, &h, &n, 4);
        if (!pixels)
            state.SkipWithError("stb_image refused the picture");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    SetCounters(state, file.size());
}

// The floor: the pixels of the 32-bit raw picture copied into a store of the same size.
void BM_Memcpy(benchmark::State &state, int store)
{
    const Bytes &file = Picture(1);
    size_t bytes = (size_t)SIDE * SIDE * 4;
    for (auto _ : state) {
        uint32_t *pixels = StoreAlloc(store, bytes);
        memcpy(pixels, file.data() + 18, bytes);
        benchmark::DoNotOptimize(pixels[bytes / 4 - 1]);
        StoreFree(store, pixels);
    }
    SetCounters(state, bytes);
}

#define ZEB_BENCH(...)                                                                                       \
    BENCHMARK_CAPTURE(__VA_ARGS__)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.5)

ZEB_BENCH(BM_StbImage, raw24_bottomup, 0);
ZEB_BENCH(BM_ZebTga, raw24_bottomup_heap, 0, STORE_HEAP);
ZEB_BENCH(BM_ZebTga, raw24_bottomup_warm, 0, STORE_WARM);
ZEB_BENCH(BM_StbImage, raw32, 1);
ZEB_BENCH(BM_ZebTga, raw32_heap, 1, STORE_HEAP);
ZEB_BENCH(BM_ZebTga, raw32_warm, 1, STORE_WARM);
ZEB_BENCH(BM_StbImage, rle32, 2);
ZEB_BENCH(BM_ZebTga, rle32_heap, 2, STORE_HEAP);
ZEB_BENCH(BM_ZebTga, rle32_warm, 2, STORE_WARM);
ZEB_BENCH(BM_Memcpy, heap, STORE_HEAP);
ZEB_BENCH(BM_Memcpy, hugepages, STORE_HUGE);
ZEB_BENCH(BM_Memcpy, warm, STORE_WARM);

} // namespace

BENCHMARK_MAIN();
