// autoplay: the autopilot's plan. A play is a list of steps (the title's choice, drives, the shooting, the
// pause menu's save and exit pages, the end screen); each pass the current step turns the game's state
// (the active screen, the menus' selection and guards, the car, the story) into the held key mask, and the
// plan moves on once a step's aim shows in the state. Keys are pressed on one pass and released on the
// next, so each press is seen as new. Game thread only.
#pragma once

#include "autodrive.h"

enum e_autostep {
    AUTO_NEWGAME,  // the title's START NEW GAME
    AUTO_LOADGAME, // the title's LOAD GAME
    AUTO_MISSION1, // drive to the first mission's tile and stop there
    AUTO_MISSION2, // drive to the second mission's tile and stop there
    AUTO_SHOOT,    // drive to a shooting place, face the building and shoot until it falls
    AUTO_SAVE,     // pause, SAVE GAME's page, save; stays in the menu
    AUTO_EXIT,     // the pause menu's EXIT page, confirmed: the end screen
    AUTO_END,      // ENTER on the end screen
    AUTO_DONE
};

struct s_autoplay {
    const int *steps; // ending with AUTO_DONE
    int step;         // index of the current step
    int last;         // the mask of the last pass
    int driving;      // 1 while drive holds the current step's route
    s_drive drive;
};

// Starts the plan steps (ending with AUTO_DONE) at its first step.
void AutoStart(s_autoplay *a, const int *steps);
// The held mask for the next pass, screen being GameScreen(); AUTO_DONE in a->steps[a->step] once the plan
// is through. -1 when a step cannot be carried out (no route), after one line on stderr.
int AutoMask(s_autoplay *a, int screen);
