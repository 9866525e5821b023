// kazpi: the program entry of the game. It takes the recording options, reads the other options and the
// settings file, answers --help and --version without a window (status 0) and stops at a bad option (status
// 2); then it finds the resources and prepares a recording or a playback before any window opens (status 2
// when one of them fails), and the platform's shell makes the window and runs the game on the game thread
// with the start-up choices of the options and the file places.
#include <cstdio>

#include "driver.h"
#include "gamepass.h"
#include "gamepaths.h"
#include "options.h"
#include "replaymode.h"
#include "zeb.h"

// ---- module state ----

static s_gamestartup kazpi_startup = GAMESTARTUP_DEFAULTS; // set before the shell starts the game thread

// ---- internal functions ----

// The renderer the options or the settings file name, with where it was named.
static void kazpi_renderer(int onthecommandline)
{
    if (gameoptions.video == OPTIONS_VIDEOAUTO)
        return;
    const char *name = gameoptions.video == OPTIONS_VIDEOSOFT ? "soft" : "gl";
    char source[64];
    snprintf(source, sizeof source, onthecommandline ? "--video=%s" : "video = %s in the settings file",
             name);
    ZEB_SetRenderer(name, source);
}

// 1 to play with gameoptions set from the settings file and the options, which win; else *status is the
// program's exit status.
static int kazpi_options(int argc, const char *const *argv, int *status)
{
    s_options asked;
    options_defaults(&asked);
    char error[512];
    if (!options_parseargs(argc, argv, &asked, error, sizeof error)) {
        printf("%s\n", error);
        *status = 2;
        return 0;
    }
    if (asked.help || asked.version) {
        if (asked.help)
            options_printusage(stdout);
        else
            options_printversion(stdout);
        *status = 0;
        return 0;
    }
    options_defaults(&gameoptions);
    char path[1024];
    if (options_configpath(path, sizeof path))
        options_loadconfig(path, &gameoptions);
    options_parseargs(argc, argv, &gameoptions, error, sizeof error);
    kazpi_renderer(asked.video != OPTIONS_VIDEOAUTO);
    return 1;
}

// The game thread: start-up, then the game's passes until the game ends the process; a played-back
// recording that runs out returns, leaving the end to the shell, as a closed window does.
static void kazpi_gamemain()
{
    GameStartup(&kazpi_startup);
    while (ReplayGoesOn() && GamePass()) {
    }
    ReplayStop();
    if (GameScreen() != SCREEN_DONE)
        return;
    ZEB_Exit(1);
}

// ---- public functions ----

int main(int argc, char **argv)
{
    int status = 0;
    if (!ReplayOptions(&argc, argv))
        return 2;
    if (!kazpi_options(argc, argv, &status))
        return status;
    if (!gamepaths_init() || !ReplayPrepare())
        return 2;
    options_startup(&gameoptions, &kazpi_startup);
    gamepaths_startup(&kazpi_startup);
    return driver_runshell(kazpi_gamemain);
}
