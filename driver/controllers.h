// controllers: key controllers, joysticks, the mouse and the key-code source mapped onto the key mask bits,
// polled together and merged into one held and one newly pressed mask with a dead zone for the axes. The
// keyboard comes from input_checkkeys, the mouse from ZEB_GetMouse, joysticks from the platform backend's raw
// state (driver_local.h), mapped here. Up to 8 controllers, joysticks 0 ... 3. Game thread only; portable.
#pragma once

#define ZEB_MAXCONTROLLERS 8
#define ZEB_CONTROLLERKEYS 16 // key table entries of a key controller

// Controller types.
#define ZEB_CONTROLLER_KEYS 1
#define ZEB_CONTROLLER_JOYSTICK 2
#define ZEB_CONTROLLER_KEYCODE 3
#define ZEB_CONTROLLER_MOUSE 4

// One input device as the controller layer sees it.
struct s_controller {
    int type;        // ZEB_CONTROLLER_*
    int id;          // platform joystick number for joysticks, else 0
    int x;           // joystick -128 ... 128, key controller -127, 0 or 127, mouse desktop pixels
    int y;           // as x, negative up
    int z;           // third joystick axis -128 ... 128, else 0
    int r;           // rudder joystick axis -128 ... 128, else 0
    int buttons;     // key mask bits held
    int prevbuttons; // bookkeeping of the last update, by type
    int active;      // 0: skipped by the poll and the merge
};

extern s_controller ZEB_controller[ZEB_MAXCONTROLLERS];
extern int ZEB_numcontrollers;
extern int ZEB_controllerkeys[ZEB_MAXCONTROLLERS][ZEB_CONTROLLERKEYS]; // virtual-key codes per slot

// The typed-key source: there is none, so code (may be null) gets 0 and changed 0.
void ZEB_GetKeycode(int *code, int *changed);
// Rebuilds the table: joysticks 0 ... 3 that are connected (one line each), the cursor-key and the letter
// key controllers, the mouse, the key-code source.
void ZEB_InitControllers();
// Appends a key controller with the 16 codes of keys; on a full table prints one line and adds nothing.
void ZEB_AddKeyController(const int *keys);
// Copies the 16 codes of keys into the key table of slot; nothing for a slot outside 0 ... 7.
void ZEB_SetKeyController(int slot, const int *keys);
// Updates the key controller in slot from the keyboard: held gets its bits, pressed the bits newly down
// (either may be null); codes outside 0 ... 255 are never down. Nothing for a record that is no key
// controller; for a slot outside 0 ... 7 the outputs given get 0.
void ZEB_GetControllerKeys(int slot, int *held, int *pressed);
// Updates every active controller; a joystick whose query fails is switched off.
void ZEB_PollControllers();
// Polls, then merges the key controllers and joysticks: held gets the mask, pressed the bits newly set
// since the previous call (neither may be null). Axes beyond -64 ... 64 add direction bits.
void ZEB_GetAllControllers(int *held, int *pressed);
