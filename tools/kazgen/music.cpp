// music: the title theme, 12 bars of A minor at 120 beats per minute (24 s), drums, bass, pad and lead,
// written as two equal channels.
// Every note is mixed into a circular buffer, so tails that run past the end sound at the start and
// the loop has no seam. Wavetable voices; noise from an integer hash, so the output is deterministic.
#include "kazgen.h"

#include <algorithm>
#include <cmath>

// ---- constants ----

static const int kg_step = 5512; // frames per sixteenth note
static const int kg_bars = 12;
static const int kg_frames = kg_step * 16 * kg_bars;
static const int kg_table = 2048;
static const double kg_tau = 6.283185307179586;

// Chords (three MIDI notes) and bass roots, one per bar: Am F C G Am F C G Dm Am F E.
static const int kg_chords[kg_bars][3] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62},
                                          {57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62},
                                          {57, 62, 65}, {57, 60, 64}, {57, 60, 65}, {56, 59, 64}};
static const int kg_roots[kg_bars] = {45, 41, 48, 43, 45, 41, 48, 43, 38, 45, 41, 40};

struct kg_note {
    int bar, step, length, midi;
};

// The tune over bars 4 … 11 (A minor pentatonic, leading back to A at the loop).
static const kg_note kg_melody[] = {
    {4, 0, 3, 76},  {4, 3, 3, 74},   {4, 6, 2, 72},  {4, 8, 4, 69},  {4, 12, 4, 72}, {5, 0, 3, 77},
    {5, 3, 3, 76},  {5, 6, 2, 72},   {5, 8, 6, 69},  {5, 14, 2, 67}, {6, 0, 3, 67},  {6, 3, 3, 72},
    {6, 6, 2, 76},  {6, 8, 4, 79},   {6, 12, 4, 76}, {7, 0, 6, 74},  {7, 6, 2, 71},  {7, 8, 4, 67},
    {7, 12, 4, 71}, {8, 0, 3, 74},   {8, 3, 3, 77},  {8, 6, 2, 81},  {8, 8, 4, 79},  {8, 12, 4, 77},
    {9, 0, 6, 76},  {9, 6, 2, 72},   {9, 8, 8, 69},  {10, 0, 3, 72}, {10, 3, 3, 77}, {10, 6, 2, 81},
    {10, 8, 4, 84}, {10, 12, 4, 81}, {11, 0, 4, 80}, {11, 4, 4, 76}, {11, 8, 4, 71}, {11, 12, 4, 68},
};

// ---- types ----

struct kg_mixbuf {
    std::vector<float> left, right;
};

// ---- internal functions ----

// One period of a waveform made of the given number of harmonics; odd_only gives a square-like tone.
static std::vector<float> kg_wavetable(int harmonics, bool odd_only)
{
    std::vector<float> t(kg_table, 0.0f);
    for (int h = 1; h <= harmonics; h++) {
        if (odd_only && h % 2 == 0)
            continue;
        for (int i = 0; i < kg_table; i++)
            t[i] += float(std::sin(kg_tau * h * i / kg_table) / h);
    }
    return t;
}

static double kg_frequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

static float kg_noise_sample(int i, uint32_t seed) { return kg_hash01(i, 0, seed) * 2.0f - 1.0f; }

static void kg_add(kg_mixbuf &m, int frame, float v, float pan)
{
    int i = ((frame % kg_frames) + kg_frames) % kg_frames;
    m.left[i] += v * (1.0f - pan);
    m.right[i] += v * (1.0f + pan);
}

// A tone from a wavetable with attack, hold and release (in frames) and an optional vibrato.
static void kg_tone(kg_mixbuf &m, const std::vector<float> &table, int start, int hold, double midi,
                    float gain, float pan, int attack, int release, float vibrato, float lowpass)
{
    double phase = 0.0, f = kg_frequency(midi);
    float state = 0.0f;
    for (int i = 0; i < hold + release; i++) {
        float env = i < attack ? float(i) / attack : i < hold ? 1.0f : 1.0f - float(i - hold) / release;
        double vib = 1.0 + vibrato * std::sin(kg_tau * 5.5 * i / KG_MUSIC_RATE) * std::min(1.0, i / 8000.0);
        phase += f * vib * kg_table / KG_MUSIC_RATE;
        float s = table[int(phase) & (kg_table - 1)];
        state += lowpass * (s - state);
        kg_add(m, start + i, state * env * gain, pan);
    }
}

static void kg_kick(kg_mixbuf &m, int start)
{
    const int length = 20000;
    double phase = 0.0;
    for (int i = 0; i < length; i++) {
        double t = double(i) / KG_MUSIC_RATE;
        phase += kg_tau * (45.0 + 90.0 * std::exp(-t * 30.0)) / KG_MUSIC_RATE;
        // The tail fades to nothing over its last 2000 frames, so the cut makes no click.
        double fade = std::min(1.0, (length - i) / 2000.0);
        kg_add(m, start + i, float(std::sin(phase) * std::exp(-t * 9.0) * fade) * 0.9f, 0.0f);
    }
}

