// controllers: key controllers, joysticks, the mouse and the key-code source mapped onto the key mask bits,
// polled and merged with a dead zone of -64 ... 64 for the axes; the joystick mapping from raw device state;
// the gamepad's fixed map, which ZEB_GetKeys folds in. Depends on input for the keyboard and the mouse, on
// the platform backend (driver_local.h) or a joystick source for the raw joystick and gamepad state. Up to
// 8 controllers. Game thread only; portable.
#include "controllers_local.h"

#include <cstring>

#include "coredebug.h"
#include "driver_local.h"
#include "input_local.h"

// ---- constants ----

static const int CONTROLLERS_NUMBUTTONS = 14; // joystick buttons a map knows; sizes the button map tables
static const int CONTROLLERS_DEADZONE = 64;
static const int CONTROLLERS_KEYAXIS = 127;

// Key mask bit of each key table slot; slot 14 has none.
static const int controllers_slotbits[ZEB_CONTROLLERKEYS] = {
    ZEB_KEY_UP, ZEB_KEY_DOWN, ZEB_KEY_LEFT, ZEB_KEY_RIGHT, ZEB_KEY_SPACE, ZEB_KEY_CTRL,  ZEB_KEY_SHIFT,
    ZEB_KEY_Z,  ZEB_KEY_X,    ZEB_KEY_C,    ZEB_KEY_V,     ZEB_KEY_B,     ZEB_KEY_ENTER, ZEB_KEY_BACK,
    0,          ZEB_KEY_ESC,
};

// The default key tables: cursor keys, then letters.
static const int controllers_cursorkeys[ZEB_CONTROLLERKEYS] = {
    ZEB_VK_UP, ZEB_VK_DOWN, ZEB_VK_LEFT, ZEB_VK_RIGHT,  ZEB_VK_SPACE, ZEB_VK_CONTROL, ZEB_VK_SHIFT,  'Z', 'X',
    'C',       'V',         'B',         ZEB_VK_RETURN, ZEB_VK_BACK,  ZEB_VK_ESCAPE,  ZEB_VK_ESCAPE,
};
static const int controllers_letterkeys[ZEB_CONTROLLERKEYS] = {
    'W', 'S', 'A', 'D', 'U',           'I',         'O',           'P',
    'K', 'L', 'H', 'J', ZEB_VK_RETURN, ZEB_VK_BACK, ZEB_VK_ESCAPE, ZEB_VK_ESCAPE,
};

// Key mask bit of joystick buttons 1 ... 14, by button count.
static const int controllers_map10[CONTROLLERS_NUMBUTTONS] = {
    ZEB_KEY_SPACE, ZEB_KEY_CTRL, ZEB_KEY_SHIFT, ZEB_KEY_Z, ZEB_KEY_X, ZEB_KEY_C, ZEB_KEY_BACK,
    ZEB_KEY_ENTER, ZEB_KEY_AUX,  ZEB_KEY_AUX,   0,         0,         0,         0,
};
static const int controllers_map14[CONTROLLERS_NUMBUTTONS] = {
    ZEB_KEY_SHIFT, ZEB_KEY_SPACE, ZEB_KEY_CTRL, ZEB_KEY_Z,   ZEB_KEY_X,   ZEB_KEY_C,   ZEB_KEY_V,
    ZEB_KEY_B,     ZEB_KEY_ENTER, ZEB_KEY_BACK, ZEB_KEY_AUX, ZEB_KEY_AUX, ZEB_KEY_ESC, ZEB_KEY_ENTER,
};
static const int controllers_mapdefault[CONTROLLERS_NUMBUTTONS] = {
    ZEB_KEY_Z, ZEB_KEY_CTRL,  ZEB_KEY_SPACE, ZEB_KEY_SHIFT, ZEB_KEY_V,   ZEB_KEY_B, ZEB_KEY_X,
    ZEB_KEY_C, ZEB_KEY_ENTER, ZEB_KEY_BACK,  ZEB_KEY_AUX,   ZEB_KEY_AUX, 0,         0,
};

// Key mask bit of each gamepad button the fixed map uses.
struct s_padbit {
    int button; // ZEB_PAD_*
    int bit;
};

