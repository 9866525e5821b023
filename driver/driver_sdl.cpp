// driver_sdl: the application shell on SDL2, the SDL2 backend of driver_local.h's window, context, swap,
// clock and tick wait (a sleep, then the clock read until the tick).
// The main thread creates the window, starts the game thread and pumps events, sleeping 1 ms when idle; it
// carries out the window calls the game thread asks for (a user event plus a semaphore). The GL context is
// made on the main thread and made current on the game thread. Closing the window ends the process at once
// with status 0, saving nothing; SIGTERM, SIGINT, SIGHUP and SIGQUIT, taken by the pump, let a save in flight
// finish and end it with status 128 + the signal's number.
#include "driver_sdl.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "coredebug.h"
#include "corewrite.h"
#include "driver_local.h"
#include "input.h"

// ---- constants ----

// The main thread waits for events at most this long before it looks for an ending signal again.
static const int SHELL_PUMPMS = 10;

// The tick wait wakes this long before the millisecond it waits for, and earlier by how late recent wakes
// came (at most WAIT_MAXLATEMS, that lateness forgotten by WAIT_FORGET per wait), and reads the clock for
// the rest. On a quiet machine a wake is about 0.1 ms late; on a loaded one the wait spins longer rather than
// miss the tick.
static const double WAIT_WAKEMS = 0.4;
// The address space a renderer thread is given under a limit on it (see shell_renderthreads).
static const rlim_t SHELL_RENDERERSPACE = (rlim_t)512 << 20;
static const double WAIT_MAXLATEMS = 4.0;
static const double WAIT_FORGET = 0.98;

// ---- types ----

struct s_shellrequest {
    void (*fn)(void *);
    void *arg;
    SDL_sem *done;
};

struct s_windowmode {
    int width, height, fullscreen;
};

// ---- module state ----

void *winhandle = nullptr;

static void (*shell_gamemain)() = nullptr;
static void (*shell_quithook)() = nullptr;
static const s_driverevents *shell_events = nullptr; // the input layer's, from the shell's opening
static SDL_threadID shell_mainthread = 0;
static int shell_pumping = 0;
static Uint32 shell_requestevent = (Uint32)-1;
static volatile sig_atomic_t shell_endsignal = 0;

// How late recent wakes of the tick wait came, in milliseconds.
static double wait_latems = 0.0;
// Where the millisecond clock last turned over, as the wait saw it: the performance counter then and the
// reading it turned to. The clock turns every millisecond from there.
static int wait_haveedge = 0;
static Uint64 wait_edgecount = 0;
static unsigned int wait_edgemillis = 0;

// ---- internal functions ----

// The ending signals only leave their number for the pump, whichever thread takes them.
static void shell_onendsignal(int signal) { shell_endsignal = signal; }

static void shell_catchendsignals()
{
    struct sigaction action = {};
    action.sa_handler = shell_onendsignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaction(signal, &action, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

// After an ending signal the process ends once the save in flight, if any, is complete.
static void shell_takeendsignal()
{
    int signal = shell_endsignal;
    if (!signal)
        return;
    corewrite_holdall();
    if (shell_quithook)
        shell_quithook();
    fflush(stdout);
    _exit(128 + signal);
}

// SDL falls back to windowless drivers when no display answers.
static int shell_realdisplay()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

// Mesa's software renderer starts one thread per CPU this process may run on. One thread more draws the
// game's frames faster on two CPUs and no slower on many (bench/README.md has the figures). Under a limit
// on the address space each thread takes about 70 MB of it, and the renderer crashes inside the context's
// creation when its threads do not fit: one thread per SHELL_RENDERERSPACE of the limit keeps room for the
// game. A count the user sets stays; other OpenGL drivers do not read it.
static void shell_renderthreads()
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return;
    long threads = CPU_COUNT(&cpus) + 1;
    struct rlimit space;
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        threads = std::min(threads, (long)(space.rlim_cur / SHELL_RENDERERSPACE));
    char count[16];
    snprintf(count, sizeof count, "%ld", threads);
    setenv("LP_NUM_THREADS", count, 0);
}

static int shell_initvideo()
{
    // Before the first OpenGL call of the process, which starts the renderer.
    shell_renderthreads();
    // The game thread draws and swaps on the display connection the main thread pumps.
    XInitThreads();
    // Without a runtime directory no Wayland compositor can be reached, and its probe prints an error line.
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !shell_realdisplay()) {
        const char *display = getenv("DISPLAY");
        if (display && *display)
            _dbg_printf("No display: cannot open display \"%s\"\n", display);
        else
            _dbg_printf("No display: DISPLAY is not set\n");
        SDL_Quit();
        return 0;
    }
    // The window's picture in memory goes straight to the X server (MIT-SHM where it has it), not through
    // an OpenGL texture of SDL's: on a software rasteriser that costs more than the soft renderer's frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    shell_mainthread = SDL_ThreadID();
    shell_requestevent = SDL_RegisterEvents(1);
    return 1;
}

