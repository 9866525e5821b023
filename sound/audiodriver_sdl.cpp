// audiodriver_sdl: the audio backend on SDL2 audio: the default output device, opened for the mixer's
// format with 2048 frames per callback; each callback pulls one buffer from the output ring
// (the pull the device was opened with). The game thread opens and closes the device; the callback runs on
// SDL's audio thread. ALSA's own error lines (a machine without a sound card prints several) are kept off the
// console.
#include <SDL.h>
#include <dlfcn.h>

#include "sound_local.h"

// ---- module state ----

static SDL_AudioDeviceID audiodevice_id = 0;               // the open device, 0 when none
static int audiodevice_sdlaudio = 0;                       // 1 while this backend holds SDL's audio subsystem
static void (*audiodevice_pull)(uint8_t *, int) = nullptr; // the output ring's, from the opening

// ---- internal functions ----

static void audiodevice_callback(void *user, Uint8 *stream, int len) { audiodevice_pull(stream, len); }

static void audiodevice_alsaerror(const char *file, int line, const char *function, int err, const char *fmt,
                                  ...)
{
}

// Gives the ALSA library SDL loads a silent error handler; the library stays loaded so the handler holds.
// Nothing happens where libasound is absent.
static void audiodevice_quietalsa()
{
    typedef int (*s_sethandler)(void (*)(const char *, int, const char *, int, const char *, ...));
    static void *alsa = nullptr;
    if (!alsa)
        alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    s_sethandler sethandler = alsa ? (s_sethandler)dlsym(alsa, "snd_lib_error_set_handler") : nullptr;
    if (sethandler)
        sethandler(audiodevice_alsaerror);
}

// ---- public functions ----

int audiodevice_open(unsigned rate, unsigned bits, int channels, int frames, void (*pull)(uint8_t *, int))
{
    audiodevice_pull = pull;
    audiodevice_quietalsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    audiodevice_sdlaudio = 1;
    SDL_AudioSpec wanted = {};
    wanted.freq = (int)rate;
    // AUDIO_S8 carries the mixer's signed 8-bit output.
    wanted.format = bits == 16 ? AUDIO_S16LSB : AUDIO_S8;
    wanted.channels = (Uint8)channels;
    wanted.samples = (Uint16)frames;
    wanted.callback = audiodevice_callback;
    // No allowed changes: SDL converts whatever the device needs, and each callback asks for 2048 frames.
    audiodevice_id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (!audiodevice_id)
        audiodevice_close();
    return audiodevice_id != 0;
}

void audiodevice_start() { SDL_PauseAudioDevice(audiodevice_id, 0); }

void audiodevice_close()
{
    // Closing the device waits for a running callback and stops all later ones.
    if (audiodevice_id)
        SDL_CloseAudioDevice(audiodevice_id);
    audiodevice_id = 0;
    if (audiodevice_sdlaudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audiodevice_sdlaudio = 0;
}

void audiodevice_lock() { SDL_LockAudioDevice(audiodevice_id); }

void audiodevice_unlock() { SDL_UnlockAudioDevice(audiodevice_id); }
