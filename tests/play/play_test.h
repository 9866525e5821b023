// Shared set-up of the driving, shooting, story and saved-game tests: a fresh game and held keys.
#pragma once

#include "game.h"

// Start of a run and a new game: NewGame, bullets idle, shot delay 0, story at mission 0 with the building
// whole, flags cleared, no key held.
void PlayResetWorld();
// Runs one step of the car with the keys of mask (ZEB_KEY_* bits) held.
void PlayStep(int mask);
