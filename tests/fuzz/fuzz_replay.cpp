// Fuzz target for the recording reader, of format versions 1 and 2. The first byte chooses the mode: odd,
// the rest is taken as it is; even, the rest gets a right checksum first, so the fuzzer reaches the fields
// behind it. A file that is taken must encode back to the same bytes, its runs must add up to its passes,
// its masks must walk out to exactly that many, its focus losses must rise within them, and in version 2
// its checks must fall every REPLAY_CHECKEVERY passes and on the last, and nowhere else.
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
    size_t checks = 0;
    while (ReplayMaskAt(r, &run, &used) >= 0) {
        n++;
        uint32_t sum = 0;
        if (ReplayCheckAt(r, n, &sum)) {
            if (sum != r->checks[checks++])
                __builtin_trap();
        }
    }
    if (n != r->passes || checks != r->checks.size())
        __builtin_trap();
}

static void fuzz_focuslosses(const s_replay *r)
{
    uint32_t last = 0;
    for (uint32_t pass : r->focuslost) {
        if (pass <= last || pass > r->passes)
            __builtin_trap();
        last = pass;
    }
    if (r->version == 1 && (!r->focuslost.empty() || !r->checks.empty()))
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
    fuzz_focuslosses(&r);
    fuzz_walk(&r);
    return 0;
}
