// driver_web: the platform backend in a browser page, on emscripten's HTML5 API: the canvas "#canvas" and
// its WebGL 2 context or the soft renderer's picture through its 2D context, keys from the canvas's keydown
// and keyup events, the focus of the canvas and the page, the Gamepad API's standard mapping, the clock, and
// the tick wait. The game runs on the page's one thread: the wait and the swap yield to the browser
// (ASYNCIFY) and it carries on from there. The page (web/shell.html) keeps window.kazpi, whose counters this
// file moves on, and shows the end state.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controllers_local.h"
#include "coredebug.h"
#include "driver_local.h"
#include "input.h"

// ---- constants ----

static const char WEB_CANVAS[] = "#canvas";
// A timer wakes this long before the millisecond the wait is for, and earlier by how late recent timers
// came (at most WEB_MAXLATEMS); the clock is read for the rest.
static const double WEB_WAKEMS = 0.5;
static const double WEB_MAXLATEMS = 4.0;
static const double WEB_FORGET = 0.98;
static const unsigned int WEB_MAXPERIODMS = 1000;
// The swap gives the thread back until this long before the next tick at the latest, so the tick's own
// wait takes it from there.
static const double WEB_SWAPMARGINMS = 1.0;
// Browser frame intervals that make the swap wait for each frame (for at most WEB_FRAMEWAITMS), and that
// give the tick back: about 33 and 48 frames per second.
static const double WEB_LOCKFRAMEMS = 30.0;
static const double WEB_TICKFRAMEMS = 21.0;
static const double WEB_FRAMEWAITMS = 100.0;
// Long work in a pass gives the browser its turn after this much of it.
static const double WEB_BREATHEMS = 30.0;

// One physical key of the page (KeyboardEvent.code) and the virtual-key codes it holds down.
struct s_webkey {
    const char *code;
    int vkey[2];
};

static const s_webkey web_keys[] = {
    {"Backspace", {ZEB_VK_BACK, 0}},
    {"Tab", {ZEB_VK_TAB, 0}},
    {"Enter", {ZEB_VK_RETURN, 0}},
    {"NumpadEnter", {ZEB_VK_RETURN, 0}},
    {"ShiftLeft", {ZEB_VK_SHIFT, ZEB_VK_LSHIFT}},
    {"ShiftRight", {ZEB_VK_SHIFT, ZEB_VK_RSHIFT}},
    {"ControlLeft", {ZEB_VK_CONTROL, ZEB_VK_LCONTROL}},
    {"ControlRight", {ZEB_VK_CONTROL, ZEB_VK_RCONTROL}},
    {"AltLeft", {ZEB_VK_MENU, 0}},
    {"AltRight", {ZEB_VK_MENU, 0}},
    {"Pause", {ZEB_VK_PAUSE, 0}},
    {"CapsLock", {ZEB_VK_CAPITAL, 0}},
    {"Escape", {ZEB_VK_ESCAPE, 0}},
    {"Space", {ZEB_VK_SPACE, 0}},
    {"PageUp", {ZEB_VK_PRIOR, 0}},
    {"PageDown", {ZEB_VK_NEXT, 0}},
    {"End", {ZEB_VK_END, 0}},
    {"Home", {ZEB_VK_HOME, 0}},
    {"ArrowLeft", {ZEB_VK_LEFT, 0}},
    {"ArrowUp", {ZEB_VK_UP, 0}},
    {"ArrowRight", {ZEB_VK_RIGHT, 0}},
    {"ArrowDown", {ZEB_VK_DOWN, 0}},
    {"Insert", {ZEB_VK_INSERT, 0}},
    {"Delete", {ZEB_VK_DELETE, 0}},
    {"F11", {ZEB_VK_F11, 0}},
    {"Numpad0", {'0', 0}},
};
static const int WEB_NAMEDKEYS = (int)(sizeof web_keys / sizeof web_keys[0]);
// The named keys, then KeyA ... KeyZ, then Digit0 ... Digit9.
static const int WEB_NUMKEYS = WEB_NAMEDKEYS + 26 + 10;

