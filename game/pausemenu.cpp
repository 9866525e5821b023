// pausemenu: the in-game menu. Depends on the city assets (citymap), the car, the story's mission tables
// and the saved game. Runs one pass per refresh tick while pauze is 1; game thread only.
#include "pausemenu.h"

#include "c_player.h"
#include "citymap.h"
#include "effects.h"
#include "game.h"
#include "gamemath.h"
#include "menurow.h"
#include "savegame.h"
#include "storyline.h"
#include "zeb.h"

// ---- constants ----

struct s_pauseentry {
    int x; // left edge of the entry and of its underline
    const char *text;
    const char *underline;
};

static const s_pauseentry pause_row[PAUSE_ROWENTRIES] = {
    {200, "MAP", "-----"},
    {400, "MISSION INFORMATION", "--------------------------"},
    {1100, "SAVE GAME", "------------"},
    {1500, "EXIT", "-----"},
};

// ---- module state ----

int pauzestate = 1;
int savefailed = 0;

// ---- internal functions ----

// ENTER in the row: opens page, moves the focus into it; the save and exit pages restart the guard.
static void pause_openpage(int page, void *)
{
    pauzestate = page;
    if (page >= 3)
        delay = 0;
    pauzeselect = 5;
    PlayEffect(EFFECT_MENUCONFIRM);
}

// RIGHT and LEFT walk the row; every entry opens its page.
static const s_menuentry pause_keys[PAUSE_ROWENTRIES] = {
    {0, ZEB_KEY_RIGHT, 0, pause_openpage},
    {ZEB_KEY_LEFT, ZEB_KEY_RIGHT, 1, pause_openpage},
    {ZEB_KEY_LEFT, ZEB_KEY_RIGHT, 1, pause_openpage},
    {ZEB_KEY_LEFT, 0, 0, pause_openpage},
};

static void pause_drawmap()
{
    ZEB_DrawBitmap(240, 340, bmp_minimap);
    ZEB_DrawSprite(TruncToInt(player.x / 10 + 235), TruncToInt(player.y / 10 + 335), spr_dotR);
    ZEB_DrawSprite(missionx[currentmission] / 10 + 235, missiony[currentmission] / 10 + 335, spr_dotG);
    ZEB_DrawSprite(280, 280, spr_dotR);
    ZEB_DrawText(300, 275, gamefont, "player");
    ZEB_DrawSprite(280, 300, spr_dotG);
    ZEB_DrawText(300, 295, gamefont, "mission");
    ZEB_DrawCenteredText(290, gamefont, "HERE YOU CAN SEE THE MAP!");
}

// The prompt, and below it the answer of the save made on this opening of the menu, if any.
static void pause_drawsavepage()
{
    ZEB_DrawCenteredText(290, gamefont, "PRES ENTER TO SAVE YOUR GAME");
    if (gamesaved)
        ZEB_DrawCenteredText(340, gamefont, "YOUR GAME IS SAVED!");
    if (!savefailed)
        return;
    ZEB_DrawCenteredText(340, gamefont, "YOUR GAME IS NOT SAVED!");
    ZEB_DrawCenteredText(390, gamefont, "%s", LastSaveFailure());
}

static void pause_drawpage()
{
    switch (pauzestate) {
    case 1: pause_drawmap(); break;
    case 2:
        ZEB_DrawCenteredText(290, gamefont, "HERE YOU CAN READ THE MISSION INFORMATION!");
        ZEB_DrawCenteredText(500, gamefont, "%s", mission_text[currentmission]);
        break;
    case 3: pause_drawsavepage(); break;
    case 4:
        ZEB_DrawCenteredText(290, gamefont, gamesaved ? "YOUR GAME IS SAVED!" : "YOUR GAME IS NOT SAVED!");
        ZEB_DrawCenteredText(340, gamefont, "ARE YOU SURE YOU WANT TO EXIT?");
        break;
    }
}

static void pause_drawrow(int underlines)
{
    for (int i = 0; i < PAUSE_ROWENTRIES; i++) {
        ZEB_DrawText(pause_row[i].x, 50, menufont, "%s", pause_row[i].text);
        if (underlines & (1 << i))
            ZEB_DrawText(pause_row[i].x, 80, menufont, "%s", pause_row[i].underline);
    }
}

// ---- public functions ----

int PauseSelect(int pressed)
{
    int inrow = pauzeselect >= 1 && pauzeselect <= PAUSE_ROWENTRIES;
    int underlines = MenuRowPass(pause_keys, PAUSE_ROWENTRIES, pressed, nullptr);
    if (inrow && (pressed & ZEB_KEY_ESC))
        pauze = 0;
    return underlines;
}

void PausePage(int pressed)
{
    // A save that fails keeps the old file and reports the game as not saved.
    if (pauzestate == 3 && MenuGuard() && (pressed & ZEB_KEY_ENTER)) {
        gamesaved = SetSettings();
        savefailed = !gamesaved;
        PlayEffect(EFFECT_MENUCONFIRM);
    }
    if (pauzestate == 4 && MenuGuard() && (pressed & ZEB_KEY_ENTER)) {
        gameactive = 0;
        pauze = 0;
        PlayEffect(EFFECT_MENUCONFIRM);
    }
    if (pressed & ZEB_KEY_ESC)
        pauzeselect = pauzestate;
}

void PauseMenu()
{
    ZEB_WaitRefresh();
    ZEB_GetKeys(&key, &keytrig);
    ZEB_DrawBitmap(0, 0, bmp_reset);
    pause_drawrow(PauseSelect(keytrig));
    PausePage(keytrig);
    pause_drawpage();
    ZEB_SwapBuffers();
}
