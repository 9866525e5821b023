// joystick_sdl: joysticks 0 ... 3 through SDL2's joystick API, or through a joystick source set for tests
// and replays. SDL's joystick subsystem starts on the first platform query; an opened joystick is kept per
// number until it is unplugged. Gathers raw values only; controllers maps them. Game thread only.
#pragma once

#include "controllers.h"

#define ZEB_MAXJOYSTICKS 4

// Stands in for the platform in tests and replays; all three functions are set.
struct s_joysticksource {
    int (*connected)(int joy);                // nonzero when joystick joy is present
    int (*numbuttons)(int joy);               // button count, or -1 when the capability query fails
    int (*state)(int joy, s_joystate *state); // 1 with the raw state, or 0 when the state query fails
};

// While set, joystick queries ask source (copied) instead of SDL, which is then never started; null
// restores the platform.
void ZEB_SetJoystickSource(const s_joysticksource *source);

int sdl_getnumjoysticks();          // joysticks the platform knows; with a source, those of 0 ... 3 present
int sdl_joystickconnected(int joy); // nonzero when joystick joy (0 ... 3) is present
// Axes -128 ... 128 and key mask bits of joystick joy; 1 on success, else 0 with all outputs 0.
int sdl_polljoystick(int joy, int *x, int *y, int *z, int *r, int *buttons);
