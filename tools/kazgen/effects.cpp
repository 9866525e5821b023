// effects: the game's sound effects, drawn from code like the theme, at its rate and depth (44100 Hz,
// 16 bits) in one channel: hashed noise shaped by state-variable filters, gliding sines, inharmonic metal
// partials and scattered debris, glass and bubbles. Each effect is scaled to its own peak, below the
// theme's, and falls to silence over its last 10 ms, so none ends in a click. Deterministic; any thread.
#include "kazgen.h"

#include <algorithm>
#include <cmath>

// ---- constants ----

static const double kg_fx_tau = 6.283185307179586;
static const int kg_fx_fadeout = KG_MUSIC_RATE / 100;

// ---- types ----

// Float samples at KG_MUSIC_RATE.
typedef std::vector<float> kg_fx;

// A linear attack (seconds), then a fall of exp(-t * decay).
struct kg_env {
    double attack, decay;
};

// A filter whose cutoff glides from `from` to `to` Hz as exp(-t * glide); damping 2 is broad, small values
// ring; lowpass picks the low-pass output instead of the band-pass.
struct kg_band {
    double from, to, glide;
    float damping;
    bool lowpass;
};

// The state of one state-variable filter.
struct kg_filter {
    float low = 0.0f, band = 0.0f;
};

// ---- internal functions ----

static kg_fx kg_fx_make(double seconds) { return kg_fx(size_t(seconds * KG_MUSIC_RATE), 0.0f); }

static double kg_fx_time(int i) { return double(i) / KG_MUSIC_RATE; }

static int kg_fx_frame(double seconds) { return int(seconds * KG_MUSIC_RATE); }

// Adds v at frame i; frames outside the effect are dropped.
static void kg_fx_add(kg_fx &fx, int i, float v)
{
    if (i >= 0 && size_t(i) < fx.size())
        fx[size_t(i)] += v;
}

static float kg_env_at(const kg_env &e, double t)
{
    if (t < e.attack)
        return float(t / e.attack);
    return float(std::exp(-(t - e.attack) * e.decay));
}

static void kg_filter_step(kg_filter &f, float in, double cutoff, float damping)
{
    double c = std::min(cutoff, KG_MUSIC_RATE / 6.0);
    float g = float(2.0 * std::sin(kg_fx_tau * 0.5 * c / KG_MUSIC_RATE));
    f.low += g * f.band;
    float high = in - f.low - damping * f.band;
    f.band += g * high;
}

static void kg_fx_noise(kg_fx &fx, double start, double seconds, float gain, const kg_env &env,
                        const kg_band &band, uint32_t seed)
{
    kg_filter f;
    int first = kg_fx_frame(start), n = kg_fx_frame(seconds);
    for (int i = 0; i < n; i++) {
        double t = kg_fx_time(i);
        float in = kg_hash01(i, 7, seed) * 2.0f - 1.0f;
        kg_filter_step(f, in, band.to + (band.from - band.to) * std::exp(-t * band.glide), band.damping);
        kg_fx_add(fx, first + i, (band.lowpass ? f.low : f.band) * gain * kg_env_at(env, t));
    }
}

// A sine gliding from f0 to f1 Hz as exp(-t * glide).
static void kg_fx_tone(kg_fx &fx, double start, double seconds, float gain, const kg_env &env, double f0,
                       double f1, double glide)
{
    double phase = 0.0;
    int first = kg_fx_frame(start), n = kg_fx_frame(seconds);
    for (int i = 0; i < n; i++) {
        double t = kg_fx_time(i);
        phase += kg_fx_tau * (f1 + (f0 - f1) * std::exp(-t * glide)) / KG_MUSIC_RATE;
        kg_fx_add(fx, first + i, float(std::sin(phase)) * gain * kg_env_at(env, t));
    }
}

