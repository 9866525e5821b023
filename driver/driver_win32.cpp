// driver_win32: the application shell on Win32, the Windows backend of driver_local.h's window, context,
// swap, the pixel present (GDI), clock, tick wait (a sleep, then the clock read until the tick) and exit.
// The first thread registers the window class "ZEB", creates the window, starts the game thread and pumps
// messages, sleeping 1 ms when the queue is empty; it carries out the window calls the game thread asks for
// (a message sent to the window). The OpenGL context is made on WGL there and made current on the game
// thread. Closing the window ends the process at once with status 0, saving nothing; a console's Ctrl+C,
// Ctrl+Break, close, log-off or shut-down lets a save in flight finish and ends it with status 128 + the
// number of the signal Linux sends for it: SIGINT (2), SIGQUIT (3, Ctrl+\ on a terminal), SIGHUP (1, the
// terminal closed) or SIGTERM (15).
#include "driver_win32.h"

#define NOMINMAX
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <mmsystem.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "coredebug.h"
#include "corewrite.h"
#include "driver_local.h"
#include "input.h"

// ---- constants ----

static const char SHELL_CLASS[] = "ZEB";
static const UINT SHELL_REQUEST = WM_APP + 1; // wParam: the function, lParam: its argument
// The window's style once the video has sized it (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE |
// WS_CLIPSIBLINGS | WS_CLIPCHILDREN), and the extended style it is created with.
static const DWORD SHELL_WINDOWSTYLE = 0x96C80000;
static const DWORD SHELL_EXSTYLE = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
// Frame styles a full-screen window loses.
static const DWORD SHELL_FRAMESTYLES = WS_CAPTION | WS_THICKFRAME | WS_MINIMIZE | WS_MAXIMIZE | WS_SYSMENU;
static const DWORD SHELL_FRAMEEXSTYLES = WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;
// The tick wait sleeps until this many milliseconds before the deadline and reads the clock for the rest.
static const unsigned int WAIT_SPINMS = 2;
// The status of an end by console event: 128 + the number of the signal Linux would send.
static const int SHELL_SIGHUP = 1;
static const int SHELL_SIGINT = 2;
static const int SHELL_SIGQUIT = 3;
static const int SHELL_SIGTERM = 15;

// ---- types ----

typedef BOOL(WINAPI *s_swapinterval)(int interval);

struct s_windowmode {
    int width, height, fullscreen;
};

// ---- module state ----

void *winhandle = nullptr;

static void (*shell_gamemain)() = nullptr;
static void (*shell_quithook)() = nullptr;
static const s_driverevents *shell_events = nullptr; // the input layer's, from the shell's opening
static DWORD shell_windowthread = 0;
static HDC shell_dc = nullptr;
static int shell_pixelformatset = 0;
static int shell_displaychanged = 0;
static int shell_focused = 0; // atomic: written on the window's thread, read on the game thread
// The window's picture in memory for the soft renderer, shown through GDI (game thread).
static uint32_t *shell_picture = nullptr;
static int shell_picturewidth = 0, shell_pictureheight = 0;
// Lines end in "\n" alone, as on Linux, not in the C runtime's "\r\n": standard output is binary from
// before main, so the lines printed before the shell starts end the same way.
[[maybe_unused]] static const int shell_binarystdout = _setmode(_fileno(stdout), _O_BINARY);

// ---- internal functions ----

static HWND shell_window() { return (HWND)winhandle; }

// A console event ends the process once the save in flight, if any, is complete. Runs on a thread of its
// own, which the system starts for the event.
static BOOL WINAPI shell_consoleevent(DWORD event)
{
    int signal = event == CTRL_C_EVENT       ? SHELL_SIGINT
                 : event == CTRL_BREAK_EVENT ? SHELL_SIGQUIT
                 : event == CTRL_CLOSE_EVENT ? SHELL_SIGHUP
                                             : SHELL_SIGTERM;
    corewrite_holdall();
    if (shell_quithook)
        shell_quithook();
    driver_exit(128 + signal);
}