// The game's own keys: the browser's default action is kept from them while the canvas has the focus. F11 is
// the game's full-screen switch, which drives the page's.
static const int web_gamekeys[] = {
    ZEB_VK_BACK, ZEB_VK_RETURN, ZEB_VK_SHIFT, ZEB_VK_CONTROL, ZEB_VK_MENU, ZEB_VK_ESCAPE, ZEB_VK_SPACE,
    ZEB_VK_LEFT, ZEB_VK_UP,     ZEB_VK_RIGHT, ZEB_VK_DOWN,    '1',         '2',           'C',
    'X',         'Z',           ZEB_VK_F11};

// ---- module state ----

void *winhandle = nullptr;

static void (*web_quithook)() = nullptr;
static const s_driverevents *web_events = nullptr; // the input layer's, from the shell's opening
static double web_start = 0.0;
static unsigned char web_down[WEB_NUMKEYS];
static int web_canvasfocus = 0;
static int web_pagevisible = 1;
// How late recent timers woke, in milliseconds.
static double web_latems = 0.0;
// The last tick the wait ended on and the tick period it saw, for the swap's wait.
static unsigned int web_lasttick = 0;
static unsigned int web_period = 15;
static int web_framelocked = 0;         // 1 while the swap waits for each of the browser's frames
static char web_padname[64];            // the gamepad in use, "" for none
static uint32_t *web_picture = nullptr; // the soft renderer's picture of the canvas's size
static int web_picturewidth = 0, web_pictureheight = 0;
static int web_modeasked = 0;     // 1 once the game has asked for its window mode
static double web_lastturn = 0.0; // when the browser last got the thread back, emscripten_get_now()

// ---- internal functions: the page ----

// Yields to the browser until its next animation frame or for at most ms milliseconds, whichever comes
// first; with ms 0 or less only until the browser has run what is pending (a message, which no timer
// clamp delays).
EM_JS(void, web_yield, (double ms, int toframe), {
    Asyncify.handleSleep(function(wakeUp) {
        var done = false;
        var frame = 0, timer = 0;
        function wake()
        {
            if (done)
                return;
            done = true;
            if (frame)
                cancelAnimationFrame(frame);
            if (timer)
                clearTimeout(timer);
            wakeUp();
        }
        if (ms <= 0) {
            if (!Module.webChannel) {
                Module.webChannel = new MessageChannel();
                Module.webChannel.port1.onmessage = function() { Module.webWake(); };
            }
            Module.webWake = wake;
            Module.webChannel.port2.postMessage(0);
            return;
        }
        if (toframe)
            frame = requestAnimationFrame(wake);
        timer = setTimeout(wake, ms);
    });
});

// web_yield, with the time the game's thread came back.
static void web_giveturn(double ms, int toframe)
{
    web_yield(ms, toframe);
    web_lastturn = emscripten_get_now();
}

// The browser's frame interval in milliseconds: a running mean over its animation frames, or the time since
// the last one when that is longer (a frame loop of the driver's own keeps them).
EM_JS(double, web_frameinterval, (void), {
    if (!Module.webFrameLoop) {
        Module.webFrameLoop = function(time)
        {
            var now = performance.now();
            Module.webFrameMs += 0.1 * (now - Module.webLastFrame - Module.webFrameMs);
            Module.webLastFrame = now;
            requestAnimationFrame(Module.webFrameLoop);
        };
        Module.webFrameMs = 16.7;
        Module.webLastFrame = performance.now();
        requestAnimationFrame(Module.webFrameLoop);
    }
    return Math.max(Module.webFrameMs, performance.now() - Module.webLastFrame);
});

