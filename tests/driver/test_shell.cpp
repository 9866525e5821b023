// The shell end to end through the demo program: no display, full screen at the desktop size with the
// picture on screen, the title set from the game thread, ESC through real key presses, the window's
// close request ending the process with status 0, and the software renderer's thread count.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

// X11 after GoogleTest: its macros would clash with GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char **environ;

namespace
{

const char *kDemo = ZEB_BINARY_DIR "/tools/zebdemo";

// Runs the demo without a display (options: more env arguments) and waits for its end; its standard output,
// and its standard error where errors sends it there, goes to output.
int runWithoutDisplay(std::string *output, const char *options = "", const char *errors = " 2>/dev/null")
{
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + options + kDemo + errors;
    FILE *pipe = popen(command.c_str(), "r");
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        *output += buffer;
    return pclose(pipe);
}

// A window may go away while the tree is walked; the error that gives is not the test's.
int ignoreXError(Display *, XErrorEvent *) { return 0; }

class Demo : public ::testing::Test {
  protected:
    void SetUp() override
    {
        XSetErrorHandler(ignoreXError);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "needs an X server";
        const char *argv[] = {kDemo, nullptr};
        ASSERT_EQ(posix_spawn(&pid, kDemo, nullptr, nullptr, (char **)argv, environ), 0);
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        XCloseDisplay(display);
    }
    // The demo's top-level window once it is shown under its own title, or 0 after ten seconds.
    Window waitForWindow(const char *title)
    {
        for (int tries = 0; tries < 200; tries++) {
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
            Window found = 0;
            for (unsigned int i = 0; i < count && !found; i++) {
                char *name = nullptr;
                XWindowAttributes attributes;
                if (XFetchName(display, children[i], &name) && name && std::string(name) == title &&
                    XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    found = children[i];
                XFree(name);
            }
            XFree(children);
            if (found)
                return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    // The exit status, or -1 when the demo is still running after ten seconds.
    int waitForExit()
    {
        for (int tries = 0; tries < 200; tries++) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                killed = WIFSIGNALED(status);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    unsigned long screenPixel(int x, int y)
    {
        XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }
    // 1 once the eight colour bars of the demo's top sixth show on screen; 0 after ten seconds.
    bool waitForBars(int width, int height)
    {
        const unsigned long bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                       0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
        for (int tries = 0; tries < 200; tries++) {
            int matching = 0;
            for (int i = 0; i < 8; i++)
                matching += screenPixel(width * (2 * i + 1) / 16, height / 12) == bars[i];
            if (matching == 8)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    Display *display = nullptr;
    pid_t pid = -1;
    bool killed = false; // the last end was the signal's own default action, not the program's exit
};

TEST(Shell, NoDisplayEndsWithOneLineAndStatusOne)
{
    std::string output;
    int status = runWithoutDisplay(&output);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, "No display: DISPLAY is not set\n");
}

// Without XDG_RUNTIME_DIR the Wayland probe of the display library would add its own line on standard
// error; only the engine's line reaches the console.
TEST(Shell, NoDisplayWithoutRuntimeDirectoryPrintsOnlyTheEngineLine)
{
    std::string output;
    int status = runWithoutDisplay(&output, "-u XDG_RUNTIME_DIR ", " 2>&1");
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, "No display: DISPLAY is not set\n");
}

// A game thread that cannot start (here its stack cannot be had) is fatal: one line, status 1.
TEST(Shell, GameThreadThatCannotStartEndsWithOneLineAndStatusOne)
{
    std::string command = std::string("env SDL_THREAD_STACK_SIZE=1099511627776 ") + kDemo + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, "Could not start the game thread: Not enough resources to create thread\n");
}

// A window that cannot be made (here the OpenGL library cannot be loaded) is a failure: one line, status 1.
TEST(Shell, WindowThatCannotBeMadeEndsWithOneLineAndStatusOne)
{
    std::string command =
        std::string("env SDL_OPENGL_LIBRARY=/nonexistent/libGL.so ") + kDemo + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output.rfind("Window creation failed: ", 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST_F(Demo, CoversTheScreenWithTheStretchedPictureAndEndsOnEscape)
{
    Window window = waitForWindow("ZEB - demo");
    ASSERT_NE(window, 0u);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, DisplayWidth(display, DefaultScreen(display)));
    EXPECT_EQ(attributes.height, DisplayHeight(display, DefaultScreen(display)));

    // The colour bars along the top, in their order: the picture is on screen and upright.
    EXPECT_TRUE(waitForBars(attributes.width, attributes.height));

    // Held until the program ends, however long its frames take.
    KeyCode escape = XKeysymToKeycode(display, XK_Escape);
    XTestFakeKeyEvent(display, escape, True, CurrentTime);
    XSync(display, False);
    int status = waitForExit();
    XTestFakeKeyEvent(display, escape, False, CurrentTime);
    XSync(display, False);
    EXPECT_EQ(status, 0);
}

TEST_F(Demo, ClosingTheWindowEndsWithStatusZero)
{
    Window window = waitForWindow("ZEB - demo");
    ASSERT_NE(window, 0u);
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XSync(display, False);
    EXPECT_EQ(waitForExit(), 0);
}

// The threads of Mesa's software renderer in a running process, named "llvmpipe-<n>".
int rendererThreads(pid_t pid)
{
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return 0;
    int count = 0;
    while (dirent *entry = readdir(dir)) {
        std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
        std::string name;
        count += std::getline(comm, name) && name.rfind("llvmpipe-", 0) == 0;
    }
    closedir(dir);
    return count;
}

// The demo runs on the first two CPUs this test may use, with LP_NUM_THREADS as the parameter gives it
// (nullptr: unset).
class DemoThreads : public Demo, public ::testing::WithParamInterface<const char *> {
  protected:
    void SetUp() override
    {
        sched_getaffinity(0, sizeof all, &all);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; cpu++)
            if (CPU_ISSET(cpu, &all))
                CPU_SET(cpu, &two);
        cpus = CPU_COUNT(&two);
        sched_setaffinity(0, sizeof two, &two);
        if (GetParam())
            setenv("LP_NUM_THREADS", GetParam(), 1);
        else
            unsetenv("LP_NUM_THREADS");
        Demo::SetUp();
        unsetenv("LP_NUM_THREADS");
        sched_setaffinity(0, sizeof all, &all);
    }
    cpu_set_t all;
    int cpus = 0;
};

// One renderer thread more than the CPUs the game may use, unless the user chose a count.
TEST_P(DemoThreads, StartsOneRendererThreadMoreThanItsCpusUnlessTheCountIsSet)
{
    ASSERT_NE(waitForWindow("ZEB - demo"), 0u);
    int threads = rendererThreads(pid);
    if (threads == 0)
        GTEST_SKIP() << "not on Mesa's software renderer";
    EXPECT_EQ(threads, GetParam() ? atoi(GetParam()) : cpus + 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, DemoThreads, ::testing::Values(nullptr, "2"));

// Under a limit on the address space the renderer gets one thread per 512 MB of it: with more, Mesa
// crashes while the window's context is made.
class DemoThreadsLimited : public Demo {
  protected:
    // The demo under prlimit, whose limit holds from the program's first instruction.
    void SetUp() override
    {
        unsetenv("LP_NUM_THREADS");
        XSetErrorHandler(ignoreXError);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "needs an X server";
        const char *argv[] = {"prlimit", "--as=1073741824", kDemo, nullptr};
        ASSERT_EQ(posix_spawnp(&pid, "prlimit", nullptr, nullptr, (char **)argv, environ), 0);
    }
};

TEST_F(DemoThreadsLimited, StartsOneRendererThreadPer512MegabytesOfALimitedAddressSpace)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no address-space limit beside the sanitizer";
#endif
    ASSERT_NE(waitForWindow("ZEB - demo"), 0u);
    int threads = rendererThreads(pid);
    if (threads == 0)
        GTEST_SKIP() << "not on Mesa's software renderer";
    cpu_set_t cpus;
    sched_getaffinity(0, sizeof cpus, &cpus);
    EXPECT_EQ(threads, std::min(2, CPU_COUNT(&cpus) + 1));
}

} // namespace

// SIGTERM, SIGINT, SIGHUP (the terminal closed) and SIGQUIT (Ctrl+\) end the program with 128 + the
// signal's number, so a caller sees it was stopped.
class DemoSignal : public Demo, public ::testing::WithParamInterface<int> {};

TEST_P(DemoSignal, EndsWithOneTwentyEightPlusTheSignal)
{
    ASSERT_NE(waitForWindow("ZEB - demo"), 0u);
    ASSERT_EQ(kill(pid, GetParam()), 0);
    EXPECT_EQ(waitForExit(), 128 + GetParam());
    EXPECT_FALSE(killed) << "the signal killed the program before it could finish a save";
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, DemoSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT));
