// Mixer: gains, resampling steps, the single-sample rule, loop, refill, stop mid-buffer and the clip.
#include "soundtest.h"

#include <string>

// Stereo output at default gains: L = R = (128 * 255 * 255) >> 16 = 127.
static int mixedcentre(int v) { return (v * 127) >> 8; }

// Starts at scale, not 0, and gives each sample its own value, so a read one place off shows:
// ramp(3, 7) is 7, 14, 21. count * scale must fit 16 bits.
static std::vector<int> ramp(int count, int scale)
{
    std::vector<int> samples((size_t)count);
    for (int i = 0; i < count; i++)
        samples[i] = (i + 1) * scale;
    return samples;
}

TEST_F(SoundSystem, MonoSoundAdvancesOneSamplePerFrameIntoBothChannels)
{
    s_sound &s = sounds[0];
    soundtest_make(&s, ramp(4096, 7), 16, 1, 44100);
    Soundsystem_PlaySound(&s, 0);
    std::vector<int> out = soundtest_mix();
    for (int f = 0; f < 2048; f++) {
        ASSERT_EQ(out[2 * f], mixedcentre((f + 1) * 7)) << f;
        ASSERT_EQ(out[2 * f + 1], mixedcentre((f + 1) * 7)) << f;
    }
    EXPECT_EQ(s.position, 2048u << 8);
}

// Step 128 is half a sample: frame 5 is at 640, and 640 >> 8 = 2, so it plays the third sample,
// 33, as 33 * 127 >> 8 = 16.
TEST_F(SoundSystem, HalfRateSoundUsesEachSampleTwice)
{
    s_sound &s = sounds[0];
    soundtest_make(&s, ramp(2048, 11), 16, 1, 22050);
    ASSERT_EQ(s.step, 128u);
    Soundsystem_PlaySound(&s, 0);
    std::vector<int> out = soundtest_mix();
    for (int f = 0; f < 2048; f++)
        ASSERT_EQ(out[2 * f], mixedcentre((f / 2 + 1) * 11)) << f;
}

// Step 512 moves two samples per frame, so only the left one of each pair is read. The right one
// is its negative, so using it, or averaging the two, would show at once.
TEST_F(SoundSystem, TwoChannelSoundUsesOneSamplePerFrameForBothSides)
{
    std::vector<int> interleaved;
    for (int i = 0; i < 4096; i++) {
        interleaved.push_back(i * 3 + 1);
        interleaved.push_back(-(i * 3 + 1));
    }
    s_sound &s = sounds[0];
    soundtest_make(&s, interleaved, 16, 2, 44100);
    ASSERT_EQ(s.step, 512u);
    Soundsystem_PlaySound(&s, 0);
    std::vector<int> out = soundtest_mix();
    for (int f = 0; f < 2048; f++) {
        ASSERT_EQ(out[2 * f], mixedcentre(f * 3 + 1)) << f;
        ASSERT_EQ(out[2 * f + 1], mixedcentre(f * 3 + 1)) << f;
    }
}

// 2048 frames over 1000 samples are two full passes and 48 frames, so the last frame plays 48 * 9
// = 432 before the gain, and the position ends at 48 << 8.
TEST_F(SoundSystem, LoopingSoundGoesFromItsLastSampleToItsFirst)
{
    s_sound &s = sounds[0];
    soundtest_make(&s, ramp(1000, 9), 16, 1, 44100);
    Soundsystem_PlaySound(&s, 1);
    std::vector<int> out = soundtest_mix();
    EXPECT_EQ(out[2 * 999], mixedcentre(1000 * 9));
    EXPECT_EQ(out[2 * 1000], mixedcentre(1 * 9));
    EXPECT_EQ(out[2 * 2047], mixedcentre((2047 - 2000 + 1) * 9));
    EXPECT_EQ(s.position, (uint64_t)(2048 - 2000) << 8);
    EXPECT_EQ(s.playing, 1);
}

// The first sound ends inside the buffer and leaves the list; the second, which moves into its
// place, must still be mixed from frame 0 to the end. Both are summed before the shift: 3000 * 127
// >> 8 = 1488, then 2000 * 127 >> 8 = 992.
TEST_F(SoundSystem, EndedSoundStopsAndTheNextIsMixedForTheWholeBuffer)
{
    s_sound &first = sounds[0], &second = sounds[1];
    soundtest_make(&first, std::vector<int>(1000, 1000), 16, 1, 44100);
    soundtest_make(&second, std::vector<int>(4096, 2000), 16, 1, 44100);
    Soundsystem_PlaySound(&first, 0);
    Soundsystem_PlaySound(&second, 0);
    std::vector<int> out = soundtest_mix();
    for (int f = 0; f < 2048; f++)
        ASSERT_EQ(out[2 * f], (f < 1000 ? 3000 * 127 : 2000 * 127) >> 8) << f;
    EXPECT_EQ(first.playing, 0);
    EXPECT_EQ(first.position, 0u);
    ASSERT_EQ(soundsystem.numactive, 1);
    EXPECT_EQ(active_sounds[0], &second);
    EXPECT_EQ(second.position, 2048u << 8);
}

