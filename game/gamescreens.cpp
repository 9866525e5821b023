// gamescreens: the title screen (logo slide, menu, settings page) and the end screen. Each loads its own
// pictures and fonts; the title screen flushes them before the game loads its own. Game thread only.
#include "gamescreens.h"

#include "citymap.h"
#include "effects.h"
#include "hud.h"
#include "menurow.h"
#include "savegame.h"
#include "screenmode.h"
#include "startcheck.h"
#include "zeb.h"

// ---- constants ----

struct s_titleentry {
    const char *text;
    int y;
    const char *underline;
};

// Sizes the drawn table and the key table, whose rows must keep the same order: index i is entry i
// + 1. Entries take underline bits 0x01 to 0x08; a fifth would share TITLE_UNDERLINE_HD (0x10),
// and focus value 5 already belongs to the settings page.
enum { TITLE_ENTRIES = 4 };

static const s_titleentry screens_entries[TITLE_ENTRIES] = {
    {"START       NEW       GAME", 530, "---------------------"},
    {"LOAD       GAME", 610, "-------------"},
    {"GAME       SETTINGS", 690, "-------------------"},
    {"EXIT       GAME", 770, "-------------"},
};

static const int TITLE_ENTRYX = 1250;
static const int TITLE_LOGOANGLE = 0; // the logo slides in upright

static const char SCREENS_CREDIT[] = "A GAME ON THE ZEB ENGINE - DRIVE SAFELY!";

static const int SCREENS_NOTICEPASSES = 200; // how long LOAD GAME's notice stays over the city: 3 s

// What LOAD GAME says over the city when it starts a new game instead, by LastLoadOutcome.
static const char *const screens_loadnotices[] = {
    nullptr,
    "NO SAVED GAME: A NEW GAME STARTS",
    "THE SAVED GAME IS DAMAGED: A NEW GAME STARTS",
    "THE SAVED GAME CANNOT BE READ: A NEW GAME STARTS",
};

// ---- module state ----

// Records of the screens' pictures and fonts: the engine keeps their addresses until the next flush.
static s_font screens_menufont, screens_smallfont, screens_largefont;
static s_bitmap screens_title, screens_black, screens_finish;
static s_sprite screens_logo;

static int screens_counter = 0; // the logo's slide, 15 pixels per pass
static s_titlemenu screens_menustate = {0, 1, 0, TITLE_STAY};
static char screens_time[64]; // the end screen's play time
static const char *screens_notice = nullptr;
static int screens_noticepasses = 0; // game frames LOAD GAME's notice still shows

// ---- internal functions ----

static void screens_exit() { ZEB_Exit(1); }

// The screens' pictures are only drawn: their stores are kept only where the renderer draws from them.
static void screens_loadbitmap(const char *name, s_bitmap *bitmap)
{
    ZEB_LoadPicture(const_cast<char *>(name), bitmap);
}
static void screens_loadfont(const char *name, s_font *font) { ZEB_InitFont(const_cast<char *>(name), font); }

static void screens_newgame(int, void *menu)
{
    ((s_titlemenu *)menu)->action = TITLE_NEWGAME;
    pauzeselect = 1;
    PlayEffect(EFFECT_MENUCONFIRM);
}

static void screens_loadgame(int, void *menu)
{
    ((s_titlemenu *)menu)->action = TITLE_LOADGAME;
    pauzeselect = 1;
    PlayEffect(EFFECT_MENUCONFIRM);
}

// Opens the settings page, which takes the focus and restarts the guard.
static void screens_opensettings(int, void *menu)
{
    ((s_titlemenu *)menu)->settings = 1;
    // The page runs in this same pass with the same ENTER; delay at 0 makes the guard refuse it,
    // so opening the page does not also choose a background. No row entry has number 5, so the row
    // ignores keys while the page is open.
    delay = 0;
    pauzeselect = 5;
    PlayEffect(EFFECT_MENUCONFIRM);
}

static void screens_exitgame(int, void *menu) { ((s_titlemenu *)menu)->action = TITLE_EXIT; }

// DOWN and UP walk the entries; DOWN from the middle two waits for the guard.
static const s_menuentry screens_keys[TITLE_ENTRIES] = {
    {0, ZEB_KEY_DOWN, 0, screens_newgame},
    {ZEB_KEY_UP, ZEB_KEY_DOWN, 1, screens_loadgame},
    {ZEB_KEY_UP, ZEB_KEY_DOWN, 1, screens_opensettings},
    {ZEB_KEY_UP, 0, 0, screens_exitgame},
};

