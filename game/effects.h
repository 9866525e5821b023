// effects: the game's sound effects beside the theme. One sound record per effect, loaded once at start-up
// from res/sound/ and started at the game's events; starting an effect that still plays starts it again
// from the beginning, so no effect is ever heard twice at once. Reads no game state and changes none.
// Game thread only.
#pragma once

#include "coresound.h"

enum {
    EFFECT_SHOT,         // the player's car fires
    EFFECT_HIT,          // a bullet hits the target building
    EFFECT_HALFCOLLAPSE, // the building's hit points reach 50
    EFFECT_COLLAPSE,     // the building is destroyed
    EFFECT_ENEMYWRECK,   // an enemy car is rammed or shot
    EFFECT_SCRAPE,       // the car pushes against a wall or the building
    EFFECT_CRASH,        // the player's car is wrecked
    EFFECT_SPLASH,       // the car drives into water
    EFFECT_MISSION,      // a mission is completed
    EFFECT_MENUMOVE,     // a menu's selection moves
    EFFECT_MENUCONFIRM,  // ENTER takes a menu entry
    EFFECT_COUNT
};

extern s_sound effect_sound[EFFECT_COUNT];
extern const char *const effect_file[EFFECT_COUNT]; // names in the resource root

// Loads every effect with Soundsystem_LoadSound; a file that does not load leaves its effect silent.
void LoadEffects();
// Forgets the last scrape, as at program start: the next scrape plays at once.
void ResetEffects();
// Starts the effect from the beginning, once, without looping.
void PlayEffect(int effect);
// A bullet's hit on the building, with hitpoints as the hit left them: the hit, and the half collapse in
// the hit that takes them from above 50 to 50 or below.
void PlayBuildingHit(int hitpoints);
// The scrape in game frame `frame`, unless one started fewer frames ago than the scrape lasts (15 ms per
// frame), so pushing against a wall plays it back to back and never stacks.
void PlayScrape(int frame);
