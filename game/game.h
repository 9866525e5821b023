// game: the game's shared globals and functions.
#pragma once

#include "zeb.h"

#include "c_bullet.h"
#include "c_enemy.h"
#include "c_player.h"
#include "citymap.h"
#include "savegame.h"
#include "storyline.h"

void coremain();  // the game thread: start-up, title screen, frame loop

extern int horizontal, vertical;  // desktop size in pixels
void GetDesktopResolution(int &horizontal, int &vertical);
extern s_sound kaztheme;  // the title music, looping from start-up to the end