static const s_padbit controllers_padmap[] = {
    {ZEB_PAD_UP, ZEB_KEY_UP},       {ZEB_PAD_DOWN, ZEB_KEY_DOWN}, {ZEB_PAD_LEFT, ZEB_KEY_LEFT},
    {ZEB_PAD_RIGHT, ZEB_KEY_RIGHT}, {ZEB_PAD_X, ZEB_KEY_CTRL},    {ZEB_PAD_RIGHTSHOULDER, ZEB_KEY_CTRL},
    {ZEB_PAD_A, ZEB_KEY_ENTER},     {ZEB_PAD_B, ZEB_KEY_ESC},     {ZEB_PAD_START, ZEB_KEY_ESC},
};

// ---- module state ----

s_controller ZEB_controller[ZEB_MAXCONTROLLERS];
int ZEB_numcontrollers = 0;
int ZEB_controllerkeys[ZEB_MAXCONTROLLERS][ZEB_CONTROLLERKEYS];
int zeb_input_prevkeycode = 0;
int zeb_input_prevcontrollerkey = 0;

static s_joysticksource controllers_source;
static int controllers_hassource = 0;

// ---- internal functions ----

static int controllers_validjoystick(int joy) { return joy >= 0 && joy < ZEB_MAXJOYSTICKS; }

// Button count of joystick joy, -1 when it cannot be asked.
static int controllers_joystickbuttons(int joy)
{
    if (!controllers_validjoystick(joy))
        return -1;
    return controllers_hassource ? controllers_source.numbuttons(joy) : driver_joystickbuttons(joy);
}

// 1 with the raw state of joystick joy, else 0.
static int controllers_joystickstate(int joy, s_joystate *state)
{
    if (!controllers_validjoystick(joy))
        return 0;
    if (controllers_hassource)
        return controllers_source.state(joy, state) != 0;
    return driver_joystickstate(joy, state);
}

// Record n becomes an active controller of the given type and id, all else 0.
static void controllers_make(int n, int type, int id)
{
    memset(&ZEB_controller[n], 0, sizeof ZEB_controller[n]);
    ZEB_controller[n].type = type;
    ZEB_controller[n].id = id;
    ZEB_controller[n].active = 1;
}

static void controllers_makekeys(int n, const int *keys)
{
    controllers_make(n, ZEB_CONTROLLER_KEYS, 0);
    memcpy(ZEB_controllerkeys[n], keys, sizeof ZEB_controllerkeys[n]);
}

static int controllers_validslot(int slot) { return slot >= 0 && slot < ZEB_MAXCONTROLLERS; }

// The axes of a key controller from its direction bits; where both directions are held, right and down win.
static void controllers_keyaxes(s_controller *c, int held)
{
    c->x = 0;
    c->y = 0;
    if (held & ZEB_KEY_LEFT)
        c->x = -CONTROLLERS_KEYAXIS;
    if (held & ZEB_KEY_RIGHT)
        c->x = CONTROLLERS_KEYAXIS;
    if (held & ZEB_KEY_UP)
        c->y = -CONTROLLERS_KEYAXIS;
    if (held & ZEB_KEY_DOWN)
        c->y = CONTROLLERS_KEYAXIS;
}

static void controllers_pollkeys(int n)
{
    s_controller *c = &ZEB_controller[n];
    int held = 0;
    ZEB_GetControllerKeys(n, &held, nullptr);
    controllers_keyaxes(c, held);
    c->z = 0;
    c->r = 0;
    // The direction bits live in the axes, not in buttons.
    c->prevbuttons = c->buttons & ~(held & 0xFFF0);
    c->buttons = held & 0xFFF0;
}

// Button-like devices: prevbuttons keeps the bits released since the last update.
static void controllers_setbuttons(s_controller *c, int buttons)
{
    c->prevbuttons = c->buttons & ~buttons;
    c->buttons = buttons;
}

static void controllers_polljoystick(s_controller *c)
{
    int x, y, z, r, buttons;
    if (!controllers_polljoystick(c->id, &x, &y, &z, &r, &buttons)) {
        c->active = 0;
        return;
    }
    c->x = x;
    c->y = y;
    c->z = z;
    c->r = r;
    controllers_setbuttons(c, buttons);
}

static void controllers_pollkeycode(s_controller *c)
{
    int code = 0, changed = 0;
    ZEB_GetKeycode(&code, &changed);
    controllers_setbuttons(c, code);
}

