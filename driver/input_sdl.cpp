// input_sdl: the SDL2 backend's keyboard, input focus and cursor. Keyboard sampling is focus independent: on
// X11 it asks XQueryKeymap on a display connection of its own, elsewhere SDL's keyboard state. The focus is
// the X server's own answer of where typed keys go (SDL's keyboard focus where SDL runs on another system).
// Virtual-key codes reach platform keys through keysyms (X11) or scancodes (SDL). Game thread.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

#include "driver_local.h"
#include "driver_sdl.h"
#include "input.h"

// ---- constants ----

// One platform key per virtual-key code besides the letters and digits; some codes have a second key.
struct s_keyname {
    int vkey;
    KeySym keysym[2];
    SDL_Scancode scancode[2];
};

static const s_keyname input_keynames[] = {
    {8, {XK_BackSpace, 0}, {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_UNKNOWN}},
    {9, {XK_Tab, 0}, {SDL_SCANCODE_TAB, SDL_SCANCODE_UNKNOWN}},
    {13, {XK_Return, XK_KP_Enter}, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
    {16, {XK_Shift_L, XK_Shift_R}, {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}},
    {17, {XK_Control_L, XK_Control_R}, {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL}},
    {18, {XK_Alt_L, XK_Alt_R}, {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT}},
    {19, {XK_Pause, 0}, {SDL_SCANCODE_PAUSE, SDL_SCANCODE_UNKNOWN}},
    {20, {XK_Caps_Lock, 0}, {SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_UNKNOWN}},
    {27, {XK_Escape, 0}, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN}},
    {32, {XK_space, 0}, {SDL_SCANCODE_SPACE, SDL_SCANCODE_UNKNOWN}},
    {33, {XK_Prior, 0}, {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_UNKNOWN}},
    {34, {XK_Next, 0}, {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_UNKNOWN}},
    {35, {XK_End, 0}, {SDL_SCANCODE_END, SDL_SCANCODE_UNKNOWN}},
    {36, {XK_Home, 0}, {SDL_SCANCODE_HOME, SDL_SCANCODE_UNKNOWN}},
    {37, {XK_Left, 0}, {SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN}},
    {38, {XK_Up, 0}, {SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN}},
    {39, {XK_Right, 0}, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN}},
    {40, {XK_Down, 0}, {SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN}},
    {45, {XK_Insert, 0}, {SDL_SCANCODE_INSERT, SDL_SCANCODE_UNKNOWN}},
    {46, {XK_Delete, 0}, {SDL_SCANCODE_DELETE, SDL_SCANCODE_UNKNOWN}},
    {122, {XK_F11, 0}, {SDL_SCANCODE_F11, SDL_SCANCODE_UNKNOWN}},
    {160, {XK_Shift_L, 0}, {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_UNKNOWN}},
    {161, {XK_Shift_R, 0}, {SDL_SCANCODE_RSHIFT, SDL_SCANCODE_UNKNOWN}},
    {162, {XK_Control_L, 0}, {SDL_SCANCODE_LCTRL, SDL_SCANCODE_UNKNOWN}},
    {163, {XK_Control_R, 0}, {SDL_SCANCODE_RCTRL, SDL_SCANCODE_UNKNOWN}},
};

// ---- module state ----

static Display *input_display = nullptr;
static int input_triedx11 = 0;
static KeyCode input_keycodes[ZEB_NUMKEYS][2];
static SDL_Scancode input_scancodes[ZEB_NUMKEYS][2];
static Window input_window = 0; // the game's window on the X server, once known

// ---- internal functions ----

static void input_setkey(int vkey, KeySym keysym0, KeySym keysym1, SDL_Scancode scan0, SDL_Scancode scan1)
{
    input_keycodes[vkey][0] = keysym0 && input_display ? XKeysymToKeycode(input_display, keysym0) : 0;
    input_keycodes[vkey][1] = keysym1 && input_display ? XKeysymToKeycode(input_display, keysym1) : 0;
    input_scancodes[vkey][0] = scan0;
    input_scancodes[vkey][1] = scan1;
}