// The page's counters and its end state (web/shell.html).
EM_JS(void, web_countpass, (void), {
    if (window.kazpi)
        kazpi.passes++;
});
EM_JS(void, web_countturn, (void), {
    if (window.kazpi)
        kazpi.turns++;
});
EM_JS(void, web_countswap, (void), {
    if (window.kazpi)
        kazpi.drawn = true;
});
EM_JS(void, web_setstate, (const char *state), {
    if (window.kazpi)
        kazpi.setState(UTF8ToString(state));
});
// The full screen of the canvas's box on the page, on or off; a refusal leaves the page as it is.
EM_JS(void, web_switchfullscreen, (void), {
    var box = document.getElementById("canvas").parentElement;
    if (document.fullscreenElement)
        document.exitFullscreen().catch(function(e){});
    else if (box.requestFullscreen)
        box.requestFullscreen().catch(function(e){});
});

EM_JS(void, web_focuscanvas, (void), { document.getElementById("canvas").focus(); });
// The renderer the page's address names (?video=gl: 1, ?video=soft: 2), as ZEB_VIDEO does on the desktop;
// 0 without one.
EM_JS(int, web_videochoice, (void), {
    var video = new URLSearchParams(window.location.search).get("video");
    return video == "gl" ? 1 : video == "soft" ? 2 : 0;
});
// The soft renderer's picture onto the canvas, through its 2D context.
EM_JS(void, web_putpicture, (const uint32_t *pixels, int width, int height), {
    var canvas = document.getElementById("canvas");
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    canvas.getContext("2d", {alpha : false}).putImageData(new ImageData(bytes, width, height), 0, 0);
});

// The game never goes on after its end: the page shows the end state and the wait never wakes.
EM_JS(void, web_endpage, (int status), {
    Asyncify.handleSleep(function(wakeUp) {
        if (window.kazpi)
            kazpi.over(status);
    });
});

// The canvas's box on the page in device pixels: the size of the picture it can show sharply.
static void web_boxsize(int *width, int *height)
{
    double cssw = 0.0, cssh = 0.0;
    emscripten_get_element_css_size(WEB_CANVAS, &cssw, &cssh);
    double ratio = emscripten_get_device_pixel_ratio();
    *width = (int)lround(cssw * ratio);
    *height = (int)lround(cssh * ratio);
}

// The canvas's picture follows its box.
static void web_fitcanvas()
{
    int width = 0, height = 0;
    web_boxsize(&width, &height);
    if (width > 0 && height > 0)
        emscripten_set_canvas_element_size(WEB_CANVAS, width, height);
}

// ---- internal functions: keys and focus ----

// The index in web_down of a KeyboardEvent.code; -1 for a key the game does not know.
static int web_keyindex(const char *code)
{
    for (int i = 0; i < WEB_NAMEDKEYS; i++)
        if (strcmp(code, web_keys[i].code) == 0)
            return i;
    if (strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0)
        return WEB_NAMEDKEYS + (code[3] - 'A');
    if (strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0)
        return WEB_NAMEDKEYS + 26 + (code[5] - '0');
    return -1;
}

// The virtual-key codes of key index i; the second is 0 where there is one.
static void web_keyvkeys(int i, int vkeys[2])
{
    if (i < WEB_NAMEDKEYS) {
        vkeys[0] = web_keys[i].vkey[0];
        vkeys[1] = web_keys[i].vkey[1];
    } else {
        vkeys[0] = i < WEB_NAMEDKEYS + 26 ? 'A' + (i - WEB_NAMEDKEYS) : '0' + (i - WEB_NAMEDKEYS - 26);
        vkeys[1] = 0;
    }
}

static int web_isgamekey(int i)
{
    int vkeys[2];
    web_keyvkeys(i, vkeys);
    for (int key : web_gamekeys)
        if (vkeys[0] == key)
            return 1;
    return 0;
}

static void web_clearkeys() { memset(web_down, 0, sizeof web_down); }

