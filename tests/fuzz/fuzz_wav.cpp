// fuzz_wav: the WAV parser on arbitrary bytes, then the mixer over whatever it loaded: at the file's own
// step and length, then at a step from the bytes-per-second field and a length from the RIFF size field.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "loadwav.h"
#include "sound_local.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Lines of rejected files would slow every run; the mixer runs by hand, without a device.
    if (!freopen("/dev/null", "w", stdout))
        return 0;
    setenv("SDL_AUDIODRIVER", "zeb_no_such_driver", 1);
    Soundsystem_Init(44100, 16, 2);
    return 0;
}

static uint32_t fuzz_read32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

static void fuzz_mix()
{
    static uint8_t out[2048 * 4];
    soundsystem_lock();
    audiodriver_mixbuffers(out, sizeof out, 0);
    soundsystem_unlock();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    s_sound s = {};
    if (!Soundsystem_LoadWAVFromMemory(data, (int)size, &s))
        return 0;
    s.step = soundsystem_step((uint32_t)s.frequency, s.channels);
    Soundsystem_PlaySound(&s, size & 1);
    fuzz_mix();
    Soundsystem_SetFrequency(&s, (int)fuzz_read32(data + 28));
    Soundsystem_PlaySound(&s, 0);
    s.length = (int32_t)fuzz_read32(data + 4);
    fuzz_mix();
    Soundsystem_DeleteSound(&s);
    return 0;
}
