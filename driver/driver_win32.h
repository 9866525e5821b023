// driver_win32: what the Win32 backend's files share among themselves. The first thread makes the window,
// starts the game thread and pumps messages; window calls the game thread asks for run on the first thread
// (a message sent to the window).
#pragma once

// Runs fn(arg) on the window's thread and waits for it; at once when called on that thread or without a
// window.
void win32_runonwindow(void (*fn)(void *), void *arg);
// 1 while the window holds the keyboard focus (WM_SETFOCUS up to WM_KILLFOCUS).
int win32_windowfocused();