// Key events reach the canvas only while it has the focus. 1 (the default action kept) for the game's keys.
static EM_BOOL web_onkey(int type, const EmscriptenKeyboardEvent *event, void *unused)
{
    int i = web_keyindex(event->code);
    if (i < 0)
        return 0;
    web_down[i] = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && event->altKey && !event->repeat && strstr(event->code, "Enter"))
        web_events->altreturn();
    // A shortcut with CTRL held stays the browser's unless it is a game key.
    return web_isgamekey(i);
}

// Losing the focus lets go of every key: the key-up events go elsewhere.
static EM_BOOL web_onfocus(int type, const EmscriptenFocusEvent *event, void *unused)
{
    web_canvasfocus = type == EMSCRIPTEN_EVENT_FOCUS;
    web_clearkeys();
    return 0;
}

static EM_BOOL web_onvisibility(int type, const EmscriptenVisibilityChangeEvent *event, void *unused)
{
    web_pagevisible = !event->hidden;
    web_clearkeys();
    return 0;
}

static EM_BOOL web_onresize(int type, const EmscriptenUiEvent *event, void *unused)
{
    web_fitcanvas();
    return 0;
}

static void web_listen()
{
    emscripten_set_keydown_callback(WEB_CANVAS, nullptr, 1, web_onkey);
    emscripten_set_keyup_callback(WEB_CANVAS, nullptr, 1, web_onkey);
    emscripten_set_focus_callback(WEB_CANVAS, nullptr, 1, web_onfocus);
    emscripten_set_blur_callback(WEB_CANVAS, nullptr, 1, web_onfocus);
    emscripten_set_visibilitychange_callback(nullptr, 1, web_onvisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, web_onresize);
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        web_pagevisible = !visibility.hidden;
}

// ---- internal functions: the gamepad ----

// -1 ... 1 onto the joystick scale 0 ... 65535, 32767 near the centre.
static int web_padaxis(double value)
{
    double raw = 32768.0 + value * 32767.0;
    return raw < 0.0 ? 0 : raw > 65535.0 ? 65535 : (int)raw;
}

// The standard mapping's buttons in the order of ZEB_PAD_A ... ZEB_PAD_RIGHT.
static const int web_padbuttons[ZEB_PADBUTTONS] = {0, 1, 2, 3, 8, 16, 9, 10, 11, 4, 5, 12, 13, 14, 15};

static void web_readpad(const EmscriptenGamepadEvent &pad, s_padstate *state)
{
    for (int i = 0; i < 4; i++)
        state->axes[i] = i < pad.numAxes ? web_padaxis(pad.axis[i]) : 32767;
    // The triggers are buttons 6 and 7 of the standard mapping, 0 ... 1, resting at the centre of the scale.
    state->axes[ZEB_PAD_LTRIGGER] = pad.numButtons > 6 ? web_padaxis(pad.analogButton[6]) : 32768;
    state->axes[ZEB_PAD_RTRIGGER] = pad.numButtons > 7 ? web_padaxis(pad.analogButton[7]) : 32768;
    state->buttons = 0;
    for (int i = 0; i < ZEB_PADBUTTONS; i++)
        if (web_padbuttons[i] < pad.numButtons && pad.digitalButton[web_padbuttons[i]])
            state->buttons |= 1u << i;
}

// The first connected gamepad of the standard mapping into pad; 0 when there is none.
static int web_findpad(EmscriptenGamepadEvent *pad)
{
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS)
        return 0;
    int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; i++) {
        if (emscripten_get_gamepad_status(i, pad) == EMSCRIPTEN_RESULT_SUCCESS && pad->connected &&
            strcmp(pad->mapping, "standard") == 0)
            return 1;
    }
    return 0;
}

// The address's renderer, as ZEB_VIDEO says it on the desktop.
static void web_takevideochoice()
{
    int video = web_videochoice();
    if (video)
        setenv("ZEB_VIDEO", video == 1 ? "gl" : "soft", 1);
}

// ---- public functions: the program ----

