// driver_sdl: the application shell on SDL2. The main thread makes the window, starts the game thread and
// pumps events; window calls the game thread asks for run on the main thread (a user event and a wait).
// Closing the window ends the process at once with status 0.
#pragma once

extern void *winhandle; // the SDL window, written before the game thread starts

// The program: makes the window "ZEB Application" (hidden, 10 x 10), runs gamemain on the game thread and
// pumps events until the window closes. Status 1 with one line when there is no display; 0 otherwise.
int sdl_runshell(void (*gamemain)());
// The game thread's entry (the argument is unused): runs the game, then asks the shell to close; returns 1.
int sdl_main(void *unused);

// Shell start without a pump, for programs that drive the window from their own thread (tests,
// benchmarks): SDL video and the hidden window. 1 when it exists, else 0 with one line.
int sdl_openwindow();
// Runs fn(arg) on the main thread and waits for it; runs it at once when there is no pump or when called
// from the main thread.
void sdl_runonmain(void (*fn)(void *), void *arg);

// Window calls, carried out on the main thread.
void sdl_setwindowmode(int width, int height, int fullscreen); // client size; at (100, 100) or full screen
void sdl_showwindow(); // shows, raises and focuses the window
// A new OpenGL context for the window, made on the main thread and current nowhere; null on failure.
void *sdl_createglcontext();

void sdl_getdesktopsize(int *width, int *height); // the primary display's desktop size; unchanged on failure

void ZEB_SetTitle(const char *text);
unsigned int ZEB_GetMillis(); // milliseconds since SDL started; wraps after 2^32
