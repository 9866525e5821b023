// pacing: a page of the web driver's tick wait and swap without the game's drawing, for the benchmarks: at
// the game's refresh rate it clears the canvas to a colour that moves on each pass and swaps, so
// window.kazpi's passes and frames show the driver's own pacing against the display's frames.
#include <GLES3/gl3.h>

#include "driver.h"
#include "driver_local.h"
#include "zeb_frame.h"

static void pacing_main()
{
    void *context = driver_createglcontext();
    if (!context || !driver_makecurrent(context))
        return;
    ZEB_SetRefreshRate(60);
    for (int pass = 0;; pass++) {
        ZEB_WaitRefresh();
        glClearColor((float)(pass % 60) / 60.0f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        driver_swapwindow();
    }
}

int main() { return driver_runshell(pacing_main); }
