// menurow: the row of entries the title menu and the pause menu walk: the focus, the ten-pass guard and one
// pass over a table of entries. Game thread only.
#pragma once

extern int pauzeselect; // entry with the underline and the focus, 1..4; 5 = the focus is in the page
extern int delay;       // passes since the last guarded move, counted up to 10; shared by both menus

// One entry of a row. A move to the entry before or after plays the move effect; the move to the entry
// after also restarts the guard.
struct s_menuentry {
    int prevkey; // key bit that moves the focus to the entry before; 0 for none
    int nextkey; // key bit that moves the focus to the entry after; 0 for none
    int guarded; // 1: the move to the entry after waits for the guard, which counts while the entry has focus
    void (*enter)(int entry, void *menu); // ENTER on the entry
};

// The ten-pass guard: counts delay up to 10; 1 once it has passed 9.
int MenuGuard();
// One pass over entries 1 ... count in order, each against the pauzeselect left by the entries before it:
// its underline, the move back, the move on, then ENTER with menu. Returns the underlines (entry n: bit
// n - 1).
int MenuRowPass(const s_menuentry *entries, int count, int pressed, void *menu);
