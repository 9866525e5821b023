// joystick_sdl: the SDL2 backend's joysticks and gamepad, raw device state only; controllers.cpp maps it.
// SDL's joystick and game-controller subsystems start on the first query, with background events allowed so
// that devices count whatever window has the focus; SDL reads its mapping database and the user's mappings
// (SDL_GAMECONTROLLERCONFIG and the like) itself as they start, and nothing here adds to or overrides them.
// Joystick numbers are SDL device indexes 0 ... 3; an opened joystick is kept per number and closed once
// unplugged. The gamepad is the first connected game controller, kept while it stays attached; its coming
// and going prints one line each. Game thread only.
#include <SDL.h>

#include "controllers_local.h"
#include "coredebug.h"
#include "driver_local.h"

// ---- constants ----

static const int JOYSTICK_CENTRE = 32767;
static const unsigned int JOYSTICK_NOHAT = 65535; // centred, or no hat
static const int JOYSTICK_MAXBUTTONS = 32;        // the button set's width

// Hat angle in hundredths of a degree of each SDL hat position; any other position counts as centred.
struct s_hatangle {
    Uint8 position;
    unsigned int angle;
};

static const s_hatangle joystick_hatangles[] = {
    {SDL_HAT_UP, 0},       {SDL_HAT_RIGHTUP, 4500},   {SDL_HAT_RIGHT, 9000}, {SDL_HAT_RIGHTDOWN, 13500},
    {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
};

// SDL's buttons and axes in the order of ZEB_PAD_*.
static const SDL_GameControllerButton joystick_padbuttons[ZEB_PADBUTTONS] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
static const SDL_GameControllerAxis joystick_padaxes[ZEB_PADAXES] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

// ---- module state ----

static int joystick_tried = 0;
static int joystick_started = 0;
static SDL_Joystick *joystick_open[ZEB_MAXJOYSTICKS];
static SDL_GameController *joystick_pad = nullptr;

// ---- internal functions ----

static unsigned int joystick_hatangle(Uint8 position)
{
    for (const s_hatangle &hat : joystick_hatangles)
        if (hat.position == position)
            return hat.angle;
    return JOYSTICK_NOHAT;
}

static int joystick_validnumber(int joy) { return joy >= 0 && joy < ZEB_MAXJOYSTICKS; }

// 1 once SDL's joystick subsystem runs; the start is tried once.
static int joystick_start()
{
    if (joystick_tried)
        return joystick_started;
    joystick_tried = 1;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    joystick_started = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    if (!joystick_started)
        _dbg_printf("joysticks not available: %s\n", SDL_GetError());
    return joystick_started;
}

// The opened joystick of number joy with its state brought up to date; null when there is none.
static SDL_Joystick *joystick_get(int joy)
{
    if (!joystick_validnumber(joy) || !joystick_start())
        return nullptr;
    SDL_JoystickUpdate();
    SDL_Joystick *js = joystick_open[joy];
    if (js && !SDL_JoystickGetAttached(js)) {
        SDL_JoystickClose(js);
        js = nullptr;
    }
    if (!js && joy < SDL_NumJoysticks())
        js = SDL_JoystickOpen(joy);
    joystick_open[joy] = js;
    return js;
}

static void joystick_readsdl(SDL_Joystick *js, s_joystate *state)
{
    // SDL's -32768 ... 32767 moved to 0 ... 65535; missing axes stay centred.
    int numaxes = SDL_JoystickNumAxes(js);
    for (int i = 0; i < 4; i++)
        state->axes[i] = i < numaxes ? SDL_JoystickGetAxis(js, i) + 32768 : JOYSTICK_CENTRE;
    int numbuttons = SDL_JoystickNumButtons(js);
    state->buttons = 0;
    for (int i = 0; i < numbuttons && i < JOYSTICK_MAXBUTTONS; i++)
        if (SDL_JoystickGetButton(js, i))
            state->buttons |= 1u << i;
    state->hat = SDL_JoystickNumHats(js) > 0 ? joystick_hatangle(SDL_JoystickGetHat(js, 0)) : JOYSTICK_NOHAT;
}

static const char *joystick_padname(SDL_GameController *pad)
{
    const char *name = SDL_GameControllerName(pad);
    return name ? name : "unnamed";
}

// The gamepad brought up to date: the one already open while it stays attached, else the first connected
// game controller, opened; null when there is none.
static SDL_GameController *joystick_getpad()
{
    if (!joystick_start())
        return nullptr;
    SDL_GameControllerUpdate();
    if (joystick_pad && SDL_GameControllerGetAttached(joystick_pad))
        return joystick_pad;
    if (joystick_pad) {
        _dbg_beginline();
        _dbg_printf("gamepad disconnected: %s\n", joystick_padname(joystick_pad));
        SDL_GameControllerClose(joystick_pad);
    }
    joystick_pad = nullptr;
    for (int i = 0; i < SDL_NumJoysticks() && !joystick_pad; i++)
        if (SDL_IsGameController(i))
            joystick_pad = SDL_GameControllerOpen(i);
    if (joystick_pad) {
        _dbg_beginline();
        _dbg_printf("gamepad connected: %s\n", joystick_padname(joystick_pad));
    }
    return joystick_pad;
}

// ---- public functions ----

int driver_numjoysticks() { return joystick_start() ? SDL_NumJoysticks() : 0; }

int driver_joystickpresent(int joy) { return joystick_get(joy) != nullptr; }

int driver_joystickbuttons(int joy)
{
    SDL_Joystick *js = joystick_get(joy);
    return js ? SDL_JoystickNumButtons(js) : -1;
}

int driver_joystickstate(int joy, s_joystate *state)
{
    SDL_Joystick *js = joystick_get(joy);
    if (!js)
        return 0;
    joystick_readsdl(js, state);
    return 1;
}

int driver_padstate(s_padstate *state)
{
    SDL_GameController *pad = joystick_getpad();
    if (!pad)
        return 0;
    // SDL's -32768 ... 32767, and 0 ... 32767 of the triggers, moved up by 32768 as the joystick axes are.
    for (int i = 0; i < ZEB_PADAXES; i++)
        state->axes[i] = SDL_GameControllerGetAxis(pad, joystick_padaxes[i]) + 32768;
    state->buttons = 0;
    for (int i = 0; i < ZEB_PADBUTTONS; i++)
        if (SDL_GameControllerGetButton(pad, joystick_padbuttons[i]))
            state->buttons |= 1u << i;
    return 1;
}
