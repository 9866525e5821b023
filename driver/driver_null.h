// driver_null: the null platform backend's controls for tests: its millisecond clock, its gamepad and its
// mouse events. The
// clock reads the value set here and then moves on by the step, so a busy wait on it ends after a known
// number of reads and never waits on real time.
#pragma once

#include <cstdint>

struct s_padstate;

void driver_null_setmillis(unsigned int ms);    // the next ZEB_GetMillis answers ms
void driver_null_setmillistep(unsigned int ms); // added after each read; 1 at start, 0 stops the clock
// Plugs in a gamepad holding state (copied), or unplugs it with null; unplugged at start.
void driver_null_setpad(const s_padstate *state);
void driver_null_setfocus(int focused); // what driver_hasfocus answers; 1 at start
// A mouse button pressed or let go, a wheel turned, reported as the platform's event handler reports them:
// through the input layer's table from the shell's opening (nothing before it).
void driver_null_mousebutton(int bit, int down);
void driver_null_mousewheel(int delta);
// The keyboard's key vkey (0 ... 255) held or not, as the platform's key state reads it; all up at start.
void driver_null_setkey(int vkey, int down);
// The window mode the engine last asked for, and whether it was shown; 0 before any request.
void driver_null_windowmode(int *width, int *height, int *fullscreen, int *shown);
// The window's picture in memory as the soft renderer drew it (rows from the top, 0xAARRGGBB words, null
// before the first) and the count of pictures shown.
const uint32_t *driver_null_picture(int *width, int *height, int *shown);
