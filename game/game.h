// game: the game's shared globals and functions.
#pragma once

#include "zeb.h"

void coremain();  // the game thread: start-up, title screen, frame loop

extern s_sound kaztheme;  // the title music, looping from start-up to the end
