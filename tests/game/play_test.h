// Shared set-up of the driving, shooting, story and saved-game tests: a fresh game and held keys.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Start of a run and a new game: NewGame, bullets idle, shot delay 0, story at mission 0 with the building
// whole, flags cleared, no key held.
void PlayResetWorld();
// Runs one step of the car with the keys of mask (ZEB_KEY_* bits) held.
void PlayStep(int mask);
// Holds the keys of mask for whatever reads the keys next (a whole game frame, say).
void PlayHold(int mask);
// One game frame, GameFrame itself, with the keys of mask held; the first one makes the render target it
// draws into when there is none.
void PlayFrame(int mask);

// One drawing call as a recorder saw it: the picture's name, its place, its size (-1 for its own size),
// the rotation of rotated sprites and the text of text calls.
struct Drawn {
    std::string what;
    int x, y, w, h;
    std::string text;
    int angle;
};
bool operator==(const Drawn &a, const Drawn &b);
std::ostream &operator<<(std::ostream &os, const Drawn &d);

extern std::vector<Drawn> drawn; // the calls since PlayRecordDrawing, in order

// Sends the game's drawing calls to the recorder (cleared), or back to the engine.
void PlayRecordDrawing();
void PlayEngineDrawing();
