// effects: the effect table, its loading and the play calls the game makes at its events. Depends on the
// sound system only. Game thread only.
#include "effects.h"

#include <cstdint>

// ---- constants ----

static const int EFFECTS_FRAMEMS = 15;  // one game frame
static const int EFFECTS_HALFHITS = 50; // the building's hit points at which half of it falls
static const int EFFECTS_HITCOST = 2;   // hit points a bullet takes from the building

const char *const effect_file[EFFECT_COUNT] = {
    "sound/shot.wav",       "sound/hit.wav",      "sound/collapse50.wav",  "sound/collapse.wav",
    "sound/enemywreck.wav", "sound/scrape.wav",   "sound/crash.wav",       "sound/splash.wav",
    "sound/mission.wav",    "sound/menumove.wav", "sound/menuconfirm.wav",
};

// ---- module state ----

s_sound effect_sound[EFFECT_COUNT];

static int effects_scraped = 0;     // 1 once a scrape has started
static int effects_scrapeframe = 0; // the game frame of the last scrape

// ---- internal functions ----

// How many game frames a sound lasts, rounded up; 0 for a sound without data.
static int effects_frames(const s_sound *s)
{
    if (s->channels == 0 || s->frequency <= 0 || s->length <= 0)
        return 0;
    int64_t ms = (int64_t)s->length * 1000 / ((int64_t)s->channels * s->frequency);
    return (int)((ms + EFFECTS_FRAMEMS - 1) / EFFECTS_FRAMEMS);
}

// ---- public functions ----

void LoadEffects()
{
    for (int i = 0; i < EFFECT_COUNT; i++)
        Soundsystem_LoadSound(effect_file[i], &effect_sound[i]);
}

void ResetEffects()
{
    effects_scraped = 0;
    effects_scrapeframe = 0;
}

void PlayEffect(int effect) { Soundsystem_PlaySound(&effect_sound[effect], 0); }

void PlayBuildingHit(int hitpoints)
{
    PlayEffect(EFFECT_HIT);
    if (hitpoints <= EFFECTS_HALFHITS && hitpoints + EFFECTS_HITCOST > EFFECTS_HALFHITS)
        PlayEffect(EFFECT_HALFCOLLAPSE);
}

void PlayScrape(int frame)
{
    int64_t since = (int64_t)frame - effects_scrapeframe;
    if (effects_scraped && since >= 0 && since < effects_frames(&effect_sound[EFFECT_SCRAPE]))
        return;
    effects_scraped = 1;
    effects_scrapeframe = frame;
    PlayEffect(EFFECT_SCRAPE);
}
