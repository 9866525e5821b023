// driver_null: the platform backend without a window, for headless tests and tools. No display, no GL
// context, no keyboard (keys come from the key-state source), no joysticks; the clock is a counter the
// test sets (driver_null.h), the cursor a stored point, the gamepad a state the test plugs in. Any one
// thread.
#include "driver_null.h"

#include <cstdint>
#include <cstdlib>

#include "controllers_local.h"
#include "driver_local.h"
#include "input.h"

// ---- module state ----

void *winhandle = nullptr;

static void (*null_quithook)() = nullptr;
static const s_driverevents *null_events = nullptr; // the input layer's, from the shell's opening
static unsigned int null_millis = 0;
static unsigned int null_millistep = 1;
static int null_cursorx = 0, null_cursory = 0;
static s_padstate null_pad;
static int null_padplugged = 0;
static int null_width = 0, null_height = 0, null_fullscreen = 0, null_shown = 0;
static int null_focus = 1;
static unsigned char null_keys[ZEB_NUMKEYS]; // the keyboard's keys held, by virtual-key code
static uint32_t *null_picture =
    nullptr; // the window's picture in memory, null_picturewidth x null_pictureheight
static int null_picturewidth = 0, null_pictureheight = 0;
static int null_pictures = 0;

// ---- public functions: the program ----

int driver_shellrun(void (*gamemain)(), const s_driverevents *events)
{
    null_events = events;
    gamemain();
    if (null_quithook)
        null_quithook();
    return 0;
}

void driver_setquithook(void (*fn)()) { null_quithook = fn; }

void driver_exit(int status) { std::_Exit(status); }

int driver_shellopen(const s_driverevents *events)
{
    null_events = events;
    return 1;
}

void driver_null_mousebutton(int bit, int down)
{
    if (null_events)
        null_events->mousebutton(bit, down);
}

void driver_null_mousewheel(int delta)
{
    if (null_events)
        null_events->mousewheel(delta);
}

// ---- public functions: window, context, swap and clock ----

void driver_setwindowmode(int width, int height, int fullscreen)
{
    null_width = width;
    null_height = height;
    null_fullscreen = fullscreen;
}

void driver_showwindow() { null_shown = 1; }

void driver_getdesktopsize(int *width, int *height)
{
    *width = 1920;
    *height = 1200;
}

void *driver_createglcontext() { return nullptr; }

int driver_makecurrent(void *context) { return context == nullptr; }

void driver_deletecontext(void *context) {}

void driver_swapwindow() {}

int driver_canshowpixels() { return 1; }

uint32_t *driver_lockpixels(int *width, int *height, int *pitch, int *redfirst)
{
    *redfirst = 0;
    if (null_width <= 0 || null_height <= 0)
        return nullptr;
    if (null_width != null_picturewidth || null_height != null_pictureheight) {
        free(null_picture);
        null_picture = (uint32_t *)calloc((size_t)null_width * (size_t)null_height, 4);
        null_picturewidth = null_picture ? null_width : 0;
        null_pictureheight = null_picture ? null_height : 0;
    }
    *width = null_picturewidth;
    *height = null_pictureheight;
    *pitch = null_picturewidth;
    return null_picture;
}

void driver_showpixels() { null_pictures++; }

void ZEB_SetTitle(const char *text) {}

unsigned int ZEB_GetMillis()
{
    unsigned int now = null_millis;
    null_millis += null_millistep;
    return now;
}

// The reads a waiting loop would make, taken at once: the first reading that has reached the deadline ends
// it, and a stopped clock is moved to the deadline.
unsigned int driver_waituntil(unsigned int deadline)
{
    unsigned int now = ZEB_GetMillis();
    if (driver_deadlinereached(now, deadline))
        return now;
    uint64_t step = null_millistep;
    uint64_t reads = step ? ((uint64_t)(deadline - now) + step - 1) / step : 0;
    uint64_t moved = reads * step;
    // A step so long that the reading would leave the rule's window behind lands on the deadline.
    now = step && moved < 0x80000000u ? now + (unsigned int)moved : deadline;
    null_millis = now + null_millistep;
    return now;
}

// The game has its thread to itself.
void driver_breathe() {}

void driver_getdrawablesize(int *width, int *height)
{
    if (null_width <= 0 || null_height <= 0)
        return;
    *width = null_width;
    *height = null_height;
}

// ---- public functions: keyboard, cursor, joysticks ----

int driver_hasfocus() { return null_focus; }

void driver_samplekeys(int *keys)
{
    for (int vkey = 0; vkey < ZEB_NUMKEYS; vkey++)
        keys[vkey] = null_keys[vkey] ? 0x8000 : 0;
}

void driver_getcursor(int *x, int *y)
{
    *x = null_cursorx;
    *y = null_cursory;
}

void driver_setcursor(int x, int y)
{
    null_cursorx = x;
    null_cursory = y;
}

int driver_numjoysticks() { return 0; }

int driver_joystickpresent(int joy) { return 0; }

int driver_joystickbuttons(int joy) { return -1; }

int driver_joystickstate(int joy, s_joystate *state) { return 0; }

int driver_padstate(s_padstate *state)
{
    if (null_padplugged)
        *state = null_pad;
    return null_padplugged;
}

// ---- public functions: test controls ----

void driver_null_setmillis(unsigned int ms) { null_millis = ms; }

void driver_null_setmillistep(unsigned int ms) { null_millistep = ms; }

void driver_null_setpad(const s_padstate *state)
{
    null_padplugged = state != nullptr;
    if (state)
        null_pad = *state;
}

void driver_null_setfocus(int focused) { null_focus = focused; }

void driver_null_setkey(int vkey, int down)
{
    if (vkey >= 0 && vkey < ZEB_NUMKEYS)
        null_keys[vkey] = down != 0;
}

const uint32_t *driver_null_picture(int *width, int *height, int *shown)
{
    *width = null_picturewidth;
    *height = null_pictureheight;
    *shown = null_pictures;
    return null_picture;
}

void driver_null_windowmode(int *width, int *height, int *fullscreen, int *shown)
{
    *width = null_width;
    *height = null_height;
    *fullscreen = null_fullscreen;
    *shown = null_shown;
}
