// Output ring: the device's pull of any length hands over every frame once, in order, across slot
// boundaries, as whole-slot pulls do.
#include "soundtest.h"

#include <algorithm>

static const int PULL_SLOT = 2048 * 4; // bytes of one stereo 16-bit slot
static const int PULL_SLOTS = 10;      // slots pulled per run
static const int PULL_THEME = 3001;    // theme samples: no slot starts at the same place in it

static std::vector<int> pulltheme()
{
    std::vector<int> samples(PULL_THEME);
    for (int i = 0; i < PULL_THEME; i++)
        samples[i] = (i * 37) % 20011 - 10005; // every sample of the loop differs from its neighbours
    return samples;
}

// The device output of PULL_SLOTS slots, pulled in the request sizes given (taken in turn, the last
// request cut to fit), with the looping theme started on a fresh ring.
static std::vector<uint8_t> pullstream(const std::vector<int> &sizes)
{
    soundtest_nodevice();
    testing::internal::CaptureStdout();
    Soundsystem_Init(44100, 16, 2);
    testing::internal::GetCapturedStdout();
    s_sound theme = {};
    soundtest_make(&theme, pulltheme(), 16, 1, 44100);
    Soundsystem_PlaySound(&theme, 1);
    std::vector<uint8_t> out((size_t)PULL_SLOTS * PULL_SLOT, 0xa5);
    int got = 0, total = (int)out.size();
    for (size_t i = 0; got < total; i++) {
        int len = std::min(sizes[i % sizes.size()], total - got);
        audiodriver_pull(out.data() + got, len);
        got += len;
    }
    Soundsystem_CloseAudio();
    Soundsystem_DeleteSound(&theme);
    return out;
}

static int pullsample(const std::vector<uint8_t> &out, size_t i)
{
    return (int16_t)(uint16_t)(out[2 * i] | (out[2 * i + 1] << 8));
}

TEST(AudioPull, WholeSlotsGiveTheFourSilentSlotsThenTheThemeFrameByFrame)
{
    std::vector<int> samples = pulltheme();
    std::vector<uint8_t> out = pullstream({PULL_SLOT});
    const size_t silent = 4 * 2048;
    for (size_t f = 0; f < silent; f++)
        ASSERT_EQ(pullsample(out, 2 * f), 0) << "frame " << f;
    for (size_t f = silent; f < out.size() / 4; f++) {
        int expected = (samples[(f - silent) % PULL_THEME] * 127) >> 8; // default gains
        ASSERT_EQ(pullsample(out, 2 * f), expected) << "frame " << f;
        ASSERT_EQ(pullsample(out, 2 * f + 1), expected) << "frame " << f;
    }
}

TEST(AudioPull, AnyRequestSizeGivesTheWholeSlotStream)
{
    struct Case {
        const char *name;
        std::vector<int> sizes; // bytes per pull, taken in turn
    } cases[] = {
        {"128 frames", {128 * 4}},
        {"odd byte counts", {1, 3, 7, 5, 2}},
        {"one byte", {1}},
        {"exactly one slot", {PULL_SLOT}},
        {"more than one slot", {2 * PULL_SLOT + 4}},
        {"3000 frames, not dividing 2048", {3000 * 4}},
        {"mixed", {1, PULL_SLOT - 1, PULL_SLOT + 1, 64 * 4, 3 * PULL_SLOT}},
    };
    std::vector<uint8_t> whole = pullstream({PULL_SLOT});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out = pullstream(c.sizes);
        size_t first = std::mismatch(out.begin(), out.end(), whole.begin()).first - out.begin();
        EXPECT_EQ(first, out.size()) << "first differing byte " << first << " (frame " << first / 4 << ")";
    }
}

TEST(AudioPull, AClosedRingGivesSilence)
{
    std::vector<uint8_t> out(1000, 0xa5);
    audiodriver_pull(out.data(), (int)out.size());
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), (long)out.size());
}
