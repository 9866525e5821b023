// storyline: the chapter of three missions (go to Barlo, drive him to Mordo, destroy the motel), its
// halos, figures, portraits, building pictures and dialog bar. Game thread only.
#pragma once

extern int level;           // 1 while the chapter runs, 0 after it
extern int currentmission;  // index into the mission tables, 0..2
extern int missionstate;    // state of the story machine, 0..2
extern int l1bdes;          // 1 once the target building is destroyed
extern int Bhit;            // hit points of the target building, 100 at start; each bullet hit takes 2

// World pixel positions of the mission places (the building's reference point for mission 2).
extern const int missionx[3];
extern const int missiony[3];
extern const char *const mission_text[3];
extern const char *const missioncomplete_text[2];

struct s_bitmap;
struct s_sprite;
struct s_font;

// The drawing calls the story makes, by default the engine's sprite, bitmap and text calls. Tests put
// recorders here to see what a frame draws.
struct s_storydraw {
    void (*sprite)(int x, int y, const s_sprite *sprite);
    void (*scaledsprite)(int x, int y, int w, int h, const s_sprite *sprite);
    void (*scaledbitmap)(int x, int y, int w, int h, const s_bitmap *bitmap);
    void (*text)(int x, int y, const s_font *font, const char *text);
};
extern s_storydraw storydraw;

// Draws this frame's story graphics and advances the story; transitions take effect in the same frame.
void HandleStoryLine();
