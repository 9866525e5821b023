// kazpi: the program entry of the game. It takes the recording options, finds the resources and prepares a
// recording or a playback before any window opens (status 2 when one of them fails); then the platform's
// shell makes the window and runs coremain on the game thread.
#include "driver.h"
#include "game.h"
#include "gamepaths.h"
#include "replaymode.h"

int main(int argc, char **argv)
{
    if (!ReplayOptions(&argc, argv))
        return 2;
    if (!gamepaths_init() || !ReplayPrepare())
        return 2;
    return driver_runshell(coremain);
}
