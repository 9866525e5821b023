// The planes form of WAV files: every WAV it takes comes back byte for byte, those it does not take are
// left alone, and a coded file cut short or damaged is refused with a reason, never read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wavplanes.h"

namespace
{

using Bytes = std::vector<uint8_t>;

void put16(Bytes &b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

void put32(Bytes &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void chunk(Bytes &b, const char *id, const Bytes &body)
{
    b.insert(b.end(), id, id + 4);
    put32(b, (uint32_t)body.size());
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
}

struct WavCase {
    const char *name;
    uint32_t channels, bits, format;
    Bytes samples;       // the data chunk's bytes
    Bytes before, after; // further chunks' bodies ("LIST") around the data chunk, none when empty
    int coded;           // whether the form takes it
};

Bytes wav(const WavCase &c)
{
    Bytes fmt;
    put16(fmt, c.format);
    put16(fmt, c.channels);
    put32(fmt, 44100);
    put32(fmt, 44100 * c.channels * c.bits / 8);
    put16(fmt, c.channels * c.bits / 8);
    put16(fmt, c.bits);
    Bytes body = {'W', 'A', 'V', 'E'};
    chunk(body, "fmt ", fmt);
    if (!c.before.empty())
        chunk(body, "LIST", c.before);
    chunk(body, "data", c.samples);
    if (!c.after.empty())
        chunk(body, "LIST", c.after);
    Bytes file = {'R', 'I', 'F', 'F'};
    put32(file, (uint32_t)body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// 16-bit samples, frame after frame, from values(frame, channel).
template <typename F> Bytes samples(uint32_t frames, uint32_t channels, F values)
{
    Bytes b;
    for (uint32_t i = 0; i < frames; i++)
        for (uint32_t c = 0; c < channels; c++)
            put16(b, (uint32_t)values(i, c) & 0xFFFF);
    return b;
}

Bytes noise(uint32_t n, uint32_t seed)
{
    Bytes b(n);
    for (uint8_t &v : b)
        v = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 16);
    return b;
}

Bytes encode(const Bytes &file)
{
    s_wavplanes_layout layout;
    if (!wavplanes_scan(file.data(), (uint32_t)file.size(), &layout))
        return {};
    Bytes coded(wavplanes_codedsize(&layout));
    wavplanes_encode(file.data(), (uint32_t)file.size(), &layout, coded.data());
    return coded;
}

// The decoder's answer for coded: "" with the original in *out, else its reason.
std::string decode(const Bytes &coded, Bytes *out)
{
    uint32_t size = 0;
    const char *why = wavplanes_decodedsize(coded.data(), (uint32_t)coded.size(), &size);
    if (why)
        return why;
    out->assign(size, 0xAA);
    why = wavplanes_decode(coded.data(), (uint32_t)coded.size(), out->data(), size);
    return why ? why : "";
}

const WavCase WAVS[] = {
    {"mono ramp", 1, 16, 1, samples(1000, 1, [](uint32_t i, uint32_t) { return i * 37; }), {}, {}, 1},
    {"stereo, both channels alike",
     2,
     16,
     1,
     samples(777, 2, [](uint32_t i, uint32_t) { return (int)(i * i) % 5000 - 2500; }),
     {},
     {},
     1},
    // Neighbours 65535 apart and channels at opposite ends: every difference wraps around 2^16.
    {"extreme values",
     2,
     16,
     1,
     samples(501, 2, [](uint32_t i, uint32_t c) { return ((i + c) & 1) ? 32767 : -32768; }),
     {},
     {},
     1},
    {"three channels of noise", 3, 16, 1, noise(3 * 2 * 301, 7), {}, {}, 1},
    {"odd length: a part frame and a pad byte", 2, 16, 1, noise(4 * 100 + 3, 9), {}, {}, 1},
    {"extra chunks before and after the samples", 1, 16, 1, noise(2 * 64, 11), noise(9, 1), noise(20, 2), 1},
    {"no samples", 1, 16, 1, {}, {}, {}, 1},
    {"8-bit", 1, 8, 1, noise(100, 3), {}, {}, 0},
    {"float samples", 1, 32, 3, noise(400, 5), {}, {}, 0},
    {"more channels than the form holds", 17, 16, 1, noise(17 * 2 * 4, 6), {}, {}, 0},
};

class WavPlanesCase : public testing::TestWithParam<WavCase> {};

INSTANTIATE_TEST_SUITE_P(Wavs, WavPlanesCase, testing::ValuesIn(WAVS),
                         [](const testing::TestParamInfo<WavCase> &p) {
                             std::string name;
                             for (const char *c = p.param.name; *c; c++)
                                 name += isalnum((unsigned char)*c) ? *c : '_';
                             return name;
                         });

TEST_P(WavPlanesCase, ComesBackByteForByteOrIsLeftAlone)
{
    Bytes file = wav(GetParam());
    Bytes coded = encode(file);
    ASSERT_EQ(!coded.empty(), GetParam().coded == 1);
    if (coded.empty())
        return;
    EXPECT_EQ(coded.size(), file.size() + WAVPLANES_HEADER);
    Bytes back;
    ASSERT_EQ(decode(coded, &back), "");
    EXPECT_EQ(back, file);
}

TEST(WavPlanes, LeavesAloneWhatIsNoWholeWav)
{
    Bytes mono = wav(WAVS[0]);
    Bytes riff = mono;
    riff[0] = 'X';
    Bytes cut(mono.begin(), mono.end() - 1); // the data chunk runs past the file's end
    Bytes nofmt = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    chunk(nofmt, "data", noise(8, 1));
    for (const Bytes *file : {&riff, &cut, &nofmt}) {
        s_wavplanes_layout layout;
        EXPECT_EQ(wavplanes_scan(file->data(), (uint32_t)file->size(), &layout), 0);
    }
}

TEST(WavPlanes, RefusesACodedFileCutShortAtEveryLength)
{
    Bytes coded = encode(wav(WAVS[5]));
    for (size_t n = 0; n < coded.size(); n++) {
        Bytes cut(coded.begin(), coded.begin() + (long)n);
        Bytes back;
        EXPECT_NE(decode(cut, &back), "") << n << " bytes";
    }
}

TEST(WavPlanes, RefusesACodedFileDamagedAnywhere)
{
    Bytes coded = encode(wav(WAVS[5]));
    for (size_t at = 0; at < coded.size(); at++) {
        Bytes damaged = coded;
        damaged[at] ^= 0x10;
        Bytes back;
        EXPECT_NE(decode(damaged, &back), "") << "byte " << at;
    }
}

TEST(WavPlanes, RefusesHeadersWhoseSamplesRunPastTheEnd)
{
    Bytes coded = encode(wav(WAVS[1]));
    for (int field : {8, 12, 16}) {
        Bytes damaged = coded;
        for (int i = 0; i < 4; i++)
            damaged[field + i] = 0xFF;
        Bytes back;
        EXPECT_NE(decode(damaged, &back), "") << "field at " << field;
    }
}

TEST(WavPlanes, RefusesRoomOfAnotherSize)
{
    Bytes coded = encode(wav(WAVS[0]));
    uint32_t size = 0;
    ASSERT_EQ(wavplanes_decodedsize(coded.data(), (uint32_t)coded.size(), &size), nullptr);
    Bytes out(size + 1);
    EXPECT_NE(wavplanes_decode(coded.data(), (uint32_t)coded.size(), out.data(), size + 1), nullptr);
}

} // namespace
