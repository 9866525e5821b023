// storyline: the chapter of three missions (go to Barlo, drive him to Mordo, destroy the motel), its
// halos, figures, portraits, building pictures and dialog bar. Game thread only.
#pragma once

extern int level;          // 1 while the chapter runs, 0 after it
extern int currentmission; // index into the mission tables, 0..2
extern int missionstate;   // state of the story machine, 0..2
extern int l1bdes;         // 1 once the target building is destroyed
extern int Bhit;           // hit points of the target building, 100 at start; each bullet hit takes 2

// World pixel positions of the mission places (the building's reference point for mission 2).
extern const int missionx[3];
extern const int missiony[3];
extern const char *const mission_text[3];
extern const char *const missioncomplete_text[2];

// Draws this frame's story graphics and advances the story; transitions take effect in the same frame.
void HandleStoryLine();