static void controllers_pollmouse(s_controller *c)
{
    int x, y, buttons;
    ZEB_GetMouse(&x, &y, &buttons);
    c->x = x;
    c->y = y;
    controllers_setbuttons(c, buttons);
}

// Direction bits of a stick at x, y (-128 ... 128, negative up) outside the dead zone.
static int controllers_stickbits(int x, int y)
{
    int bits = 0;
    if (x < -CONTROLLERS_DEADZONE)
        bits |= ZEB_KEY_LEFT;
    else if (x > CONTROLLERS_DEADZONE)
        bits |= ZEB_KEY_RIGHT;
    if (y < -CONTROLLERS_DEADZONE)
        bits |= ZEB_KEY_UP;
    else if (y > CONTROLLERS_DEADZONE)
        bits |= ZEB_KEY_DOWN;
    return bits;
}

// Key mask bits of one key controller or joystick: its buttons and its axes outside the dead zone.
static int controllers_flags(const s_controller *c) { return c->buttons | controllers_stickbits(c->x, c->y); }

// ---- public functions ----

int controllers_axis(int raw)
{
    // Floor division by 256, also below the centre.
    long long centred = (long long)raw - 32767;
    return (int)(centred >= 0 ? centred / 256 : -((-centred + 255) / 256));
}

int controllers_hatbits(unsigned int hat)
{
    unsigned int d = hat / 100;
    if (d > 360)
        return 0;
    int bits = 0;
    if (d <= 45 || d >= 315)
        bits |= ZEB_KEY_UP;
    if (d >= 45 && d <= 135)
        bits |= ZEB_KEY_RIGHT;
    if (d >= 135 && d <= 225)
        bits |= ZEB_KEY_DOWN;
    if (d >= 225 && d <= 315)
        bits |= ZEB_KEY_LEFT;
    return bits;
}

const int *controllers_buttonmap(int numbuttons)
{
    if (numbuttons == 10)
        return controllers_map10;
    if (numbuttons == 14)
        return controllers_map14;
    return controllers_mapdefault;
}

int controllers_buttonbits(const int *map, unsigned int set)
{
    int bits = 0;
    for (int n = 0; n < CONTROLLERS_NUMBUTTONS; n++)
        if (set & (1u << n))
            bits |= map[n];
    return bits;
}

int controllers_mapjoystick(int numbuttons, const s_joystate *state, int *x, int *y, int *z, int *r,
                            int *buttons)
{
    if (!state) {
        *x = *y = *z = *r = *buttons = 0;
        return 0;
    }
    *x = controllers_axis(state->axes[0]);
    *y = controllers_axis(state->axes[1]);
    *z = controllers_axis(state->axes[2]);
    *r = controllers_axis(state->axes[3]);
    *buttons = controllers_hatbits(state->hat) |
               controllers_buttonbits(controllers_buttonmap(numbuttons), state->buttons);
    return 1;
}

int controllers_padbits(const s_padstate *state)
{
    if (!state)
        return 0;
    int bits = 0;
    for (const s_padbit &entry : controllers_padmap)
        if (state->buttons & (1u << entry.button))
            bits |= entry.bit;
    const int *axes = state->axes;
    bits |=
        controllers_stickbits(controllers_axis(axes[ZEB_PAD_LEFTX]), controllers_axis(axes[ZEB_PAD_LEFTY]));
    // A trigger counts as a stick pushed from the centre: the right one up, the left one down.
    bits |= controllers_stickbits(0, -controllers_axis(axes[ZEB_PAD_RTRIGGER]));
    bits |= controllers_stickbits(0, controllers_axis(axes[ZEB_PAD_LTRIGGER]));
    return bits;
}

int controllers_padkeys()
{
    s_padstate state;
    if (controllers_hassource || !driver_padstate(&state))
        return 0;
    return controllers_padbits(&state);
}

void ZEB_SetJoystickSource(const s_joysticksource *source)
{
    controllers_hassource = source != nullptr;
    if (source)
        controllers_source = *source;
}

int controllers_numjoysticks()
{
    if (!controllers_hassource)
        return driver_numjoysticks();
    int count = 0;
    for (int joy = 0; joy < ZEB_MAXJOYSTICKS; joy++)
        count += controllers_source.connected(joy) != 0;
    return count;
}