// The page reports no mouse: the game hides the cursor and reads none.
int driver_shellrun(void (*gamemain)(), const s_driverevents *events)
{
    web_events = events;
    web_start = emscripten_get_now();
    web_takevideochoice();
    winhandle = (void *)WEB_CANVAS;
    web_listen();
    web_fitcanvas();
    web_setstate("running");
    gamemain();
    if (web_quithook)
        web_quithook();
    web_endpage(0);
    return 0;
}

void driver_setquithook(void (*fn)()) { web_quithook = fn; }

int driver_shellopen(const s_driverevents *events)
{
    web_events = events;
    web_takevideochoice();
    winhandle = (void *)WEB_CANVAS;
    return 1;
}

// The sleep of the end never wakes: nothing after it runs.
void driver_exit(int status)
{
    web_endpage(status);
    __builtin_unreachable();
}

// ---- public functions: window, context, swap and clock ----

// The page lays out the canvas (16:10 in the window, or the whole screen): the picture follows the canvas's
// box whatever size is asked. The mode asked at start stands as the page is; each later change is the
// game's switch (F11, ALT+ENTER), which turns the page's full screen on or off, granted while the key's
// press still counts as the player's gesture.
void driver_setwindowmode(int width, int height, int fullscreen)
{
    if (web_modeasked)
        web_switchfullscreen();
    web_modeasked = 1;
    web_fitcanvas();
}

void driver_showwindow() { web_focuscanvas(); }

void driver_getdesktopsize(int *width, int *height)
{
    int w = 0, h = 0;
    web_boxsize(&w, &h);
    if (w <= 0 || h <= 0)
        return;
    *width = w;
    *height = h;
}

void *driver_createglcontext()
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = 0;
    attributes.depth = 1;
    attributes.stencil = 0;
    attributes.antialias = 0;
    attributes.premultipliedAlpha = 0;
    attributes.preserveDrawingBuffer = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(WEB_CANVAS, &attributes);
    return context > 0 ? (void *)(intptr_t)context : nullptr;
}

int driver_makecurrent(void *context)
{
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = (EMSCRIPTEN_WEBGL_CONTEXT_HANDLE)(intptr_t)context;
    return emscripten_webgl_make_context_current(handle) == EMSCRIPTEN_RESULT_SUCCESS;
}

void driver_deletecontext(void *context)
{
    if (context)
        emscripten_webgl_destroy_context((EMSCRIPTEN_WEBGL_CONTEXT_HANDLE)(intptr_t)context);
}

// The browser shows the canvas once the page's thread is back with it: the swap hands it back until the next
// animation frame, but never past the next tick, so the game keeps its own pace whatever the display's
// rate and the page shows the latest picture. A browser that shows fewer frames than the game makes
// pictures (a slow renderer) falls behind with them and soon shows almost none: while its frames come
// slower than WEB_LOCKFRAMEMS, the swap waits for each frame, and the game slows down with the renderer as
// on a slow desktop; frames faster than WEB_TICKFRAMEMS give the tick back.
void driver_swapwindow()
{
    web_countswap();
    double frame = web_frameinterval();
    web_framelocked = web_pagevisible && frame > (web_framelocked ? WEB_TICKFRAMEMS : WEB_LOCKFRAMEMS);
    double untiltick = (double)(web_lasttick + web_period) - (emscripten_get_now() - web_start);
    web_giveturn(web_framelocked ? WEB_FRAMEWAITMS : untiltick - WEB_SWAPMARGINMS - web_latems, 1);
}

// The soft renderer's picture: the canvas's 2D context takes it as it lies in memory.
int driver_canshowpixels() { return 1; }

uint32_t *driver_lockpixels(int *width, int *height, int *pitch, int *redfirst)
{
    *redfirst = 1;
    int w = 0, h = 0;
    driver_getdrawablesize(&w, &h);
    if (w <= 0 || h <= 0)
        return nullptr;
    if (w != web_picturewidth || h != web_pictureheight) {
        free(web_picture);
        web_picture = (uint32_t *)calloc((size_t)w * (size_t)h, 4);
        web_picturewidth = web_picture ? w : 0;
        web_pictureheight = web_picture ? h : 0;
    }
    *width = *pitch = web_picturewidth;
    *height = web_pictureheight;
    return web_picture;
}

