// wavplanes: a lossless form of a 16-bit PCM WAV file that general compressors (gzip, brotli) pack far
// better than the file itself. The WAV's bytes before its samples and after them are kept verbatim; the
// samples are coded per channel (every channel after the first as its difference from the first, each as
// the difference from the channel's previous sample, modulo 2^16, zigzag-mapped), channel after channel,
// as a plane of low bytes then a plane of high bytes. The coded file opens with a header of its own: a
// magic, the sizes and a check of the whole original file. Bytes in memory only, no file access; any
// thread.
#pragma once

#include <cstdint>

enum {
    WAVPLANES_HEADER = 24,   // bytes of the coded file's own header
    WAVPLANES_CHANNELS = 16, // the most channels coded
};

// Where a WAV file's samples lie: bytes before them, whole frames of 16-bit samples, bytes after them.
struct s_wavplanes_layout {
    uint32_t head;     // bytes up to the data chunk's first sample
    uint32_t frames;   // whole frames coded
    uint32_t channels; // samples per frame
    uint32_t tail;     // bytes after the coded frames (a part frame, a pad byte, further chunks)
};

// The layout of wav (size bytes) when it is a 16-bit PCM WAV file with 1 to WAVPLANES_CHANNELS channels
// and a data chunk within the file: 1, else 0 (8-bit, compressed, damaged: nothing to code).
int wavplanes_scan(const uint8_t *wav, uint32_t size, s_wavplanes_layout *layout);
// The coded form's size for a scanned layout: WAVPLANES_HEADER plus the original's size.
uint32_t wavplanes_codedsize(const s_wavplanes_layout *layout);
// Codes wav (size bytes, scanned into layout) into out, wavplanes_codedsize(layout) bytes.
void wavplanes_encode(const uint8_t *wav, uint32_t size, const s_wavplanes_layout *layout, uint8_t *out);
// The original's size of a coded file of size bytes into *original: null, else why the file is no coded
// WAV (too short, not this form, sizes that disagree).
const char *wavplanes_decodedsize(const uint8_t *coded, uint32_t size, uint32_t *original);
// Restores the original WAV file of coded (size bytes) into out (original bytes, as wavplanes_decodedsize
// gave): null, else why it failed (the check of a damaged file); out is written within its size only.
const char *wavplanes_decode(const uint8_t *coded, uint32_t size, uint8_t *out, uint32_t original);