// The settings page's ENTER sets the background choice once the guard has passed.
static void screens_settingsenter(int choice, int pressed)
{
    // MenuGuard comes first because each call counts: tested after the key, it would count ENTER
    // presses instead of passes. From delay 0 ten calls are refused and the eleventh is let
    // through.
    if (MenuGuard() && (pressed & ZEB_KEY_ENTER)) {
        bgsettings = choice;
        PlayEffect(EFFECT_MENUCONFIRM);
    }
}

// Two separate tests, not an else: RIGHT under HD sets the cursor to 2, so the SD block runs in
// the same pass. Both underline bits are then set (0x30), and the guard counts twice, from 0 to 2.
static void screens_settings_pass(s_titlemenu *menu, int pressed)
{
    if (menu->cursor == 1) {
        menu->underlines |= TITLE_UNDERLINE_HD;
        if (pressed & ZEB_KEY_RIGHT) {
            menu->cursor = 2;
            delay = 0;
            PlayEffect(EFFECT_MENUMOVE);
        }
        screens_settingsenter(2, pressed);
    }
    if (menu->cursor == 2) {
        menu->underlines |= TITLE_UNDERLINE_SD;
        if (pressed & ZEB_KEY_LEFT) {
            menu->cursor = 1;
            PlayEffect(EFFECT_MENUMOVE);
        }
        screens_settingsenter(1, pressed);
    }
    if (pressed & ZEB_KEY_ESC) {
        // Gives the focus back to GAME SETTINGS, the entry that opened the page. The row was
        // walked before this, so it takes keys again from the next pass.
        pauzeselect = 3;
        menu->settings = 0;
    }
}

static void screens_drawcontrols()
{
    ZEB_DrawScaledBitmap(1400, 350, 200, 150, screens_black);
    ZEB_DrawText(1450, 370, screens_smallfont, "INGAME CONTROLS");
    ZEB_DrawText(1420, 410, screens_smallfont, "CTRL = Schooting");
    ZEB_DrawText(1420, 430, screens_smallfont, "ESC = menu");
    ZEB_DrawText(1420, 450, screens_smallfont, "ENTER = select menu item");
    ZEB_DrawText(1420, 470, screens_smallfont, "Right,Left,Up,Down = Driving");
}

static void screens_drawentries(int underlines)
{
    for (int i = 0; i < TITLE_ENTRIES; i++) {
        ZEB_DrawText(TITLE_ENTRYX, screens_entries[i].y, screens_largefont, "%s", screens_entries[i].text);
        // Two bits can be set in one pass: DOWN on entry 1 moves the focus to 2 and the walk
        // reaches entry 2 next, giving 1 | 2 = 3. Entry 2's guard, just restarted, stops the same
        // key from going on to 3.
        if (underlines & (1 << i))
            ZEB_DrawText(TITLE_ENTRYX, screens_entries[i].y + 30, screens_largefont, "%s",
                         screens_entries[i].underline);
    }
}

// The page as the title menu's pass left it; under the underlines, "IN USE" marks the choice in force and
// the keys' hints stand below, in the controls panel's font.
static void screens_drawsettings(int underlines)
{
    ZEB_DrawBitmap(0, 0, screens_black);
    ZEB_DrawCenteredText(290, screens_menufont, "SETTINGS");
    ZEB_DrawText(550, 400, screens_menufont, "RESOLUTION:");
    ZEB_DrawText(1000, 400, screens_menufont, "HD");
    ZEB_DrawText(1150, 400, screens_menufont, "SD");
    if (underlines & TITLE_UNDERLINE_HD)
        ZEB_DrawText(1000, 430, screens_menufont, "---");
    if (underlines & TITLE_UNDERLINE_SD)
        ZEB_DrawText(1150, 430, screens_menufont, "---");
    ZEB_DrawText(bgsettings == 2 ? 1000 : 1150, 470, screens_smallfont, "IN USE");
    ZEB_DrawText(550, 560, screens_smallfont, "Left,Right = choose");
    ZEB_DrawText(550, 580, screens_smallfont, "ENTER = use the underlined one");
    ZEB_DrawText(550, 600, screens_smallfont, "ESC = back");
}

// ---- public functions ----

void TitleMenuPass(s_titlemenu *menu, int pressed)
{
    menu->underlines = 0;
    // A choice lasts one pass, while settings and cursor carry over. The row's ENTER handlers
    // write action and settings through menu, so the tests below see what this pass chose.
    menu->action = TITLE_STAY;
    menu->underlines |= MenuRowPass(screens_keys, TITLE_ENTRIES, pressed, menu);
    if (menu->action == TITLE_EXIT)
        return;
    if (menu->settings)
        screens_settings_pass(menu, pressed);
}

void SplashScreen() {}