// Paced as the swap is.
void driver_showpixels()
{
    if (web_picture)
        web_putpicture(web_picture, web_picturewidth, web_pictureheight);
    driver_swapwindow();
}

// The page's tab keeps the page's own title.
void ZEB_SetTitle(const char *text) {}

unsigned int ZEB_GetMillis() { return (unsigned int)(uint64_t)(emscripten_get_now() - web_start); }

// A timer until shortly before the deadline, then short yields to the browser until the clock reads it: a
// timer can come late by whatever the browser runs first, a yield only by one task of it.
unsigned int driver_waituntil(unsigned int deadline)
{
    web_countpass();
    unsigned int now = ZEB_GetMillis();
    // A period the tick counter cannot have (the first wait, a new refresh rate) keeps the last one.
    if (deadline - web_lasttick <= WEB_MAXPERIODMS)
        web_period = deadline - web_lasttick;
    double sleep = (double)(deadline - now) - WEB_WAKEMS - web_latems;
    if (!driver_deadlinereached(now, deadline) && sleep > 0.0) {
        double start = emscripten_get_now();
        web_giveturn(sleep, 0);
        double late = emscripten_get_now() - start - sleep;
        web_latems *= WEB_FORGET;
        if (late > web_latems)
            web_latems = late < WEB_MAXLATEMS ? late : WEB_MAXLATEMS;
    }
    while (!driver_deadlinereached(now = ZEB_GetMillis(), deadline))
        web_giveturn(0.0, 0);
    web_lasttick = now;
    return now;
}

// The browser's turn comes as a message, which no timer clamp delays: nothing of the pass is shown, as the
// game swaps only at its end.
void driver_breathe()
{
    if (emscripten_get_now() - web_lastturn < WEB_BREATHEMS)
        return;
    web_countturn();
    web_giveturn(0.0, 0);
}

void driver_getdrawablesize(int *width, int *height)
{
    int w = 0, h = 0;
    if (emscripten_get_canvas_element_size(WEB_CANVAS, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w <= 0 ||
        h <= 0)
        return;
    *width = w;
    *height = h;
}

// ---- public functions: keyboard, cursor, joysticks ----

int driver_hasfocus() { return web_canvasfocus && web_pagevisible; }

void driver_samplekeys(int *keys)
{
    for (int vkey = 0; vkey < ZEB_NUMKEYS; vkey++)
        keys[vkey] = 0;
    for (int i = 0; i < WEB_NUMKEYS; i++) {
        if (!web_down[i])
            continue;
        int vkeys[2];
        web_keyvkeys(i, vkeys);
        for (int vkey : vkeys)
            if (vkey)
                keys[vkey] = 0x8000;
    }
}

// The game hides the cursor and never reads it; the page has no cursor to move.
void driver_getcursor(int *x, int *y)
{
    *x = 0;
    *y = 0;
}

void driver_setcursor(int x, int y) {}

// The page's controllers are gamepads (driver_padstate); it lists no joysticks.
int driver_numjoysticks() { return 0; }

int driver_joystickpresent(int joy) { return 0; }

int driver_joystickbuttons(int joy) { return -1; }

int driver_joystickstate(int joy, s_joystate *state) { return 0; }

int driver_padstate(s_padstate *state)
{
    EmscriptenGamepadEvent pad;
    int found = web_findpad(&pad);
    if (found && strcmp(pad.id, web_padname) != 0) {
        _dbg_beginline();
        _dbg_printf("gamepad connected: %s\n", pad.id);
    }
    if (!found && web_padname[0]) {
        _dbg_beginline();
        _dbg_printf("gamepad disconnected: %s\n", web_padname);
    }
    snprintf(web_padname, sizeof web_padname, "%s", found ? pad.id : "");
    if (found)
        web_readpad(pad, state);
    return found;
}
