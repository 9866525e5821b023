// The generator's sound effects as the game reads them: one file for each entry of the game's effect table,
// each a canonical WAV the engine's reader takes in the theme's rate and depth, in one channel, audible,
// below the theme's peak, short, and ending in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "effects.h"
#include "kazgen.h"
#include "loadwav.h"

namespace
{

int Peak(const std::vector<int16_t> &samples)
{
    int peak = 0;
    for (int16_t v : samples)
        peak = std::max(peak, std::abs((int)v));
    return peak;
}

TEST(EffectSounds, OneForEachEffectOfTheGameInItsOrder)
{
    const std::vector<kg_sound> &sounds = kg_effect_sounds();
    ASSERT_EQ(sounds.size(), (size_t)EFFECT_COUNT);
    for (int e = 0; e < EFFECT_COUNT; e++)
        EXPECT_EQ(sounds[e].name, effect_file[e]);
}

TEST(EffectSounds, TheEngineReadsEachAsMonoPcmBelowTheThemeAndEndingInSilence)
{
    int themepeak = Peak(kg_compose_theme());
    for (const kg_sound &sound : kg_effect_sounds()) {
        SCOPED_TRACE(sound.name);
        std::vector<int16_t> samples = sound.make();
        std::vector<uint8_t> file = kg_encode_wav(samples, KG_MUSIC_RATE, 1);
        s_sound s = {};
        ASSERT_EQ(Soundsystem_LoadWAVFromMemory(file.data(), (int)file.size(), &s), 1);
        EXPECT_EQ(s.channels, 1);
        EXPECT_EQ(s.bits, 16);
        EXPECT_EQ(s.frequency, 44100);
        EXPECT_EQ(s.length, (int)samples.size());
        free(s.data);
        double seconds = samples.size() / 44100.0;
        EXPECT_GE(seconds, 0.04);
        EXPECT_LE(seconds, 2.5);
        int peak = Peak(samples);
        EXPECT_GT(peak, 8000) << "audible";
        EXPECT_LT(peak, themepeak) << "the theme stays audible";
        EXPECT_EQ(samples.back(), 0);
        // The last 10 ms fall to silence: no step at the end.
        for (size_t i = samples.size() - 441; i + 1 < samples.size(); i++)
            ASSERT_LE(std::abs(samples[i + 1] - samples[i]), std::max(64, peak / 8)) << "at " << i;
    }
}

// The mixer plays the first channel of a stereo sound on both sides: the theme's first channel is the whole
// mix, the second the same, so a player hears the tune with every voice whatever it was panned to.
TEST(ThemeMusic, BothChannelsCarryTheWholeMix)
{
    std::vector<int16_t> theme = kg_compose_theme();
    ASSERT_EQ(theme.size() % 2, 0u);
    for (size_t i = 0; i < theme.size(); i += 2)
        ASSERT_EQ(theme[i], theme[i + 1]) << "frame " << i / 2;
}

} // namespace