// Struck metal: inharmonic partials of base, the higher ones quieter and shorter.
static void kg_fx_metal(kg_fx &fx, double seconds, float gain, double base, double decay)
{
    static const double ratios[5] = {1.0, 1.71, 2.55, 4.13, 5.62};
    for (int k = 0; k < 5; k++)
        kg_fx_tone(fx, 0.0, seconds, gain / float(k + 1), {0.001, decay * (1.0 + 0.5 * k)}, base * ratios[k],
                   base * ratios[k], 0.0);
}

// Short noise bursts at hashed times in [from, to): debris. Cutoffs between low and high Hz, louder early.
static void kg_fx_debris(kg_fx &fx, int count, double from, double to, float gain, double low, double high,
                         uint32_t seed)
{
    for (int k = 0; k < count; k++) {
        double at = from + (to - from) * kg_hash01(k, 1, seed);
        double cutoff = low + (high - low) * kg_hash01(k, 2, seed);
        float g = gain * (0.4f + 0.6f * kg_hash01(k, 4, seed)) * float(1.0 - 0.7 * (at - from) / (to - from));
        kg_fx_noise(fx, at, 0.06, g, {0.001, 70.0}, {cutoff, cutoff, 0.0, 0.6f, false}, seed + 100 + k);
    }
}

// Short tones at hashed times in [from, to), pitch between low and high Hz, each gliding to rise times
// its pitch: glass pings (rise 1) and bubbles (rise above 1).
static void kg_fx_pings(kg_fx &fx, int count, double from, double to, float gain, double low, double high,
                        double rise, double decay, uint32_t seed)
{
    for (int k = 0; k < count; k++) {
        double at = from + (to - from) * kg_hash01(k, 5, seed);
        double f = low + (high - low) * kg_hash01(k, 6, seed);
        float g = gain * (0.5f + 0.5f * kg_hash01(k, 8, seed));
        kg_fx_tone(fx, at, 0.1, g, {0.002, decay}, f, f * rise, 25.0);
    }
}

// A soft square note: the first three odd harmonics.
static void kg_fx_note(kg_fx &fx, double start, double seconds, float gain, double decay, int midi)
{
    double f = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    kg_fx_tone(fx, start, seconds, gain, {0.004, decay}, f, f, 0.0);
    kg_fx_tone(fx, start, seconds, gain * 0.18f, {0.004, decay * 1.5}, 3 * f, 3 * f, 0.0);
    kg_fx_tone(fx, start, seconds, gain * 0.07f, {0.004, decay * 2.0}, 5 * f, 5 * f, 0.0);
}

// Scales the loudest sample to peak (of full scale) and fades the end out.
static std::vector<int16_t> kg_fx_finish(const kg_fx &fx, float peak)
{
    float loudest = 1e-9f;
    for (float v : fx)
        loudest = std::max(loudest, std::fabs(v));
    float scale = peak * 32767.0f / loudest;
    size_t n = fx.size();
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; i++) {
        float fade = std::min(1.0f, float(n - 1 - i) / kg_fx_fadeout);
        out[i] = int16_t(std::lround(fx[i] * scale * fade));
    }
    return out;
}

// ---- the effects ----

// A crack, the report's body and a low thump.
static std::vector<int16_t> kg_fx_shot()
{
    kg_fx fx = kg_fx_make(0.3);
    kg_fx_noise(fx, 0.0, 0.3, 1.0f, {0.0005, 45.0}, {5000, 1800, 30.0, 1.0f, false}, 11);
    kg_fx_noise(fx, 0.0, 0.3, 0.6f, {0.002, 16.0}, {1400, 300, 12.0, 1.4f, true}, 12);
    kg_fx_tone(fx, 0.0, 0.3, 0.5f, {0.001, 22.0}, 170.0, 55.0, 35.0);
    return kg_fx_finish(fx, 0.7f);
}

