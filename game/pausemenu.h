// pausemenu: the in-game menu opened with ESC. A row of four entries (MAP, MISSION INFORMATION, SAVE GAME,
// EXIT) and one page below it; two state variables (pauzestate, and pauzeselect of menurow.h) and a fixed
// sequence of tests per pass. Game thread only.
#pragma once

extern int pauzestate; // page shown: 1 map, 2 mission information, 3 save, 4 exit; kept between openings
extern int savefailed; // 1 after a save that failed since the last game frame; the save page says why

enum { PAUSE_ROWENTRIES = 4 }; // entries of the menu row

// The selection step for the newly pressed keys: the row's four cases in order 1..4, each against the
// pauzeselect left by the cases before it. Returns the underlines to draw (entry n: bit n - 1); ESC in the
// row clears pauze.
int PauseSelect(int pressed);
// The page step's key handling for the page pauzestate shows. ENTER after the ten-pass guard: the save
// page writes "savedata.dat", sets gamesaved to SetSettings' result and savefailed to its opposite; the exit
// page clears gameactive and pauze.
void PausePage(int pressed);
// One pass of the pause menu: wait, keys, backdrop, row, selection, page, present.
void PauseMenu();
