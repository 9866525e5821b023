// kazpi: the program entry of the game. It finds the resources before any window opens (status 2 when there
// are none); then the platform's shell makes the window and runs coremain on the game thread.
#include "driver.h"
#include "game.h"
#include "gamepaths.h"

int main()
{
    if (!gamepaths_init())
        return 2;
    return driver_runshell(coremain);
}
