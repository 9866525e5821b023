// driver: the application shell as the game sees it: the shell's start, the desktop size, the window title
// and the clock. What a platform backend supplies besides is listed in driver_local.h.
#pragma once

extern void *winhandle; // the platform's window, written before the game thread starts; null without one

// Makes the window "ZEB Application" (hidden, 10 x 10), runs gamemain on the game thread and pumps events
// until the window closes. Status 1 with one line when there is no display, the window cannot be made or
// the game thread cannot start; 0 otherwise.
int driver_runshell(void (*gamemain)());
// fn runs once on the shell's thread when the window closes or gamemain returns, just before the program
// ends (a recording is finished there); null for none.
void driver_setquithook(void (*fn)());
void driver_getdesktopsize(int *width, int *height); // the primary display's size; unchanged on failure
void ZEB_SetTitle(const char *text);
unsigned int ZEB_GetMillis(); // milliseconds since the platform started; wraps after 2^32
