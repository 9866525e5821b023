// joystick_sdl: the SDL2 backend's joysticks, raw device state only; controllers.cpp maps it. SDL's joystick
// subsystem starts on the first query, with background events allowed so that joysticks count whatever
// window has the focus. Joystick numbers are SDL device indexes 0 ... 3; an opened joystick is kept per
// number and closed once unplugged. Game thread only.
#include <SDL.h>

#include "controllers_local.h"
#include "coredebug.h"
#include "driver.h"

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

// ---- module state ----

static int joystick_tried = 0;
static int joystick_started = 0;
static SDL_Joystick *joystick_open[ZEB_MAXJOYSTICKS];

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
    joystick_started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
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
