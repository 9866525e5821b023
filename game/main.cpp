// main: the game's start-up and frame loop. Runs on the game thread.
#include "game.h"

void coremain()
{
    corefile_mountimage("res", 2);
}
