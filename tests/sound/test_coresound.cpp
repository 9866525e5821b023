// Sound system: start-up, volume clamps, panning, the step rule, loading defaults and the active list.
#include "soundtest.h"

#include <string>

// No device opens here, yet the output buffer exists and the settings are filled in. buffersize is
// channels * frames * 4, here 2 * 2048 * 4 = 16384.
TEST_F(SoundSystem, InitSetsTheRecordAndPrintsTheBufferLength)
{
    EXPECT_NE(initlog.find("soundsystem bufferlength = 2048\n"), std::string::npos);
    EXPECT_EQ(soundsystem.frequency, 44100u);
    EXPECT_EQ(soundsystem.channels, 2);
    EXPECT_EQ(soundsystem.bits, 16);
    EXPECT_EQ(soundsystem.buffersize, 2 * 2048 * 4);
    EXPECT_NE(Soundsystem_GetOutputBuffer(), nullptr);
    EXPECT_EQ(soundsystem.mastervolume, 255);
    EXPECT_EQ(soundsystem.numactive, 0);
}

TEST_F(SoundSystem, GroupVolumesClampToByteRange)
{
    // 256 is the first value past the top and stores 255, as does 1 << 30; -5 stores 0 instead of
    // wrapping to 251.
    struct Case {
        int level, stored;
    } cases[] = {{256, 255}, {-5, 0}, {100, 100}, {255, 255}, {0, 0}, {1 << 30, 255}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        Soundsystem_SetMasterVolume(c.level);
        Soundsystem_SetMusicVolume(c.level);
        Soundsystem_SetEffectVolume(c.level);
        EXPECT_EQ(soundsystem.mastervolume, c.stored);
        EXPECT_EQ(soundsystem.musicvolume, c.stored);
        EXPECT_EQ(soundsystem.effectvolume, c.stored);
    }
}

// The gains follow volume * (255 - panning) >> 8 and volume * panning >> 8: 200 at 128 gives 25400
// >> 8 = 99 and 25600 >> 8 = 100. Volume is clamped first, so 999 counts as 255. Panning 300 is
// clamped too, but -1 and -128 are stored as their low bytes, 255 and 128.
TEST_F(SoundSystem, VolumeAndPanningGiveLeftAndRightGains)
{
    struct Case {
        int volume, panning, left, right, storedpanning;
    } cases[] = {
        {200, 128, 99, 100, 128}, {255, 0, 254, 0, 0},    {255, 255, 0, 254, 255},
        {255, 300, 0, 254, 255},  {255, -1, 0, 254, 255}, {255, -128, 126, 127, 128},
        {-7, 128, 0, 0, 128},     {999, 64, 190, 63, 64},
    };
    s_sound &s = sounds[0];
    soundtest_make(&s, {0}, 16, 1, 44100);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " at " << c.panning);
        Soundsystem_SetPanning(&s, c.panning);
        Soundsystem_SetVolume(&s, c.volume);
        EXPECT_EQ(s.panning, c.storedpanning);
        EXPECT_EQ(s.leftvolume, c.left);
        EXPECT_EQ(s.rightvolume, c.right);
    }
}

// step is the advance per output frame in 1/256 samples: rate * channels * 256 / 44100, so 11025
// Hz with two channels gives 128. SetFrequency changes step alone; frequency keeps the rate the
// record was made with.
TEST_F(SoundSystem, StepRuleFollowsRateAndChannels)
{
    struct Case {
        int rate, channels;
        uint32_t step;
    } cases[] = {{22050, 1, 128}, {44100, 2, 512}, {44100, 1, 256}, {11025, 2, 128}, {0, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels);
        s_sound &s = sounds[0];
        // Two samples, so that the two-channel rows still hold one whole frame: 2 / 2 = 1.
        soundtest_make(&s, std::vector<int>(2, 0), 16, c.channels, c.rate);
        EXPECT_EQ(s.step, c.step);
        Soundsystem_SetFrequency(&s, 88200);
        EXPECT_EQ(s.step, 512u * c.channels);
        EXPECT_EQ(s.frequency, c.rate);
    }
}

