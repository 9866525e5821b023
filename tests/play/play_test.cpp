/*
 * Drives the car without a keyboard by answering the game's key queries from a held-key mask.
 * PlayResetWorld installs that callback and sets the starting state, so it comes first; PlayStep
 * then swaps the mask and runs one step.
 */
#include "play_test.h"

#include <cstring>

static int play_heldmask;

// Answers for the virtual-key codes of the cursor keys, control and escape.
static int play_keydown(int vkey)
{
    switch (vkey) {
    case 38: return play_heldmask & ZEB_KEY_UP;
    case 40: return play_heldmask & ZEB_KEY_DOWN;
    case 37: return play_heldmask & ZEB_KEY_LEFT;
    case 39: return play_heldmask & ZEB_KEY_RIGHT;
    case 17: return play_heldmask & ZEB_KEY_CTRL;
    case 27: return play_heldmask & ZEB_KEY_ESC;
    default: return 0;
    }
}

void PlayResetWorld()
{
    ZEB_SetKeyStateSource(play_keydown);
    play_heldmask = 0;
    ZEB_GetKeys(nullptr, nullptr);
    // Cleared before NewGame, so that whatever NewGame stores in player survives.
    memset(&player, 0, sizeof(player));
    NewGame();
    level = 1;
    currentmission = 0;
    missionstate = 0;
    l1bdes = 0;
    Bhit = 100;
    pauze = 0;
    wallcrash = 0;
    watercrash = 0;
    scrollx = 0;
    scrolly = 0;
}

void PlayStep(int mask)
{
    play_heldmask = mask;
    player.Handle();
}
