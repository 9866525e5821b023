// input_win32: the Win32 backend's keyboard, input focus and cursor. Keys are the engine's virtual-key codes
// themselves, sampled with GetAsyncKeyState; the input layer asks only while the window holds the keyboard
// focus, which the window procedure follows. Game thread.
#define NOMINMAX
#include <windows.h>

#include "driver_local.h"
#include "driver_win32.h"
#include "input.h"

// ---- types ----

struct s_mousepoint {
    int x, y;
};

// ---- internal functions ----

// SetCursorPos moves the cursor of the window's thread's desktop; ClientToScreen reads the window's place.
static void input_warp(void *arg)
{
    const s_mousepoint *point = (const s_mousepoint *)arg;
    POINT screen = {point->x, point->y};
    if (ClientToScreen((HWND)winhandle, &screen))
        SetCursorPos(screen.x, screen.y);
}

// ---- public functions ----

void driver_samplekeys(int *keys)
{
    for (int vkey = 0; vkey < ZEB_NUMKEYS; vkey++)
        keys[vkey] = (GetAsyncKeyState(vkey) & 0x8000) ? 0x8000 : 0;
}

int driver_hasfocus() { return winhandle && win32_windowfocused(); }

void driver_getcursor(int *x, int *y)
{
    POINT point;
    if (!GetCursorPos(&point))
        return;
    *x = point.x;
    *y = point.y;
}

void driver_setcursor(int x, int y)
{
    s_mousepoint point = {x, y};
    if (winhandle)
        win32_runonwindow(input_warp, &point);
}
