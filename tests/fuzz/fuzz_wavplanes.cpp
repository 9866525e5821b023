// fuzz_wavplanes: the planes form's decoder on arbitrary bytes, into a store of exactly the size it names;
// then the same bytes as a WAV file, coded and decoded, which must come back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "wavplanes.h"

static void fuzz_decode(const uint8_t *data, uint32_t size)
{
    uint32_t original = 0;
    if (wavplanes_decodedsize(data, size, &original))
        return;
    std::vector<uint8_t> out(original);
    wavplanes_decode(data, size, out.data(), original);
}

static void fuzz_roundtrip(const uint8_t *data, uint32_t size)
{
    s_wavplanes_layout layout;
    if (!wavplanes_scan(data, size, &layout))
        return;
    std::vector<uint8_t> coded(wavplanes_codedsize(&layout));
    wavplanes_encode(data, size, &layout, coded.data());
    std::vector<uint8_t> back(size);
    if (wavplanes_decode(coded.data(), (uint32_t)coded.size(), back.data(), size) ||
        (size && memcmp(back.data(), data, size) != 0))
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    fuzz_decode(data, (uint32_t)size);
    fuzz_roundtrip(data, (uint32_t)size);
    return 0;
}
