// audiodriver_sdl: the output driver on SDL2 audio. The device pulls 2048 frames per callback; each
// callback hands over the oldest of four queued ring slots and refills that slot with a fresh mix, so
// three slots always wait ahead of the one being mixed. Depends on SDL2 and the mixer.
// The game thread opens and closes the device; the callback runs on SDL's audio thread.
#include "audiodriver.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "coredebug.h"
#include "coresound.h"

// ---- module state ----

int g_sample_size = 0;
int g_buffer_size = 0;
uint8_t *g_audio_buffer = nullptr;
s_audioheader g_hdr[AUDIODRIVER_NUMBUFFERS] = {};
int g_cur_buf = 0;
int g_num_prep_buffers = 0;
int g_waveout_opened = 0;
int g_buffer_waiting = 0;

static SDL_AudioDeviceID g_wo = 0;  // the open device, 0 when none
static SDL_AudioSpec g_wf = {};     // the device format asked for
static int audiodriver_sdlaudio = 0; // 1 while this driver holds SDL's audio subsystem

// ---- internal functions ----

static uint8_t *audiodriver_slot(int slot) { return g_audio_buffer + slot * g_buffer_size; }

// Hands the device the finished slot, then requeues and refills it behind the other three.
static void audiodriver_callback(void *user, Uint8 *stream, int len)
{
    int bytes = 0;
    s_audioheader *hdr = &g_hdr[g_cur_buf];
    if (g_audio_buffer && (hdr->flags & AUDIODRIVER_QUEUED)) {
        bytes = len < hdr->length ? len : hdr->length;
        memcpy(stream, hdr->data, (size_t)bytes);
        hdr->flags &= ~AUDIODRIVER_QUEUED;
    }
    if (len > bytes)
        memset(stream + bytes, 0, (size_t)(len - bytes));
    fillnextbuffer();
}

// Opens the default output device; AUDIO_S8 carries the mixer's signed 8-bit output.
static SDL_AudioDeviceID audiodriver_opendevice(unsigned rate, unsigned bits, int frames)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    audiodriver_sdlaudio = 1;
    g_wf = {};
    g_wf.freq = (int)rate;
    g_wf.format = bits == 16 ? AUDIO_S16LSB : AUDIO_S8;
    g_wf.channels = (Uint8)soundsystem.channels;
    g_wf.samples = (Uint16)frames;
    g_wf.callback = audiodriver_callback;
    // No allowed changes: SDL converts whatever the device needs, and each callback asks for 2048 frames.
    return SDL_OpenAudioDevice(nullptr, 0, &g_wf, nullptr, 0);
}

// Prepares the four slot headers; a device that did not open cannot take them.
static int audiodriver_prepare()
{
    for (int slot = 0; slot < AUDIODRIVER_NUMBUFFERS; slot++) {
        g_hdr[slot].data = audiodriver_slot(slot);
        g_hdr[slot].length = g_buffer_size;
        g_hdr[slot].flags = 0;
        if (!g_wo) {
            _dbg_printf("AUDIO: error opening audio buffer\n");
            return 0;
        }
        g_hdr[slot].flags = AUDIODRIVER_PREPARED;
        g_num_prep_buffers = slot + 1;
    }
    return 1;
}

// ---- public functions ----

int audiodriver_init(unsigned rate, unsigned bits, int frames, int channels)
{
    if (rate == 0)
        return 1;
    frames = AUDIODRIVER_FRAMES;
    soundsystem.bits = (uint16_t)bits;
    soundsystem.channels = (channels & 2) ? 2 : 1;
    if (bits != 8 && bits != 16)
        return 0;
    g_sample_size = (int)(bits / 8) * soundsystem.channels;
    g_buffer_size = frames * g_sample_size;
    _dbg_printf("sample size: %d\nbuffer size: %d\n", g_sample_size, g_buffer_size);
    g_audio_buffer = (uint8_t *)calloc(AUDIODRIVER_NUMBUFFERS, (size_t)g_buffer_size);
    if (!g_audio_buffer) {
        audiodriver_close();
        return 0;
    }
    g_cur_buf = 0;
    g_buffer_waiting = 0;
    _dbg_printf("open waveout\n");
    g_wo = audiodriver_opendevice(rate, bits, frames);
    if (g_wo)
        _dbg_printf("AUDIO: opening audio device succesful!\n");
    g_waveout_opened = 1;
    _dbg_printf("open wav-buffers\n");
    if (!audiodriver_prepare()) {
        audiodriver_close();
        return 0;
    }
    // The four silent slots are queued; their hand-overs drive the refilling from here on.
    for (int slot = 0; slot < AUDIODRIVER_NUMBUFFERS; slot++)
        g_hdr[slot].flags |= AUDIODRIVER_QUEUED;
    soundsystem.bufferlength = g_buffer_size / g_sample_size;
    SDL_PauseAudioDevice(g_wo, 0);
    _dbg_printf("audiodriver inited\n");
    return 1;
}

void audiodriver_close()
{
    // Closing the device waits for a running callback and stops all later ones, so the ring is free.
    if (g_waveout_opened && g_wo)
        SDL_CloseAudioDevice(g_wo);
    for (int slot = 0; slot < g_num_prep_buffers; slot++)
        g_hdr[slot].flags = 0;
    g_num_prep_buffers = 0;
    free(g_audio_buffer);
    g_audio_buffer = nullptr;
    g_wo = 0;
    if (audiodriver_sdlaudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audiodriver_sdlaudio = 0;
    g_waveout_opened = 0;
}

int audiodriver_getbuffer(void **buffer, int *size)
{
    if (g_wo)
        SDL_LockAudioDevice(g_wo);
    if (buffer)
        *buffer = g_audio_buffer ? audiodriver_slot(g_cur_buf) : nullptr;
    if (size)
        *size = g_buffer_size;
    g_buffer_waiting = 1;
    if (g_wo)
        SDL_UnlockAudioDevice(g_wo);
    return 1;
}

void audiodriver_submitbuffer()
{
    if (g_wo)
        SDL_LockAudioDevice(g_wo);
    g_hdr[g_cur_buf].flags |= AUDIODRIVER_QUEUED;
    g_buffer_waiting = 0;
    g_cur_buf = (g_cur_buf + 1) % AUDIODRIVER_NUMBUFFERS;
    if (g_wo)
        SDL_UnlockAudioDevice(g_wo);
}

void fillnextbuffer()
{
    if (!g_audio_buffer)
        return;
    s_audioheader *hdr = &g_hdr[g_cur_buf];
    hdr->data = audiodriver_slot(g_cur_buf);
    hdr->length = g_buffer_size;
    hdr->flags = AUDIODRIVER_PREPARED | AUDIODRIVER_QUEUED;
    soundsystem_lock();
    audiodriver_mixbuffers(hdr->data, g_buffer_size, 0);
    soundsystem_unlock();
    g_cur_buf = (g_cur_buf + 1) % AUDIODRIVER_NUMBUFFERS;
}
