// driver_sdl: what the SDL2 backend's files share among themselves. The main thread makes the window,
// starts the game thread and pumps events; window calls the game thread asks for run on the main thread (a
// user event and a wait).
#pragma once

// The game thread's entry (the argument is unused): runs the game, then asks the shell to close; returns 1.
int sdl_main(void *unused);
// Runs fn(arg) on the main thread and waits for it; runs it at once when there is no pump or when called
// from the main thread.
void sdl_runonmain(void (*fn)(void *), void *arg);