static void input_buildtables()
{
    memset(input_keycodes, 0, sizeof input_keycodes);
    for (int i = 0; i < ZEB_NUMKEYS; i++)
        input_scancodes[i][0] = input_scancodes[i][1] = SDL_SCANCODE_UNKNOWN;
    for (const s_keyname &key : input_keynames)
        input_setkey(key.vkey, key.keysym[0], key.keysym[1], key.scancode[0], key.scancode[1]);
    for (int c = 'A'; c <= 'Z'; c++)
        input_setkey(c, XK_a + (c - 'A'), 0, (SDL_Scancode)(SDL_SCANCODE_A + (c - 'A')),
                     SDL_SCANCODE_UNKNOWN);
    input_setkey('0', XK_0, XK_KP_0, SDL_SCANCODE_0, SDL_SCANCODE_KP_0);
    for (int c = '1'; c <= '9'; c++)
        input_setkey(c, XK_1 + (c - '1'), 0, (SDL_Scancode)(SDL_SCANCODE_1 + (c - '1')),
                     SDL_SCANCODE_UNKNOWN);
}

// The X11 connection of the input layer, opened on first use; null where SDL runs on another system.
static Display *input_x11()
{
    if (input_triedx11)
        return input_display;
    input_triedx11 = 1;
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") == 0)
        input_display = XOpenDisplay(nullptr);
    input_buildtables();
    return input_display;
}

static int input_keycodedown(const char *keymap, KeyCode code)
{
    return code && (keymap[code >> 3] & (1 << (code & 7)));
}

static void input_samplex11(Display *display, int *keys)
{
    char keymap[32];
    XQueryKeymap(display, keymap);
    for (int vkey = 0; vkey < ZEB_NUMKEYS; vkey++) {
        int down = input_keycodedown(keymap, input_keycodes[vkey][0]) ||
                   input_keycodedown(keymap, input_keycodes[vkey][1]);
        keys[vkey] = down ? 0x8000 : 0;
    }
}

static void input_samplesdl(int *keys)
{
    int count = 0;
    const Uint8 *state = SDL_GetKeyboardState(&count);
    for (int vkey = 0; vkey < ZEB_NUMKEYS; vkey++) {
        int down = 0;
        for (SDL_Scancode code : input_scancodes[vkey])
            down |= code != SDL_SCANCODE_UNKNOWN && code < count && state[code];
        keys[vkey] = down ? 0x8000 : 0;
    }
}

// The game's X window; 0 before the window exists or where it is no X window.
static Window input_xwindow()
{
    if (input_window || !winhandle)
        return input_window;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo((SDL_Window *)winhandle, &info) && info.subsystem == SDL_SYSWM_X11)
        input_window = info.info.x11.window;
    return input_window;
}

// 1 when ancestor is window itself or one of the windows it sits in (a window manager's frame).
static int input_within(Display *display, Window window, Window ancestor)
{
    for (int depth = 0; window && depth < 32; depth++) {
        if (window == ancestor)
            return 1;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return parent == ancestor;
        window = parent;
    }
    return 0;
}

// Keys go to the focus window; with the focus on the pointer's root they go to the window under the pointer.
// The walk starts at the game's own window, which no other program can take away mid-walk.
static int input_x11focus(Display *display, Window game)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None)
        return 0;
    if (focus != PointerRoot)
        return focus == game || input_within(display, game, focus);
    Window root = 0, child = 0;
    int rootx, rooty, x, y;
    unsigned int buttons;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootx, &rooty, &x, &y, &buttons))
        return 0;
    return child != None && input_within(display, game, child);
}

struct s_mousepoint {
    int x, y;
};

static void input_warp(void *arg)
{
    const s_mousepoint *point = (const s_mousepoint *)arg;
    SDL_WarpMouseInWindow((SDL_Window *)winhandle, point->x, point->y);
}

// ---- public functions ----

void driver_samplekeys(int *keys)
{
    Display *display = input_x11();
    if (display)
        input_samplex11(display, keys);
    else
        input_samplesdl(keys);
}

int driver_hasfocus()
{
    Display *display = input_x11();
    Window game = input_xwindow();
    if (display && game)
        return input_x11focus(display, game);
    return winhandle && SDL_GetKeyboardFocus() == (SDL_Window *)winhandle;
}

void driver_getcursor(int *x, int *y) { SDL_GetGlobalMouseState(x, y); }

void driver_setcursor(int x, int y)
{
    s_mousepoint point = {x, y};
    sdl_runonmain(input_warp, &point);
}