void TitleStart()
{
    screens_loadfont("menu_kaz.tga", &screens_menufont);
    screens_loadbitmap("title.tga", &screens_title);
    ZEB_LoadSprite(const_cast<char *>("logo.tga"), &screens_logo);
    screens_loadfont("font_heat.tga", &screens_smallfont);
    screens_loadfont("font_kaz.tga", &screens_largefont);
    screens_loadbitmap("black.tga", &screens_black);
    NeedPictures();
    bgsettings = 1;
    screens_counter = 0;
    screens_menustate = {0, 1, 0, TITLE_STAY};
    screens_noticepasses = 0;
}

int TitleIntroPass()
{
    int pressed = 0;
    ZEB_DrawBitmap(0, 0, screens_black);
    // Counted before drawing, so x runs from 15 - 1100 = -1085 to 1500 - 1100 = 400; without ENTER
    // the slide ends on pass 100, when the counter reaches 1500.
    screens_counter += 15;
    ZEB_WaitRefresh();
    ZEB_DrawRotatedSprite(screens_counter - 1100, 0, screens_logo, TITLE_LOGOANGLE);
    ZEB_SwapBuffers();
    ZEB_GetKeys(nullptr, &pressed);
    return (pressed & ZEB_KEY_ENTER) || screens_counter > 1499;
}

int TitleMenuScreenPass()
{
    s_titlemenu *menu = &screens_menustate;
    int pressed = 0;
    ZEB_WaitRefresh();
    ZEB_DrawBitmap(0, 0, screens_title);
    screens_drawcontrols();
    ZEB_GetKeys(nullptr, &pressed);
    TitleMenuPass(menu, pressed);
    // Leaves before ZEB_SwapBuffers, so the title and controls drawn above are not shown; a new or
    // loaded game still shows this last frame.
    if (menu->action == TITLE_EXIT)
        return TITLE_EXIT;
    screens_drawentries(menu->underlines);
    if (menu->settings)
        screens_drawsettings(menu->underlines);
    ZEB_SwapBuffers();
    return menu->action;
}

void TitleEnd(int action)
{
    screens_noticepasses = 0;
    if (action == TITLE_NEWGAME) {
        NewGame();
    } else {
        LoadSettings();
        screens_notice = screens_loadnotices[LastLoadOutcome()];
        screens_noticepasses = screens_notice ? SCREENS_NOTICEPASSES : 0;
    }
    ZEB_FlushGraphics();
}

const char *LoadNotice() { return screens_noticepasses > 0 ? screens_notice : nullptr; }

void DrawLoadNotice()
{
    if (screens_noticepasses <= 0)
        return;
    screens_noticepasses--;
    ZEB_DrawScaledBitmap(240, 270, 1440, 60, bmp_reset);
    ZEB_DrawCenteredText(290, gamefont, "%s", screens_notice);
}

void TitleScreen()
{
    TitleStart();
    while (!TitleIntroPass())
        HandleScreenKeys();
    int action;
    while ((action = TitleMenuScreenPass()) == TITLE_STAY)
        HandleScreenKeys();
    if (action == TITLE_EXIT)
        screens_exit();
    TitleEnd(action);
}

void WinStart(int playtime)
{
    // Formatted once and kept in a static buffer, since each WinPass draws it: 3725 frames give
    // "TIME: 01:02.05" (1 minute, 2 seconds, 5 frames).
    PlayTimeText(playtime, screens_time, sizeof screens_time);
    // The fonts and the black picture go into records the title screen also loads, so its graphics
    // must be flushed first; TitleEnd does that, and main_afterplay flushes again before it calls
    // WinStart.
    screens_loadbitmap("finish.tga", &screens_finish);
    screens_loadfont("font_heat.tga", &screens_smallfont);
    screens_loadbitmap("black.tga", &screens_black);
    screens_loadfont("menu_kaz.tga", &screens_menufont);
}

int WinPass()
{
    int pressed = 0;
    ZEB_WaitRefresh();
    ZEB_DrawBitmap(0, 0, screens_finish);
    ZEB_DrawScaledBitmap(240, 900, 1440, 200, screens_black);
    ZEB_DrawCenteredLines(920, 1020 - 920, screens_menufont, "THANK\nYOU\nFOR\nPLAYING!");
    ZEB_DrawCenteredText(1020, screens_smallfont, "%s", screens_time);
    ZEB_DrawCenteredText(1040, screens_smallfont, "%s", SCREENS_CREDIT);
    ZEB_SwapBuffers();
    // Read after the swap, so the screen is shown at least once even if ENTER comes in the first
    // pass.
    ZEB_GetKeys(nullptr, &pressed);
    return (pressed & ZEB_KEY_ENTER) != 0;
}

void WinScreen(int playtime, int)
{
    WinStart(playtime);
    while (!WinPass())
        HandleScreenKeys();
    screens_exit();
}
