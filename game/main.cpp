// main: the game's start-up and frame loop. Runs on the game thread.
#include "game.h"

s_sound kaztheme;

void coremain()
{
    corefile_mountimage("res", 2);
    Soundsystem_Init(44100, 16, 2);
    Soundsystem_SetMasterVolume(256);
    Soundsystem_LoadSound("kaztheme.wav", &kaztheme);
    Soundsystem_PlaySound(&kaztheme, 1);
}
