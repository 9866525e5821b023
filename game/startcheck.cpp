// startcheck: the checks after the start-up loads. The engine's loaders print their own lines and go on;
// these end the program through error() when what the game needs is missing. Game thread only.
#include "startcheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "coredebug.h"

// ---- module state ----

static int startcheck_failures = 0; // the engine's count of failed pictures at the last check

// ---- internal functions ----

[[noreturn]] static void startcheck_fatal(const char *what, const char *name, const char *why)
{
    char line[512];
    snprintf(line, sizeof line, "%s %s not loaded: %s", what, name, why);
    _dbg_beginline();
    error(line);
}

// ---- public functions ----

void NeedPictures()
{
    const char *name = nullptr, *why = nullptr;
    int failures = ZEB_FirstPictureFailure(&name, &why);
    if (failures != startcheck_failures)
        startcheck_fatal("picture", name, why);
}

void NeedSound(const s_sound *s, const char *name)
{
    if (s->data && s->size > 0)
        return;
    // The loader has printed its own line; the open, tried again, tells a missing descriptor or file.
    s_corefile file = {};
    errno = 0;
    if (!corefile_open(name, &file, 0))
        startcheck_fatal("sound", name, errno ? strerror(errno) : "the file cannot be opened");
    corefile_close(&file);
    startcheck_fatal("sound", name, "out of memory, or not a WAV file the loader takes");
}

int NeedRenderTarget(int width, int height)
{
    int target = ZEB_InitFramebuffer(width, height);
    if (target < 0) {
        // At start-up the table has room: memory is what is missing.
        char line[128];
        snprintf(line, sizeof line, "the %d x %d render target cannot be made: out of memory", width, height);
        _dbg_beginline();
        error(line);
    }
    return target;
}