int controllers_joystickconnected(int joy)
{
    if (!controllers_validjoystick(joy))
        return 0;
    if (controllers_hassource)
        return controllers_source.connected(joy) != 0;
    return driver_joystickpresent(joy);
}

int controllers_polljoystick(int joy, int *x, int *y, int *z, int *r, int *buttons)
{
    int numbuttons = controllers_joystickbuttons(joy);
    s_joystate state;
    int ok = controllers_joystickstate(joy, &state);
    return controllers_mapjoystick(numbuttons, ok ? &state : nullptr, x, y, z, r, buttons);
}

void ZEB_GetKeycode(int *code, int *changed)
{
    if (code)
        *code = 0;
    *changed = zeb_input_prevkeycode != 0;
    zeb_input_prevkeycode = 0;
}

void ZEB_InitControllers()
{
    int n = 0;
    for (int joy = 0; joy < ZEB_MAXJOYSTICKS; joy++) {
        if (!controllers_joystickconnected(joy))
            continue;
        controllers_make(n, ZEB_CONTROLLER_JOYSTICK, joy);
        _dbg_printf("joystick %d found\n", joy);
        n++;
    }
    controllers_makekeys(n++, controllers_cursorkeys);
    controllers_makekeys(n++, controllers_letterkeys);
    controllers_make(n++, ZEB_CONTROLLER_MOUSE, 0);
    controllers_make(n++, ZEB_CONTROLLER_KEYCODE, 0);
    ZEB_numcontrollers = n;
}

void ZEB_AddKeyController(const int *keys)
{
    if (ZEB_numcontrollers >= ZEB_MAXCONTROLLERS) {
        _dbg_printf("ZEB_AddKeyController: controller table full (%d), key controller not added\n",
                    ZEB_MAXCONTROLLERS);
        return;
    }
    controllers_makekeys(ZEB_numcontrollers, keys);
    ZEB_numcontrollers++;
}

void ZEB_SetKeyController(int slot, const int *keys)
{
    if (controllers_validslot(slot))
        memcpy(ZEB_controllerkeys[slot], keys, sizeof ZEB_controllerkeys[slot]);
}

void ZEB_GetControllerKeys(int slot, int *held, int *pressed)
{
    if (!controllers_validslot(slot)) {
        if (held)
            *held = 0;
        if (pressed)
            *pressed = 0;
        return;
    }
    s_controller *c = &ZEB_controller[slot];
    if (c->type != ZEB_CONTROLLER_KEYS)
        return;
    input_checkkeys();
    int buttons = 0;
    for (int i = 0; i < ZEB_CONTROLLERKEYS; i++) {
        int vkey = ZEB_controllerkeys[slot][i];
        if (vkey >= 0 && vkey < ZEB_NUMKEYS && ZEB_keys[vkey])
            buttons |= controllers_slotbits[i];
    }
    controllers_keyaxes(c, buttons);
    c->buttons = buttons;
    if (held)
        *held = buttons;
    if (pressed)
        *pressed = buttons & ~c->prevbuttons;
    c->prevbuttons = buttons;
}

void ZEB_PollControllers()
{
    for (int i = 0; i < ZEB_numcontrollers; i++) {
        s_controller *c = &ZEB_controller[i];
        if (!c->active)
            continue;
        switch (c->type) {
        case ZEB_CONTROLLER_KEYS: controllers_pollkeys(i); break;
        case ZEB_CONTROLLER_JOYSTICK: controllers_polljoystick(c); break;
        case ZEB_CONTROLLER_KEYCODE: controllers_pollkeycode(c); break;
        case ZEB_CONTROLLER_MOUSE: controllers_pollmouse(c); break;
        }
    }
}

void ZEB_GetAllControllers(int *held, int *pressed)
{
    ZEB_PollControllers();
    int flags = 0;
    for (int i = 0; i < ZEB_numcontrollers; i++) {
        const s_controller *c = &ZEB_controller[i];
        if (c->active && (c->type == ZEB_CONTROLLER_KEYS || c->type == ZEB_CONTROLLER_JOYSTICK))
            flags |= controllers_flags(c);
    }
    *held = flags;
    *pressed = flags & ~zeb_input_prevcontrollerkey;
    zeb_input_prevcontrollerkey = flags;
}
