// audiodriver: the mixer. Adds every playing sound of active_sounds into the 32-bit mix buffer with its
// gains, steps through its data in 8-bit fixed point, handles loop, refill and stop, then clips the mix
// into 16- or 8-bit output. Integer only, no allocation, no state between calls; reads never leave a
// sound's data. Runs on the audio thread with the sound lock held.
#include "audiodriver.h"

#include <cstring>

#include "corebytes.h"
#include "sound_local.h"

// ---- constants ----

static const int AUDIODRIVER_MAXLEVEL = 32767;

// ---- internal functions ----

// Signed little-endian 16-bit samples.
static inline int32_t audiodriver_read16(const uint8_t *p) { return (int16_t)zeb_le16(p); }

static inline void audiodriver_write16(uint8_t *p, int32_t value) { zeb_putle16(p, (uint32_t)value); }

// Reads sample i of 8- or 16-bit data as a 16-bit value; 0 outside the count samples the data holds.
template <bool EIGHT>
static inline int32_t audiodriver_sample(const uint8_t *data, uint64_t count, uint64_t i)
{
    if (i >= count)
        return 0;
    if (EIGHT)
        return (data[i] - 128) * 256;
    return audiodriver_read16(data + 2 * i);
}

// Adds frames frames from position on, with no checks: the caller keeps every read inside the data and
// every position of the run below the sound's end, which fits in 32 bits. Mono output passes its one
// gain as left.
template <bool EIGHT, bool STEREO>
static uint32_t audiodriver_mixrun(const uint8_t *data, int32_t *acc, int frames, uint32_t position,
                                   uint32_t step, int32_t left, int32_t right)
{
    for (int f = 0; f < frames; f++) {
        uint32_t i = position >> 8;
        int32_t v = EIGHT ? (data[i] - 128) * 256 : audiodriver_read16(data + 2 * (size_t)i);
        if (STEREO) {
            acc[2 * f] += v * left;
            acc[2 * f + 1] += v * right;
        } else {
            acc[f] += v * left;
        }
        position += step;
    }
    return position;
}

// Mixes up to frames frames of s into acc; 1 when s ended and left the active list. Runs of frames that
// stay before the end go unchecked when the end lies inside the data; every other frame reads checked.
template <bool EIGHT, bool STEREO> static int audiodriver_mixsound(s_sound *s, int32_t *acc, int frames)
{
    const uint64_t end = (uint32_t)((uint32_t)s->length << 8);
    const int32_t group = s->music == 1 ? soundsystem.musicvolume : soundsystem.effectvolume;
    const int32_t g = group * soundsystem.mastervolume;
    const int32_t left = ((STEREO ? s->leftvolume : s->volume) * g) >> 16;
    const int32_t right = (s->rightvolume * g) >> 16;
    const uint8_t *data = (const uint8_t *)s->data;
    const uint64_t count = s->size > 0 ? (uint64_t)s->size / (EIGHT ? 1 : 2) : 0;
    const bool inside = end <= count << 8;
    const uint32_t step = s->step;
    const int width = STEREO ? 2 : 1;
    uint64_t position = s->position;
    int f = 0;
    while (f < frames) {
        if (inside && step && position < end) {
            uint64_t run = (end - position - 1) / step;
            int n = run < (uint64_t)(frames - f) ? (int)run : frames - f;
            position = audiodriver_mixrun<EIGHT, STEREO>(data, acc + f * width, n, (uint32_t)position, step,
                                                         left, right);
            f += n;
            if (f == frames)
                break;
        }
        int32_t v = audiodriver_sample<EIGHT>(data, count, position >> 8);
        acc[f * width] += v * left;
        if (STEREO)
            acc[f * width + 1] += v * right;
        f++;
        position += step;
        if (position < end)
            continue;
        if (s->callback) {
            s->callback(s->data, s->size);
            position -= end;
        } else if (s->loop) {
            position -= end;
        } else {
            soundsystem_stoplocked(s);
            return 1;
        }
    }
    s->position = position;
    return 0;
}

static void audiodriver_mixone(s_sound *s, int32_t *acc, int frames, bool stereo)
{
    if (s->bits == 8)
        stereo ? audiodriver_mixsound<true, true>(s, acc, frames)
               : audiodriver_mixsound<true, false>(s, acc, frames);
    else
        stereo ? audiodriver_mixsound<false, true>(s, acc, frames)
               : audiodriver_mixsound<false, false>(s, acc, frames);
}

static inline int32_t audiodriver_clip(int32_t sum)
{
    int32_t a = sum >> 8;
    return a < -AUDIODRIVER_MAXLEVEL  ? -AUDIODRIVER_MAXLEVEL
           : a > AUDIODRIVER_MAXLEVEL ? AUDIODRIVER_MAXLEVEL
                                      : a;
}

static void audiodriver_convert(uint8_t *out, const int32_t *acc, int n, bool sixteen)
{
    if (sixteen) {
        for (int k = 0; k < n; k++)
            audiodriver_write16(out + 2 * k, audiodriver_clip(acc[k]));
    } else {
        for (int k = 0; k < n; k++)
            out[k] = (uint8_t)(audiodriver_clip(acc[k]) >> 8);
    }
}

// ---- public functions ----

void audiodriver_mixbuffers(void *out, int bytes, int unused)
{
    const bool sixteen = soundsystem.bits == 16;
    const bool stereo = soundsystem.channels == 2;
    int32_t *acc = soundsystem.outputbuffer;
    int capacity = acc ? soundsystem.buffersize / 4 : 0;
    int n = sixteen ? bytes / 2 : bytes;
    // The mix covers no more samples than the mix buffer holds; the rest of out is silence.
    n = n < 0 ? 0 : n > capacity ? capacity : n;
    int written = n * (sixteen ? 2 : 1);
    if (bytes > written)
        memset((uint8_t *)out + written, 0, (size_t)(bytes - written));
    if (!n)
        return;
    memset(acc, 0, (size_t)soundsystem.buffersize);
    int frames = stereo ? n / 2 : n;
    int i = 0;
    while (i < soundsystem.numactive) {
        s_sound *s = active_sounds[i];
        if (s->playing && s->data)
            audiodriver_mixone(s, acc, frames, stereo);
        // A sound that ended left the list, and the next one moved into its place.
        if (i < soundsystem.numactive && active_sounds[i] == s)
            i++;
    }
    audiodriver_convert((uint8_t *)out, acc, n, sixteen);
}
