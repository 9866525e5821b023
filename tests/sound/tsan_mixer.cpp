// Thread check of the sound lock: the real output path (SDL's disk driver writing to /dev/null, as fast as
// it can) mixes on SDL's audio thread while this thread, the game thread, starts, stops, re-creates and
// re-levels sounds. Built with ThreadSanitizer, which fails the run on any data race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "coresound.h"
#include "sound_local.h"

static std::atomic<int> tsan_refills{0};

// Runs on the audio thread, inside the mixer.
static int tsan_refill(void *data, int size)
{
    int16_t *samples = (int16_t *)data;
    int round = tsan_refills.fetch_add(1);
    for (int i = 0; i < size / 2; i++)
        samples[i] = (int16_t)((i * 97 + round) % 20000 - 10000);
    return 0;
}

// Short sounds, so that non-looping ones end inside a buffer and the mixer stops them itself.
static void tsan_create(s_sound *s, int index)
{
    Soundsystem_CreateSoundStream(s, nullptr, 22050 + index * 5000, index % 2 ? 8 : 16, 1 + index % 2,
                                  300 + index * 111);
    s->stream = 0;
}

// One operation on one of the plain sounds, both picked by the pseudo-random i.
static void tsan_gameop(s_sound *sounds, int count, uint32_t i)
{
    s_sound *s = &sounds[1 + (i >> 8) % (count - 1)];
    switch (i % 9) {
    case 0: Soundsystem_PlaySound(s, 0); break;
    case 1: Soundsystem_PlayMusic(s, i & 16); break;
    case 2: Soundsystem_StopSound(s); break;
    case 3: Soundsystem_SetVolume(s, i % 300); break;
    case 4: Soundsystem_SetPanning(s, i % 260); break;
    case 5: Soundsystem_SetFrequency(s, 8000 + i % 40000); break;
    case 6: Soundsystem_SetMasterVolume(i % 256); break;
    case 7: Soundsystem_SetMusicVolume(255 - i % 256); break;
    default:
        Soundsystem_DeleteSound(s);
        tsan_create(s, (int)(s - sounds));
        break;
    }
}

TEST(SoundThreads, MixerAndGameThreadShareTheRecordsUnderOneLock)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_EQ(Soundsystem_Init(44100, 16, 2), 1);
    ASSERT_NE(g_audio_buffer, nullptr) << "the disk driver did not open";

    const int count = 8;
    s_sound sounds[count] = {};
    Soundsystem_CreateSoundStream(&sounds[0], tsan_refill, 44100, 16, 1, 300);
    Soundsystem_PlaySound(&sounds[0], 1);
    for (int i = 1; i < count; i++)
        tsan_create(&sounds[i], i);

    // Enough game operations, and enough mixed buffers meanwhile (about six refills per buffer).
    // Pauses of varying length between the operations let mixes fall between any two of them.
    uint32_t random = 12345;
    for (int i = 0; i < 20000 || tsan_refills.load() < 600; i++) {
        random = random * 1103515245u + 12345u;
        tsan_gameop(sounds, count, random >> 4);
        for (volatile uint32_t k = 0; k < (random >> 20) % 2000; k++) {
        }
    }

    Soundsystem_CloseAudio();
    for (s_sound &s : sounds)
        Soundsystem_DeleteSound(&s);
    EXPECT_EQ(g_audio_buffer, nullptr);
}
