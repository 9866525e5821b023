// Shared set-up of the driving, shooting, story and saved-game tests: a fresh game and held keys.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Start of a run and a new game: the game state as at program start (ResetGameState: bullets idle, shot
// delay 0, story at mission 0 with the building whole, flags cleared), then NewGame, no key held.
void PlayResetWorld();
// Runs one step of the car with the keys of mask (ZEB_KEY_* bits) held.
void PlayStep(int mask);
// Holds the keys of mask for whatever reads the keys next (a whole game frame, say).
void PlayHold(int mask);
// The game's 1920 x 1200 render target on the window, made once: later calls, and calls once a target is
// current, change nothing.
void PlayOpenTarget();
// One game frame, GameFrame itself, with the keys of mask held, drawn into the target of PlayOpenTarget.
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
