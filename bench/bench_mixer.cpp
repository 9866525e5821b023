// bench_mixer: one 2048-frame stereo buffer with 16 active looping sounds of mixed formats and steps, and
// with the game's own sounds (the theme and every effect at once), the audio thread's work every 46.4 ms.
// "share_pct" is the mixing time in percent of the buffer's play time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "effects.h"
#include "game.h"
#include "gamepass.h"
#include "sound_local.h"
#include "zeb.h"

static const double BENCH_BUFFERSECONDS = 2048.0 / 44100.0;

// One second of a tone in the given format, at its default gains, looping.
static void bench_sound(s_sound *s, int rate, int bits, int channels, int index)
{
    Soundsystem_CreateSoundStream(s, nullptr, rate, bits, channels, rate);
    s->stream = 0;
    s->callback = nullptr;
    s->length = rate * channels;
    for (int i = 0; i < s->length; i++) {
        double v = sin(i * 0.01 * (index + 1));
        if (bits == 8)
            ((uint8_t *)s->data)[i] = (uint8_t)(128 + 100 * v);
        else
            ((int16_t *)s->data)[i] = (int16_t)(12000 * v);
    }
    Soundsystem_SetPanning(s, index * 16);
    Soundsystem_PlaySound(s, 1);
}

// Mixes one buffer per iteration and sets share_pct.
static void bench_mixloop(benchmark::State &state)
{
    static uint8_t out[2048 * 4];
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        soundsystem_lock();
        audiodriver_mixbuffers(out, sizeof out, 0);
        soundsystem_unlock();
        benchmark::DoNotOptimize(out);
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["share_pct"] = 100 * elapsed.count() / ((double)state.iterations() * BENCH_BUFFERSECONDS);
}

static void BM_MixBuffer16Sounds(benchmark::State &state)
{
    setenv("SDL_AUDIODRIVER", "zeb_no_such_driver", 1);
    Soundsystem_Init(44100, 16, 2);
    static s_sound sounds[16];
    struct Format {
        int rate, bits, channels;
    } formats[4] = {{44100, 16, 1}, {44100, 16, 2}, {22050, 8, 1}, {32000, 16, 1}};
    for (int i = 0; i < 16; i++)
        bench_sound(&sounds[i], formats[i % 4].rate, formats[i % 4].bits, formats[i % 4].channels, i);
    bench_mixloop(state);
    for (s_sound &s : sounds)
        Soundsystem_DeleteSound(&s);
    Soundsystem_CloseAudio();
}
BENCHMARK(BM_MixBuffer16Sounds)->Unit(benchmark::kMicrosecond);

// The game at its loudest: the theme and all its effects from res/, loaded as the game loads them, all
// playing at once (the effects looping, so that every buffer mixes all twelve sounds).
static void BM_MixBufferThemeAndEffects(benchmark::State &state)
{
    if (!corefile_mountimage(ZEB_SOURCE_DIR "/res", 2)) {
        state.SkipWithError("res/ is not generated (make res)");
        return;
    }
    StartSound(GAMESTARTUP_DEFAULTS.volume);
    corefile_closeimage();
    for (s_sound &s : effect_sound)
        Soundsystem_PlaySound(&s, 1);
    if (!kaztheme.data || soundsystem.numactive != EFFECT_COUNT + 1)
        state.SkipWithError("a sound of res/ did not load");
    else
        bench_mixloop(state);
    state.counters["sounds"] = soundsystem.numactive;
    Soundsystem_DeleteSound(&kaztheme);
    for (s_sound &s : effect_sound)
        Soundsystem_DeleteSound(&s);
    Soundsystem_CloseAudio();
}
BENCHMARK(BM_MixBufferThemeAndEffects)->Unit(benchmark::kMicrosecond);

// The floor: clearing the mix buffer and converting it, with no sound playing.
static void BM_MixBufferSilent(benchmark::State &state)
{
    setenv("SDL_AUDIODRIVER", "zeb_no_such_driver", 1);
    Soundsystem_Init(44100, 16, 2);
    bench_mixloop(state);
    Soundsystem_CloseAudio();
}
BENCHMARK(BM_MixBufferSilent)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