TEST_F(SoundSystem, StreamIsRefilledEachTimeItsEndIsPassed)
{
    static int refills;
    refills = 0;
    auto refill = [](void *data, int size) {
        refills++;
        int16_t *samples = (int16_t *)data;
        for (int i = 0; i < size / 2; i++)
            samples[i] = (int16_t)(1000 * (refills + 1));
        return 0;
    };
    s_sound &s = sounds[0];
    Soundsystem_CreateSoundStream(&s, refill, 44100, 16, 1, 300);
    // The first fill holds 1000, refill k holds 1000 * (k + 1).
    refills = -1;
    // The count goes from -1 to 0 here, which fills in 1000. Frame 300 is the first to play refill
    // 1, which holds 2000; after six refills and 1800 frames, 248 samples of the newest fill are
    // used. The loop argument 0 does not clear the stream's own loop flag.
    refill(s.data, s.size);
    Soundsystem_PlaySound(&s, 0);
    std::vector<int> out = soundtest_mix();
    for (int f = 0; f < 2048; f++)
        ASSERT_EQ(out[2 * f], mixedcentre(1000 * (f / 300 + 1))) << f;
    EXPECT_EQ(s.position, (uint64_t)(2048 - 6 * 300) << 8);
    EXPECT_EQ(s.playing, 1);
}

// An 8-bit sample v counts as (v - 128) * 256, so 255 is 32512, 128 is silence and 0 is -32768.
// Frame 4 lies past the four samples, so out[8] is 0.
TEST_F(SoundSystem, EightBitSamplesAreCentredOn128)
{
    s_sound &s = sounds[0];
    soundtest_make(&s, {255, 128, 0, 129}, 8, 1, 44100);
    Soundsystem_PlaySound(&s, 0);
    std::vector<int> out = soundtest_mix();
    EXPECT_EQ(out[0], mixedcentre(127 * 256));
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[4], mixedcentre(-128 * 256));
    EXPECT_EQ(out[6], mixedcentre(256));
    EXPECT_EQ(out[8], 0);
}

// Both sounds loop, because three buffers of 2048 frames need more than their 4096 samples. With
// music volume 0 only the effect is left, 8000 * 127 >> 8 = 3968; master volume acts on both.
TEST_F(SoundSystem, MusicAndEffectsFollowTheirGroupVolumes)
{
    s_sound &music = sounds[0], &effect = sounds[1];
    soundtest_make(&music, std::vector<int>(4096, 20000), 16, 1, 44100);
    soundtest_make(&effect, std::vector<int>(4096, 8000), 16, 1, 44100);
    Soundsystem_PlayMusic(&music, 1);
    Soundsystem_PlaySound(&effect, 1);
    Soundsystem_SetMusicVolume(0);
    EXPECT_EQ(soundtest_mix()[0], mixedcentre(8000));
    Soundsystem_SetMusicVolume(255);
    Soundsystem_SetEffectVolume(0);
    EXPECT_EQ(soundtest_mix()[0], mixedcentre(20000));
    Soundsystem_SetEffectVolume(255);
    Soundsystem_SetMasterVolume(0);
    for (int v : soundtest_mix())
        ASSERT_EQ(v, 0);
}

TEST_F(SoundSystem, PanningSplitsTheGainBetweenTheSides)
{
    s_sound &s = sounds[0];
    soundtest_make(&s, std::vector<int>(4096, 30000), 16, 1, 44100);
    Soundsystem_SetPanning(&s, 0);
    Soundsystem_PlaySound(&s, 1);
    // left gain 254 -> (254 * 65025) >> 16 = 252; right 0
    std::vector<int> out = soundtest_mix();
    EXPECT_EQ(out[0], (30000 * 252) >> 8);
    EXPECT_EQ(out[1], 0);
}

// Mono output, where the single gain is (volume * 255 * 255) >> 16.
class MonoSoundSystem : public SoundSystem {
  protected:
    // Replaces the stereo start instead of adding to it, so Soundsystem_Init runs once. A mono
    // frame is one sample, so out[f] is frame f.
    void SetUp() override { start(1); }
};

