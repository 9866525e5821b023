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

// Shell start without a pump, for programs that drive the window from their own thread (tests,
// benchmarks): the platform's video and the hidden window. 1 when it exists, else 0 with one line.
int driver_openwindow();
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
// Waits until ZEB_GetMillis() reads deadline or later (unsigned comparison) and returns that reading. The
// backend owns the wait: it sleeps until shortly before the deadline and reads the clock for the rest, or,
// without real time, moves its clock on.
unsigned int driver_waituntil(unsigned int deadline);
// The window's drawable size in pixels, what the present covers; unchanged when there is no window.
void driver_getdrawablesize(int *width, int *height);