// The names probe the edges of the extension test: another ending, none, one letter too many,
// nothing before the dot, .wav in the middle. Loading still sets the defaults and raises numsounds
// by one per name, although data stays null.
TEST_F(SoundSystem, OtherExtensionsLoadNothingButCountTheSound)
{
    const char *names[] = {"music.ogg", "kaztheme", "kaztheme.wave", ".wav", "a.wav.txt"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        s_sound &s = sounds[0];
        int before = soundsystem.numsounds;
        testing::internal::CaptureStdout();
        Soundsystem_LoadSound(name, &s);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Loading sound ") + name + "\n");
        EXPECT_EQ(s.data, nullptr);
        EXPECT_EQ(s.length, 0);
        EXPECT_EQ(soundsystem.numsounds, before + 1);
        EXPECT_EQ(s.volume, 255);
        EXPECT_EQ(s.leftvolume, 128);
        EXPECT_EQ(s.rightvolume, 128);
        EXPECT_EQ(s.panning, 128);
        EXPECT_EQ(s.playing, 0);
    }
}

TEST_F(SoundSystem, PlayingTwiceKeepsOneEntryAndRestarts)
{
    s_sound &s = sounds[0];
    // 4096 samples outlast one buffer of 2048 frames, so the sound is still listed, halfway
    // through, when it is started again.
    soundtest_make(&s, std::vector<int>(4096, 100), 16, 1, 44100);
    Soundsystem_PlaySound(&s, 0);
    soundtest_mix();
    EXPECT_EQ(s.position, 2048u << 8);
    Soundsystem_PlaySound(&s, 0);
    EXPECT_EQ(soundsystem.numactive, 1);
    EXPECT_EQ(s.position, 0u);
    EXPECT_EQ(s.playing, 1);
}

// A failed load leaves no data: starting it marks nothing and takes none of the 16 places.
TEST_F(SoundSystem, SoundWithoutDataIsNotStarted)
{
    testing::internal::CaptureStdout();
    Soundsystem_LoadSound("no_such_sound.wav", &sounds[0]);
    Soundsystem_LoadSound("music.ogg", &sounds[1]);
    testing::internal::GetCapturedStdout();
    soundtest_make(&sounds[2], std::vector<int>(4096, 100), 16, 1, 44100);
    Soundsystem_PlaySound(&sounds[0], 0);
    Soundsystem_PlayMusic(&sounds[1], 1);
    Soundsystem_PlaySound(&sounds[2], 0);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(sounds[i].data, nullptr);
        EXPECT_EQ(sounds[i].playing, 0);
    }
    ASSERT_EQ(soundsystem.numactive, 1);
    EXPECT_EQ(active_sounds[0], &sounds[2]);
    soundtest_mix();
    soundtest_mix();
    soundtest_mix();
    EXPECT_EQ(soundsystem.numactive, 0);
}

// PlaySound with loop 0 leaves an earlier loop flag in place. With 100 samples against 2048
// frames, the sound could not still be playing after one buffer unless it looped.
TEST_F(SoundSystem, LoopFlagIsOnlyEverSet)
{
    s_sound &s = sounds[0];
    soundtest_make(&s, std::vector<int>(100, 100), 16, 1, 44100);
    Soundsystem_PlaySound(&s, 1);
    Soundsystem_StopSound(&s);
    Soundsystem_PlaySound(&s, 0);
    EXPECT_EQ(s.loop, 1);
    soundtest_mix();
    EXPECT_EQ(s.playing, 1);
    EXPECT_EQ(soundsystem.numactive, 1);
}

