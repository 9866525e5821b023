// screenmode: the game's window mode from gameoptions and the F11 / Alt+Enter switch (screenmode.h). The
// switch changes only the window; the picture is drawn at 1920 x 1200 as always and the present fits it to
// whatever size the window has. Game thread only.
#include "screenmode.h"

#include "game.h"
#include "options.h"
#include "zeb.h"

// ---- module state ----

static int screen_fullscreen = 1;
static int screen_switchheld = 0; // the switch keys were down at the last look

// ---- internal functions ----

static void screen_apply()
{
    if (screen_fullscreen)
        ZEB_SetWindowMode(horizontal, vertical, 1);
    else
        ZEB_SetWindowMode(gameoptions.width, gameoptions.height, 0);
}

// ---- public functions ----

void StartVideo()
{
    screen_fullscreen = !gameoptions.window;
    if (screen_fullscreen)
        ZEB_InitVideo(horizontal, vertical, 1);
    else
        ZEB_InitVideo(gameoptions.width, gameoptions.height, 0);
    ZEB_SetKeepAspect(gameoptions.keepaspect);
}

void HandleScreenKeys()
{
    int held = ZEB_keys[ZEB_VK_F11] || (ZEB_keys[ZEB_VK_MENU] && ZEB_keys[ZEB_VK_RETURN]);
    if (held && !screen_switchheld) {
        screen_fullscreen = !screen_fullscreen;
        screen_apply();
    }
    screen_switchheld = held;
}
