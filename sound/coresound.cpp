// coresound: the sound system record, sound records, volumes, panning and the list of playing sounds.
// Depends on the output driver (audiodriver), the WAV reader (loadwav) and corestring. Up to 16 sounds play
// at once. The game thread calls it; the audio thread's mixer reads the records under the same lock.
#include "coresound.h"

#include <cstdlib>
#include <mutex>

#include "coredebug.h"
#include "corestring.h"
#include "loadwav.h"
#include "sound_local.h"

// ---- constants ----

static const int SOUNDSYSTEM_BUFFERFRAMES = 2048;

// ---- module state ----

s_soundsystem soundsystem = {};
// The first numactive entries are in use, packed in starting order. They point to the callers' own
// records, so a record must stay at its address until it is stopped.
s_sound *active_sounds[SOUNDSYSTEM_MAXACTIVE] = {};

// Not recursive: a function that takes it must not call another that does. The helpers ending in
// "locked" therefore expect it to be held already.
static std::mutex soundsystem_mutex;

// ---- internal functions ----

static int soundsystem_clamp(int level) { return level < 0 ? 0 : level > 255 ? 255 : level; }

// With volume 255 and panning 128 the gains are 127 * 255 >> 8 = 126 on the left and 128 * 255 >>
// 8 = 127 on the right. The shift divides by 256, so a gain never exceeds 254.
static void soundsystem_pan(s_sound *s)
{
    s->leftvolume = (uint8_t)(((255 - s->panning) * s->volume) >> 8);
    s->rightvolume = (uint8_t)((s->panning * s->volume) >> 8);
}

// Playback set-up shared by loaded and created sounds; the gains are set directly, not by the formulas.
static void soundsystem_setdefaults(s_sound *s)
{
    s->position = 0;
    // Needs frequency and channels filled in first. The step is fixed here from the current mixing
    // rate and does not follow a later change of it.
    s->step = soundsystem_step((uint32_t)s->frequency, s->channels);
    s->volume = 255;
    s->leftvolume = 128;
    s->rightvolume = 128;
    s->panning = 128;
}

static int soundsystem_findactive(const s_sound *s)
{
    for (int i = 0; i < soundsystem.numactive; i++)
        if (active_sounds[i] == s)
            return i;
    return -1;
}

// A sound without data is not started.
static void soundsystem_playlocked(s_sound *s, int loop)
{
    if (!s->data)
        return;
    s->playing = 1;
    s->position = 0;
    if (loop)
        s->loop = 1;
    // A sound already in the list is only rewound. A second entry would outlive a stop, which
    // removes just one.
    if (soundsystem_findactive(s) < 0 && soundsystem.numactive < SOUNDSYSTEM_MAXACTIVE)
        active_sounds[soundsystem.numactive++] = s;
}

static void soundsystem_setlevel(uint16_t *field, int level)
{
    std::lock_guard<std::mutex> hold(soundsystem_mutex);
    *field = (uint16_t)soundsystem_clamp(level);
}

// ---- public functions ----

void soundsystem_lock() { soundsystem_mutex.lock(); }
void soundsystem_unlock() { soundsystem_mutex.unlock(); }

// Positions count the samples of every channel, hence the factor channels: 44100 Hz stereo mixed
// at 44100 Hz gives 512, two whole samples per output frame.
uint32_t soundsystem_step(uint32_t rate, uint32_t channels)
{
    if (soundsystem.frequency == 0)
        return 0;
    return (rate * 256u * channels) / soundsystem.frequency;
}

void soundsystem_stoplocked(s_sound *s)
{
    s->position = 0;
    s->playing = 0;
    int index = soundsystem_findactive(s);
    if (index < 0)
        return;
    // Closes the gap and keeps the order: removing index 1 of 4 moves entries 2 and 3 down and
    // clears entry 3. A loop over the list that stops a sound finds the next one at the same
    // index.
    for (int i = index; i + 1 < soundsystem.numactive; i++)
        active_sounds[i] = active_sounds[i + 1];
    soundsystem.numactive--;
    active_sounds[soundsystem.numactive] = nullptr;
}

int Soundsystem_Init(unsigned rate, unsigned bits, unsigned channels)
{
    // Set before any sound is loaded or created, since a mixing rate of 0 gives them a step of 0.
    soundsystem.frequency = rate;
    soundsystem.channels = (uint16_t)(channels & 0xff);
    // Holds only until audiodriver_init below, which records its own depth of 16.
    soundsystem.bits = (uint16_t)(bits & 0xff);
    soundsystem.numsounds = 0;
    soundsystem.numactive = 0;
    soundsystem.mastervolume = soundsystem.musicvolume = soundsystem.effectvolume = 255;
    soundsystem.bufferlength = SOUNDSYSTEM_BUFFERFRAMES;
    // Four bytes per accumulator: stereo takes 2 * 2048 * 4 = 16384 bytes.
    soundsystem.buffersize = (int32_t)(channels * SOUNDSYSTEM_BUFFERFRAMES * 4);
    soundsystem.outputbuffer = (int32_t *)calloc(1, (size_t)(uint32_t)soundsystem.buffersize);
    // The driver starts mixing at once, so the mix buffer exists first; a failed start leaves silence.
    audiodriver_init(44100, 16, SOUNDSYSTEM_BUFFERFRAMES, soundsystem.channels == 2 ? 2 : 1);
    _dbg_printf("soundsystem bufferlength = %d\n", soundsystem.bufferlength);
    return 1;
}