static void shell_mousewheel(WPARAM wparam) { shell_events->mousewheel((short)HIWORD(wparam)); }

// 1 when the message is one of the mouse buttons', whose bit then follows it.
static int shell_mousebutton(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN: shell_events->mousebutton(0x1, 1); return 1;
    case WM_LBUTTONUP: shell_events->mousebutton(0x1, 0); return 1;
    case WM_RBUTTONDOWN: shell_events->mousebutton(0x2, 1); return 1;
    case WM_RBUTTONUP: shell_events->mousebutton(0x2, 0); return 1;
    case WM_MBUTTONDOWN: shell_events->mousebutton(0x4, 1); return 1;
    case WM_MBUTTONUP: shell_events->mousebutton(0x4, 0); return 1;
    default: return 0;
    }
}

static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CLOSE: PostQuitMessage(0); return 0;
    case WM_DESTROY:
    case WM_KEYDOWN: return 0;
    case WM_SETFOCUS: __atomic_store_n(&shell_focused, 1, __ATOMIC_RELAXED); return 0;
    case WM_KILLFOCUS: __atomic_store_n(&shell_focused, 0, __ATOMIC_RELAXED); return 0;
    case WM_MOUSEWHEEL: shell_mousewheel(wparam); return 0;
    case WM_SETCURSOR:
        if (LOWORD(lparam) != HTCLIENT)
            break;
        SetCursor(nullptr);
        return 1;
    case SHELL_REQUEST: ((void (*)(void *))wparam)((void *)lparam); return 0;
    // Alt and F10 open no window menu, and Alt with a key (Alt+Enter switches the screen) does not beep.
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_KEYMENU)
            return 0;
        break;
    case WM_SYSCHAR: return 0;
    // Return with Alt held (bit 30: the key was already down, a repeat); Alt+F4 goes on to the default.
    case WM_SYSKEYDOWN:
        if (wparam == VK_RETURN && !(lparam & (1 << 30)))
            shell_events->altreturn();
        break;
    default:
        if (shell_mousebutton(message))
            return 0;
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// The class, the window "ZEB Application" (hidden, 10 x 10) and the millisecond clock's resolution. 1 when
// the window exists; else 0 after one line and the message box, with *status the program's exit status: 0
// when the class cannot be registered, 1 when the window cannot be made.
static int shell_createwindow(int *status)
{
    // Sizes are the display's pixels, not scaled ones.
    SetProcessDPIAware();
    timeBeginPeriod(1);
    WNDCLASSA windowclass = {};
    windowclass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowclass.lpfnWndProc = WndProc;
    windowclass.hInstance = GetModuleHandleA(nullptr);
    windowclass.lpszClassName = SHELL_CLASS;
    if (!RegisterClassA(&windowclass)) {
        _dbg_printf("Could not register Window class");
        fflush(stdout);
        MessageBoxA(nullptr, "Register class FAILED", nullptr, MB_OK);
        *status = 0;
        return 0;
    }
    HWND window = CreateWindowExA(SHELL_EXSTYLE, SHELL_CLASS, "ZEB Application", WS_OVERLAPPEDWINDOW, 0, 0,
                                  10, 10, nullptr, nullptr, windowclass.hInstance, nullptr);
    if (!window) {
        _dbg_printf("Window creation failed: error %lu\n", (unsigned long)GetLastError());
        fflush(stdout);
        MessageBoxA(nullptr, "Window creation failed", nullptr, MB_OK);
        *status = 1;
        return 0;
    }
    winhandle = window;
    shell_windowthread = GetCurrentThreadId();
    shell_events->clearmouse();
    return 1;
}

static DWORD WINAPI win32_main(void *unused)
{
    shell_gamemain();
    PostMessageA(shell_window(), WM_CLOSE, 0, 0);
    return 1;
}

