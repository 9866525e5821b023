// fuzz_wav: the WAV parser on arbitrary bytes, then the mixer over whatever it loaded, into stereo or mono
// and 16- or 8-bit output (the last byte picks): at the file's own step from the start, then from a few
// buffers before the end until a play without loop has ended and left the list; then at a step from the
// bytes-per-second field and a length from the RIFF size field. A failed load is played too and must stay
// out of the list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "loadwav.h"
#include "sound_local.h"

static const int FUZZ_FRAMES = 2048;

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
    static uint8_t out[FUZZ_FRAMES * 4];
    soundsystem_lock();
    audiodriver_mixbuffers(out, sizeof out, 0);
    soundsystem_unlock();
}

static int fuzz_listed(const s_sound *s)
{
    for (int i = 0; i < soundsystem.numactive; i++)
        if (active_sounds[i] == s)
            return 1;
    return 0;
}

// Plays s without loop from three buffers before its end; it must end within four buffers.
static void fuzz_mixtoend(s_sound *s)
{
    Soundsystem_PlaySound(s, 0);
    uint64_t end = (uint64_t)(uint32_t)s->length << 8;
    uint64_t before = (uint64_t)s->step * FUZZ_FRAMES * 3;
    s->position = end > before ? end - before : 0;
    for (int i = 0; i < 4 && s->playing; i++)
        fuzz_mix();
    if (s->playing || fuzz_listed(s))
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t mode = size ? data[size - 1] : 0;
    soundsystem.channels = (mode & 1) ? 1 : 2;
    soundsystem.bits = (mode & 2) ? 8 : 16;
    s_sound s = {};
    if (!Soundsystem_LoadWAVFromMemory(data, (int)size, &s)) {
        Soundsystem_PlaySound(&s, 0);
        if (s.playing || fuzz_listed(&s))
            abort();
        return 0;
    }
    s.step = soundsystem_step((uint32_t)s.frequency, s.channels);
    Soundsystem_PlaySound(&s, mode & 4);
    fuzz_mix();
    if (!s.loop && s.data)
        fuzz_mixtoend(&s);
    Soundsystem_SetFrequency(&s, (int)fuzz_read32(data + 28));
    Soundsystem_PlaySound(&s, 0);
    s.length = (int32_t)fuzz_read32(data + 4);
    fuzz_mix();
    Soundsystem_DeleteSound(&s);
    return 0;
}
