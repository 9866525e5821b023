// input: the key mask folded from the virtual-key codes and the first gamepad, the key-state source, the
// window's input focus, and the mouse words the backend's event handler writes. Depends on the platform
// backend (driver_local.h) for key sampling and the cursor, on the controller layer for the gamepad's map.
// Game thread, except input_mousebutton and input_mousewheel on the main thread; the mouse words are single
// ints read and written with relaxed atomics, the wheel direction cleared by an exchange.
#include "input_local.h"

#include "controllers_local.h"
#include "driver_local.h"

// ---- constants ----

// Key mask bit of each virtual-key code ZEB_GetKeys folds.
struct s_keybit {
    int vkey;
    int bit;
};

static const s_keybit input_keybits[] = {
    {ZEB_VK_UP, ZEB_KEY_UP},
    {ZEB_VK_DOWN, ZEB_KEY_DOWN},
    {ZEB_VK_LEFT, ZEB_KEY_LEFT},
    {ZEB_VK_RIGHT, ZEB_KEY_RIGHT},
    {ZEB_VK_SPACE, ZEB_KEY_SPACE},
    {ZEB_VK_CONTROL, ZEB_KEY_CTRL},
    {ZEB_VK_SHIFT, ZEB_KEY_SHIFT},
    {'Z', ZEB_KEY_Z},
    {'X', ZEB_KEY_X},
    {'C', ZEB_KEY_C},
    {ZEB_VK_RETURN, ZEB_KEY_ENTER},
    {'1', ZEB_KEY_ENTER},
    {ZEB_VK_BACK, ZEB_KEY_BACK},
    {'2', ZEB_KEY_BACK},
    {ZEB_VK_ESCAPE, ZEB_KEY_ESC},
};

// ---- module state ----

int ZEB_keys[ZEB_NUMKEYS];
int ZEB_joykey = 0;
int zeb_input_prevkey = 0;
int zeb_mouse_x = 0, zeb_mouse_y = 0;
int zeb_mouse_z = 0;
int zeb_mouse_zdir = 0;
int zeb_mouse_buttons = 0;

int zeb_input_focused = 1;
int zeb_input_lostfocus = 0;

// Return went down while Alt was held: it is the window switch, not ENTER, until it is let go.
static int input_swallowreturn = 0;
static int input_returnwasdown = 0;
static int input_altwasdown = 0;     // Alt at the last sample
static int input_altreturnevent = 0; // set by the event handler, taken by the next sample
static int input_chordstarted = 0;   // ZEB_AltEnterStarted's answer

// The input layer's calls for the backend's event handler, handed over as the shell opens.
static const s_driverevents input_events = {input_mousebutton, input_mousewheel, input_clearmouse,
                                            input_altreturn};

static int (*input_source)(int vkey) = nullptr;
static int (*input_masksource)() = nullptr;
static void (*input_masktap)(int mask) = nullptr;

// ---- internal functions ----

static int input_load(const int *word) { return __atomic_load_n(word, __ATOMIC_RELAXED); }

static void input_store(int *word, int value) { __atomic_store_n(word, value, __ATOMIC_RELAXED); }

// Keys typed into another program are not the game's: without the focus every key reads up.
static void input_samplekeys(int focused)
{
    if (input_source) {
        for (int vkey = 0; vkey < ZEB_NUMKEYS; vkey++)
            ZEB_keys[vkey] = input_source(vkey) ? 0x8000 : 0;
    } else if (focused) {
        driver_samplekeys(ZEB_keys);
    } else {
        for (int vkey = 0; vkey < ZEB_NUMKEYS; vkey++)
            ZEB_keys[vkey] = 0;
    }
}

// The focus as the platform reports it; a key-state source plays as if the window always had it.
static int input_samplefocus()
{
    int focused = input_source || driver_hasfocus();
    zeb_input_lostfocus = zeb_input_focused && !focused;
    zeb_input_focused = focused;
    return focused;
}

// Alt+Return switches the window (the game's screen keys) and is never also ENTER: a Return pressed while
// Alt is down stays out of the mask until it is released, whichever key is let go first. Samples alone can
// miss the chord's moment (a slow pass, keys tapped within one), so Alt at the last sample counts too, and
// so does the event handler's report of the press; a whole chord between two samples only starts it.
static int input_returnisenter()
{
    int down = ZEB_keys[ZEB_VK_RETURN] != 0;
    int alt = ZEB_keys[ZEB_VK_MENU] != 0;
    int event = __atomic_exchange_n(&input_altreturnevent, 0, __ATOMIC_RELAXED);
    input_chordstarted = !input_returnwasdown && (down ? alt || input_altwasdown || event : event);
    if (!down)
        input_swallowreturn = 0;
    else if (input_chordstarted)
        input_swallowreturn = 1;
    input_returnwasdown = down;
    input_altwasdown = alt;
    return !input_swallowreturn;
}