// The window's pixel format: 24 colour bits and 32 depth bits, no stencil; where no such format exists, the
// closest one with less depth.
static void *shell_makewindow(Uint32 flags)
{
    static const int depths[] = {32, 24, 16};
    for (int depth : depths) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        SDL_Window *window = SDL_CreateWindow("ZEB Application", 0, 0, 10, 10, flags);
        if (window)
            return window;
    }
    return nullptr;
}

static int shell_createwindow()
{
    winhandle = shell_makewindow(SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!winhandle) {
        _dbg_printf("Window creation failed: %s\n", SDL_GetError());
        return 0;
    }
    SDL_ShowCursor(SDL_DISABLE);
    shell_events->clearmouse();
    return 1;
}

static void shell_mousebutton(const SDL_MouseButtonEvent &button)
{
    int bit = button.button == SDL_BUTTON_LEFT     ? 0x1
              : button.button == SDL_BUTTON_RIGHT  ? 0x2
              : button.button == SDL_BUTTON_MIDDLE ? 0x4
                                                   : 0;
    if (bit)
        shell_events->mousebutton(bit, button.state == SDL_PRESSED);
}

static void shell_mousewheel(const SDL_MouseWheelEvent &wheel)
{
    int delta = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    shell_events->mousewheel(delta);
}

// Alt+Return as the event tells it, which a sample of the keys can miss.
static void shell_keydown(const SDL_KeyboardEvent &key)
{
    SDL_Scancode code = key.keysym.scancode;
    if (!key.repeat && (key.keysym.mod & KMOD_ALT) &&
        (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))
        shell_events->altreturn();
}

static void shell_request(const SDL_UserEvent &user)
{
    s_shellrequest *request = (s_shellrequest *)user.data1;
    request->fn(request->arg);
    SDL_SemPost(request->done);
}

// 1 when the event ends the program.
static int shell_handle(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_QUIT: return 1;
    case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: shell_mousebutton(event.button); return 0;
    case SDL_MOUSEWHEEL: shell_mousewheel(event.wheel); return 0;
    case SDL_KEYDOWN: shell_keydown(event.key); return 0;
    default:
        if (event.type == shell_requestevent)
            shell_request(event.user);
        return 0;
    }
}

static void shell_pump()
{
    SDL_Event event;
    for (;;) {
        shell_takeendsignal();
        // The wait wakes for events and requests; an ending signal is seen within SHELL_PUMPMS.
        if (!SDL_WaitEventTimeout(&event, SHELL_PUMPMS))
            continue;
        if (shell_handle(event))
            return;
    }
}

static void shell_setwindowmode(void *arg)
{
    const s_windowmode *mode = (const s_windowmode *)arg;
    SDL_Window *window = (SDL_Window *)winhandle;
    SDL_SetWindowSize(window, mode->width, mode->height);
    if (mode->fullscreen) {
        // Without a window manager the borderless window at (0, 0) already covers the screen.
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, 0, 0);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Back from full screen the window has its frame again.
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, mode->width, mode->height);
        SDL_SetWindowPosition(window, 100, 100);
        SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
    }
}

static void shell_showwindow(void *arg)
{
    SDL_ShowWindow((SDL_Window *)winhandle);
    SDL_RaiseWindow((SDL_Window *)winhandle);
}

static void shell_createglcontext(void *arg)
{
    SDL_Window *window = (SDL_Window *)winhandle;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context)
        SDL_GL_MakeCurrent(window, nullptr);
    *(SDL_GLContext *)arg = context;
}

static double wait_millisince(Uint64 count)
{
    return (double)(SDL_GetPerformanceCounter() - count) * 1000.0 / (double)SDL_GetPerformanceFrequency();
}

// Sleeps ms milliseconds and keeps how late the wake came.
static void wait_sleepms(double ms)
{
    if (ms <= 0.0)
        return;
    Uint64 start = SDL_GetPerformanceCounter();
    struct timespec span;
    span.tv_sec = (time_t)(ms / 1000.0);
    span.tv_nsec = (long)((ms - (double)span.tv_sec * 1000.0) * 1.0e6);
    while (nanosleep(&span, &span) != 0 && errno == EINTR) {
    }
    double late = wait_millisince(start) - ms;
    wait_latems *= WAIT_FORGET;
    if (late > wait_latems)
        wait_latems = late < WAIT_MAXLATEMS ? late : WAIT_MAXLATEMS;
}

// How long to sleep, in milliseconds, before the clock reads deadline; now is the clock's reading. Without a
// seen turnover the clock's phase in the millisecond is unknown, and the sleep ends a whole millisecond
// early.
static double wait_sleeptime(unsigned int deadline, unsigned int now)
{
    double left = (double)(deadline - now);
    double early = WAIT_WAKEMS + wait_latems;
    if (!wait_haveedge)
        return left - 1.0 - early;
    double until = (double)(deadline - wait_edgemillis) - wait_millisince(wait_edgecount) - early;
    // A turnover seen long ago, or a reading out of step with it, says nothing of now.
    return until < left ? until : left - 1.0 - early;
}

