// screenmode: the game's window mode from the program's start-up choices and the F11 / Alt+Enter switch
// (screenmode.h). The switch changes only the window; the picture is drawn at 1920 x 1200 as always and the
// present fits it to whatever size the window has. Game thread only.
#include "screenmode.h"

#include "game.h"
#include "zeb.h"

// ---- module state ----

static int screen_fullscreen = 1;
static int screen_switchheld = 0;                    // the switch keys were down at the last look
static int screen_width = 1280, screen_height = 800; // the window's client size

// ---- internal functions ----

static void screen_apply()
{
    if (screen_fullscreen)
        ZEB_SetWindowMode(horizontal, vertical, 1);
    else
        ZEB_SetWindowMode(screen_width, screen_height, 0);
}

// ---- public functions ----

void StartVideo(const s_gamestartup *startup)
{
    screen_fullscreen = !startup->window;
    screen_width = startup->width;
    screen_height = startup->height;
    if (screen_fullscreen)
        ZEB_InitVideo(horizontal, vertical, 1);
    else
        ZEB_InitVideo(screen_width, screen_height, 0);
    ZEB_SetKeepAspect(startup->keepaspect);
}

void HandleScreenKeys()
{
    int held = ZEB_keys[ZEB_VK_F11] || (ZEB_keys[ZEB_VK_MENU] && ZEB_keys[ZEB_VK_RETURN]);
    if ((held && !screen_switchheld) || ZEB_AltEnterStarted()) {
        screen_fullscreen = !screen_fullscreen;
        screen_apply();
    }
    screen_switchheld = held;
}