static void shell_pump()
{
    MSG message;
    for (;;) {
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(1);
            continue;
        }
        if (message.message == WM_QUIT)
            return;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The display's mode at width x height, 32 bits per pixel, for the time the program runs.
static void shell_changedisplay(int width, int height)
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = (DWORD)width;
    mode.dmPelsHeight = (DWORD)height;
    mode.dmBitsPerPel = 32;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
    shell_displaychanged = 1;
}

// The window's style, and its client area width x height at (100, 100), on top.
static void shell_placewindow(int width, int height)
{
    HWND window = shell_window();
    SetWindowLongA(window, GWL_STYLE, (LONG)SHELL_WINDOWSTYLE);
    SetWindowLongA(window, GWL_EXSTYLE, (LONG)SHELL_EXSTYLE);
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, SHELL_WINDOWSTYLE, FALSE, SHELL_EXSTYLE);
    SetWindowPos(window, HWND_TOPMOST, 100, 100, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_FRAMECHANGED);
}

// The display at width x height, the window without its frame over all of it.
static void shell_fillscreen(int width, int height)
{
    shell_changedisplay(width, height);
    HWND window = shell_window();
    LONG exstyle = GetWindowLongA(window, GWL_EXSTYLE) & ~(LONG)SHELL_FRAMEEXSTYLES;
    LONG style = GetWindowLongA(window, GWL_STYLE) & ~(LONG)SHELL_FRAMESTYLES;
    SetWindowLongA(window, GWL_EXSTYLE, exstyle);
    SetWindowLongA(window, GWL_STYLE, style);
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_FRAMECHANGED | SWP_NOZORDER);
}

static void shell_setwindowmode(void *arg)
{
    const s_windowmode *mode = (const s_windowmode *)arg;
    shell_placewindow(mode->width, mode->height);
    if (mode->fullscreen) {
        shell_fillscreen(mode->width, mode->height);
        return;
    }
    // Back from full screen the display has its own mode again.
    if (shell_displaychanged)
        ChangeDisplaySettingsA(nullptr, 0);
    shell_displaychanged = 0;
}

static void shell_showwindow(void *arg)
{
    HWND window = shell_window();
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetForegroundWindow(window);
    SetFocus(window);
}

// The window's pixel format: double-buffered RGBA with 24 colour bits and 32 depth bits, or the closest
// the system has. Set once: a window's format cannot change.
static void shell_setpixelformat()
{
    if (shell_pixelformatset)
        return;
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 32;
    format.iLayerType = PFD_MAIN_PLANE;
    int chosen = ChoosePixelFormat(shell_dc, &format);
    shell_pixelformatset = chosen && SetPixelFormat(shell_dc, chosen, &format);
}

static void shell_createglcontext(void *arg)
{
    if (!shell_dc)
        shell_dc = GetDC(shell_window());
    shell_setpixelformat();
    *(HGLRC *)arg = shell_pixelformatset ? wglCreateContext(shell_dc) : nullptr;
}

static void shell_settitle(void *arg) { SetWindowTextA(shell_window(), (const char *)arg); }

// Buffer swaps wait for no display refresh: the engine paces itself.
static void shell_unsyncswaps()
{
    s_swapinterval swapinterval = (s_swapinterval)(void *)wglGetProcAddress("wglSwapIntervalEXT");
    if (swapinterval)
        swapinterval(0);
}

// ---- public functions ----

int driver_shellrun(void (*gamemain)(), const s_driverevents *events)
{
    shell_events = events;
    SetConsoleCtrlHandler(shell_consoleevent, TRUE);
    int status = 0;
    if (!shell_createwindow(&status))
        return status;
    shell_gamemain = gamemain;
    HANDLE zebthread = CreateThread(nullptr, 0, win32_main, nullptr, 0, nullptr);
    // Without the game thread nothing can run: a fatal error.
    if (!zebthread) {
        _dbg_printf("Could not start the game thread: error %lu\n", (unsigned long)GetLastError());
        fflush(stdout);
        return 1;
    }
    shell_pump();
    if (shell_quithook)
        shell_quithook();
    // The game thread is not asked to finish: the process ends here with it.
    driver_exit(0);
}

void driver_setquithook(void (*fn)()) { shell_quithook = fn; }

