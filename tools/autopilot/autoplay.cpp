// autoplay: the steps of the autopilot's plan and the menu keys that carry them out.
#include "autoplay.h"

#include <cstdio>

#include "c_player.h"
#include "citymap.h"
#include "game.h"
#include "gamepass.h"
#include "menurow.h"
#include "pausemenu.h"
#include "storyline.h"

// ---- constants ----

static const int AUTO_GUARD = 9; // the menus take a guarded key once delay has passed this

// ---- internal functions ----

// key on this pass when it was up on the last one, so that it counts as newly pressed; else nothing.
static int auto_tap(const s_autoplay *a, int key) { return (a->last & key) ? 0 : key; }

// Keys on the title screens: the logo's ENTER, then the menu's entry (1 new game, 2 load) and its ENTER.
static int auto_title(const s_autoplay *a, int screen, int entry)
{
    if (screen != SCREEN_MENU)
        return auto_tap(a, ZEB_KEY_ENTER);
    if (pauzeselect < entry)
        return auto_tap(a, ZEB_KEY_DOWN);
    return auto_tap(a, ZEB_KEY_ENTER);
}

// Keys that open page (3 save, 4 exit) of the pause menu from wherever the menu is, and then confirm it.
static int auto_pausepage(const s_autoplay *a, int screen, int page)
{
    if (screen == SCREEN_PLAY)
        return auto_tap(a, ZEB_KEY_ESC);
    // On a page: ESC back to the row from another page; on this one, ENTER once its guard is open.
    if (pauzeselect == 5 && pauzestate != page)
        return auto_tap(a, ZEB_KEY_ESC);
    if (pauzeselect == 5)
        return delay > AUTO_GUARD ? auto_tap(a, ZEB_KEY_ENTER) : 0;
    if (pauzeselect > page)
        return auto_tap(a, ZEB_KEY_LEFT);
    if (pauzeselect == page)
        return auto_tap(a, ZEB_KEY_ENTER);
    // The moves right from entries 2 and 3 are guarded.
    if (pauzeselect >= 2 && delay <= AUTO_GUARD)
        return 0;
    return auto_tap(a, ZEB_KEY_RIGHT);
}

// Keys that bring the game back from the pause menu, or past a wreck or water screen; -1 when in play.
static int auto_backtoplay(const s_autoplay *a, int screen)
{
    if (screen == SCREEN_WRECK || screen == SCREEN_WATER)
        return auto_tap(a, ZEB_KEY_ENTER);
    if (screen != SCREEN_PAUSE)
        return -1;
    // ESC leaves a page for the row, and the row for the game.
    return auto_tap(a, ZEB_KEY_ESC);
}

static int auto_route(int step, s_route *route)
{
    if (step == AUTO_MISSION1)
        return RouteToTile(player.x, player.y, TILE_MISSION1, route);
    if (step == AUTO_MISSION2)
        return RouteToTile(player.x, player.y, TILE_MISSION2, route);
    return RouteToShot(player.x, player.y, route);
}

// Standing at the shooting place: turn to face the building, then fire whenever the gun is ready.
static int auto_fire(const s_autoplay *a)
{
    int turn = DriveTurnTo(&player, a->drive.route.aim);
    if (turn)
        return turn;
    return player.shotdelay == 0 ? auto_tap(a, ZEB_KEY_CTRL) : 0;
}

// A drive step: the route is found when the step starts and again after a wreck or water screen (the car
// is then at the hospital). 1 in *done once the step's aim is reached.
static int auto_drive(s_autoplay *a, int screen, int step, int *done)
{
    int back = auto_backtoplay(a, screen);
    if (back >= 0) {
        a->driving = 0;
        return back;
    }
    if (!a->driving) {
        s_route route;
        if (!auto_route(step, &route)) {
            fprintf(stderr, "autopilot: no route from (%.0f, %.0f)\n", player.x, player.y);
            return -1;
        }
        DriveStart(&a->drive, route);
        a->driving = 1;
    }
    if (!a->drive.arrived)
        return DriveMask(&a->drive, &player);
    if (step != AUTO_SHOOT) {
        *done = 1;
        return 0;
    }
    *done = Bhit <= 0;
    return *done ? 0 : auto_fire(a);
}

// The mask for the current step, and whether the state shows it done (then the next step decides).
static int auto_stepmask(s_autoplay *a, int screen, int *done)
{
    int step = a->steps[a->step];
    *done = 0;
    switch (step) {
    case AUTO_NEWGAME:
    case AUTO_LOADGAME:
        *done = screen == SCREEN_PLAY;
        return auto_title(a, screen, step == AUTO_NEWGAME ? 1 : 2);
    case AUTO_SAVE: *done = screen == SCREEN_PAUSE && gamesaved; return auto_pausepage(a, screen, 3);
    case AUTO_EXIT: *done = screen == SCREEN_END; return auto_pausepage(a, screen, 4);
    case AUTO_END: *done = screen == SCREEN_DONE; return auto_tap(a, ZEB_KEY_ENTER);
    case AUTO_DONE: return 0;
    default: return auto_drive(a, screen, step, done);
    }
}

// ---- public functions ----

void AutoStart(s_autoplay *a, const int *steps)
{
    a->steps = steps;
    a->step = 0;
    a->last = 0;
    a->driving = 0;
}

int AutoMask(s_autoplay *a, int screen)
{
    int done = 0;
    int mask = auto_stepmask(a, screen, &done);
    while (done && a->steps[a->step] != AUTO_DONE) {
        a->step++;
        a->driving = 0;
        mask = auto_stepmask(a, screen, &done);
    }
    if (mask >= 0)
        a->last = mask;
    return mask;
}