// A bullet on concrete: a click, a short ring and a dull thud.
static std::vector<int16_t> kg_fx_hit()
{
    kg_fx fx = kg_fx_make(0.2);
    kg_fx_noise(fx, 0.0, 0.2, 0.5f, {0.0003, 120.0}, {6000, 3000, 50.0, 1.2f, false}, 21);
    kg_fx_metal(fx, 0.2, 0.25f, 1870.0, 35.0);
    kg_fx_noise(fx, 0.0, 0.2, 0.5f, {0.001, 40.0}, {500, 300, 20.0, 1.4f, true}, 22);
    return kg_fx_finish(fx, 0.55f);
}

// Half the building gives way: a crack, a rumble and falling debris.
static std::vector<int16_t> kg_fx_halfcollapse()
{
    kg_fx fx = kg_fx_make(1.4);
    kg_fx_noise(fx, 0.0, 0.4, 0.6f, {0.001, 25.0}, {1200, 800, 10.0, 0.8f, false}, 31);
    kg_fx_noise(fx, 0.0, 1.4, 1.4f, {0.03, 2.2}, {260, 150, 3.0, 1.2f, true}, 32);
    kg_fx_debris(fx, 40, 0.05, 1.1, 0.5f, 800.0, 3000.0, 34);
    return kg_fx_finish(fx, 0.7f);
}

// The whole building comes down: a deep boom, a long rumble and more debris.
static std::vector<int16_t> kg_fx_collapse()
{
    kg_fx fx = kg_fx_make(2.4);
    kg_fx_tone(fx, 0.0, 2.4, 0.8f, {0.005, 2.5}, 70.0, 30.0, 2.0);
    kg_fx_noise(fx, 0.0, 2.4, 1.4f, {0.05, 1.4}, {200, 110, 1.5, 1.2f, true}, 41);
    kg_fx_debris(fx, 90, 0.05, 2.0, 0.5f, 600.0, 3200.0, 43);
    return kg_fx_finish(fx, 0.8f);
}

// An enemy car crumpled: an impact, bent metal and a thump.
static std::vector<int16_t> kg_fx_enemywreck()
{
    kg_fx fx = kg_fx_make(0.6);
    kg_fx_noise(fx, 0.0, 0.6, 1.0f, {0.001, 14.0}, {2500, 900, 8.0, 1.0f, true}, 51);
    kg_fx_metal(fx, 0.6, 0.35f, 287.0, 6.0);
    kg_fx_tone(fx, 0.0, 0.6, 0.6f, {0.001, 12.0}, 90.0, 45.0, 20.0);
    kg_fx_debris(fx, 8, 0.02, 0.3, 0.4f, 1500.0, 4000.0, 52);
    return kg_fx_finish(fx, 0.65f);
}

// Metal grinding on stone, short enough to repeat while the car pushes: a narrow band of noise, shaken at
// 37 Hz, fading in and out.
static std::vector<int16_t> kg_fx_scrape()
{
    const double seconds = 0.22;
    kg_fx grind = kg_fx_make(seconds), fx = grind;
    kg_fx_noise(grind, 0.0, seconds, 1.0f, {0.02, 0.0}, {2200, 2200, 0.0, 0.35f, false}, 61);
    kg_fx_noise(grind, 0.0, seconds, 0.7f, {0.02, 0.0}, {900, 900, 0.0, 0.5f, false}, 62);
    for (size_t i = 0; i < grind.size(); i++) {
        double t = kg_fx_time(int(i));
        float shake = float(0.6 + 0.4 * std::sin(kg_fx_tau * 37.0 * t));
        fx[i] = grind[i] * shake * float(std::min(1.0, (seconds - t) / 0.04));
    }
    return kg_fx_finish(fx, 0.45f);
}

