// wavplanes: the planes form of a 16-bit PCM WAV file and back (wavplanes.h). The coded file's header,
// little-endian: the magic "WPLN", the original's size, the head's size, the frames, the channels and the
// FNV-1a check of the original; then the head, the low plane, the high plane and the tail. Bytes in memory
// only; any thread.
#include "wavplanes.h"

#include <cstring>

// ---- constants ----

static const uint8_t WAVPLANES_MAGIC[4] = {'W', 'P', 'L', 'N'};

// ---- internal functions ----

static uint32_t wavplanes_get16(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }

static uint32_t wavplanes_get32(const uint8_t *p)
{
    // The unsigned shift keeps bit 31 well defined, and no alignment of p is needed because the
    // bytes are read singly.
    return wavplanes_get16(p) | wavplanes_get16(p + 2) << 16;
}

static void wavplanes_put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

static uint32_t wavplanes_check(const uint8_t *bytes, uint32_t size)
{
    // An empty input gives this starting value. The multiplication wraps modulo 2^32, which
    // unsigned arithmetic guarantees.
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < size; i++)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// A 16-bit PCM format chunk's body (size bytes): its channels, else 0.
static uint32_t wavplanes_format(const uint8_t *body, uint32_t size)
{
    // The size test comes first so that the reads up to body + 15 stay inside the chunk. Format
    // tag 1 is plain PCM, so a WAV with the extensible tag is refused even if it holds PCM
    // samples.
    if (size < 16 || wavplanes_get16(body) != 1 || wavplanes_get16(body + 14) != 16)
        return 0;
    uint32_t channels = wavplanes_get16(body + 2);
    // The frame size must be exactly 2 bytes per channel, since wavplanes_sample assumes frames
    // packed without gaps.
    if (channels < 1 || channels > WAVPLANES_CHANNELS || wavplanes_get16(body + 12) != 2 * channels)
        return 0;
    return channels;
}

// The 16-bit sample of frame i, channel c, of samples at base.
static uint32_t wavplanes_sample(const uint8_t *base, uint32_t channels, uint32_t i, uint32_t c)
{
    return wavplanes_get16(base + 2 * ((uint64_t)i * channels + c));
}

// A difference modulo 2^16 as an unsigned 16-bit value whose small magnitudes have small codes.
static uint32_t wavplanes_zigzag(uint32_t d)
{
    // Bit 15 is the sign of the difference: 0, -1, 1, -2 become 0, 1, 2, 3. Differences from -128
    // to 127 thus give codes up to 255, which leave a zero in the high plane.
    uint32_t sign = (d >> 15) & 1;
    return ((d << 1) ^ (sign ? 0xFFFFu : 0)) & 0xFFFFu;
}

static uint32_t wavplanes_unzigzag(uint32_t z) { return ((z >> 1) ^ ((z & 1) ? 0xFFFFu : 0)) & 0xFFFFu; }

// ---- public functions ----

int wavplanes_scan(const uint8_t *wav, uint32_t size, s_wavplanes_layout *layout)
{
    if (size < 12 || memcmp(wav, "RIFF", 4) != 0 || memcmp(wav + 8, "WAVE", 4) != 0)
        return 0;
    uint32_t channels = 0;
    // 64 bits wide, so that adding a chunk length near 2^32 cannot wrap past the bounds tests.
    uint64_t at = 12;
    while (at + 8 <= size) {
        const uint8_t *chunk = wav + at;
        uint32_t length = wavplanes_get32(chunk + 4);
        uint64_t body = at + 8;
        if (body + length > size)
            return 0;
        if (memcmp(chunk, "fmt ", 4) == 0)
            channels = wavplanes_format(chunk + 8, length);
        if (memcmp(chunk, "data", 4) == 0) {
            // A usable format chunk must come before the data chunk, because the frame size
            // depends on it.
            if (!channels)
                return 0;
            layout->head = (uint32_t)body;
            layout->channels = channels;
            // Rounds down: 10 data bytes in stereo give 2 frames, and the 2 bytes left over go to
            // the tail.
            layout->frames = length / (2 * channels);
            layout->tail = size - layout->head - layout->frames * 2 * channels;
            return 1;
        }
        // Chunks start at even offsets, so an odd length is followed by a pad byte: length 5 moves
        // on by 14.
        at = body + length + (length & 1);
    }
    return 0;
}

uint32_t wavplanes_codedsize(const s_wavplanes_layout *layout)
{
    return WAVPLANES_HEADER + layout->head + layout->frames * 2 * layout->channels + layout->tail;
}