// ---- public functions ----

void input_checkkeys() { input_samplekeys(input_source || driver_hasfocus()); }

// The held mask of the keyboard and the first gamepad, sampled now.
static int input_samplemask()
{
    int focused = input_samplefocus();
    input_samplekeys(focused);
    int mask = focused ? controllers_padkeys() : 0;
    int returnisenter = input_returnisenter();
    for (const s_keybit &key : input_keybits)
        if (ZEB_keys[key.vkey] && (key.vkey != ZEB_VK_RETURN || returnisenter))
            mask |= key.bit;
    return mask;
}

// The held mask from the mask source; its focus loss stands where the platform's would.
static int input_sourcemask()
{
    int next = input_masksource();
    zeb_input_lostfocus = (next & ZEB_MASK_LOSTFOCUS) != 0;
    return next & 0xFFFF;
}

int ZEB_GetKeys(int *held, int *pressed)
{
    input_chordstarted = 0;
    int mask = input_masksource ? input_sourcemask() : input_samplemask();
    if (input_masktap)
        input_masktap(mask);
    ZEB_joykey = mask;
    if (held)
        *held = mask;
    if (pressed)
        *pressed = mask & ~zeb_input_prevkey;
    zeb_input_prevkey = mask;
    return mask;
}

int ZEB_LostFocus() { return zeb_input_lostfocus; }

int ZEB_AltEnterStarted() { return input_chordstarted; }

void ZEB_GetMouse(int *x, int *y, int *buttons)
{
    int mx = 0, my = 0;
    driver_getcursor(&mx, &my);
    input_store(&zeb_mouse_x, mx);
    input_store(&zeb_mouse_y, my);
    *x = mx;
    *y = my;
    *buttons = input_load(&zeb_mouse_buttons);
}

void ZEB_SetMouse(int x, int y) { driver_setcursor(x, y); }

void ZEB_GetMouseWheel(int *counter, int *direction)
{
    *counter = input_load(&zeb_mouse_z);
    *direction = __atomic_exchange_n(&zeb_mouse_zdir, 0, __ATOMIC_RELAXED);
}

void ZEB_SetKeyStateSource(int (*down)(int vkey)) { input_source = down; }

void ZEB_SetKeyMaskSource(int (*next)()) { input_masksource = next; }

void ZEB_SetKeyMaskTap(void (*tap)(int mask)) { input_masktap = tap; }

int ZEB_KeyDown(int vkey)
{
    if (vkey < 0 || vkey >= ZEB_NUMKEYS)
        return 0;
    input_checkkeys();
    return ZEB_keys[vkey] != 0;
}

void ZEB_ResetKeys()
{
    zeb_input_prevkey = 0;
    input_swallowreturn = input_returnwasdown = input_altwasdown = input_chordstarted = 0;
    __atomic_store_n(&input_altreturnevent, 0, __ATOMIC_RELAXED);
    ZEB_joykey = 0;
}

void input_mousebutton(int bit, int down)
{
    // Only the main thread writes the button word, so a load and a store make the update.
    int buttons = input_load(&zeb_mouse_buttons);
    input_store(&zeb_mouse_buttons, down ? buttons | bit : buttons & ~bit);
}

void input_mousewheel(int delta)
{
    int step = delta < 0 ? -1 : delta > 0 ? 1 : 0;
    input_store(&zeb_mouse_zdir, step);
    if (step)
        input_store(&zeb_mouse_z, input_load(&zeb_mouse_z) + step);
}

void input_altreturn() { __atomic_store_n(&input_altreturnevent, 1, __ATOMIC_RELAXED); }

void input_clearmouse()
{
    int *words[] = {&zeb_mouse_x, &zeb_mouse_y, &zeb_mouse_z, &zeb_mouse_zdir, &zeb_mouse_buttons};
    for (int *word : words)
        input_store(word, 0);
}

int driver_runshell(void (*gamemain)()) { return driver_shellrun(gamemain, &input_events); }

int driver_openwindow() { return driver_shellopen(&input_events); }
