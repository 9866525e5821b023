// controllers_local: the controller layer's internals, its joystick mapping, the joystick source that
// stands in for the platform in tests and replays, and the gamepad's fixed map onto the key mask.
#pragma once

#include "controllers.h"

#define ZEB_MAXJOYSTICKS 4

// Raw state of one joystick as the platform reports it.
struct s_joystate {
    int axes[4];          // X, Y, Z, R, each 0 ... 65535, 32767 near the centre
    unsigned int buttons; // button n is bit 1 << (n - 1)
    unsigned int hat;     // hundredths of a degree, 65535 centred
};

// Stands in for the platform in tests and replays; all three functions are set.
struct s_joysticksource {
    int (*connected)(int joy);                // nonzero when joystick joy is present
    int (*numbuttons)(int joy);               // button count, or -1 when the capability query fails
    int (*state)(int joy, s_joystate *state); // 1 with the raw state, or 0 when the state query fails
};

// Raw state of a gamepad in the standard layout of a game controller (A, B, X, Y below the right thumb,
// start, shoulders, d-pad, two sticks, two triggers), as the platform reports it.
enum {
    ZEB_PAD_A,
    ZEB_PAD_B,
    ZEB_PAD_X,
    ZEB_PAD_Y,
    ZEB_PAD_BACK,
    ZEB_PAD_GUIDE,
    ZEB_PAD_START,
    ZEB_PAD_LEFTSTICK,
    ZEB_PAD_RIGHTSTICK,
    ZEB_PAD_LEFTSHOULDER,
    ZEB_PAD_RIGHTSHOULDER,
    ZEB_PAD_UP,
    ZEB_PAD_DOWN,
    ZEB_PAD_LEFT,
    ZEB_PAD_RIGHT,
    ZEB_PADBUTTONS
};
enum {
    ZEB_PAD_LEFTX,
    ZEB_PAD_LEFTY,
    ZEB_PAD_RIGHTX,
    ZEB_PAD_RIGHTY,
    ZEB_PAD_LTRIGGER,
    ZEB_PAD_RTRIGGER,
    ZEB_PADAXES
};

struct s_padstate {
    // On the joystick scale: 0 ... 65535, 32767 near the centre, y down. A trigger rests at the centre and
    // reaches 65535 pulled fully.
    int axes[ZEB_PADAXES];
    unsigned int buttons; // button ZEB_PAD_n is bit 1 << n
};

extern int zeb_input_prevkeycode;
extern int zeb_input_prevcontrollerkey;

// While set, joystick queries ask source (copied) instead of the platform, which is then never started;
// null restores the platform.
void ZEB_SetJoystickSource(const s_joysticksource *source);

// The platform layer of the controllers, over the backend's raw state or the source.
int controllers_numjoysticks(); // joysticks the platform knows; with a source, those of 0 ... 3 present
int controllers_joystickconnected(int joy); // nonzero when joystick joy (0 ... 3) is present
// Axes -128 ... 128 and key mask bits of joystick joy; 1 on success, else 0 with all outputs 0.
int controllers_polljoystick(int joy, int *x, int *y, int *z, int *r, int *buttons);

// Joystick mapping, platform free.
int controllers_axis(int raw);             // 0 ... 65535 to -128 ... 128
int controllers_hatbits(unsigned int hat); // direction bits; none when centred
// Key mask bits of buttons 1 ... 14 for a button count; -1 (failed query) and counts but 10 and 14: default.
const int *controllers_buttonmap(int numbuttons);
int controllers_buttonbits(const int *map, unsigned int set); // key mask bits of a button set
// Fills the outputs from a raw state and returns 1; with a null state (failed query) all get 0, result 0.
int controllers_mapjoystick(int numbuttons, const s_joystate *state, int *x, int *y, int *z, int *r,
                            int *buttons);

// The gamepad's fixed map: d-pad and left stick the cursor keys, right trigger up, left trigger down, X and
// the right shoulder CTRL, A ENTER, B and start ESC; stick and triggers count beyond the dead zone of the
// axes. Null (no pad) gives 0.
int controllers_padbits(const s_padstate *state);
// Key mask bits of the first connected gamepad, 0 without one; while a joystick source is set the platform
// is not asked and there is none. ZEB_GetKeys folds them into the keyboard's mask.
int controllers_padkeys();
