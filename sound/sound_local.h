// sound_local: the sound module's internals: the shared sound state and its lock, the mixer, the output
// ring, and the audio backend seam. An audio backend defines the five audiodevice_ functions and calls the
// pull it is opened with from its device thread: audiodriver_sdl.cpp on SDL2 audio (target zeb_sound_sdl),
// audiodriver_web.cpp on Web Audio in a browser page (zeb_sound_web), audiodriver_win32.cpp on Win32's
// wave-out (zeb_sound_win32) or audiodriver_null.cpp without a device (zeb_sound_null). For a further
// platform, copy audiodriver_null.cpp and fill it in.
#pragma once

#include <cstdint>

#include "audiodriver.h"
#include "coresound.h"

extern s_soundsystem soundsystem;
extern s_sound *active_sounds[SOUNDSYSTEM_MAXACTIVE];

// The one lock shared with the mixer.
void soundsystem_lock();
void soundsystem_unlock();
// Stops s with the lock already held: the mixer's way of ending a sound.
void soundsystem_stoplocked(s_sound *s);
// The step rule: (rate * 256 * channels) / mixing rate, unsigned; 0 while the mixing rate is 0.
uint32_t soundsystem_step(uint32_t rate, uint32_t channels);

// ---- the mixer ----

// Renders one buffer of bytes from the active sounds into out (8- or 16-bit samples per soundsystem.bits).
// Call with the sound lock held. Sounds that end without loop or refill are stopped. The third argument
// is unused.
void audiodriver_mixbuffers(void *out, int bytes, int unused);

// ---- the output ring ----

// Header flags of a ring slot.
const int AUDIODRIVER_PREPARED = 1;
const int AUDIODRIVER_QUEUED = 2;

struct s_audioheader {
    uint8_t *data; // the slot inside g_audio_buffer
    int length;    // bytes
    int flags;     // AUDIODRIVER_PREPARED, AUDIODRIVER_QUEUED
};

extern int g_sample_size;       // bytes per frame
extern int g_buffer_size;       // bytes per ring slot
extern uint8_t *g_audio_buffer; // the four slots back to back; null while closed
extern s_audioheader g_hdr[AUDIODRIVER_NUMBUFFERS];
extern int g_cur_buf;          // the slot refilled or handed out next, 0-3
extern int g_num_prep_buffers; // headers prepared with the device
extern int g_waveout_opened;   // set once the device open has been tried
extern int g_buffer_waiting;   // 1 between audiodriver_getbuffer and audiodriver_submitbuffer

void fillnextbuffer(); // requeues and mixes the current slot; nothing while closed
// The device's pull, any len bytes: the queued slots in order from where the last pull stopped, across slot
// boundaries; each slot used up is refilled. Silence while the ring is closed.
void audiodriver_pull(uint8_t *stream, int len);

// ---- what an audio backend supplies ----

// Opens the default output device for rate (Hz), bits (8 or 16) and channels, paused; once started, the
// device's thread calls pull for its bytes (the output ring's audiodriver_pull), frames frames per call.
// 1 when it opened; 0 with the device closed.
int audiodevice_open(unsigned rate, unsigned bits, int channels, int frames, void (*pull)(uint8_t *, int));
void audiodevice_start(); // starts the pulls
void audiodevice_close(); // waits for a running pull and stops all later ones
void audiodevice_lock();  // keeps the device from pulling until unlocked
void audiodevice_unlock();