// The sounds are summed after their gains, then shifted, then clipped to -32767..32767. Volume 252
// gives gain 250: 20000 * 250 >> 8 = 19531. Volume 130 gives 128: -65536 * 128 >> 8 = -32768,
// which is clipped to -32767.
TEST_F(MonoSoundSystem, SumsAreShiftedAndClippedSymmetrically)
{
    struct Case {
        int a, b, volume, expected;
        const char *why;
    } cases[] = {
        {-20000, -20000, 252, -32767, "sum -10 000 000, -39 063 after the shift"},
        {20000, 20000, 252, 32767, "sum 10 000 000, 39 062 after the shift"},
        {-32768, -32768, 130, -32767, "exactly -32768 after the shift"},
        {32767, 0, 255, 32383, "full scale at full volume, gain 253"},
        {10000, 10000, 252, 19531, "inside the range"},
        {-3, 0, 255, -3, "arithmetic shift of a small negative sum"},
    };
    EXPECT_EQ(soundsystem.channels, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Making the records again deletes the looping sounds of the row before, which takes them
        // out of the active list.
        soundtest_make(&sounds[0], std::vector<int>(4096, c.a), 16, 1, 44100);
        soundtest_make(&sounds[1], std::vector<int>(4096, c.b), 16, 1, 44100);
        Soundsystem_SetVolume(&sounds[0], c.volume);
        Soundsystem_SetVolume(&sounds[1], c.volume);
        Soundsystem_PlaySound(&sounds[0], 1);
        Soundsystem_PlaySound(&sounds[1], 1);
        std::vector<int> out = soundtest_mix();
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[2047], c.expected);
    }
}

TEST_F(MonoSoundSystem, EightBitOutputStoresTheHighByteSigned)
{
    // Makes the mixer write one byte per sample; soundtest_mix decodes two and cannot be used. The
    // 2048 bytes are then 2048 mono frames.
    soundsystem.bits = 8;
    soundtest_make(&sounds[0], std::vector<int>(4096, 32767), 16, 1, 44100);
    soundtest_make(&sounds[1], std::vector<int>(4096, -32768), 16, 1, 44100);
    Soundsystem_PlaySound(&sounds[0], 1);
    std::vector<uint8_t> out(2048);
    soundsystem_lock();
    audiodriver_mixbuffers(out.data(), (int)out.size(), 0);
    soundsystem_unlock();
    EXPECT_EQ((int8_t)out[0], 32383 >> 8);
    Soundsystem_StopSound(&sounds[0]);
    Soundsystem_PlaySound(&sounds[1], 1);
    soundsystem_lock();
    audiodriver_mixbuffers(out.data(), (int)out.size(), 0);
    soundsystem_unlock();
    // -32768 * 253 >> 8 is -32384, and the second shift rounds down to -127, where the positive
    // side gives 126.
    EXPECT_EQ((int8_t)out[2047], (-32768 * 253 >> 8) >> 8);
}

