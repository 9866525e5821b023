// gamescreens: the title screen with its settings page, and the end screen. Game thread only.
#pragma once

// What a title-menu pass asks its caller to do.
enum { TITLE_STAY, TITLE_NEWGAME, TITLE_LOADGAME, TITLE_EXIT };

// Underline bits of a title-menu pass: entry n sets bit n - 1; the settings cursor under HD or SD.
enum { TITLE_UNDERLINE_HD = 0x10, TITLE_UNDERLINE_SD = 0x20 };

// The state of one run of the title menu.
struct s_titlemenu {
    int settings;   // 1 while the settings page is open
    int cursor;     // settings cursor: 1 HD, 2 SD
    int underlines; // what the last pass underlines
    int action;     // TITLE_STAY, or what the last pass chose
};

// The menu's key handling for one pass with the newly pressed keys: the entry blocks 1..4, each against
// the pauzeselect left by the blocks before it, then the settings page when it is open. Sets bgsettings,
// pauzeselect and delay; starting or loading a game is left to the caller (menu->action).
void TitleMenuPass(s_titlemenu *menu, int pressed);

void SplashScreen(); // draws nothing

// The title screen's parts, one pass each, for the game's pass (gamepass.h): TitleStart loads the screen's
// pictures and fonts, sets bgsettings to 1 and rewinds the logo and the menu; TitleIntroPass is one pass
// of the logo slide, 1 once it is over (ENTER or the slide's end); TitleMenuScreenPass is one pass of the
// menu, returning its action (TITLE_STAY until a choice; nothing is drawn in the pass that chooses
// TITLE_EXIT); TitleEnd starts the chosen game (NewGame or LoadSettings) and releases all graphics.
void TitleStart();
int TitleIntroPass();
int TitleMenuScreenPass();
void TitleEnd(int action);
// LOAD GAME's notice when it started a new game instead ("NO SAVED GAME: A NEW GAME STARTS", ...), or null:
// set by TitleEnd, it stands over the city for the first 200 game frames. DrawLoadNotice draws it in a
// frame and counts it down.
const char *LoadNotice();
void DrawLoadNotice();
// Logo slide, then the menu until a game is started (NewGame) or loaded (LoadSettings); releases all
// graphics before it returns. EXIT GAME ends the process with status 1.
void TitleScreen();
// Shows the play time (frames) until ENTER is newly pressed, then ends the process with status 1.
void WinScreen(int playtime, int);
// The end screen's parts: WinStart loads its pictures and fonts and keeps the play time's text; WinPass is
// one pass, 1 when ENTER is newly pressed.
void WinStart(int playtime);
int WinPass();
