// audiodriver_web: the audio backend in a browser page, on Web Audio: an AudioContext at the mixer's rate
// and a ScriptProcessorNode that pulls one block of frames per call from the output ring
// (the pull it was opened with) and hands it to the browser as float samples, through a gain node the
// page's mute switch sets (window.kazpi.muted). Browsers start sound only after a gesture: the context
// resumes on the page's first key press, click or touch. The pulls run on the page's one thread between the
// game's passes, so the device lock has nothing to keep out.
#include <emscripten.h>

#include <cstdlib>

#include "sound_local.h"

// ---- module state ----

static uint8_t *web_block = nullptr; // one pull's bytes
static int web_blockbytes = 0;
static void (*web_pull)(uint8_t *, int) = nullptr; // the output ring's, from the opening

// ---- internal functions ----

EM_JS(int, web_audioopen, (unsigned rate, int channels, int frames, int bits), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context)
        return 0;
    var audio = {};
    try {
        audio.context = new Context({sampleRate : rate});
        audio.node = audio.context.createScriptProcessor(frames, 0, channels);
    } catch (e) {
        return 0;
    }
    audio.running = false;
    audio.node.onaudioprocess = function(event)
    {
        var out = event.outputBuffer;
        var n = out.length;
        var data = [];
        for (var c = 0; c < channels; c++)
            data.push(out.getChannelData(c));
        if (!audio.running) {
            for (var c = 0; c < channels; c++)
                data[c].fill(0);
            return;
        }
        var block = _web_audiopull();
        // The pulls' count and their longest gap since the page last set it to 0, for tests and benchmarks.
        var now = performance.now();
        if (window.kazpi) {
            kazpi.audioPulls++;
            if (kazpi.audioLastMs)
                kazpi.audioGapMs = Math.max(kazpi.audioGapMs || 0, now - kazpi.audioLastMs);
            kazpi.audioLastMs = now;
        }
        for (var i = 0; i < n; i++) {
            for (var c = 0; c < channels; c++) {
                var k = i * channels + c;
                data[c][i] = bits == 16 ? HEAP16[(block >> 1) + k] / 32768 : HEAP8[block + k] / 128;
            }
        }
    };
    audio.gain = audio.context.createGain();
    audio.node.connect(audio.gain);
    audio.gain.connect(audio.context.destination);
    audio.mute = function(on) { audio.gain.gain.value = on ? 0 : 1; };
    audio.mute(window.kazpi && kazpi.muted);
    // The first gesture on the page lets the sound start: a key, a click, or a touch's end.
    var gestures = [ "keydown", "pointerdown", "pointerup", "touchend", "click" ];
    audio.resume = function()
    {
        if (audio.context.state == "suspended")
            audio.context.resume().catch(function(e){});
    };
    audio.close = function()
    {
        audio.running = false;
        gestures.forEach(function(name) { window.removeEventListener(name, audio.resume, true); });
        audio.node.disconnect();
        if (audio.context.state != "closed")
            audio.context.close().catch(function(e){});
        Module.kazpiAudio = null;
    };
    gestures.forEach(function(name) { window.addEventListener(name, audio.resume, true); });
    Module.kazpiAudio = audio;
    return 1;
});

EM_JS(void, web_audiostart, (void), {
    if (Module.kazpiAudio)
        Module.kazpiAudio.running = true;
});

EM_JS(void, web_audioclose, (void), {
    if (Module.kazpiAudio)
        Module.kazpiAudio.close();
});

// The block the page's audio node copies from, refilled from the output ring.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t *web_audiopull()
{
    web_pull(web_block, web_blockbytes);
    return web_block;
}

// ---- public functions ----

int audiodevice_open(unsigned rate, unsigned bits, int channels, int frames, void (*pull)(uint8_t *, int))
{
    web_pull = pull;
    web_blockbytes = frames * channels * (bits == 16 ? 2 : 1);
    web_block = (uint8_t *)calloc(1, (size_t)web_blockbytes);
    if (web_block && web_audioopen(rate, channels, frames, (int)bits))
        return 1;
    free(web_block);
    web_block = nullptr;
    return 0;
}

void audiodevice_start() { web_audiostart(); }

void audiodevice_close()
{
    web_audioclose();
    free(web_block);
    web_block = nullptr;
}

void audiodevice_lock() {}

void audiodevice_unlock() {}
