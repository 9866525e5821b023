// main: the game's start-up and frame loop. Runs on the game thread.
#include "game.h"

int horizontal = 0;
int vertical = 0;

void GetDesktopResolution(int &horizontal, int &vertical) { sdl_getdesktopsize(&horizontal, &vertical); }

s_sound kaztheme;

void coremain()
{
    GetDesktopResolution(horizontal, vertical);
    corefile_mountimage("res", 2);
    ZEB_InitVideo(horizontal, vertical, 1);
    ZEB_SetTitle("ZEB - KAZ PI");
    ZEB_SetFramebuffer(ZEB_InitFramebuffer(1920, 1200));
    Soundsystem_Init(44100, 16, 2);
    Soundsystem_SetMasterVolume(256);
    Soundsystem_LoadSound("kaztheme.wav", &kaztheme);
    Soundsystem_PlaySound(&kaztheme, 1);
}