// The active list has 16 places. The seventeenth sound gets playing = 1 but no entry, and it alone
// carries non-zero samples, so an all-zero buffer proves that it is not mixed.
TEST_F(SoundSystem, SeventeenthSoundIsMarkedButNotListed)
{
    for (int i = 0; i < 17; i++) {
        soundtest_make(&sounds[i], std::vector<int>(4096, i == 16 ? 10000 : 0), 16, 1, 44100);
        Soundsystem_PlaySound(&sounds[i], 1);
    }
    EXPECT_EQ(soundsystem.numactive, 16);
    EXPECT_EQ(sounds[16].playing, 1);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(active_sounds[i], &sounds[i]);
    for (int v : soundtest_mix())
        ASSERT_EQ(v, 0);
}

TEST_F(SoundSystem, StopRemovesOneEntryAndKeepsTheOrder)
{
    for (int i = 0; i < 4; i++) {
        soundtest_make(&sounds[i], {1, 2}, 16, 1, 44100);
        Soundsystem_PlaySound(&sounds[i], 1);
    }
    sounds[1].position = 256;
    Soundsystem_StopMusic(&sounds[1]);
    EXPECT_EQ(sounds[1].playing, 0);
    EXPECT_EQ(sounds[1].position, 0u);
    ASSERT_EQ(soundsystem.numactive, 3);
    EXPECT_EQ(active_sounds[0], &sounds[0]);
    EXPECT_EQ(active_sounds[1], &sounds[2]);
    EXPECT_EQ(active_sounds[2], &sounds[3]);
    // A sound that is not in the list leaves the others alone.
    Soundsystem_StopSound(&sounds[1]);
    Soundsystem_StopSound(&sounds[9]);
    EXPECT_EQ(soundsystem.numactive, 3);
}

TEST_F(SoundSystem, PlayMusicMarksMusicAndDeleteReleases)
{
    s_sound &s = sounds[0];
    soundtest_make(&s, {1, 2, 3}, 16, 1, 44100);
    int before = soundsystem.numsounds;
    Soundsystem_PlayMusic(&s, 0);
    EXPECT_EQ(s.music, 1);
    EXPECT_EQ(soundsystem.numactive, 1);
    Soundsystem_DeleteSound(&s);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.playing, 0);
    EXPECT_EQ(soundsystem.numactive, 0);
    EXPECT_EQ(soundsystem.numsounds, before - 1);
    // With the count forced to 0, deleting the emptied record again must leave it at 0, not -1.
    soundsystem.numsounds = 0;
    Soundsystem_DeleteSound(&s);
    EXPECT_EQ(soundsystem.numsounds, 0);
}

// length counts frames, 1000, while size counts bytes: 1000 * 2 channels * 2 = 4000. loop is 1
// without being asked for, so reaching the end does not finish a stream. The step is 22050 * 2 *
// 256 / 44100 = 256.
TEST_F(SoundSystem, StreamRecordIsZeroFilledAndLoops)
{
    s_sound &s = sounds[0];
    auto refill = [](void *, int) { return 0; };
    Soundsystem_CreateSoundStream(&s, refill, 22050, 16, 2, 1000);
    EXPECT_EQ(s.size, 1000 * 2 * 2);
    EXPECT_EQ(s.length, 1000);
    EXPECT_EQ(s.stream, 1);
    EXPECT_EQ(s.streamlength, 1000);
    EXPECT_EQ(s.streamsize, s.size);
    EXPECT_EQ(s.loop, 1);
    EXPECT_EQ(s.step, 256u);
    EXPECT_EQ(s.volume, 255);
    EXPECT_EQ(s.panning, 128);
    const uint8_t *data = (const uint8_t *)s.data;
    for (int i = 0; i < s.size; i++)
        ASSERT_EQ(data[i], 0);
}

TEST(SoundSystemText, UpcaseTouchesOnlyLowerCaseLetters)
{
    // The braces follow z in ASCII and the underscore lies between the two alphabets, so too wide
    // a range test would change them.
    char text[] = "kazTheme.wav 09_{}";
    EXPECT_STREQ(upcase_sound(text), "KAZTHEME.WAV 09_{}");
}