void Soundsystem_CloseAudio()
{
    // Comes first because it waits for the device thread, which may still be mixing into the
    // buffer freed next. Do not call this with the sound lock held: that thread may be waiting for
    // the lock, and neither would go on.
    audiodriver_close();
    free(soundsystem.outputbuffer);
    soundsystem.outputbuffer = nullptr;
}

void Soundsystem_SetMasterVolume(int level) { soundsystem_setlevel(&soundsystem.mastervolume, level); }
void Soundsystem_SetMusicVolume(int level) { soundsystem_setlevel(&soundsystem.musicvolume, level); }
void Soundsystem_SetEffectVolume(int level) { soundsystem_setlevel(&soundsystem.effectvolume, level); }

void Soundsystem_SetVolume(s_sound *s, int level)
{
    std::lock_guard<std::mutex> hold(soundsystem_mutex);
    s->volume = (uint8_t)soundsystem_clamp(level);
    soundsystem_pan(s);
}

void Soundsystem_SetPanning(s_sound *s, int panning)
{
    std::lock_guard<std::mutex> hold(soundsystem_mutex);
    s->panning = (uint8_t)(panning > 255 ? 255 : panning);
    soundsystem_pan(s);
}

void Soundsystem_SetFrequency(s_sound *s, int rate)
{
    std::lock_guard<std::mutex> hold(soundsystem_mutex);
    // The record's frequency stays as it was, so a saved WAV file still carries the original rate.
    s->step = soundsystem_step((uint32_t)rate, s->channels);
}

void Soundsystem_LoadSound(const char *name, s_sound *s)
{
    _dbg_printf("Loading sound %s\n", name);
    // The file is read into a local record, so the mixer never sees a half-filled one.
    s_sound loaded = {};
    if (zeb_hasextension(name, ".WAV"))
        Soundsystem_LoadWAV(name, &loaded);
    std::lock_guard<std::mutex> hold(soundsystem_mutex);
    // Runs even when nothing was loaded; data is then null and playing the sound does nothing. The
    // copy below replaces the whole record without freeing its old data, so s should be new or
    // already deleted.
    soundsystem_setdefaults(&loaded);
    *s = loaded;
    soundsystem.numsounds++;
}

int Soundsystem_SaveSound(const char *name, s_sound *s)
{
    Soundsystem_SaveWAV(name, s);
    return 1;
}

void Soundsystem_CreateSoundStream(s_sound *s, soundsystem_refill refill, int rate, int bits, int channels,
                                   int length)
{
    s_sound created = {};
    created.channels = (uint16_t)channels;
    created.frequency = rate;
    created.bits = (uint16_t)bits;
    created.length = length;
    // For example, 2048 samples per channel in 16-bit stereo take 2048 * 2 * 2 = 8192 bytes.
    created.size = (int32_t)((uint32_t)length * (uint32_t)channels * (uint32_t)(bits / 8));
    created.data = calloc(1, (size_t)(uint32_t)created.size);
    created.stream = 1;
    created.streamlength = length;
    created.streamsize = created.size;
    created.callback = refill;
    // Playing with loop 0 leaves this set, so a stream keeps repeating until it is stopped.
    created.loop = 1;
    std::lock_guard<std::mutex> hold(soundsystem_mutex);
    soundsystem_setdefaults(&created);
    *s = created;
    soundsystem.numsounds++;
}

void Soundsystem_PlaySound(s_sound *s, int loop)
{
    std::lock_guard<std::mutex> hold(soundsystem_mutex);
    soundsystem_playlocked(s, loop);
}

void Soundsystem_PlayMusic(s_sound *s, int loop)
{
    std::lock_guard<std::mutex> hold(soundsystem_mutex);
    // Set under the same lock as the start, so the first mixed buffer already uses the music
    // level. Soundsystem_PlaySound does not clear it.
    s->music = 1;
    soundsystem_playlocked(s, loop);
}

void Soundsystem_StopSound(s_sound *s)
{
    std::lock_guard<std::mutex> hold(soundsystem_mutex);
    soundsystem_stoplocked(s);
}

void Soundsystem_StopMusic(s_sound *s) { Soundsystem_StopSound(s); }

void Soundsystem_DeleteSound(s_sound *s)
{
    std::lock_guard<std::mutex> hold(soundsystem_mutex);
    // Leaves the active list before the data is freed, all under one lock, so the mixer cannot
    // read released samples.
    soundsystem_stoplocked(s);
    free(s->data);
    s->data = nullptr;
    // Soundsystem_Init resets the count to 0, so a sound made earlier can be deleted when nothing
    // is counted.
    if (soundsystem.numsounds > 0)
        soundsystem.numsounds--;
}

// Null before Soundsystem_Init and after Soundsystem_CloseAudio, which frees the block; callers
// must not free it.
int32_t *Soundsystem_GetOutputBuffer() { return soundsystem.outputbuffer; }

char *upcase_sound(char *string) { return zeb_upcase(string); }