static void kg_snare(kg_mixbuf &m, int start, uint32_t seed)
{
    const int length = 10000;
    for (int i = 0; i < length; i++) {
        double t = double(i) / KG_MUSIC_RATE, fade = std::min(1.0, (length - i) / 2000.0);
        float tone = float(std::sin(kg_tau * 185.0 * t) * std::exp(-t * 30.0) * fade);
        float noise = kg_noise_sample(i, seed) * float(std::exp(-t * 22.0) * fade);
        kg_add(m, start + i, (tone * 0.3f + noise * 0.35f), 0.1f);
    }
}

static void kg_hat(kg_mixbuf &m, int start, float gain, uint32_t seed)
{
    float prev = 0.0f;
    for (int i = 0; i < 2400; i++) {
        float n = kg_noise_sample(i, seed);
        float high = n - prev; // a first difference keeps only the hiss
        prev = n;
        kg_add(m, start + i, high * gain * float(std::exp(-double(i) / 400.0)), -0.3f);
    }
}

static void kg_drums(kg_mixbuf &m)
{
    for (int bar = 0; bar < kg_bars; bar++) {
        int b = bar * 16 * kg_step;
        kg_kick(m, b);
        kg_kick(m, b + 8 * kg_step);
        if (bar % 2 == 1)
            kg_kick(m, b + 10 * kg_step);
        kg_snare(m, b + 4 * kg_step, uint32_t(bar * 2));
        kg_snare(m, b + 12 * kg_step, uint32_t(bar * 2 + 1));
        for (int s = 0; s < 16; s += 2)
            kg_hat(m, b + s * kg_step, s % 4 == 2 ? 0.16f : 0.08f, uint32_t(100 + bar * 16 + s));
    }
}

static void kg_bass(kg_mixbuf &m, const std::vector<float> &saw)
{
    static const int pattern[8] = {0, 0, 12, 0, 0, 7, 12, 0};
    for (int bar = 0; bar < kg_bars; bar++)
        for (int e = 0; e < 8; e++)
            kg_tone(m, saw, (bar * 16 + e * 2) * kg_step, kg_step * 2 - 900, kg_roots[bar] + pattern[e],
                    0.22f, 0.0f, 60, 900, 0.0f, 0.18f);
}

static void kg_pad(kg_mixbuf &m, const std::vector<float> &saw)
{
    for (int bar = 0; bar < kg_bars; bar++)
        for (int n = 0; n < 3; n++) {
            int start = bar * 16 * kg_step;
            kg_tone(m, saw, start, 16 * kg_step, kg_chords[bar][n] - 0.04, 0.045f, -0.6f, 6000, 6000, 0.0f,
                    0.05f);
            kg_tone(m, saw, start, 16 * kg_step, kg_chords[bar][n] + 0.04, 0.045f, 0.6f, 6000, 6000, 0.0f,
                    0.05f);
        }
}

// The lead with two echoes, three sixteenths apart, thrown to alternate sides.
static void kg_lead(kg_mixbuf &m, const std::vector<float> &square)
{
    for (const kg_note &n : kg_melody) {
        int start = (n.bar * 16 + n.step) * kg_step, hold = n.length * kg_step - 1500;
        kg_tone(m, square, start, hold, n.midi, 0.16f, 0.15f, 200, 3000, 0.004f, 0.35f);
        kg_tone(m, square, start + 3 * kg_step, hold, n.midi, 0.05f, -0.7f, 200, 3000, 0.004f, 0.25f);
        kg_tone(m, square, start + 6 * kg_step, hold, n.midi, 0.025f, 0.7f, 200, 3000, 0.004f, 0.2f);
    }
}

static int16_t kg_to_sample(float v) { return int16_t(std::lround(std::tanh(v) * 30000.0)); }

static float kg_peak(const std::vector<float> &v)
{
    float peak = 0.0f;
    for (float x : v)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

// The mixer plays the first channel of a stereo sound on both sides, so both channels carry the whole mix,
// scaled to the peak the first channel alone had: the effects are balanced against it.
static std::vector<float> kg_downmix(const kg_mixbuf &m)
{
    std::vector<float> mono(m.left.size());
    for (size_t i = 0; i < mono.size(); i++)
        mono[i] = m.left[i] + m.right[i];
    float scale = kg_peak(m.left) / kg_peak(mono);
    for (float &v : mono)
        v *= scale;
    return mono;
}

// ---- public functions ----

std::vector<int16_t> kg_compose_theme()
{
    kg_mixbuf m;
    m.left.assign(kg_frames, 0.0f);
    m.right.assign(kg_frames, 0.0f);
    std::vector<float> saw = kg_wavetable(12, false), square = kg_wavetable(9, true);
    kg_drums(m);
    kg_bass(m, saw);
    kg_pad(m, saw);
    kg_lead(m, square);
    std::vector<float> mono = kg_downmix(m);
    std::vector<int16_t> out(size_t(kg_frames) * 2);
    for (int i = 0; i < kg_frames; i++) {
        out[2 * size_t(i)] = kg_to_sample(mono[i] * 0.8f);
        out[2 * size_t(i) + 1] = out[2 * size_t(i)];
    }
    return out;
}
