// screenmode: the game's window from its options: full screen at the desktop size or a window, the
// letterboxed present, and the switch between window and full screen with F11 or Alt+Enter on every screen.
// Depends on the engine; game thread only.
#pragma once

#include "gamepass.h"

// Starts the video as startup asks: full screen at the desktop size (horizontal x vertical), as without
// options, or in a startup->width x height window, which is also the one F11 switches to; keeps the
// picture's shape when asked.
void StartVideo(const s_gamestartup *startup);
// Switches between window and full screen on a new press of F11 or Alt+Enter, from the keys the last
// ZEB_GetKeys sampled; the game's pass calls it after every screen's pass.
void HandleScreenKeys();