// The player's car wrecked: a boom, a crash of noise, bent metal and breaking glass.
static std::vector<int16_t> kg_fx_crash()
{
    kg_fx fx = kg_fx_make(1.2);
    kg_fx_tone(fx, 0.0, 1.2, 0.8f, {0.002, 5.0}, 110.0, 40.0, 8.0);
    kg_fx_noise(fx, 0.0, 1.2, 1.0f, {0.001, 4.0}, {3000, 600, 5.0, 1.0f, true}, 71);
    kg_fx_metal(fx, 1.2, 0.4f, 211.0, 4.0);
    kg_fx_pings(fx, 18, 0.05, 0.8, 0.12f, 3000.0, 6500.0, 1.0, 40.0, 72);
    return kg_fx_finish(fx, 0.8f);
}

// Into the water: a whoosh whose brightness falls away, then rising bubbles.
static std::vector<int16_t> kg_fx_splash()
{
    kg_fx fx = kg_fx_make(1.0);
    kg_fx_noise(fx, 0.0, 1.0, 1.4f, {0.015, 3.5}, {3400, 400, 6.0, 1.0f, true}, 81);
    kg_fx_pings(fx, 25, 0.1, 0.85, 0.15f, 400.0, 1100.0, 2.5, 60.0, 83);
    return kg_fx_finish(fx, 0.6f);
}

// A mission done: a rising A major arpeggio with its echo.
static std::vector<int16_t> kg_fx_mission()
{
    static const int notes[4] = {69, 73, 76, 81};
    kg_fx fx = kg_fx_make(1.1);
    for (int k = 0; k < 4; k++) {
        double start = 0.1 * k, decay = k == 3 ? 2.5 : 6.0;
        kg_fx_note(fx, start, 1.1 - start, 1.0f, decay, notes[k]);
        kg_fx_note(fx, start + 0.12, 0.98 - start, 0.3f, decay, notes[k]);
    }
    return kg_fx_finish(fx, 0.5f);
}

// A menu move: a short high tick.
static std::vector<int16_t> kg_fx_menumove()
{
    kg_fx fx = kg_fx_make(0.05);
    kg_fx_tone(fx, 0.0, 0.05, 1.0f, {0.0005, 90.0}, 1500.0, 1500.0, 0.0);
    kg_fx_noise(fx, 0.0, 0.05, 0.6f, {0.0002, 500.0}, {4000, 4000, 0.0, 0.8f, false}, 91);
    return kg_fx_finish(fx, 0.3f);
}

// A menu confirm: two rising blips.
static std::vector<int16_t> kg_fx_menuconfirm()
{
    kg_fx fx = kg_fx_make(0.16);
    kg_fx_tone(fx, 0.0, 0.07, 1.0f, {0.001, 30.0}, 990.0, 990.0, 0.0);
    kg_fx_tone(fx, 0.0, 0.07, 0.3f, {0.001, 45.0}, 1980.0, 1980.0, 0.0);
    kg_fx_tone(fx, 0.06, 0.1, 1.0f, {0.001, 28.0}, 1480.0, 1480.0, 0.0);
    kg_fx_tone(fx, 0.06, 0.1, 0.3f, {0.001, 40.0}, 2960.0, 2960.0, 0.0);
    return kg_fx_finish(fx, 0.4f);
}

// ---- public functions ----

const std::vector<kg_sound> &kg_effect_sounds()
{
    static const std::vector<kg_sound> sounds = {
        {"sound/shot.wav", kg_fx_shot},
        {"sound/hit.wav", kg_fx_hit},
        {"sound/collapse50.wav", kg_fx_halfcollapse},
        {"sound/collapse.wav", kg_fx_collapse},
        {"sound/enemywreck.wav", kg_fx_enemywreck},
        {"sound/scrape.wav", kg_fx_scrape},
        {"sound/crash.wav", kg_fx_crash},
        {"sound/splash.wav", kg_fx_splash},
        {"sound/mission.wav", kg_fx_mission},
        {"sound/menumove.wav", kg_fx_menumove},
        {"sound/menuconfirm.wav", kg_fx_menuconfirm},
    };
    return sounds;
}
