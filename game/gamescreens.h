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
// Logo slide, then the menu until a game is started (NewGame) or loaded (LoadSettings); releases all
// graphics before it returns. EXIT GAME ends the process with status 1.
void TitleScreen();
// Shows the play time (frames) until ENTER is newly pressed, then ends the process with status 1.
void WinScreen(int playtime, int);
