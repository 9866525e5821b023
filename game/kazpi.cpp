// kazpi: the program entry of the game. It takes the recording options, reads the other options and the
// settings file, answers --help and --version without a window (status 0) and stops at a bad option (status
// 2); then it finds the resources and prepares a recording or a playback before any window opens (status 2
// when one of them fails), and the platform's shell makes the window and runs coremain on the game thread.
#include <cstdio>

#include "driver.h"
#include "game.h"
#include "gamepaths.h"
#include "options.h"
#include "replaymode.h"
#include "video.h"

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

int main(int argc, char **argv)
{
    int status = 0;
    if (!ReplayOptions(&argc, argv))
        return 2;
    if (!kazpi_options(argc, argv, &status))
        return status;
    if (!gamepaths_init() || !ReplayPrepare())
        return 2;
    return driver_runshell(coremain);
}
