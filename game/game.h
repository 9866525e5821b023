// game: the frame loop's globals and steps (main.cpp). Each part of the game
// has its own header.
#pragma once

#include "coresound.h"

extern int horizontal, vertical; // desktop size in pixels
void GetDesktopResolution(int &horizontal, int &vertical);
extern s_sound kaztheme; // the title music, looping from start-up to the end
// The sound of start-up, from the mounted resource root: the sound system at 44100 Hz, 16 bits, stereo, at
// master volume (0 ... 256), the theme playing in a loop, and the effects loaded.
void StartSound(int volume);
extern int gameactive;   // 1 while a game is played; the pause menu's exit page clears it
extern int gamesaved;    // 1 after a save that worked since the last game frame
extern int key, keytrig; // keys held and newly pressed, as last read by the pause, wreck and water screens
// One game frame without the tick wait: background, enemies, story, car, time display, present.
void GameFrame();
// One step of the wreck / water screen after its keys are read: ENTER clears the screen's flag; the car
// goes back to the hospital, standing (the wreck screen also repairs it to 100).
void WreckStep(int pressed);
void WaterStep(int pressed);
