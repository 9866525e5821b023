// loadwav: reads and writes RIFF WAVE files in the canonical 44-byte PCM layout. The reader checks every
// field's place against the file's size and copies only the sample bytes the file holds.
// Depends on corefile for the file, corebytes for the fields and the plain heap for sample data. Game thread.
#include "loadwav.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "corebytes.h"
#include "coredebug.h"
#include "corefile_local.h"

// ---- constants ----

static const int LOADWAV_FMTSIZE = 16;
static const int LOADWAV_PCM = 1;
// The mixer keeps positions in 32 bits with 8 fraction bits, so a sound holds at most 2^24 - 1 samples.
static const uint32_t LOADWAV_MAXLENGTH = (1u << 24) - 1;
// Rates and channel counts whose step (rate x 256 x channels / mixing rate) fits in 32 bits and, for a
// mixing rate up to 256 kHz, is at least 1, so that every play without loop ends.
static const uint32_t LOADWAV_MINRATE = 1000;
static const uint32_t LOADWAV_MAXRATE = 768000;
static const int LOADWAV_MAXCHANNELS = 8;

// ---- internal functions ----

// Copies the format fields at 20-35; the format tag is returned, the rates derived from it are not used.
static uint32_t loadwav_readformat(const uint8_t *p, s_sound *s)
{
    s->channels = (uint16_t)zeb_le16(p + 22);
    s->frequency = (int32_t)zeb_le32(p + 24);
    s->bits = (uint16_t)zeb_le16(p + 34);
    return zeb_le16(p + 20);
}

// 1 when the mixer can play the format fields; else one line and 0.
static int loadwav_playable(const s_sound *s)
{
    if (s->channels == 0 || s->channels > LOADWAV_MAXCHANNELS) {
        _dbg_printf("WAV with %d channels: 1 to %d are played\n", s->channels, LOADWAV_MAXCHANNELS);
        return 0;
    }
    uint32_t rate = (uint32_t)s->frequency;
    if (rate < LOADWAV_MINRATE || rate > LOADWAV_MAXRATE) {
        _dbg_printf("WAV rate %u Hz: %u to %u Hz are played\n", rate, LOADWAV_MINRATE, LOADWAV_MAXRATE);
        return 0;
    }
    return 1;
}

// Copies the sample data after the header: the data size field, cut to the bytes that follow it.
static int loadwav_readdata(const uint8_t *p, int size, s_sound *s)
{
    uint32_t datasize = zeb_le32(p + 40);
    uint32_t present = (uint32_t)(size - LOADWAV_HEADERSIZE);
    if (datasize > present)
        datasize = present;
    if (datasize / (s->bits / 8u) > LOADWAV_MAXLENGTH) {
        _dbg_printf("WAV of %u samples: the mixer plays at most %u\n", datasize / (s->bits / 8u),
                    LOADWAV_MAXLENGTH);
        return 0;
    }
    void *data = datasize ? malloc(datasize) : nullptr;
    if (datasize && !data) {
        _dbg_printf("WAV data of %u bytes: out of memory\n", datasize);
        return 0;
    }
    if (data)
        memcpy(data, p + LOADWAV_HEADERSIZE, datasize);
    s->data = data;
    s->size = (int32_t)datasize;
    s->length = (int32_t)(datasize / (s->bits / 8u));
    return 1;
}

// ---- public functions ----

int Soundsystem_LoadWAVFromMemory(const void *bytes, int size, s_sound *s)
{
    const uint8_t *p = (const uint8_t *)bytes;
    s->data = nullptr;
    s->size = 0;
    s->length = 0;
    if (size < 12 || memcmp(p, "RIFF", 4) != 0 || memcmp(p + 8, "WAVE", 4) != 0) {
        _dbg_printf("No WAV file");
        return 0;
    }
    if (size < 16 || memcmp(p + 12, "fmt", 3) != 0)
        return 0;
    if (size < LOADWAV_HEADERSIZE) {
        _dbg_printf("WAV header cut short: %d bytes\n", size);
        return 0;
    }
    if (loadwav_readformat(p, s) != LOADWAV_PCM) {
        _dbg_printf("Not PCM signed");
        return 0;
    }
    if (memcmp(p + 36, "data", 4) != 0)
        return 0;
    if (s->bits < 8) {
        _dbg_printf("WAV bits per sample below 8: %d\n", s->bits);
        return 0;
    }
    if (!loadwav_playable(s))
        return 0;
    return loadwav_readdata(p, size, s);
}

int Soundsystem_LoadWAV(const char *name, s_sound *s)
{
    int size = 0;
    uint8_t *bytes = (uint8_t *)corefile_readall(name, &size);
    if (size < 0) {
        s->data = nullptr;
        s->size = 0;
        s->length = 0;
        return 0;
    }
    int loaded = Soundsystem_LoadWAVFromMemory(bytes, bytes ? size : 0, s);
    free(bytes);
    return loaded;
}

uint8_t *Soundsystem_BuildWAV(const s_sound *s, int *bytes)
{
    uint32_t size = (s->data && s->size > 0) ? (uint32_t)s->size : 0;
    if (size > (uint32_t)(INT32_MAX - LOADWAV_HEADERSIZE))
        return nullptr;
    uint8_t *p = (uint8_t *)calloc(1, (size_t)size + LOADWAV_HEADERSIZE);
    if (!p)
        return nullptr;
    uint32_t width = s->bits / 8u;
    uint32_t datasize = width * (uint32_t)s->length;
    memcpy(p, "RIFF", 4);
    zeb_putle32(p + 4, datasize + 36);
    memcpy(p + 8, "WAVEfmt ", 8);
    zeb_putle32(p + 16, LOADWAV_FMTSIZE);
    zeb_putle16(p + 20, LOADWAV_PCM);
    zeb_putle16(p + 22, s->channels & 0xffu);
    zeb_putle32(p + 24, (uint32_t)s->frequency);
    zeb_putle32(p + 28, s->channels * width * (uint32_t)s->frequency);
    zeb_putle16(p + 32, s->channels * width);
    zeb_putle16(p + 34, s->bits & 0xffu);
    memcpy(p + 36, "data", 4);
    zeb_putle32(p + 40, datasize);
    if (size)
        memcpy(p + LOADWAV_HEADERSIZE, s->data, size);
    *bytes = (int)(size + LOADWAV_HEADERSIZE);
    return p;
}

int Soundsystem_SaveWAV(const char *name, s_sound *s)
{
    int bytes = 0;
    uint8_t *file = Soundsystem_BuildWAV(s, &bytes);
    if (file)
        corefile_savebuffer(name, file, bytes);
    free(file);
    return 1;
}
