// The real game end to end on an X server: the window and its pictures, keys delivered through XTEST, a
// save written to disk and the exit status; and the game's sound through SDL's file-writing audio driver.
// The game's flows themselves (the menus' guards, the pages, the end screen, a failed save, the soak's
// checks) are tested on its own passes headless (test_flows.cpp). Every wait here is on what the screen,
// the save file or the process shows, with a deadline; a key is held until its effect shows. The game runs in
// a temporary working directory that holds a link to the project's res/ and receives "savedata.dat". The
// Installed tests run an installed copy (KAZPI_PROGRAM) from an empty working directory with a temporary HOME
// instead.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

// X11 after GoogleTest: its macros would clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

namespace
{

const char *kGame = ZEB_BINARY_DIR "/kazpi";
const char *kSaveCheck = ZEB_BINARY_DIR "/tests/game/savecheck";
const char *kReplay = ZEB_BINARY_DIR "/tools/kazreplay";
const std::string kRes = ZEB_SOURCE_DIR "/res";

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

const int kGrid = 32; // pixels between two samples

// Samples of the screen on a grid, row by row, as 0xRRGGBB.
struct Screen {
    std::vector<unsigned long> pixels;
    int columns = 0;
    // The share of samples brighter than near-black, over the whole screen or the rows of y0 ... y1.
    double lit(int y0 = 0, int y1 = 1 << 20) const
    {
        int count = 0, total = 0;
        for (size_t i = 0; i < pixels.size(); i++) {
            int y = (int)(i / columns) * kGrid;
            if (y < y0 || y > y1)
                continue;
            unsigned long p = pixels[i];
            count += ((p >> 16 & 0xFF) > 24 || (p >> 8 & 0xFF) > 24 || (p & 0xFF) > 24);
            total++;
        }
        return total ? (double)count / total : 0.0;
    }
    // The share of samples that differ from other's.
    double changed(const Screen &other) const
    {
        int count = 0;
        for (size_t i = 0; i < pixels.size() && i < other.pixels.size(); i++)
            count += pixels[i] != other.pixels[i];
        return pixels.empty() ? 0.0 : (double)count / pixels.size();
    }
};

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (access((kRes + "/title.tga").c_str(), R_OK) != 0)
            GTEST_SKIP() << "res/ is not generated (make res): " << kRes;
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "needs an X server";
        int error = 0;
        ASSERT_TRUE(XDamageQueryExtension(display, &damageEvent, &error)) << "needs the X server's DAMAGE";
        damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
        char dir[] = "/tmp/kazpi_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        workdir = dir;
        prepare();
        if (!HasFatalFailure())
            start();
        if (!HasFatalFailure())
            started();
    }
    // The source-tree layout: res/ linked into the working directory, the save and the output beside it.
    virtual void prepare()
    {
        ASSERT_EQ(symlink(kRes.c_str(), (workdir + "/res").c_str()), 0);
        savefile = workdir + "/savedata.dat";
        outputfile = workdir + "/output.txt";
    }
    // Extra set-up of the game's process, after fork.
    virtual void childenv() {}
    // What the game needs once it runs, before the first key.
    virtual void started() {}
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (HasFailure())
            printGameOutput();
        if (!workdir.empty()) {
            for (const char *name : {"res", "savedata.dat", "savedata.dat.tmp", "output.txt", "play.rec",
                                     "play.rec.tmp", "replayed.dat", "replayed.dat.tmp", "recorded.dat"})
                unlink((workdir + "/" + name).c_str());
            rmdir(workdir.c_str());
        }
        if (display && damage)
            XDamageDestroy(display, damage);
        if (display)
            XCloseDisplay(display);
    }
    // The game in the working directory, its output into output.txt there.
    void start()
    {
        fflush(stdout); // else the child's freopen writes what is buffered here a second time
        pid = fork();
        if (pid == 0) {
            childenv();
            if (chdir(workdir.c_str()) != 0 || !freopen(outputfile.c_str(), "w", stdout))
                _exit(127);
            dup2(fileno(stdout), 2);
            std::vector<char *> argv = {const_cast<char *>(program.c_str())};
            for (const std::string &arg : args)
                argv.push_back(const_cast<char *>(arg.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        ended = -1;
    }
    // A file as it is now; empty when it is missing.
    static std::string readFile(const std::string &path)
    {
        std::string contents;
        FILE *file = fopen(path.c_str(), "rb");
        if (!file)
            return contents;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
            contents.append(buffer, n);
        fclose(file);
        return contents;
    }
    std::string gameOutput() { return readFile(outputfile); }
    void printGameOutput() { printf("---- kazpi output ----\n%s", gameOutput().c_str()); }
    Screen grab()
    {
        Screen screen;
        int width = DisplayWidth(display, DefaultScreen(display));
        int height = DisplayHeight(display, DefaultScreen(display));
        XImage *image =
            XGetImage(display, DefaultRootWindow(display), 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image)
            return screen;
        screen.columns = width / kGrid;
        for (int y = 0; y + kGrid <= height; y += kGrid)
            for (int x = 0; x < screen.columns * kGrid; x += kGrid)
                screen.pixels.push_back(XGetPixel(image, x + kGrid / 2, y + kGrid / 2) & 0xFFFFFF);
        XDestroyImage(image);
        return screen;
    }
    // Polls the screen until test holds, for at most seconds.
    bool waitForScreen(const std::function<bool(const Screen &)> &test, int seconds)
    {
        return waitFor([&] { return test(grab()); }, seconds);
    }
    // Polls test every 20 ms until it holds, for at most seconds.
    static bool waitFor(const std::function<bool()> &test, double seconds)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds((int)(seconds * 1000));
        while (!test()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pause(20);
        }
        return true;
    }
    void sendKey(KeySym keysym, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
        XSync(display, False);
    }
    // The frames the game has presented so far: the screen's damage reports, each one or more presents.
    int presents()
    {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify) {
                XDamageSubtract(display, damage, None, None);
                presented++;
            }
        }
        return presented;
    }
    // Waits until the game has presented frames more frames, for at most seconds.
    bool waitForPresents(int frames, int seconds)
    {
        int start = presents();
        return waitFor([&] { return presents() - start >= frames; }, seconds);
    }
    // The key pressed through XTEST and held until done holds or the game has presented 30 frames, then
    // released and held up for three frames, so that a next press is a new one (only a new press counts;
    // holding never repeats it). Whether done held.
    bool hold(KeySym keysym, const std::function<bool()> &done)
    {
        sendKey(keysym, true);
        int start = presents();
        bool held = false;
        waitFor([&] { return (held = done()) || presents() - start >= 30; }, 10);
        sendKey(keysym, false);
        waitForPresents(3, 2);
        return held || done();
    }
    // Presses the key again until done holds, for at most seconds: a press the game ignores (a guard not
    // yet open) is pressed once more.
    bool pressUntil(KeySym keysym, const std::function<bool()> &done, int seconds)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            hold(keysym, done);
        }
        return true;
    }
    // The title picture behind the menu, once the logo has slid in over black.
    bool waitForTitle()
    {
        bool shown = waitForScreen([](const Screen &s) { return s.lit() > 0.5; }, 15);
        EXPECT_TRUE(shown) << "no title screen";
        return shown;
    }
    // The exit status, or -1 while the game still runs after seconds.
    int waitForExit(int seconds)
    {
        int status = -1;
        waitFor([&] { return (status = exitStatus()) != -1; }, seconds);
        return status;
    }
    // The exit status once the game has ended (kept for later calls); -1 while it runs.
    int exitStatus()
    {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            ended = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return ended;
    }
    off_t savedSize()
    {
        struct stat info;
        return stat(savefile.c_str(), &info) == 0 ? info.st_size : -1;
    }
    // The pause row's entry whose underline is on screen (1 MAP ... 4 EXIT); 0 for none, as while a page
    // has the focus. The underline stands in the rows 84 ... 95, from the entry's left edge.
    int selectedEntry()
    {
        int left = leftEdge(84, 95);
        const int edges[] = {200, 400, 1100, 1500};
        for (int i = 0; i < 4; i++) {
            if (left >= edges[i] && left < edges[i] + 40)
                return i + 1;
        }
        return 0;
    }
    // The pause row moved to entry, left or right as the underline shows, until it stands there; a move
    // the game did not take (a guard) or took twice is put right on the next round.
    bool selectEntry(int entry)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int now; (now = selectedEntry()) != entry;) {
            if (std::chrono::steady_clock::now() > deadline || now == 0)
                return false;
            hold(now < entry ? XK_Right : XK_Left, [&] { return selectedEntry() != now; });
        }
        return true;
    }
    // The title menu's entry whose underline is on screen (1 START NEW GAME ... 4 EXIT GAME); 0 for none.
    // Entry i's underline stands in the rows 40 ... 42 below its text's top, from x 1250.
    int titleEntry()
    {
        const int tops[] = {530, 610, 690, 770};
        for (int i = 0; i < 4; i++) {
            int count = 0;
            scanRows(tops[i] + 40, tops[i] + 42, [&](int x) { count += x >= 1250 && x < 1700; });
            if (count > 300)
                return i + 1;
        }
        return 0;
    }
    // The title menu moved to entry, down or up as the underline shows, until it stands there.
    bool selectTitleEntry(int entry)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int now; (now = titleEntry()) != entry;) {
            if (std::chrono::steady_clock::now() > deadline || now == 0)
                return false;
            hold(now < entry ? XK_Down : XK_Up, [&] { return titleEntry() != now; });
        }
        return true;
    }
    // Polls the game's output until it holds text, for at most seconds.
    bool waitForOutput(const std::string &text, int seconds)
    {
        return waitFor([&] { return gameOutput().find(text) != std::string::npos; }, seconds);
    }
    // The pause menu's pages as the screen shows them: the map (1) from y 340 down; the mission text (2) at
    // y 500; the save page (3) one line at y 290 until a save's answer stands under it; the exit page (4)
    // lines at y 290 and 340, nothing below.
    int shownPage()
    {
        Screen s = grab();
        if (s.lit(400, 1000) > 0.3)
            return 1;
        if (textWidth(490, 520) > 0)
            return 2;
        if (textWidth(280, 310) > 0 && textWidth(330, 360) == 0)
            return 3;
        if (textWidth(280, 310) > 0 && textWidth(330, 360) > 0)
            return 4;
        return 0;
    }
    // From the pause row to page (3 save, 4 exit), its ENTER taken: the page on screen, the row's underline
    // gone.
    bool openPage(int page)
    {
        if (!selectEntry(page))
            return false;
        return hold(XK_Return, [&] { return selectedEntry() == 0 && shownPage() == page; });
    }
    // From a page back to the row, at the page's entry.
    bool backToRow()
    {
        return hold(XK_Escape, [&] { return selectedEntry() != 0; });
    }
    // Title, START NEW GAME, the pause menu, SAVE GAME, EXIT and the end screen's ENTER: status 1 with the
    // 392-byte save in savefile.
    void playSaveAndQuit()
    {
        // The title picture behind the menu, once the logo has slid in.
        ASSERT_TRUE(waitForTitle());
        Screen title = grab();
        ASSERT_GT(title.lit(), 0.5);

        // START NEW GAME: the city, the cars and the HUD replace the title picture.
        ASSERT_TRUE(pressUntil(
            XK_Return,
            [&] {
                Screen s = grab();
                return s.lit() > 0.5 && s.changed(title) > 0.5;
            },
            20))
            << "the game did not start";

        // ESC: the pause menu on its black backdrop: dark above the map, which stands from y 340 down.
        ASSERT_TRUE(pressUntil(
            XK_Escape, [&] { return pauseMenu(grab()) && selectedEntry() == 1; }, 5))
            << "no pause menu";
        shots.push_back(grab());

        // To SAVE GAME and its page; the ENTER that opens it does not save. The save's ENTER is pressed
        // until the file is there: the page's guard may hold the first.
        ASSERT_TRUE(openPage(3)) << "no save page";
        EXPECT_EQ(savedSize(), -1) << "the ENTER that opens the page does not save";
        EXPECT_TRUE(pressUntil(
            XK_Return, [&] { return savedSize() == 392; }, 10));
        EXPECT_EQ(savedSize(), 392);

        // Back to the row, on to EXIT and its page, and leave: the end screen's picture.
        ASSERT_TRUE(backToRow());
        ASSERT_TRUE(openPage(4)) << "no exit page";
        shots.push_back(grab());
        ASSERT_TRUE(pressUntil(
            XK_Return, [&] { return grab().lit() > 0.5 || exitStatus() != -1; }, 10))
            << "no end screen";
        shots.push_back(grab());
        EXPECT_EQ(exitStatus(), -1) << "the end screen waits for a new ENTER";

        // A new ENTER ends the program.
        EXPECT_TRUE(pressUntil(
            XK_Return, [&] { return exitStatus() != -1; }, 10));
        EXPECT_EQ(exitStatus(), 1);
        EXPECT_EQ(savedSize(), 392);
        // A sanitizer build also ends with status 1 on an error: its report must be absent.
        std::string output = gameOutput();
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos);
        EXPECT_EQ(output.find("runtime error"), std::string::npos);
    }
    // The leftmost column of the rows y0 ... y1 holding a pixel brighter than near-black; -1 for none.
    int leftEdge(int y0, int y1)
    {
        int left = -1;
        scanRows(y0, y1, [&](int x) {
            if (left < 0 || x < left)
                left = x;
        });
        return left;
    }
    // Calls lit(x) for every pixel brighter than near-black in the rows y0 ... y1.
    void scanRows(int y0, int y1, const std::function<void(int)> &lit)
    {
        int width = DisplayWidth(display, DefaultScreen(display));
        XImage *image =
            XGetImage(display, DefaultRootWindow(display), 0, y0, width, y1 - y0 + 1, AllPlanes, ZPixmap);
        if (!image)
            return;
        for (int y = 0; y <= y1 - y0; y++) {
            for (int x = 0; x < width; x++) {
                unsigned long p = XGetPixel(image, x, y);
                if ((p >> 16 & 0xFF) > 96 || (p >> 8 & 0xFF) > 96 || (p & 0xFF) > 96)
                    lit(x);
            }
        }
        XDestroyImage(image);
    }
    // The width between the leftmost and rightmost lit columns of the rows y0 ... y1; 0 for none.
    int textWidth(int y0, int y1)
    {
        int left = 1 << 20, right = -1;
        scanRows(y0, y1, [&](int x) {
            left = std::min(left, x);
            right = std::max(right, x);
        });
        return right >= left ? right - left + 1 : 0;
    }
    // The pause menu's black backdrop above the page.
    static bool pauseMenu(const Screen &s) { return s.lit(0, 320) < 0.1; }
    // ESC into the pause menu; ENTER first leaves a wreck or water screen that ESC would not.
    bool openPause()
    {
        for (int tries = 0; tries < 4; tries++) {
            if (hold(XK_Escape, [&] { return pauseMenu(grab()) && selectedEntry() != 0; }))
                return true;
            Screen before = grab();
            hold(XK_Return, [&] { return grab().changed(before) > 0.3; });
        }
        return false;
    }
    // From the pause row, wherever it stands, to SAVE GAME's page, then its ENTER until saved holds: the
    // page's guard may hold the first.
    bool saveFromPause(const std::function<bool()> &saved)
    {
        return openPage(3) && pressUntil(XK_Return, saved, 10);
    }
    // From a pause page back to the game.
    bool leavePause()
    {
        return backToRow() && pressUntil(
                                  XK_Escape, [&] { return !pauseMenu(grab()); }, 5);
    }
    // The pixels of the rectangle at (x, y), w x h, row by row.
    std::vector<unsigned long> pixelsAt(int x, int y, int w, int h)
    {
        std::vector<unsigned long> pixels;
        XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, w, h, AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++)
                pixels.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }
    // The playtime item of a saved game's bytes.
    static int playtimeOf(const std::string &bytes)
    {
        const unsigned char *b = (const unsigned char *)bytes.data() + 24;
        return (int)(b[0] | b[1] << 8 | b[2] << 16 | (unsigned)b[3] << 24);
    }
    // The game's resident memory in kB, -1 once it has gone.
    long residentKb()
    {
        FILE *f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
        if (!f)
            return -1;
        char line[256];
        long kb = -1;
        while (fgets(line, sizeof line, f)) {
            if (strncmp(line, "VmRSS:", 6) == 0)
                kb = atol(line + 6);
        }
        fclose(f);
        return kb;
    }
    Display *display = nullptr;
    int damageEvent = 0; // the first event number of the DAMAGE extension
    Damage damage = 0;   // reports the root window's damage: the game's presents
    int presented = 0;
    std::string program = kGame;
    std::vector<std::string> args; // the game's command line after its name
    std::vector<Screen> shots;     // playSaveAndQuit's pause menu, exit page and end screen
    std::string workdir, savefile, outputfile;
    pid_t pid = -1;
    int ended = -1; // the exit status of the last game started, once it has ended
};