int driver_shellopen(const s_driverevents *events)
{
    shell_events = events;
    int status = 0;
    return shell_createwindow(&status);
}

// At once, as _exit on Linux: no clean-up runs, whatever the other threads are doing.
void driver_exit(int status)
{
    fflush(stdout);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), (UINT)status);
    ExitProcess((UINT)status);
}

void win32_runonwindow(void (*fn)(void *), void *arg)
{
    if (!winhandle || GetCurrentThreadId() == shell_windowthread) {
        fn(arg);
        return;
    }
    SendMessageA(shell_window(), SHELL_REQUEST, (WPARAM)fn, (LPARAM)arg);
}

int win32_windowfocused() { return __atomic_load_n(&shell_focused, __ATOMIC_RELAXED); }

void driver_setwindowmode(int width, int height, int fullscreen)
{
    s_windowmode mode = {width, height, fullscreen};
    win32_runonwindow(shell_setwindowmode, &mode);
}

void driver_showwindow() { win32_runonwindow(shell_showwindow, nullptr); }

void driver_getdesktopsize(int *width, int *height)
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        *width = (int)mode.dmPelsWidth;
        *height = (int)mode.dmPelsHeight;
    }
}

void *driver_createglcontext()
{
    HGLRC context = nullptr;
    if (winhandle)
        win32_runonwindow(shell_createglcontext, &context);
    return context;
}

void ZEB_SetTitle(const char *text) { win32_runonwindow(shell_settitle, (void *)text); }

int driver_makecurrent(void *context)
{
    if (!context)
        return wglMakeCurrent(nullptr, nullptr) != FALSE;
    if (!wglMakeCurrent(shell_dc, (HGLRC)context))
        return 0;
    shell_unsyncswaps();
    return 1;
}

void driver_deletecontext(void *context)
{
    if (context)
        wglDeleteContext((HGLRC)context);
}

int driver_canshowpixels() { return winhandle != nullptr; }

uint32_t *driver_lockpixels(int *width, int *height, int *pitch, int *redfirst)
{
    *redfirst = 0;
    int w = 0, h = 0;
    driver_getdrawablesize(&w, &h);
    if (w <= 0 || h <= 0)
        return nullptr;
    if (w != shell_picturewidth || h != shell_pictureheight) {
        free(shell_picture);
        shell_picture = (uint32_t *)calloc((size_t)w * (size_t)h, 4);
        shell_picturewidth = shell_picture ? w : 0;
        shell_pictureheight = shell_picture ? h : 0;
    }
    *width = *pitch = shell_picturewidth;
    *height = shell_pictureheight;
    return shell_picture;
}

// The picture to the window's client area through GDI: a top-down 32-bit DIB, blue first in memory.
void driver_showpixels()
{
    if (!shell_picture)
        return;
    if (!shell_dc)
        shell_dc = GetDC(shell_window());
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shell_picturewidth;
    info.bmiHeader.biHeight = -shell_pictureheight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(shell_dc, 0, 0, (DWORD)shell_picturewidth, (DWORD)shell_pictureheight, 0, 0, 0,
                      (UINT)shell_pictureheight, shell_picture, &info, DIB_RGB_COLORS);
}

void driver_swapwindow() { SwapBuffers(shell_dc); }

unsigned int ZEB_GetMillis() { return timeGetTime(); }

unsigned int driver_waituntil(unsigned int deadline)
{
    unsigned int now = timeGetTime();
    if (driver_deadlinereached(now, deadline))
        return now;
    if (deadline - now > WAIT_SPINMS)
        Sleep(deadline - now - WAIT_SPINMS);
    while (!driver_deadlinereached(now, deadline))
        now = timeGetTime();
    return now;
}

// The game has its thread to itself.
void driver_breathe() {}

void driver_getdrawablesize(int *width, int *height)
{
    RECT client;
    if (!winhandle || !GetClientRect(shell_window(), &client))
        return;
    *width = client.right - client.left;
    *height = client.bottom - client.top;
}
