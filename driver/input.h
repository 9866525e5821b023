// input: the key mask and the mouse. The keyboard is sampled on the game thread when asked, from the
// platform backend (driver_samplekeys) or from a key-state source set for tests and replays. The mouse
// button and wheel words are written by the backend's event handler on the main thread and read here,
// whole, with relaxed atomic loads and stores. Portable: no platform header.
#pragma once

#define ZEB_KEY_UP 0x1
#define ZEB_KEY_DOWN 0x2
#define ZEB_KEY_LEFT 0x4
#define ZEB_KEY_RIGHT 0x8
#define ZEB_KEY_SPACE 0x10
#define ZEB_KEY_CTRL 0x20
#define ZEB_KEY_SHIFT 0x40
#define ZEB_KEY_Z 0x80
#define ZEB_KEY_X 0x100
#define ZEB_KEY_V 0x200 // controllers only
#define ZEB_KEY_C 0x400
#define ZEB_KEY_B 0x800 // controllers only
#define ZEB_KEY_ENTER 0x1000
#define ZEB_KEY_BACK 0x2000
#define ZEB_KEY_AUX 0x4000 // controllers only
#define ZEB_KEY_ESC 0x8000

// Virtual-key codes the input layer knows.
#define ZEB_VK_BACK 8
#define ZEB_VK_RETURN 13
#define ZEB_VK_SHIFT 16
#define ZEB_VK_CONTROL 17
#define ZEB_VK_ESCAPE 27
#define ZEB_VK_SPACE 32
#define ZEB_VK_LEFT 37
#define ZEB_VK_UP 38
#define ZEB_VK_RIGHT 39
#define ZEB_VK_DOWN 40
#define ZEB_VK_MENU 18 // alt
#define ZEB_VK_F11 122
#define ZEB_VK_TAB 9
#define ZEB_VK_PAUSE 19
#define ZEB_VK_CAPITAL 20 // caps lock
#define ZEB_VK_PRIOR 33   // page up
#define ZEB_VK_NEXT 34    // page down
#define ZEB_VK_END 35
#define ZEB_VK_HOME 36
#define ZEB_VK_INSERT 45
#define ZEB_VK_DELETE 46
#define ZEB_VK_LSHIFT 160
#define ZEB_VK_RSHIFT 161
#define ZEB_VK_LCONTROL 162
#define ZEB_VK_RCONTROL 163

#define ZEB_NUMKEYS 256 // virtual-key codes 0 ... 255

extern int ZEB_keys[ZEB_NUMKEYS]; // 0x8000 when the key was down at the last sample, by virtual-key code
extern int ZEB_joykey;            // held mask of the last ZEB_GetKeys

// Samples the keyboard and the first connected gamepad, whose buttons and sticks add the bits of their keys
// (the map in controllers_local.h); held gets the key mask, pressed the keys newly down since the previous
// call (either may be null). Returns the held mask. While the game's window lacks the input focus, keyboard
// and gamepad read as released; a key-state source is read whatever the focus. Return pressed while Alt is
// down (Alt+Enter, the window switch) gives no ENTER until it is released; digit 1 and the gamepad still do.
int ZEB_GetKeys(int *held, int *pressed);
// 1 when the last ZEB_GetKeys found the input focus gone that the call before it found; else 0.
int ZEB_LostFocus();
// 1 when the last ZEB_GetKeys saw an Alt+Return chord begin (its Return newly pressed with Alt held, or
// pressed and let go since the call before, as the platform's key events tell); else 0.
int ZEB_AltEnterStarted();
void ZEB_GetMouse(int *x, int *y, int *buttons);      // desktop pixels and button bits
void ZEB_SetMouse(int x, int y);                      // (x, y) in the window's client pixels
void ZEB_GetMouseWheel(int *counter, int *direction); // clears the direction
// While set, sampling asks down(vkey) for every code 0 ... 255 instead of the platform; null restores it.
void ZEB_SetKeyStateSource(int (*down)(int vkey));
// While set, ZEB_GetKeys takes each held mask from next() (its low 16 bits) and samples neither the
// keyboard nor the gamepad, and the focus loss ZEB_LostFocus reports from ZEB_MASK_LOSTFOCUS in the same
// answer; null restores sampling. Replays feed their masks and focus losses here.
void ZEB_SetKeyMaskSource(int (*next)());
#define ZEB_MASK_LOSTFOCUS 0x10000 // in next()'s answer: this key read finds the input focus gone
// While set, tap(mask) sees every held mask ZEB_GetKeys hands out, after the gamepad bits are folded in
// (or as the mask source gave it), before the newly pressed keys are worked out. Recordings take it here.
void ZEB_SetKeyMaskTap(void (*tap)(int mask));
// Samples the keyboard now (or the key-state source) and answers 1 when virtual-key code vkey is down; 0 for
// codes outside 0 ... 255. The key mask is left alone.
int ZEB_KeyDown(int vkey);
// Forgets the previous mask, as at program start: the next call reports every held key as newly pressed.
void ZEB_ResetKeys();