TEST_F(EndToEnd, TitleGamePauseSaveAndEndScreen) { playSaveAndQuit(); }

// EXIT GAME on the title menu, the guards and the end screen's new ENTER are tested on the game's passes
// (test_flows.cpp); the exit status of an ended game is the one above.

// The game recording its play (--record): the recording replays headless to the save the game wrote, byte
// for byte, and plays back in the window through the same screens to the same end without touching the
// saved game, unless Q stops it.
class Recorded : public EndToEnd {
  protected:
    void prepare() override
    {
        EndToEnd::prepare();
        args = {"--record", "play.rec"};
    }
    // kazreplay with arguments in the working directory: its exit status; its report in output.
    int replayHeadless(const std::string &arguments, std::string *output)
    {
        std::string command = "cd '" + workdir + "' && " + kReplay + " " + arguments + " 2>/dev/null";
        FILE *p = popen(command.c_str(), "r");
        if (!p)
            return -1;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            output->append(buffer, n);
        int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Recorded, APlayRecordedInTheGameReplaysHeadlessToTheSameSave)
{
    playSaveAndQuit();
    ASSERT_TRUE(waitForOutput("play.rec: ", 1)) << "the recording is written as the game ends";
    EXPECT_NE(gameOutput().find(" passes recorded"), std::string::npos);
    EXPECT_NE(gameOutput().find("\nplay.rec: "), std::string::npos)
        << "on a line of its own after the loader's";
    std::string recorded = readFile(savefile);
    ASSERT_EQ(recorded.size(), 392u);

    std::string report;
    ASSERT_EQ(replayHeadless("play.rec --save replayed.dat", &report), 0) << report;
    EXPECT_NE(report.find("game saved"), std::string::npos) << report;
    EXPECT_NE(report.find("end screen"), std::string::npos) << report;
    EXPECT_TRUE(readFile(workdir + "/replayed.dat") == recorded) << "the headless save differs:\n" << report;

    // Played back in the window: to the same end (status 1 after the end screen's ENTER), the keyboard
    // unread, the saved game neither read nor written.
    ASSERT_EQ(rename(savefile.c_str(), (workdir + "/recorded.dat").c_str()), 0);
    args = {"--replay", "play.rec"};
    start();
    // The pause menu, the exit page and the end screen come back as they were while recording.
    const char *names[] = {"pause menu", "exit page", "end screen"};
    ASSERT_EQ(shots.size(), 3u);
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(waitForScreen([&](const Screen &s) { return s.changed(shots[i]) == 0.0; }, 60))
            << "the playback's " << names[i] << " differs from the recording's";
    EXPECT_EQ(waitForExit(120), 1);
    EXPECT_EQ(savedSize(), -1) << "saves of a playback go nowhere";
    std::string output = gameOutput();
    const std::string nowhere = "A recording is playing: saves go nowhere";
    size_t said = output.find(nowhere);
    ASSERT_NE(said, std::string::npos) << output;
    EXPECT_EQ(output.find(nowhere, said + nowhere.size()), std::string::npos) << "said once";
    EXPECT_TRUE(said == 0 || output[said - 1] == '\n') << "on a line of its own:\n" << output;

    // Played back again and stopped with Q at the exit page; ESC and ENTER in the pause menu change nothing.
    start();
    ASSERT_TRUE(waitForScreen([&](const Screen &s) { return s.changed(shots[0]) == 0.0; }, 60));
    hold(XK_Escape, [] { return false; });
    hold(XK_Return, [] { return false; });
    EXPECT_TRUE(waitForScreen([&](const Screen &s) { return s.changed(shots[1]) == 0.0; }, 60));
    hold(XK_q, [&] { return exitStatus() != -1; });
    EXPECT_EQ(waitForExit(10), 0);
    EXPECT_EQ(savedSize(), -1);
}

TEST_F(Recorded, ExitGameOnTheTitleMenuWritesTheRecording)
{
    ASSERT_TRUE(waitForTitle());
    ASSERT_TRUE(selectTitleEntry(4)) << "EXIT GAME not selected";
    EXPECT_TRUE(pressUntil(
        XK_Return, [&] { return exitStatus() != -1; }, 10));
    EXPECT_EQ(exitStatus(), 1);
    std::string report;
    ASSERT_EQ(replayHeadless("play.rec", &report), 0) << report;
    EXPECT_NE(report.find(": game left\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("new game"), std::string::npos) << report;
}

// The game's top-level window, shown under its title; 0 when there is none.
static Window gameWindow(Display *display)
{
    Window root, parent, *children = nullptr, found = 0;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count && !found; i++) {
        char *name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && std::string(name) == "ZEB - KAZ PI" &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        XFree(name);
    }
    XFree(children);
    return found;
}

// Alt+Enter on the exit page switches the full screen to the 1280 x 800 window and back; it is no ENTER,
// so the game stays on the page until ENTER itself leaves it.
TEST_F(EndToEnd, AltEnterOnTheExitPageSwitchesTheWindowAndTheGameStays)
{
    ASSERT_TRUE(waitForTitle());
    Screen title = grab();
    ASSERT_TRUE(pressUntil(
        XK_Return,
        [&] {
            Screen s = grab();
            return s.lit() > 0.5 && s.changed(title) > 0.5;
        },
        20))
        << "the game did not start";
    ASSERT_TRUE(pressUntil(
        XK_Escape, [&] { return pauseMenu(grab()) && selectedEntry() == 1; }, 5))
        << "no pause menu";
    ASSERT_TRUE(openPage(4)) << "no exit page";
    waitForPresents(20, 5); // past the page's guard, which a plain ENTER would now pass
    auto width = [&] {
        XWindowAttributes attributes = {};
        Window window = gameWindow(display);
        return window && XGetWindowAttributes(display, window, &attributes) ? attributes.width : 0;
    };
    ASSERT_EQ(width(), 1920);
    for (int expected : {1280, 1920}) {
        SCOPED_TRACE(expected);
        sendKey(XK_Alt_L, true);
        sendKey(XK_Return, true);
        EXPECT_TRUE(waitFor([&] { return width() == expected; }, 10)) << "the window is " << width();
        sendKey(XK_Alt_L, false); // Alt let go first: the Return still held is no ENTER either
        waitForPresents(5, 2);
        sendKey(XK_Return, false);
        waitForPresents(20, 5);
        EXPECT_EQ(exitStatus(), -1);
    }
    EXPECT_EQ(shownPage(), 4) << "the exit page is still shown";
    ASSERT_TRUE(pressUntil(
        XK_Return, [&] { return grab().lit() > 0.5 || exitStatus() != -1; }, 10))
        << "ENTER does not leave the exit page";
    EXPECT_EQ(exitStatus(), -1) << "the end screen shows";
}

TEST_F(Recorded, ClosingTheWindowWritesTheRecording)
{
    ASSERT_TRUE(waitForTitle());
    ASSERT_TRUE(selectTitleEntry(2)) << "LOAD GAME not selected";
    Window window = gameWindow(display);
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
    EXPECT_EQ(waitForExit(20), 0);
    std::string report;
    ASSERT_EQ(replayHeadless("play.rec", &report), 0) << report;
    EXPECT_NE(report.find("end: "), std::string::npos) << report;
}

TEST_F(Recorded, SigtermEndsTheGameWithTheRecordingWritten)
{
    ASSERT_TRUE(waitForTitle());
    ASSERT_TRUE(selectTitleEntry(2)) << "LOAD GAME not selected";
    kill(pid, SIGTERM);
    // The shell ends as for a closed window (0), or with the signal's own status where it reports it.
    int status = waitForExit(20);
    EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << status;
    EXPECT_NE(gameOutput().find("play.rec: "), std::string::npos);
    std::string report;
    ASSERT_EQ(replayHeadless("play.rec", &report), 0) << report;
    EXPECT_NE(report.find("end: "), std::string::npos) << report;
    EXPECT_EQ(report.find("new game"), std::string::npos) << "still in the title menu:\n" << report;
    EXPECT_EQ(savedSize(), -1);
}

// The terminal closed (SIGHUP) and Ctrl+\ (SIGQUIT) end the game as SIGTERM does: the recording written,
// status 128 + the signal's number.
TEST_F(Recorded, HangupAndQuitEndTheGameWithTheRecordingWritten)
{
    for (int signal : {SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        if (signal != SIGHUP)
            start();
        ASSERT_TRUE(waitForTitle());
        ASSERT_TRUE(selectTitleEntry(2)) << "LOAD GAME not selected";
        kill(pid, signal);
        EXPECT_EQ(waitForExit(20), 128 + signal);
        EXPECT_NE(gameOutput().find(" passes recorded"), std::string::npos) << gameOutput();
        std::string report;
        ASSERT_EQ(replayHeadless("play.rec", &report), 0) << report;
        EXPECT_NE(report.find("end: "), std::string::npos) << report;
        unlink((workdir + "/play.rec").c_str());
    }
}

TEST_F(Recorded, ForeignOrDamagedRecordingsAreRefusedBeforeAnyWindow)
{
    // The fixture's game records; it is left at the title and killed: nothing is written.
    ASSERT_TRUE(waitForTitle());
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    EXPECT_EQ(access((workdir + "/play.rec").c_str(), F_OK), -1) << "a killed game writes no recording";
    struct Case {
        std::string bytes;
        std::string says;
    } cases[] = {
        {"", "not a KAZ PI recording"},
        {std::string("KAZPIREC\x01\x00\x00\x00", 12), "damaged: the file is short"},
        {std::string("KAZPIREC\x03\x00\x00\x00", 12), "format version 3"},
        {std::string("KAZPIREC\x02\x00\x00\x00", 12), "damaged: the file is short"},
        {"not a recording at all", "not a KAZ PI recording"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        FILE *f = fopen((workdir + "/play.rec").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        fclose(f);
        args = {"--replay", "play.rec"};
        start();
        EXPECT_EQ(waitForExit(20), 2);
        std::string output = gameOutput();
        EXPECT_NE(output.find("kazpi: play.rec: " + c.says), std::string::npos) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
    // A recording that could not be written at the end is refused at the start.
    args = {"--record", "no/such/folder/play.rec"};
    start();
    EXPECT_EQ(waitForExit(20), 2);
    EXPECT_EQ(gameOutput(),
              "kazpi: no/such/folder/play.rec: cannot be written (No such file or directory)\n");
}

// A stored recording whose state after pass 64 another game had: the playback stops there, with the line
// also in the window's title, after the events before it.
TEST_F(Recorded, ADriftingRecordingStopsAtItsPassWithOneLine)
{
    ASSERT_TRUE(waitForTitle());
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    std::string bytes = readFile(ZEB_SOURCE_DIR "/tests/replays/autopilot-1.kazrec");
    ASSERT_GT(bytes.size(), 64u);
    uint32_t runs, focus;
    memcpy(&runs, bytes.data() + 31, 4);
    size_t checks = 35 + 6 * (size_t)runs;
    memcpy(&focus, bytes.data() + checks, 4);
    checks += 4 + 4 * (size_t)focus + 4;
    bytes[checks] ^= 1;
    bytes.resize(bytes.size() - 4);
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; k++)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    bytes.append((const char *)&crc, 4);
    FILE *f = fopen((workdir + "/play.rec").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    args = {"--replay", "play.rec"};
    start();
    EXPECT_EQ(waitForExit(60), 0);
    std::string output = gameOutput();
    const std::string drift =
        "\nkazpi: play.rec: the recording drifts from this game at pass 64: made by a game that plays "
        "differently\n";
    EXPECT_NE(output.find("\npass 3: new game\n"), std::string::npos) << output;
    EXPECT_NE(output.find(drift), std::string::npos) << output;
    EXPECT_EQ(output.find("end id: "), std::string::npos) << output;
}

// The installed game (KAZPI_PROGRAM) from an empty working directory, with a temporary HOME and neither
// XDG_DATA_HOME nor XDG_RUNTIME_DIR set: the save goes to $HOME/.local/share/kazpi/.
class Installed : public EndToEnd {
  protected:
    void prepare() override
    {
        const char *installed = getenv("KAZPI_PROGRAM");
        ASSERT_NE(installed, nullptr) << "KAZPI_PROGRAM names the installed game";
        program = installed;
        char pattern[] = "/tmp/kazpi_home_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        savefile = home + "/.local/share/kazpi/savedata.dat";
        outputfile = home + "/output.txt";
    }
    void childenv() override
    {
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override
    {
        EndToEnd::TearDown();
        if (!home.empty()) {
            EXPECT_EQ(system(("rm -rf '" + home + "'").c_str()), 0);
        }
    }
    // What the working directory holds besides "." and "..".
    std::vector<std::string> workdirEntries()
    {
        std::vector<std::string> names;
        DIR *dir = opendir(workdir.c_str());
        for (struct dirent *entry; dir && (entry = readdir(dir));)
            if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, ".."))
                names.push_back(entry->d_name);
        if (dir)
            closedir(dir);
        return names;
    }
    std::string home;
};

TEST_F(Installed, NewGameSaveAndExitFromAnUnrelatedDirectory)
{
    playSaveAndQuit();
    EXPECT_EQ(workdirEntries(), std::vector<std::string>()) << "nothing is written to the working directory";
    // The sound and display libraries' own complaints stay off the console; the engine's lines stay.
    std::string output = gameOutput();
    EXPECT_EQ(output.find("ALSA lib"), std::string::npos) << output;
    EXPECT_EQ(output.find("XDG_RUNTIME_DIR"), std::string::npos) << output;
    EXPECT_NE(output.find("Loading resource image: /"), std::string::npos) << output;
}

// The Windows build's kazpi.exe (KAZPI_WINDOWS_PROGRAM, its res\ beside it) under wine through the harness
// KAZPI_WINE in the wine prefix KAZPI_WINE_PREFIX, started from an empty working directory: the save goes to
// the prefix's application-data folder. Without a window manager nothing gives a window the input focus,
// and GetAsyncKeyState sees keys only then: the game's window gets it once shown, as xdotool windowfocus
// does.
class Windows : public EndToEnd {
  protected:
    void prepare() override
    {
        const char *wine = getenv("KAZPI_WINE"), *prefix = getenv("KAZPI_WINE_PREFIX");
        const char *exe = getenv("KAZPI_WINDOWS_PROGRAM");
        ASSERT_TRUE(wine && prefix && exe)
            << "KAZPI_WINE, KAZPI_WINE_PREFIX and KAZPI_WINDOWS_PROGRAM name them";
        program = wine;
        args = {prefix, exe, "--record", "play.rec"};
        std::string appdata = AppData(prefix);
        ASSERT_FALSE(appdata.empty()) << "no user's AppData/Roaming in " << prefix;
        savefile = appdata + "/kazpi/savedata.dat";
        unlink(savefile.c_str());
        outputfile = workdir + "/output.txt";
    }
    void started() override { ASSERT_TRUE(focus()) << "the game's window was not shown"; }
    void TearDown() override
    {
        EndToEnd::TearDown();
        unlink(savefile.c_str());
    }
    // The application-data folder of the prefix's user (drive_c/users/<user>/AppData/Roaming); empty when
    // there is none.
    static std::string AppData(const std::string &prefix)
    {
        std::string found;
        std::string users = prefix + "/drive_c/users";
        DIR *dir = opendir(users.c_str());
        for (struct dirent *entry; dir && (entry = readdir(dir));) {
            std::string roaming = users + "/" + entry->d_name + "/AppData/Roaming";
            struct stat info;
            if (entry->d_name[0] != '.' && strcmp(entry->d_name, "Public") != 0 &&
                stat(roaming.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                found = roaming;
        }
        if (dir)
            closedir(dir);
        return found;
    }
    static int IgnoreError(Display *, XErrorEvent *) { return 0; }
    // The input focus on the game's window once it is shown, for at most 30 seconds; whether it has it.
    bool focus()
    {
        XErrorHandler previous = XSetErrorHandler(IgnoreError); // the window may go while it is focused
        bool focused = waitFor(
            [&] {
                Window window = gameWindow(display), now = 0;
                int revert = 0;
                if (window) {
                    XSetInputFocus(display, window, RevertToParent, CurrentTime);
                    XSync(display, False);
                    XGetInputFocus(display, &now, &revert);
                }
                return window && now == window;
            },
            30);
        XSetErrorHandler(previous);
        return focused;
    }
};

// The play of the Linux game, then the save loaded back: LOAD GAME, cursor up drives (the city moves under
// the car), and a save from the pause menu holds a later playtime.
TEST_F(Windows, TitleGamePauseSaveEndScreenAndTheSaveLoadedBack)
{
    playSaveAndQuit();
    const std::string first = readFile(savefile);
    ASSERT_EQ(first.size(), 392u);
    // The Linux game's lines, ended as on Linux; the resources named by the program's own folder.
    const std::string firstOutput = gameOutput();
    const std::string exe = getenv("KAZPI_WINDOWS_PROGRAM");
    EXPECT_EQ(firstOutput.find("Loading resource image: Z:" + exe.substr(0, exe.rfind('/')) + "/res\n"), 0u)
        << firstOutput;
    EXPECT_NE(firstOutput.find("\nAUDIO: error opening audio buffer\n"), std::string::npos) << firstOutput;
    EXPECT_EQ(firstOutput.find("ALSA lib"), std::string::npos) << firstOutput;
    EXPECT_EQ(firstOutput.find('\r'), std::string::npos) << "no CR LF line ends";
    ASSERT_NE(firstOutput.find("play.rec: "), std::string::npos) << firstOutput;
    EXPECT_NE(firstOutput.find(" passes recorded"), std::string::npos) << firstOutput;
    // The Windows game's recording replays on Linux, in the source folder beside res/, to the save the
    // Windows game wrote, byte for byte.
    std::string report;
    std::string replayed = workdir + "/replayed.dat";
    std::string command = std::string("cd '" ZEB_SOURCE_DIR "' && ") + kReplay + " '" + workdir +
                          "/play.rec' --save '" + replayed + "' 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
        report.append(buffer, n);
    EXPECT_EQ(pclose(p), 0) << report;
    EXPECT_NE(report.find("game saved"), std::string::npos) << report;
    EXPECT_TRUE(readFile(replayed) == first) << "Linux replays the Windows recording to another save:\n"
                                             << report;
    // Kept beside the test, for playing it elsewhere (the page, by hand).
    std::string kept = readFile(workdir + "/play.rec");
    if (FILE *f = fopen("windows-game.kazrec", "wb")) {
        fwrite(kept.data(), 1, kept.size(), f);
        fclose(f);
    }
    args = {getenv("KAZPI_WINE_PREFIX"), getenv("KAZPI_WINDOWS_PROGRAM")};

    start();
    ASSERT_TRUE(focus());
    ASSERT_TRUE(waitForTitle());
    Screen title = grab();
    ASSERT_TRUE(selectTitleEntry(2)) << "LOAD GAME not selected";
    ASSERT_TRUE(pressUntil(
        XK_Return,
        [&] {
            Screen s = grab();
            return s.lit() > 0.5 && s.changed(title) > 0.5;
        },
        20))
        << "the game did not load";
    EXPECT_EQ(gameOutput().find("starting a new game"), std::string::npos) << gameOutput();
    Screen still = grab();
    EXPECT_TRUE(pressUntil(
        XK_Up, [&] { return grab().changed(still) > 0.3; }, 10))
        << "cursor up does not drive";
    ASSERT_TRUE(openPause());
    std::string after;
    ASSERT_TRUE(saveFromPause([&] { return (after = readFile(savefile)) != first && after.size() == 392; }));
    EXPECT_GT(playtimeOf(after), playtimeOf(first)) << "the save was not loaded";
    // The car's place, the save's first two floats: the first play never drove, the second did.
    float x0, y0, x1, y1;
    memcpy(&x0, first.data(), 4);
    memcpy(&y0, first.data() + 4, 4);
    memcpy(&x1, after.data(), 4);
    memcpy(&y1, after.data() + 4, 4);
    EXPECT_GT(std::hypot(x1 - x0, y1 - y0), 20.0f) << "cursor up did not move the car";
    printf("windows: saved at playtime %d at (%.0f, %.0f), loaded, driven and saved again at playtime %d at "
           "(%.0f, %.0f)\n---- first play's output ----\n%s---- second play's output ----\n%s",
           playtimeOf(first), x0, y0, playtimeOf(after), x1, y1, firstOutput.c_str(), gameOutput().c_str());
}

// ---- the game's sound through SDL's file-writing audio driver ----

const int kBufferFrames = 2048; // frames the mixer renders at a time, so where every sound starts

// The 16-bit samples of a file after skip bytes (44 for a canonical WAV file).
std::vector<int16_t> ReadSamples(const std::string &path, size_t skip)
{
    std::vector<int16_t> samples;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return samples;
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    if (size > (long)skip) {
        samples.resize((size_t)(size - (long)skip) / 2);
        fseek(file, (long)skip, SEEK_SET);
        samples.resize(fread(samples.data(), 2, samples.size(), file));
    }
    fclose(file);
    return samples;
}

// The mixer's output for sounds at their default gain (127 of 256) whose samples sum to sum.
int16_t Mixed(int32_t sum) { return (int16_t)std::clamp((sum * 127) >> 8, -32767, 32767); }

struct Effect {
    std::string name;
    std::vector<int16_t> samples; // one channel
};

struct Start {
    const Effect *effect;
    size_t frame; // from the theme's first frame
};

// The recording read as the looping stereo theme from its first frame plus effects started at buffer
// boundaries, mixed as the mixer mixes them. The stereo theme plays its left samples on both sides.
class SoundTrack {
  public:
    SoundTrack(std::vector<int16_t> recorded, std::vector<int16_t> theme)
        : out(std::move(recorded)), theme(std::move(theme))
    {
    }
    // The first frame that is not silent: where the theme starts.
    size_t firstSound() const
    {
        size_t i = 0;
        while (i < out.size() && out[i] == 0)
            i++;
        return i / 2;
    }
    // The sum of the sounds' samples at frame n of the theme.
    int32_t sum(size_t n, const std::vector<Start> &starts) const
    {
        int32_t s = theme[(2 * n) % theme.size()];
        for (const Start &st : starts)
            if (n >= st.frame && n - st.frame < st.effect->samples.size())
                s += st.effect->samples[n - st.frame];
        return s;
    }
    // Whether the buffer from theme frame first on is the theme and starts mixed, on both sides.
    bool explains(size_t first, const std::vector<Start> &starts) const
    {
        for (size_t n = first; n < first + kBufferFrames; n++) {
            int16_t want = Mixed(sum(n, starts));
            if (out[2 * (begin + n)] != want || out[2 * (begin + n) + 1] != want)
                return false;
        }
        return true;
    }
    // Explains every whole buffer from the theme's start, adding one effect where a buffer needs one.
    // Returns the starts, or fails at the first buffer nothing explains.
    std::vector<Start> explain(const std::vector<Effect> &effects, std::string *failure)
    {
        begin = firstSound();
        std::vector<Start> starts;
        size_t frames = out.size() / 2;
        for (size_t first = 0; begin + first + kBufferFrames <= frames; first += kBufferFrames) {
            if (explains(first, starts))
                continue;
            starts.push_back({nullptr, first});
            for (const Effect &e : effects) {
                starts.back().effect = &e;
                if (explains(first, starts))
                    break;
                starts.back().effect = nullptr;
            }
            if (!starts.back().effect) {
                *failure = "nothing explains the sound at " + std::to_string(first / 44100.0) + " s";
                starts.pop_back();
                return starts;
            }
        }
        return starts;
    }
    // Over the frames an effect covers: the energy of the recording less the theme alone, of the effect
    // alone, and of the theme alone (one side).
    void energies(const Start &st, double *added, double *effect, double *themeonly) const
    {
        *added = *effect = *themeonly = 0;
        for (size_t n = st.frame; n < st.frame + st.effect->samples.size(); n++) {
            double t = Mixed(theme[(2 * n) % theme.size()]), e = Mixed(st.effect->samples[n - st.frame]);
            double r = out[2 * (begin + n)] - t;
            *added += r * r;
            *effect += e * e;
            *themeonly += t * t;
        }
    }
    size_t begin = 0; // the theme's first frame in the recording
    std::vector<int16_t> out, theme;
};

class EndToEndSound : public EndToEnd {
  protected:
    void SetUp() override
    {
        // Relative to the game's working directory, where TearDown removes it.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "audio.raw", 1);
        EndToEnd::SetUp();
    }
    void TearDown() override
    {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        if (!workdir.empty())
            unlink((workdir + "/audio.raw").c_str());
        EndToEnd::TearDown();
    }
    std::vector<Effect> effects()
    {
        std::vector<Effect> all;
        for (const auto &entry : std::filesystem::directory_iterator(kRes + "/sound"))
            all.push_back({entry.path().stem().string(), ReadSamples(entry.path().string(), 44)});
        return all;
    }
};

// The theme from start-up, the confirm click of START NEW GAME, then a shot for each CTRL press, each
// mixed on top of the theme: every buffer of the recording is the theme plus the effects started.
TEST_F(EndToEndSound, EffectsSoundOnTopOfTheTheme)
{
    ASSERT_TRUE(waitForTitle());
    Screen title = grab();
    ASSERT_TRUE(pressUntil(
        XK_Return,
        [&] {
            Screen s = grab();
            return s.lit() > 0.5 && s.changed(title) > 0.5;
        },
        20))
        << "the game did not start";
    // Each CTRL held until its bullet shows above the car (at 980, 600 of the screen), and the next only once
    // it has flown off.
    auto column = [&] { return pixelsAt(960, 60, 50, 520); };
    std::vector<unsigned long> clear = column();
    for (int shot = 0; shot < 3; shot++) {
        ASSERT_TRUE(hold(XK_Control_L, [&] { return column() != clear; })) << "shot " << shot << " not seen";
        ASSERT_TRUE(waitFor([&] { return column() == clear; }, 5)) << "shot " << shot << " did not fly off";
    }
    // The last shot's sound and 4 s in all written out before the game is stopped.
    const std::string audio = workdir + "/audio.raw";
    auto size = [&] {
        struct stat info;
        return stat(audio.c_str(), &info) == 0 ? (size_t)info.st_size : 0;
    };
    size_t shotBytes = 4 * (ReadSamples(kRes + "/sound/shot.wav", 44).size() + 2 * kBufferFrames);
    size_t wanted = std::max(size() + shotBytes, (size_t)4 * 44100 * 5);
    EXPECT_TRUE(waitFor([&] { return size() >= wanted; }, 20));
    SoundTrack track(ReadSamples(workdir + "/audio.raw", 0), ReadSamples(kRes + "/kaztheme.wav", 44));
    ASSERT_FALSE(track.theme.empty());
    ASSERT_GT(track.out.size(), 2u * 44100 * 4) << "seconds of sound recorded";
    EXPECT_EQ(track.firstSound() % kBufferFrames, 0u) << "the theme starts with a buffer";
    std::vector<Effect> all = effects();
    std::string failure;
    std::vector<Start> starts = track.explain(all, &failure);
    EXPECT_EQ(failure, "");
    std::vector<std::string> names;
    for (const Start &st : starts)
        names.push_back(st.effect->name);
    EXPECT_EQ(names, (std::vector<std::string>{"menuconfirm", "shot", "shot", "shot"}));
    for (const Start &st : starts) {
        double added, effect, themeonly;
        track.energies(st, &added, &effect, &themeonly);
        SCOPED_TRACE(st.effect->name + " at " + std::to_string(st.frame / 44100.0) + " s");
        EXPECT_GT(effect, 0.0);
        EXPECT_NEAR(added / effect, 1.0, 0.01) << "the effect's whole energy on top of the theme";
        printf("%s at %.2f s: %.3g added to the theme's %.3g (%.0f %%)\n", st.effect->name.c_str(),
               st.frame / 44100.0, added, themeonly, 100 * added / themeonly);
    }
}

// A save that fails and the exit page's "NOT SAVED" are tested on the game's passes (test_flows.cpp).

// The game played through XTEST for SOAK_MINUTES minutes (default 1), saved from the pause menu every
// minute (the checks of the saves also run headless over 30 minutes of play, test_flows.cpp): the resident
// memory at the start, after the first minute and at the end; every save found on disk and taken by the
// game's loader; and the last one loaded again by the game itself. Run by scripts/soak.sh.
TEST_F(EndToEnd, DISABLED_Soak)
{
    const char *minutes_env = getenv("SOAK_MINUTES");
    const int minutes = minutes_env ? atoi(minutes_env) : 1;
    ASSERT_TRUE(waitForTitle());
    Screen title = grab();
    auto started = [&] {
        Screen s = grab();
        return s.lit() > 0.5 && s.changed(title) > 0.2;
    };
    ASSERT_TRUE(pressUntil(XK_Return, started, 20)) << "the game did not start";
    const long startKb = residentKb();
    long firstMinuteKb = -1;
    printf("soak: resident at the start of play %ld kB\n", startKb);

    std::mt19937 rng(2026);
    const KeySym driving[] = {XK_Up, XK_Up, XK_Down, XK_Left, XK_Right, XK_Control_L};
    std::vector<std::string> copies;
    int lastPlaytime = -1;
    auto began = std::chrono::steady_clock::now();
    for (int minute = 1; minute <= minutes && !HasFatalFailure(); minute++) {
        // Driving until the minute is up: a few keys held for 0.3 .. 3 s, ENTER now and then for the crash
        // screens.
        while (std::chrono::steady_clock::now() - began < std::chrono::seconds(60 * minute - 12)) {
            std::vector<KeyCode> held;
            for (KeySym k : driving) {
                if (rng() % 3 == 0)
                    held.push_back(XKeysymToKeycode(display, k));
            }
            for (KeyCode c : held)
                XTestFakeKeyEvent(display, c, True, CurrentTime);
            XSync(display, False);
            pause(300 + (int)(rng() % 2700)); // how long the keys are held: the play, not a wait
            for (KeyCode c : held)
                XTestFakeKeyEvent(display, c, False, CurrentTime);
            XSync(display, False);
            if (rng() % 4 == 0) {
                sendKey(XK_Return, true);
                pause(100);
                sendKey(XK_Return, false);
            }
        }
        ASSERT_TRUE(openPause()) << "no pause menu in minute " << minute;
        std::string before = readFile(savefile);
        std::string after;
        ASSERT_TRUE(saveFromPause([&] {
            return (after = readFile(savefile)) != before && after.size() == 392;
        })) << "no save in minute "
            << minute;
        ASSERT_EQ(after.size(), 392u) << "minute " << minute;
        ASSERT_NE(after, before) << "the save of minute " << minute << " is lost";
        int playtime = playtimeOf(after);
        EXPECT_GT(playtime, lastPlaytime);
        lastPlaytime = playtime;
        std::string copy = workdir + "/save" + std::to_string(minute) + ".dat";
        FILE *f = fopen(copy.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(after.data(), 1, after.size(), f);
        fclose(f);
        copies.push_back(copy);
        ASSERT_TRUE(leavePause());
        long kb = residentKb();
        if (minute == 1)
            firstMinuteKb = kb;
        printf("soak: minute %d saved, playtime %d frames, resident %ld kB\n", minute, playtime, kb);
        fflush(stdout);
    }
    const long endKb = residentKb();
    printf("soak: resident at the start %ld kB, after the first minute %ld kB, at the end %ld kB\n", startKb,
           firstMinuteKb, endKb);
    EXPECT_LT(endKb - firstMinuteKb, 1024) << "resident memory grew after the first minute";

    // Every save taken by the game's loader.
    std::string cmd = std::string(kSaveCheck);
    for (const std::string &c : copies)
        cmd += " '" + c + "'";
    cmd += " > '" + workdir + "/check.txt'";
    EXPECT_EQ(system(cmd.c_str()), 0);
    FILE *check = fopen((workdir + "/check.txt").c_str(), "r");
    if (check) {
        char line[512];
        while (fgets(line, sizeof line, check))
            printf("soak: %s", line);
        fclose(check);
    }
    for (const std::string &c : copies)
        unlink(c.c_str());
    unlink((workdir + "/check.txt").c_str());

    // The last save loaded by the game itself: LOAD GAME, then a save at once holds a later playtime.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    start();
    ASSERT_TRUE(waitForTitle());
    ASSERT_TRUE(pressUntil(
        XK_Down, [&] { return titleEntry() == 2; }, 5))
        << "LOAD GAME not selected";
    ASSERT_TRUE(pressUntil(XK_Return, started, 20)) << "the game did not load";
    EXPECT_EQ(gameOutput().find("starting a new game"), std::string::npos) << gameOutput();
    ASSERT_TRUE(openPause());
    std::string before = readFile(savefile);
    std::string after;
    ASSERT_TRUE(saveFromPause([&] { return (after = readFile(savefile)) != before; }));
    ASSERT_EQ(after.size(), 392u);
    int playtime = playtimeOf(after);
    EXPECT_GT(playtime, lastPlaytime) << "the last save was not loaded";
    printf("soak: the last save (playtime %d) loaded again and saved at playtime %d\n", lastPlaytime,
           playtime);
}

} // namespace
