// audioout: the output driver's ring of four buffers of 2048 frames between the mixer and the audio
// device. The device pulls any number of bytes per call (audiodriver_pull); the pulls hand over the oldest
// of the four queued slots in order, across slot boundaries, and each slot used up is refilled with a fresh
// mix, so three slots always wait ahead of the one being mixed. Portable: the device itself is the audio
// backend's (sound_local.h). The game thread opens and closes the driver; pulls run on the device's thread.
#include "audiodriver.h"

#include <cstdlib>
#include <cstring>

#include "coredebug.h"
#include "sound_local.h"

// ---- module state ----

int g_sample_size = 0;
int g_buffer_size = 0;
uint8_t *g_audio_buffer = nullptr;
s_audioheader g_hdr[AUDIODRIVER_NUMBUFFERS] = {};
int g_cur_buf = 0;
int g_num_prep_buffers = 0;
int g_waveout_opened = 0;
int g_buffer_waiting = 0;

static int g_wo = 0;       // 1 while the device is open
static int g_pull_pos = 0; // bytes of the current slot already handed to the device

// ---- internal functions ----

static uint8_t *audiodriver_slot(int slot) { return g_audio_buffer + slot * g_buffer_size; }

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
    g_pull_pos = 0;
    g_buffer_waiting = 0;
    _dbg_printf("open waveout\n");
    g_wo = audiodevice_open(rate, bits, soundsystem.channels, frames, audiodriver_pull);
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
    if (g_wo)
        audiodevice_start();
    _dbg_printf("audiodriver inited\n");
    return 1;
}

void audiodriver_close()
{
    // Closing the device waits for a running callback and stops all later ones, so the ring is free.
    if (g_waveout_opened && g_wo)
        audiodevice_close();
    for (int slot = 0; slot < g_num_prep_buffers; slot++)
        g_hdr[slot].flags = 0;
    g_num_prep_buffers = 0;
    free(g_audio_buffer);
    g_audio_buffer = nullptr;
    g_wo = 0;
    g_waveout_opened = 0;
}

int audiodriver_getbuffer(void **buffer, int *size)
{
    if (g_wo)
        audiodevice_lock();
    if (buffer)
        *buffer = g_audio_buffer ? audiodriver_slot(g_cur_buf) : nullptr;
    if (size)
        *size = g_buffer_size;
    g_buffer_waiting = 1;
    if (g_wo)
        audiodevice_unlock();
    return 1;
}

void audiodriver_submitbuffer()
{
    if (g_wo)
        audiodevice_lock();
    g_hdr[g_cur_buf].flags |= AUDIODRIVER_QUEUED;
    g_buffer_waiting = 0;
    g_cur_buf = (g_cur_buf + 1) % AUDIODRIVER_NUMBUFFERS;
    if (g_wo)
        audiodevice_unlock();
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

void audiodriver_pull(uint8_t *stream, int len)
{
    int done = 0;
    while (done < len && g_audio_buffer && g_buffer_size > 0) {
        s_audioheader *hdr = &g_hdr[g_cur_buf];
        int bytes = len - done < g_buffer_size - g_pull_pos ? len - done : g_buffer_size - g_pull_pos;
        // A slot not queued plays as silence and is used up like any other.
        if (hdr->flags & AUDIODRIVER_QUEUED)
            memcpy(stream + done, hdr->data + g_pull_pos, (size_t)bytes);
        else
            memset(stream + done, 0, (size_t)bytes);
        done += bytes;
        g_pull_pos += bytes;
        if (g_pull_pos == g_buffer_size) {
            hdr->flags &= ~AUDIODRIVER_QUEUED;
            g_pull_pos = 0;
            fillnextbuffer();
        }
    }
    if (len > done)
        memset(stream + done, 0, (size_t)(len - done));
}