// Records whose fields disagree with their data: the mixer stays inside the data (checked under ASan)
// and plays silence where the data ends.
TEST_F(SoundSystem, ReadsStayInsideTheDataForAnyLengthAndStep)
{
    // Several rows push positions in 1/256 samples beyond 32 bits: (1 << 24) + 5 shifted left by 8
    // keeps only 5 << 8 there, and -1 taken as unsigned is a huge length.
    struct Case {
        int bits, samples, length;
        uint32_t step;
        int loop;
    } cases[] = {
        {16, 5, 1000, 256, 0},
        {16, 5, 1000, 256, 1},
        {8, 3, 1 << 23, 0xffffffffu, 1},
        {16, 1, (1 << 24) + 5, 256, 1},
        {16, 0, 0, 256, 1},
        {8, 7, -1, 77777, 1},
        {16, 2, 0x7fffffff, 1u << 31, 1},
        {12, 4, 4, 256, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, length " << c.length << ", step " << c.step);
        s_sound &s = sounds[0];
        // soundtest_make sizes the data by bits / 8, one byte for 12, but writes two for anything
        // except 8. The 12-bit row is therefore built as 8-bit and its bits field changed
        // afterwards.
        soundtest_make(&s, std::vector<int>((size_t)c.samples, 100), c.bits == 12 ? 8 : c.bits, 1, 44100);
        s.bits = (uint16_t)c.bits;
        s.length = c.length;
        s.step = c.step;
        // Exactly the bytes of the samples, so any read past them is out of the block.
        free(s.data);
        // malloc(0) may return null, and a sound without data is not started, so the empty row
        // gets one byte.
        s.data = malloc((size_t)s.size + (s.size ? 0 : 1));
        memset(s.data, 0x40, (size_t)s.size);
        Soundsystem_PlaySound(&s, c.loop);
        std::vector<int> out = soundtest_mix();
        // Frame 5 at step 256 is the first past the five samples. The fill of 0x40 is not silence,
        // so 0 shows that the data was left.
        if (c.samples == 5) {
            EXPECT_EQ(out[2 * 5], 0);
        }
        Soundsystem_StopSound(&s);
    }
}

// The mixer as the plain per-frame rule, one sound at a time, for checking the mixer's unchecked runs.
struct ReferenceSound {
    std::vector<int> samples; // decoded values, v before gains
    uint64_t position, end;
    uint32_t step;
    int loop, left, right, playing;
};

// Adds v * gain to acc unshifted and unclipped; the caller does both once all sounds are in.
static void reference_mix(std::vector<ReferenceSound> &sounds, std::vector<int64_t> &acc, int frames)
{
    for (ReferenceSound &r : sounds) {
        for (int f = 0; f < frames && r.playing; f++) {
            uint64_t i = r.position >> 8;
            int v = i < r.samples.size() ? r.samples[i] : 0;
            acc[2 * f] += (int64_t)v * r.left;
            acc[2 * f + 1] += (int64_t)v * r.right;
            r.position += r.step;
            // Looping subtracts end only once per frame, which keeps the fraction of a sample. If
            // step is larger than end, the position keeps growing and soon reads silence: end 1280
            // and step 3000 give 1720, then 3440.
            if (r.position >= r.end) {
                if (r.loop)
                    r.position -= r.end;
                else
                    r.playing = 0, r.position = 0;
            }
        }
    }
}

TEST_F(SoundSystem, MixerMatchesThePlainRuleOverRandomSounds)
{
    uint32_t random = 2024;
    auto next = [&random](uint32_t range) {
        // The fixed seed makes every run the same. The product wraps at 32 bits, and the shift
        // drops the low bits, which vary least in such a generator.
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % range;
    };
    for (int round = 0; round < 40; round++) {
        SCOPED_TRACE(round);
        std::vector<ReferenceSound> reference;
        // At most 16 sounds, the size of the active list; a seventeenth would be in the reference
        // but not in the mix.
        int count = 1 + (int)next(16);
        for (int k = 0; k < count; k++) {
            int bits = next(2) ? 16 : 8;
            int samples = 1 + (int)next(5000);
            std::vector<int> raw((size_t)samples);
            for (int &v : raw)
                v = bits == 8 ? (int)next(256) : (int)next(65536) - 32768;
            soundtest_make(&sounds[k], raw, bits, 1, 44100);
            // Lengths beyond the data and odd steps, as well as ordinary ones.
            sounds[k].length = next(4) ? samples : samples + (int)next(3000);
            sounds[k].step = next(3) ? 64 + next(1024) : next(1 << 20);
            Soundsystem_SetPanning(&sounds[k], (int)next(256));
            Soundsystem_SetVolume(&sounds[k], (int)next(256));
            Soundsystem_PlaySound(&sounds[k], (int)next(2));
            // Set after PlaySound, which puts the position back to 0.
            sounds[k].position = next(samples) << 8;
            int g = 255 * 255;
            ReferenceSound r;
            for (int v : raw)
                r.samples.push_back(bits == 8 ? (v - 128) * 256 : v);
            r.position = sounds[k].position;
            r.end = (uint32_t)((uint32_t)sounds[k].length << 8);
            r.step = sounds[k].step;
            r.loop = sounds[k].loop;
            r.left = (sounds[k].leftvolume * g) >> 16;
            r.right = (sounds[k].rightvolume * g) >> 16;
            r.playing = 1;
            reference.push_back(r);
        }
        for (int buffer = 0; buffer < 3; buffer++) {
            std::vector<int64_t> acc(4096, 0);
            reference_mix(reference, acc, 2048);
            std::vector<int> out = soundtest_mix();
            for (int i = 0; i < 4096; i++) {
                int64_t a = acc[i] >> 8;
                ASSERT_EQ(out[i], a < -32767  ? -32767
                                  : a > 32767 ? 32767
                                              : a)
                    << "buffer " << buffer << ", " << i;
            }
            for (int k = 0; k < count; k++) {
                ASSERT_EQ(sounds[k].playing, reference[k].playing) << k;
                ASSERT_EQ(sounds[k].position, reference[k].position) << k;
            }
        }
        // Without this, a round of 3 sounds after one of 16 would still mix sounds 3 to 15, which
        // its reference lacks.
        for (int k = 0; k < count; k++)
            Soundsystem_StopSound(&sounds[k]);
    }
}