void wavplanes_encode(const uint8_t *wav, uint32_t size, const s_wavplanes_layout *layout, uint8_t *out)
{
    uint32_t frames = layout->frames, channels = layout->channels;
    uint32_t samples = frames * channels;
    memcpy(out, WAVPLANES_MAGIC, 4);
    wavplanes_put32(out + 4, size);
    wavplanes_put32(out + 8, layout->head);
    wavplanes_put32(out + 12, frames);
    wavplanes_put32(out + 16, channels);
    wavplanes_put32(out + 20, wavplanes_check(wav, size));
    uint8_t *low = out + WAVPLANES_HEADER + layout->head;
    uint8_t *high = low + samples;
    memcpy(out + WAVPLANES_HEADER, wav, layout->head);
    const uint8_t *base = wav + layout->head;
    for (uint32_t c = 0; c < channels; c++) {
        uint32_t previous = 0;
        for (uint32_t i = 0; i < frames; i++) {
            uint32_t value = wavplanes_sample(base, channels, i, c);
            if (c > 0)
                value = (value - wavplanes_sample(base, channels, i, 0)) & 0xFFFFu;
            // previous holds the channel's value after the first channel was subtracted, not the
            // raw sample. Stereo frames (100, 103) and (102, 105) give differences 100, 2 and then
            // 3, 0, coded as 200, 4 and 6, 0.
            uint32_t z = wavplanes_zigzag((value - previous) & 0xFFFFu);
            previous = value;
            low[(uint64_t)c * frames + i] = (uint8_t)z;
            high[(uint64_t)c * frames + i] = (uint8_t)(z >> 8);
        }
    }
    memcpy(high + samples, base + 2 * (uint64_t)samples, layout->tail);
}

const char *wavplanes_decodedsize(const uint8_t *coded, uint32_t size, uint32_t *original)
{
    if (size < WAVPLANES_HEADER)
        return "shorter than its header";
    if (memcmp(coded, WAVPLANES_MAGIC, 4) != 0)
        return "not a coded WAV file";
    uint32_t whole = wavplanes_get32(coded + 4);
    // The coded form is longer than the original by exactly the header, so both missing and extra
    // bytes show here.
    if (whole != size - WAVPLANES_HEADER)
        return "its size disagrees with its header: the file is cut short or damaged";
    uint32_t channels = wavplanes_get32(coded + 16);
    if (channels < 1 || channels > WAVPLANES_CHANNELS)
        return "its header names no channels it can hold";
    // Computed in 64 bits, with channels already bounded, so a damaged frame count cannot wrap to
    // a small sum.
    uint64_t used = wavplanes_get32(coded + 8) + 2 * (uint64_t)wavplanes_get32(coded + 12) * channels;
    if (used > whole)
        return "its samples run past its end: the header is damaged";
    *original = whole;
    return nullptr;
}

const char *wavplanes_decode(const uint8_t *coded, uint32_t size, uint8_t *out, uint32_t original)
{
    uint32_t whole = 0;
    const char *why = wavplanes_decodedsize(coded, size, &whole);
    if (why)
        return why;
    // Tested before the first write, as the copies below rely on out holding the whole original.
    if (whole != original)
        return "the room given for it is not its size";
    uint32_t head = wavplanes_get32(coded + 8), frames = wavplanes_get32(coded + 12);
    uint32_t channels = wavplanes_get32(coded + 16);
    uint64_t samples = (uint64_t)frames * channels;
    const uint8_t *low = coded + WAVPLANES_HEADER + head;
    const uint8_t *high = low + samples;
    memcpy(out, coded + WAVPLANES_HEADER, head);
    uint8_t *base = out + head;
    for (uint32_t c = 0; c < channels; c++) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < frames; i++) {
            uint64_t at = (uint64_t)c * frames + i;
            value = (value + wavplanes_unzigzag(low[at] | (uint32_t)high[at] << 8)) & 0xFFFFu;
            // Channel 0 is read back from out, so it must be fully restored before the others;
            // hence channels form the outer loop.
            uint32_t sample = c > 0 ? (value + wavplanes_sample(base, channels, i, 0)) & 0xFFFFu : value;
            uint8_t *to = base + 2 * ((uint64_t)i * channels + c);
            to[0] = (uint8_t)sample;
            to[1] = (uint8_t)(sample >> 8);
        }
    }
    // The length cannot go below zero, because wavplanes_decodedsize has checked that head and
    // samples fit.
    memcpy(base + 2 * samples, high + samples, original - head - 2 * samples);
    // By now out is already filled, so on this failure its content must not be used.
    if (wavplanes_check(out, original) != wavplanes_get32(coded + 20))
        return "its check fails: the file is damaged";
    return nullptr;
}