// Reads the clock until it reads deadline or later; a turnover seen on the way is kept.
static unsigned int wait_spin(unsigned int deadline)
{
    unsigned int before = SDL_GetTicks();
    unsigned int now = before;
    while (!driver_deadlinereached(now, deadline)) {
        before = now;
        now = SDL_GetTicks();
    }
    if (now == before + 1) {
        wait_edgecount = SDL_GetPerformanceCounter();
        wait_edgemillis = now;
        wait_haveedge = 1;
    }
    return now;
}

static void shell_settitle(void *arg) { SDL_SetWindowTitle((SDL_Window *)winhandle, (const char *)arg); }

// ---- public functions ----

int driver_shellrun(void (*gamemain)(), const s_driverevents *events)
{
    shell_events = events;
    shell_catchendsignals();
    if (!shell_initvideo())
        return 1;
    if (!shell_createwindow())
        return 1;
    shell_gamemain = gamemain;
    shell_pumping = 1;
    SDL_Thread *zebthread = SDL_CreateThread(sdl_main, "zeb", nullptr);
    // Without the game thread nothing can run: a fatal error.
    if (!zebthread) {
        _dbg_printf("Could not start the game thread: %s\n", SDL_GetError());
        fflush(stdout);
        return 1;
    }
    shell_pump();
    if (shell_quithook)
        shell_quithook();
    // The game thread is not asked to finish: the process ends here with it.
    fflush(stdout);
    _exit(0);
}

void driver_setquithook(void (*fn)()) { shell_quithook = fn; }

void driver_exit(int status) { _exit(status); }

int sdl_main(void *unused)
{
    shell_gamemain();
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 1;
}

int driver_shellopen(const s_driverevents *events)
{
    shell_events = events;
    return shell_initvideo() && shell_createwindow();
}

void sdl_runonmain(void (*fn)(void *), void *arg)
{
    if (!shell_pumping || SDL_ThreadID() == shell_mainthread) {
        fn(arg);
        return;
    }
    s_shellrequest request = {fn, arg, SDL_CreateSemaphore(0)};
    SDL_Event event = {};
    event.type = shell_requestevent;
    event.user.data1 = &request;
    if (SDL_PushEvent(&event) == 1)
        SDL_SemWait(request.done);
    SDL_DestroySemaphore(request.done);
}

void driver_setwindowmode(int width, int height, int fullscreen)
{
    s_windowmode mode = {width, height, fullscreen};
    sdl_runonmain(shell_setwindowmode, &mode);
}

void driver_showwindow() { sdl_runonmain(shell_showwindow, nullptr); }

void driver_getdesktopsize(int *width, int *height)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

void *driver_createglcontext()
{
    SDL_GLContext context = nullptr;
    sdl_runonmain(shell_createglcontext, &context);
    return context;
}

void ZEB_SetTitle(const char *text) { sdl_runonmain(shell_settitle, (void *)text); }

int driver_makecurrent(void *context)
{
    if (SDL_GL_MakeCurrent((SDL_Window *)winhandle, (SDL_GLContext)context) != 0)
        return 0;
    if (context)
        SDL_GL_SetSwapInterval(0);
    return 1;
}

void driver_deletecontext(void *context) { SDL_GL_DeleteContext((SDL_GLContext)context); }

void driver_swapwindow() { SDL_GL_SwapWindow((SDL_Window *)winhandle); }

// The window's surface when its words are 0xAARRGGBB or 0x00RRGGBB; else null.
static SDL_Surface *shell_surface()
{
    SDL_Surface *surface = winhandle ? SDL_GetWindowSurface((SDL_Window *)winhandle) : nullptr;
    if (!surface)
        return nullptr;
    Uint32 format = surface->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888 ? surface : nullptr;
}

int driver_canshowpixels() { return shell_surface() != nullptr; }

uint32_t *driver_lockpixels(int *width, int *height, int *pitch, int *redfirst)
{
    *redfirst = 0;
    SDL_Surface *surface = shell_surface();
    if (!surface)
        return nullptr;
    *width = surface->w;
    *height = surface->h;
    *pitch = surface->pitch / 4;
    return (uint32_t *)surface->pixels;
}

void driver_showpixels()
{
    if (winhandle)
        SDL_UpdateWindowSurface((SDL_Window *)winhandle);
}

unsigned int ZEB_GetMillis() { return SDL_GetTicks(); }

unsigned int driver_waituntil(unsigned int deadline)
{
    unsigned int now = SDL_GetTicks();
    if (driver_deadlinereached(now, deadline))
        return now;
    wait_sleepms(wait_sleeptime(deadline, now));
    return wait_spin(deadline);
}

// The game has its thread to itself.
void driver_breathe() {}

void driver_getdrawablesize(int *width, int *height)
{
    if (winhandle)
        SDL_GL_GetDrawableSize((SDL_Window *)winhandle, width, height);
}
