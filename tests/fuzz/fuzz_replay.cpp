// Fuzz target for the recording reader. The first byte chooses the mode: odd, the rest is taken as it is;
// even, the rest gets a right checksum first, so the fuzzer reaches the fields behind it. A file that is
// taken must encode back to the same bytes, its runs must add up to its passes, and its masks must walk
// out to exactly that many.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "replay.h"

static const uint32_t FUZZ_MAXWALK = 1u << 20;

// The CRC-32 the file ends with, over the bytes before it.
static void fuzz_seal(std::vector<unsigned char> *bytes)
{
    if (bytes->size() < 4)
        return;
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i + 4 < bytes->size(); i++) {
        crc ^= (*bytes)[i];
        for (int k = 0; k < 8; k++)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; i++)
        (*bytes)[bytes->size() - 4 + i] = (unsigned char)(crc >> (8 * i));
}

static void fuzz_walk(const s_replay *r)
{
    if (r->passes > FUZZ_MAXWALK)
        return;
    size_t run = 0;
    uint32_t used = 0;
    uint32_t n = 0;
    while (ReplayMaskAt(r, &run, &used) >= 0)
        n++;
    if (n != r->passes)
        __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<unsigned char> bytes(data + 1, data + size);
    if (!(data[0] & 1))
        fuzz_seal(&bytes);
    s_replay r;
    char why[REPLAY_WHYSIZE];
    if (!ReplayRead(bytes.data(), bytes.size(), &r, why)) {
        if (!why[0])
            __builtin_trap();
        return 0;
    }
    uint64_t sum = 0;
    for (const s_replayrun &run : r.runs)
        sum += run.count;
    if (sum != r.passes || ReplayEncode(&r) != bytes)
        __builtin_trap();
    fuzz_walk(&r);
    return 0;
}
