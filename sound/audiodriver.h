// audiodriver: the mixer (audiodriver_mixbuffers, portable) and the output driver that feeds the sound
// device from a ring of four buffers of 2048 frames (audiodriver_sdl). The game thread starts and closes
// the driver; the device's callback thread refills the ring and runs the mixer.
#pragma once

#include <cstdint>

const int AUDIODRIVER_NUMBUFFERS = 4;
const int AUDIODRIVER_FRAMES = 2048;  // frames per buffer, whatever the caller asks for

// Header flags of a ring slot.
const int AUDIODRIVER_PREPARED = 1;
const int AUDIODRIVER_QUEUED = 2;

struct s_audioheader {
    uint8_t *data;  // the slot inside g_audio_buffer
    int length;     // bytes
    int flags;      // AUDIODRIVER_PREPARED, AUDIODRIVER_QUEUED
};

extern int g_sample_size;       // bytes per frame
extern int g_buffer_size;       // bytes per ring slot
extern uint8_t *g_audio_buffer; // the four slots back to back; null while closed
extern s_audioheader g_hdr[AUDIODRIVER_NUMBUFFERS];
extern int g_cur_buf;           // the slot refilled or handed out next, 0-3
extern int g_num_prep_buffers;  // headers prepared with the device
extern int g_waveout_opened;    // set once the device open has been tried
extern int g_buffer_waiting;    // 1 between audiodriver_getbuffer and audiodriver_submitbuffer

// Renders one buffer of bytes from the active sounds into out (8- or 16-bit samples per soundsystem.bits).
// Call with the sound lock held. Sounds that end without loop or refill are stopped. The third argument
// is unused.
void audiodriver_mixbuffers(void *out, int bytes, int unused);

// Opens the device with rate (Hz), bits (8 or 16) and 2 channels when bit 1 of channels is set, else 1,
// and starts playing silence at once. 1 on success or when rate is 0 (no device); 0 otherwise, closed.
int audiodriver_init(unsigned rate, unsigned bits, int frames, int channels);
void audiodriver_close();  // stops the device before the ring is released; no refill runs afterwards
// The current slot and its size in bytes, for a caller that mixes itself; either may be null. 1.
int audiodriver_getbuffer(void **buffer, int *size);
void audiodriver_submitbuffer();  // queues the current slot and moves to the next
void fillnextbuffer();            // requeues and mixes the current slot; nothing while closed
