// joystick_win32: the Win32 backend's joysticks and gamepad, raw device state only; controllers.cpp maps it.
// Joysticks are the multimedia joystick service's devices 0 ... 3 (joyGetPos for presence, joyGetDevCapsA
// for the button count, joyGetPosEx for the state). The gamepad is the first connected XInput controller,
// from the XInput library of the system's folder, loaded on first use (the program starts without it);
// while none is connected the four slots are looked at again at most once a second, as the query of an
// empty slot is slow. Its coming and going prints one line each. Game thread only.
#define NOMINMAX
#include <windows.h>

#include <mmsystem.h>
#include <xinput.h>

#include "controllers_local.h"
#include "coredebug.h"
#include "driver_local.h"

// ---- constants ----

static const int JOYSTICK_NOPAD = -1;
static const DWORD JOYSTICK_PADSLOTS = 4;
static const DWORD JOYSTICK_RESCANMS = 1000;
// The XInput libraries tried in turn, newest first.
static const char *const JOYSTICK_XINPUTS[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};

// XInput's buttons in the order of ZEB_PAD_*; the guide button is not reported.
static const WORD joystick_padbuttons[ZEB_PADBUTTONS] = {
    XINPUT_GAMEPAD_A,
    XINPUT_GAMEPAD_B,
    XINPUT_GAMEPAD_X,
    XINPUT_GAMEPAD_Y,
    XINPUT_GAMEPAD_BACK,
    0,
    XINPUT_GAMEPAD_START,
    XINPUT_GAMEPAD_LEFT_THUMB,
    XINPUT_GAMEPAD_RIGHT_THUMB,
    XINPUT_GAMEPAD_LEFT_SHOULDER,
    XINPUT_GAMEPAD_RIGHT_SHOULDER,
    XINPUT_GAMEPAD_DPAD_UP,
    XINPUT_GAMEPAD_DPAD_DOWN,
    XINPUT_GAMEPAD_DPAD_LEFT,
    XINPUT_GAMEPAD_DPAD_RIGHT,
};

// ---- types ----

typedef DWORD(WINAPI *s_xinputgetstate)(DWORD slot, XINPUT_STATE *state);

// ---- module state ----

static int joystick_triedxinput = 0;
static s_xinputgetstate joystick_getstate = nullptr;
static int joystick_padslot = JOYSTICK_NOPAD;
static int joystick_scanned = 0;
static DWORD joystick_lastscan = 0;

// ---- internal functions ----

static int joystick_validnumber(int joy) { return joy >= 0 && joy < ZEB_MAXJOYSTICKS; }

static UINT joystick_id(int joy) { return JOYSTICKID1 + (UINT)joy; }

static s_xinputgetstate joystick_xinput()
{
    if (joystick_triedxinput)
        return joystick_getstate;
    joystick_triedxinput = 1;
    for (const char *name : JOYSTICK_XINPUTS) {
        // From the system's folder only: never a library of that name beside the program.
        HMODULE library = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library) {
            joystick_getstate = (s_xinputgetstate)(void *)GetProcAddress(library, "XInputGetState");
            if (joystick_getstate)
                break;
        }
    }
    return joystick_getstate;
}

// The slot of the first connected controller, or JOYSTICK_NOPAD.
static int joystick_findpad(s_xinputgetstate getstate, XINPUT_STATE *state)
{
    DWORD now = timeGetTime();
    if (joystick_scanned && now - joystick_lastscan < JOYSTICK_RESCANMS)
        return JOYSTICK_NOPAD;
    joystick_scanned = 1;
    joystick_lastscan = now;
    for (DWORD slot = 0; slot < JOYSTICK_PADSLOTS; slot++)
        if (getstate(slot, state) == ERROR_SUCCESS)
            return (int)slot;
    return JOYSTICK_NOPAD;
}

// The gamepad's state brought up to date; 0 when none is connected.
static int joystick_readpad(XINPUT_STATE *state)
{
    s_xinputgetstate getstate = joystick_xinput();
    if (!getstate)
        return 0;
    if (joystick_padslot != JOYSTICK_NOPAD) {
        if (getstate((DWORD)joystick_padslot, state) == ERROR_SUCCESS)
            return 1;
        _dbg_printf("gamepad disconnected: XInput controller %d\n", joystick_padslot + 1);
        joystick_padslot = JOYSTICK_NOPAD;
        joystick_scanned = 0;
    }
    joystick_padslot = joystick_findpad(getstate, state);
    if (joystick_padslot == JOYSTICK_NOPAD)
        return 0;
    _dbg_printf("gamepad connected: XInput controller %d\n", joystick_padslot + 1);
    return 1;
}

// A stick's -32768 ... 32767 moved to 0 ... 65535; flip turns XInput's y (up positive) downwards.
static int joystick_stick(SHORT value, int flip) { return flip ? 32767 - value : value + 32768; }

// A trigger's 0 ... 255 from the centre (resting) to 65535 (pulled fully).
static int joystick_trigger(BYTE value) { return 32768 + value * 32767 / 255; }

// ---- public functions ----

int driver_numjoysticks() { return (int)joyGetNumDevs(); }

int driver_joystickpresent(int joy)
{
    JOYINFO info;
    return joystick_validnumber(joy) && joyGetPos(joystick_id(joy), &info) != JOYERR_UNPLUGGED;
}

int driver_joystickbuttons(int joy)
{
    JOYCAPSA caps;
    if (!joystick_validnumber(joy) || joyGetDevCapsA(joystick_id(joy), &caps, sizeof caps) != JOYERR_NOERROR)
        return -1;
    return (int)caps.wNumButtons;
}

int driver_joystickstate(int joy, s_joystate *state)
{
    JOYINFOEX info = {};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    if (!joystick_validnumber(joy) || joyGetPosEx(joystick_id(joy), &info) != JOYERR_NOERROR)
        return 0;
    state->axes[0] = (int)info.dwXpos;
    state->axes[1] = (int)info.dwYpos;
    state->axes[2] = (int)info.dwZpos;
    state->axes[3] = (int)info.dwRpos;
    state->buttons = (unsigned int)info.dwButtons;
    state->hat = (unsigned int)info.dwPOV;
    return 1;
}

int driver_padstate(s_padstate *state)
{
    XINPUT_STATE pad = {};
    if (!joystick_readpad(&pad))
        return 0;
    const XINPUT_GAMEPAD &g = pad.Gamepad;
    state->axes[ZEB_PAD_LEFTX] = joystick_stick(g.sThumbLX, 0);
    state->axes[ZEB_PAD_LEFTY] = joystick_stick(g.sThumbLY, 1);
    state->axes[ZEB_PAD_RIGHTX] = joystick_stick(g.sThumbRX, 0);
    state->axes[ZEB_PAD_RIGHTY] = joystick_stick(g.sThumbRY, 1);
    state->axes[ZEB_PAD_LTRIGGER] = joystick_trigger(g.bLeftTrigger);
    state->axes[ZEB_PAD_RTRIGGER] = joystick_trigger(g.bRightTrigger);
    state->buttons = 0;
    for (int i = 0; i < ZEB_PADBUTTONS; i++)
        if (g.wButtons & joystick_padbuttons[i])
            state->buttons |= 1u << i;
    return 1;
}
