// screenmode: the game's window from its options: full screen at the desktop size or a window, the
// letterboxed present, and the switch between window and full screen with F11 or Alt+Enter on every screen.
// Depends on the engine and options.h; game thread only.
#pragma once

// Starts the video as gameoptions ask: full screen at the desktop size (horizontal x vertical), as without
// options, or in a gameoptions.width x height window; keeps the picture's shape when asked.
void StartVideo();
// Switches between window and full screen on a new press of F11 or Alt+Enter, from the keys the last
// ZEB_GetKeys sampled; the game's pass calls it after every screen's pass.
void HandleScreenKeys();
