// startcheck: what the game cannot start without. A picture, font or sound of start-up that did not load
// ends the program with one line naming it and why, and exit status 1. Game thread only.
#pragma once

#include "zeb.h"

// Ends the program when a picture or font the game loaded since the last call did not load.
void NeedPictures();
// Ends the program when the sound file name did not load into s.
void NeedSound(const s_sound *s, const char *name);
// A new width x height render target; without one the program ends.
int NeedRenderTarget(int width, int height);
