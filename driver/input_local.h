// input_local: the input layer's state and the entry points of the platform backends and the controller
// layer. The mouse words are shared with the main thread: access them through the input_ calls or the
// __atomic builtins, never as plain loads and stores.
#pragma once

#include "input.h"

extern int zeb_input_prevkey;        // held mask the previous ZEB_GetKeys handed out
extern int zeb_mouse_x, zeb_mouse_y; // cursor position last read by ZEB_GetMouse
extern int zeb_mouse_z;              // wheel counter: +1 per notch away from the user, -1 towards
extern int zeb_mouse_zdir;           // direction of the last notch, cleared when read
extern int zeb_mouse_buttons;        // 0x1 left, 0x2 right, 0x4 middle
extern int zeb_input_focused;        // 1 when the last ZEB_GetKeys found the input focus; 1 at start
extern int zeb_input_lostfocus;      // ZEB_LostFocus's answer

// Samples all 256 codes into ZEB_keys, from the key-state source when one is set, else from the backend
// (all up while the window lacks the input focus).
void input_checkkeys();

// The backend's event handler reports buttons and wheel notches here (main thread).
void input_mousebutton(int bit, int down);
void input_mousewheel(int delta);
// The backend's event handler saw Return pressed (not a repeat) with Alt held (main thread): the next
// ZEB_GetKeys takes it as the window switch's chord even when its keys were let go between two samples.
void input_altreturn();
// Five mouse words to 0, before the game thread starts.
void input_clearmouse();
