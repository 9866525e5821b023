// audiodriver_win32: the audio backend on the Win32 wave-out service: the wave mapper opened for the mixer's
// format, with four device buffers of 2048 frames queued. The device signals an event as each buffer
// finishes; a thread of the backend waits on it and, for every finished buffer in queue order, pulls the
// next 2048 frames from the output ring into it (the pull it was opened with) and queues it again. The
// device's own callback is not used: wave-out calls made from inside it can deadlock. A machine without an
// output device fails the open (waveOutOpen answers an error), and the driver takes its error path. The game
// thread opens and closes the device; the pulls run on the backend's thread.
#define NOMINMAX
#include <windows.h>

#include <mmsystem.h>

#include <cstdlib>
#include <cstring>

#include "sound_local.h"

// ---- constants ----

static const int AUDIODEVICE_NUMBUFFERS = 4;

// ---- module state ----

static HWAVEOUT audiodevice_wo = nullptr;
static HANDLE audiodevice_event = nullptr; // set by the device as each buffer finishes
static HANDLE audiodevice_thread = nullptr;
static CRITICAL_SECTION audiodevice_section;
static int audiodevice_havesection = 0;
static volatile LONG audiodevice_stopping = 0;
static WAVEHDR audiodevice_hdr[AUDIODEVICE_NUMBUFFERS];
static uint8_t *audiodevice_block = nullptr;               // the device buffers back to back
static int audiodevice_bytes = 0;                          // bytes per device buffer
static int audiodevice_next = 0;                           // the buffer that finishes next, in queue order
static int audiodevice_unsigned = 0;                       // 1 for 8-bit samples
static void (*audiodevice_pull)(uint8_t *, int) = nullptr; // the output ring's, from the opening

// ---- internal functions ----

static void audiodevice_queue(WAVEHDR *hdr)
{
    hdr->dwFlags &= ~(DWORD)WHDR_DONE;
    waveOutWrite(audiodevice_wo, hdr, sizeof *hdr);
}

// Fills buffer i from the ring and queues it. Wave-out's 8-bit samples are unsigned, the mixer's signed.
static void audiodevice_refill(int i)
{
    WAVEHDR *hdr = &audiodevice_hdr[i];
    uint8_t *data = (uint8_t *)hdr->lpData;
    EnterCriticalSection(&audiodevice_section);
    audiodevice_pull(data, audiodevice_bytes);
    LeaveCriticalSection(&audiodevice_section);
    if (audiodevice_unsigned)
        for (int k = 0; k < audiodevice_bytes; k++)
            data[k] ^= 0x80;
    audiodevice_queue(hdr);
}

// The device thread: each finished buffer, in queue order, is refilled and queued again.
static DWORD WINAPI audiodevice_run(void *unused)
{
    for (;;) {
        WaitForSingleObject(audiodevice_event, INFINITE);
        if (audiodevice_stopping)
            return 0;
        while (audiodevice_hdr[audiodevice_next].dwFlags & WHDR_DONE) {
            audiodevice_refill(audiodevice_next);
            audiodevice_next = (audiodevice_next + 1) % AUDIODEVICE_NUMBUFFERS;
        }
    }
}

static int audiodevice_openwave(unsigned rate, unsigned bits, int channels)
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (WORD)channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = (WORD)bits;
    format.nBlockAlign = (WORD)(bits / 8 * (unsigned)channels);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    format.cbSize = 0;
    audiodevice_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!audiodevice_event)
        return 0;
    return waveOutOpen(&audiodevice_wo, WAVE_MAPPER, &format, (DWORD_PTR)audiodevice_event, 0,
                       CALLBACK_EVENT) == MMSYSERR_NOERROR;
}

// The device buffers, silent, prepared.
static int audiodevice_prepare(int bytes)
{
    audiodevice_bytes = bytes;
    audiodevice_block = (uint8_t *)malloc((size_t)AUDIODEVICE_NUMBUFFERS * (size_t)bytes);
    if (!audiodevice_block)
        return 0;
    memset(audiodevice_block, audiodevice_unsigned ? 0x80 : 0,
           (size_t)AUDIODEVICE_NUMBUFFERS * (size_t)bytes);
    for (int i = 0; i < AUDIODEVICE_NUMBUFFERS; i++) {
        WAVEHDR *hdr = &audiodevice_hdr[i];
        *hdr = {};
        hdr->lpData = (LPSTR)(audiodevice_block + i * bytes);
        hdr->dwBufferLength = (DWORD)bytes;
        if (waveOutPrepareHeader(audiodevice_wo, hdr, sizeof *hdr) != MMSYSERR_NOERROR)
            return 0;
    }
    return 1;
}

static void audiodevice_release()
{
    if (audiodevice_wo) {
        for (int i = 0; i < AUDIODEVICE_NUMBUFFERS; i++)
            if (audiodevice_hdr[i].dwFlags & WHDR_PREPARED)
                waveOutUnprepareHeader(audiodevice_wo, &audiodevice_hdr[i], sizeof audiodevice_hdr[i]);
        waveOutClose(audiodevice_wo);
    }
    audiodevice_wo = nullptr;
    if (audiodevice_event)
        CloseHandle(audiodevice_event);
    audiodevice_event = nullptr;
    free(audiodevice_block);
    audiodevice_block = nullptr;
}

// ---- public functions ----

int audiodevice_open(unsigned rate, unsigned bits, int channels, int frames, void (*pull)(uint8_t *, int))
{
    audiodevice_pull = pull;
    if (!audiodevice_havesection)
        InitializeCriticalSection(&audiodevice_section);
    audiodevice_havesection = 1;
    audiodevice_unsigned = bits == 8;
    if (!audiodevice_openwave(rate, bits, channels) ||
        !audiodevice_prepare(frames * (int)(bits / 8) * channels)) {
        audiodevice_release();
        return 0;
    }
    // The four silent buffers wait, paused until the start; their completions drive the pulls.
    waveOutPause(audiodevice_wo);
    audiodevice_stopping = 0;
    audiodevice_next = 0;
    for (int i = 0; i < AUDIODEVICE_NUMBUFFERS; i++)
        audiodevice_queue(&audiodevice_hdr[i]);
    audiodevice_thread = CreateThread(nullptr, 0, audiodevice_run, nullptr, 0, nullptr);
    if (!audiodevice_thread) {
        audiodevice_close();
        return 0;
    }
    return 1;
}

void audiodevice_start() { waveOutRestart(audiodevice_wo); }

void audiodevice_close()
{
    if (audiodevice_thread) {
        InterlockedExchange(&audiodevice_stopping, 1);
        SetEvent(audiodevice_event);
        WaitForSingleObject(audiodevice_thread, INFINITE);
        CloseHandle(audiodevice_thread);
    }
    audiodevice_thread = nullptr;
    if (audiodevice_wo)
        waveOutReset(audiodevice_wo);
    audiodevice_release();
}

void audiodevice_lock()
{
    if (audiodevice_havesection)
        EnterCriticalSection(&audiodevice_section);
}

void audiodevice_unlock()
{
    if (audiodevice_havesection)
        LeaveCriticalSection(&audiodevice_section);
}
