// gamewindow: the start-up the programs that run the real game share: the platform's window, the generated
// res/ mounted as the resource root, the video in a 1920 x 1200 window and the game's 1920 x 1200 render
// target current. Needs a display and res/.
#pragma once

#include <cstdio>

#include "driver_local.h"
#include "zeb.h"

// 1 when the window and the video run and res/ is mounted; 0 with one line naming program otherwise.
inline int bench_opengamewindow(const char *program)
{
    if (!driver_openwindow())
        return 0;
    if (!corefile_mountimage(ZEB_SOURCE_DIR "/res", 2)) {
        fprintf(stderr, "%s: no res/ under %s (make res)\n", program, ZEB_SOURCE_DIR);
        return 0;
    }
    ZEB_InitVideo(1920, 1200, 0);
    ZEB_SetFramebuffer(ZEB_InitFramebuffer(1920, 1200));
    return 1;
}
