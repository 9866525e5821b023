// soundtest: shared helpers of the sound tests. A sound system without a device, sound records made
// from sample tables, and one mixed buffer read back as 16-bit samples.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "corefile.h"
#include "coremem.h"
#include "loadwav.h"
#include "sound_local.h"

// A driver name SDL does not have, so the output cannot open and the test mixes by hand.
inline void soundtest_nodevice() { setenv("SDL_AUDIODRIVER", "zeb_no_such_driver", 1); }

// A record holding samples (every channel's sample in turn) as 8- or 16-bit data, set up for playback.
// Whatever s held before is deleted first.
inline void soundtest_make(s_sound *s, const std::vector<int> &samples, int bits, int channels, int rate)
{
    int count = (int)samples.size();
    Soundsystem_DeleteSound(s);
    Soundsystem_CreateSoundStream(s, nullptr, rate, bits, channels, count / channels);
    s->stream = 0;
    s->loop = 0;
    s->length = count;
    s->size = count * (bits / 8);
    free(s->data);
    s->data = calloc(1, (size_t)s->size + 1);
    uint8_t *bytes = (uint8_t *)s->data;
    for (int i = 0; i < count; i++) {
        if (bits == 8) {
            bytes[i] = (uint8_t)samples[i];
        } else {
            bytes[2 * i] = (uint8_t)(samples[i] & 0xff);
            bytes[2 * i + 1] = (uint8_t)((samples[i] >> 8) & 0xff);
        }
    }
}

// Mixes one buffer of frames frames under the sound lock; the output samples, decoded.
inline std::vector<int> soundtest_mix(int frames = 2048)
{
    int samples = frames * soundsystem.channels;
    std::vector<uint8_t> out((size_t)samples * 2);
    soundsystem_lock();
    audiodriver_mixbuffers(out.data(), (int)out.size(), 0);
    soundsystem_unlock();
    std::vector<int> decoded((size_t)samples);
    for (int i = 0; i < samples; i++)
        decoded[i] = (int16_t)(uint16_t)(out[2 * i] | (out[2 * i + 1] << 8));
    return decoded;
}

// A sound system started without a device: channels 2 for stereo output, 1 for mono.
class SoundSystem : public ::testing::Test {
  protected:
    void start(unsigned channels)
    {
        soundtest_nodevice();
        testing::internal::CaptureStdout();
        Soundsystem_Init(44100, 16, channels);
        initlog = testing::internal::GetCapturedStdout();
    }
    void SetUp() override { start(2); }
    void TearDown() override
    {
        for (s_sound &s : sounds)
            Soundsystem_DeleteSound(&s);
        Soundsystem_CloseAudio();
    }
    std::string initlog;
    s_sound sounds[20] = {};
};
