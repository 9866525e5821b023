// coresound: the game-facing sound interface. The output format and volumes (soundsystem), caller-owned
// sound records, and the list of up to 16 playing sounds (active_sounds) that the mixer reads.
// The game thread calls Soundsystem_*; the audio thread mixes. One lock serves both: every change to the
// active list or to the fields the mixer reads takes it, and the mixer holds it for each buffer.
#pragma once

#include <cstdint>

// Called by the mixer on the audio thread, under the sound lock, with the stream's data and size in bytes.
// It must fill the whole buffer and must not call Soundsystem_ functions. Its result is ignored.
typedef int (*soundsystem_refill)(void *data, int size);

struct s_sound {
    int32_t reserved;     // 0, never read
    uint16_t playing;     // 1 while in the active list and being mixed
    uint16_t channels;    // channels of the sample data (1 or 2)
    uint16_t bits;        // bits per sample of the data (8 or 16)
    int32_t size;         // sample data in bytes
    int32_t length;       // samples, every channel's sample counted
    int32_t frequency;    // sample rate of the data in Hz
    uint64_t position;    // play position in samples, 8 fraction bits
    uint32_t step;        // position increment per output frame, 8 fraction bits
    int32_t loop;         // nonzero: start again at the end
    int32_t music;        // 1: scaled by musicvolume, else by effectvolume
    uint8_t volume;       // 0-255
    uint8_t leftvolume;   // left gain from volume and panning
    uint8_t rightvolume;  // right gain from volume and panning
    uint8_t panning;      // 0 left, 128 centre, 255 right
    int32_t stream;       // 1 for a stream from Soundsystem_CreateSoundStream
    int32_t streamlength; // recorded, not read again
    int32_t streamsize;
    int32_t streampos;
    soundsystem_refill callback; // a stream's refill function, or null
    void *data;                  // sample data on the plain heap, owned by the record
};

struct s_soundsystem {
    uint32_t frequency;    // mixing rate in Hz, used by the step rule
    uint16_t channels;     // output channels, 1 or 2
    uint16_t bits;         // output sample depth, 16 once the driver has started
    int32_t bufferlength;  // frames per output buffer, 2048
    int32_t buffersize;    // bytes of the mix buffer
    uint16_t mastervolume; // 0-255
    uint16_t musicvolume;
    uint16_t effectvolume;
    int32_t *outputbuffer; // one 32-bit accumulator per output sample
    int32_t numsounds;     // sounds loaded or created and not deleted
    int32_t numactive;     // entries in use in active_sounds
};

const int SOUNDSYSTEM_MAXACTIVE = 16;

// Starts the output at 44100 Hz, 16 bits; rate only sets the mixing rate. 1, also when no device opens.
int Soundsystem_Init(unsigned rate, unsigned bits, unsigned channels);
void Soundsystem_CloseAudio(); // stops the output driver, then releases the mix buffer

// Levels are clamped to 0-255.
void Soundsystem_SetMasterVolume(int level);
void Soundsystem_SetMusicVolume(int level);
void Soundsystem_SetEffectVolume(int level);
void Soundsystem_SetVolume(s_sound *s, int level);
void Soundsystem_SetPanning(s_sound *s, int panning); // above 255 becomes 255; negatives keep their low byte
void Soundsystem_SetFrequency(s_sound *s, int rate);  // sets step only; rate in Hz

// Fills s from a ".WAV" file (any case); other names load nothing. s is set up for playback either way.
void Soundsystem_LoadSound(const char *name, s_sound *s);
int Soundsystem_SaveSound(const char *name, s_sound *s); // writes s as a WAV file; 1
// A zero-filled stream of length samples per channel that refill rewrites at every end of play.
void Soundsystem_CreateSoundStream(s_sound *s, soundsystem_refill refill, int rate, int bits, int channels,
                                   int length);

// Starts s from the beginning; a nonzero loop sets looping, zero leaves it. A 17th sound is not heard.
void Soundsystem_PlaySound(s_sound *s, int loop);
void Soundsystem_PlayMusic(s_sound *s, int loop); // marks s as music, then plays it
void Soundsystem_StopSound(s_sound *s);
void Soundsystem_StopMusic(s_sound *s);
void Soundsystem_DeleteSound(s_sound *s); // stops s and releases its data
int32_t *Soundsystem_GetOutputBuffer();
char *upcase_sound(char *string); // "a"-"z" to "A"-"Z" in place; returns string
