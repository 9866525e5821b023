// driver_local: the platform seam, everything a platform backend supplies to the engine. A backend is one
// set of definitions of the driver_ functions here and of driver.h, ZEB_SetTitle and ZEB_GetMillis, linked
// in place of another:
//   driver_sdl.cpp, input_sdl.cpp, joystick_sdl.cpp  SDL2 with X11 key sampling (target zeb_driver_sdl)
//   driver_null.cpp                                  no window, a settable clock (target zeb_driver_null)
// Further platforms (driver_web.cpp on emscripten's HTML5 API, driver_win32.cpp on Win32) start from
// driver_null.cpp and fill it in; the portable code of input.cpp and controllers.cpp, the video module and
// the game stay as they are. Only the backend files include platform headers.
#pragma once

#include <cstdint>

#include "driver.h"

struct s_joystate;
struct s_padstate;

// ---- the program ----

// What the backend's event handler reports to the input layer on the main thread: a mouse button (0x1 left,
// 0x2 right, 0x4 middle) pressed or let go, a wheel turned by delta (above 0 away from the user), and the
// mouse words cleared once the window exists, before the game thread starts, and Return pressed (not a
// repeat) with Alt held, the window switch's chord, which samples of the keys can miss. The input layer hands
// its table to the backend as the shell opens; it stays valid for the program's life.
struct s_driverevents {
    void (*mousebutton)(int bit, int down);
    void (*mousewheel)(int delta);
    void (*clearmouse)();
    void (*altreturn)();
};

// Shell start without a pump, for programs that drive the window from their own thread (tests,
// benchmarks): the platform's video and the hidden window. 1 when it exists, else 0 with one line. The
// input layer's call, which opens the backend's shell with its table.
int driver_openwindow();
// The backend's shell behind driver_runshell (driver.h) and driver_openwindow, reporting to events.
int driver_shellrun(void (*gamemain)(), const s_driverevents *events);
int driver_shellopen(const s_driverevents *events);
// Ends the program with status (ZEB_Exit, stdout already flushed); does not return. The desktop ends the
// process at once, without the quit hook, whatever other threads are doing.
[[noreturn]] void driver_exit(int status);

// ---- window, context and swap ----

void driver_setwindowmode(int width, int height, int fullscreen); // client size; at (100, 100) or full screen
void driver_showwindow();                                         // shows, raises and focuses the window
// A new OpenGL context for the window, current nowhere; null on failure.
void *driver_createglcontext();
// Makes context current on the calling thread with buffer swaps unsynchronised (the engine paces itself);
// null releases the thread's context. 1 on success.
int driver_makecurrent(void *context);
void driver_deletecontext(void *context);
void driver_swapwindow(); // presents the window's back buffer

// ---- the pixel present: the window shown from a picture in memory (the soft renderer) ----

// 1 when the platform shows the window from a picture in memory (driver_lockpixels), else 0.
int driver_canshowpixels();
// The window's picture, *width x *height pixels of the drawable size, *pitch words a row from the top; null
// when there is none. Each pixel's bytes are blue, green, red, alpha in memory (0xAARRGGBB words), or with
// *redfirst 1 red, green, blue, alpha (a canvas's); the alpha byte is not shown. It holds until the next
// call.
uint32_t *driver_lockpixels(int *width, int *height, int *pitch, int *redfirst);
void driver_showpixels(); // shows the picture on the window, stretched by nothing

// ---- keyboard and cursor ----

// Whether each virtual-key code 0 ... 255 is down at this moment, whatever window has the focus: keys[code]
// gets 0x8000 or 0. The input layer asks only while driver_hasfocus() is 1.
void driver_samplekeys(int *keys);
void driver_getcursor(int *x, int *y); // desktop pixels
void driver_setcursor(int x, int y);   // window client pixels

// ---- joysticks: raw device state, mapped by controllers.cpp ----

int driver_numjoysticks();                            // joysticks the platform knows
int driver_joystickpresent(int joy);                  // nonzero when joystick joy (0 ... 3) is present
int driver_joystickbuttons(int joy);                  // button count, -1 when the capability query fails
int driver_joystickstate(int joy, s_joystate *state); // 1 with the raw state, 0 when the query fails

// ---- gamepad: the first connected game controller's raw state, mapped by controllers.cpp ----

int driver_padstate(s_padstate *state); // 1 with the state, 0 when no gamepad is connected

// ---- input focus, the tick wait, the window's picture size ----

// 1 while the game's window holds the keyboard focus, that is while keys typed go to it; else 0.
int driver_hasfocus();
// The tick wait's one deadline rule, the same in every backend: the millisecond clock reading now has
// reached deadline when deadline lies less than 2^31 ms behind it, so the rule holds across the clock's
// wrap after 2^32 ms and any wait of up to 2^31 ms is waited.
inline int driver_deadlinereached(unsigned int now, unsigned int deadline)
{
    return now - deadline < 0x80000000u;
}
// Waits until ZEB_GetMillis() reads a value that has reached deadline and returns that reading. The
// backend owns the wait: it sleeps until shortly before the deadline and reads the clock for the rest, or,
// without real time, moves its clock on.
unsigned int driver_waituntil(unsigned int deadline);
// Long work on a thread the program shares with its platform (a browser page's) calls this often: the
// platform gets its turn (sound, events, frames shown) once about a few tens of milliseconds of work passed
// since its last one, and the work goes on from there in the same pass. Nothing where the program has a
// thread of its own.
void driver_breathe();
// The window's drawable size in pixels, what the present covers; unchanged when there is no window.
void driver_getdrawablesize(int *width, int *height);
