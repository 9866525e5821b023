// game: the game's shared globals and functions.
#pragma once

#include "zeb.h"

void coremain();  // the game thread: start-up, title screen, frame loop

extern int horizontal, vertical;  // desktop size in pixels
void GetDesktopResolution(int &horizontal, int &vertical);
