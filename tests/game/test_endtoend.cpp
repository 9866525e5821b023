// The real game end to end on an X server: title screen, a new game with the city on screen, the pause
// menu, a save, the exit page, the end screen and the exit status. The game runs in a temporary working
// directory that holds a link to the project's res/ and receives "savedata.dat".
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

// X11 after GoogleTest: its macros would clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{

const char *kGame = ZEB_BINARY_DIR "/kazpi";
const char *kSaveCheck = ZEB_BINARY_DIR "/tests/game/savecheck";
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
        char dir[] = "/tmp/kazpi_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        workdir = dir;
        ASSERT_EQ(symlink(kRes.c_str(), (workdir + "/res").c_str()), 0);
        start();
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (HasFailure())
            printGameOutput();
        if (!workdir.empty()) {
            for (const char *name : {"res", "savedata.dat", "savedata.dat.tmp", "output.txt"})
                unlink((workdir + "/" + name).c_str());
            rmdir(workdir.c_str());
        }
        if (display)
            XCloseDisplay(display);
    }
    // The game in the working directory, its output into output.txt there.
    void start()
    {
        fflush(stdout); // else the child's freopen writes what is buffered here a second time
        pid = fork();
        if (pid == 0) {
            if (chdir(workdir.c_str()) != 0 || !freopen("output.txt", "w", stdout))
                _exit(127);
            dup2(fileno(stdout), 2);
            execl(kGame, kGame, (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(pid, 0);
    }
    // A file of the working directory as it is now; empty when it is missing.
    std::string workFile(const char *name)
    {
        std::string contents;
        FILE *file = fopen((workdir + "/" + name).c_str(), "rb");
        if (!file)
            return contents;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
            contents.append(buffer, n);
        fclose(file);
        return contents;
    }
    std::string gameOutput() { return workFile("output.txt"); }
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
    // Polls the screen every 100 ms until test holds, for at most seconds.
    bool waitForScreen(const std::function<bool(const Screen &)> &test, int seconds)
    {
        for (int tries = 0; tries < seconds * 10; tries++) {
            if (test(grab()))
                return true;
            pause(100);
        }
        return false;
    }
    // Pressed through XTEST and held long enough for a pass of a loaded 2-core machine to see it, then
    // released; then wait ms. Holding never repeats a press: only a new press counts.
    void press(KeySym keysym, int wait = 400)
    {
        KeyCode code = XKeysymToKeycode(display, keysym);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XSync(display, False);
        pause(300);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        pause(wait);
    }
    // The title picture behind the menu: the logo slides in over black for 1.5 s first.
    bool waitForTitle()
    {
        bool shown = waitForScreen([](const Screen &s) { return s.lit() > 0.5; }, 15);
        EXPECT_TRUE(shown) << "no title screen";
        pause(1500);
        return shown;
    }
    // The exit status, or -1 while the game still runs after seconds.
    int waitForExit(int seconds)
    {
        for (int tries = 0; tries < seconds * 20; tries++) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            pause(50);
        }
        return -1;
    }
    // The saved game's size once it is 392 bytes, or what it is after seconds: a slow pass may save late.
    off_t waitForSave(int seconds)
    {
        for (int tries = 0; tries < seconds * 20 && savedSize() != 392; tries++)
            pause(50);
        return savedSize();
    }
    off_t savedSize()
    {
        struct stat info;
        return stat((workdir + "/savedata.dat").c_str(), &info) == 0 ? info.st_size : -1;
    }
    // The leftmost and rightmost columns of the rows y0 ... y1 holding a pixel brighter than near-black; the
    // width between them, 0 for none.
    int textWidth(int y0, int y1)
    {
        int width = DisplayWidth(display, DefaultScreen(display));
        XImage *image =
            XGetImage(display, DefaultRootWindow(display), 0, y0, width, y1 - y0 + 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        int left = width, right = -1;
        for (int y = 0; y <= y1 - y0; y++) {
            for (int x = 0; x < width; x++) {
                unsigned long p = XGetPixel(image, x, y);
                if ((p >> 16 & 0xFF) > 96 || (p >> 8 & 0xFF) > 96 || (p & 0xFF) > 96) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        XDestroyImage(image);
        return right >= left ? right - left + 1 : 0;
    }
    // Polls the game's output every 100 ms until it holds text, for at most seconds.
    bool waitForOutput(const std::string &text, int seconds)
    {
        for (int tries = 0; tries < seconds * 10; tries++) {
            if (gameOutput().find(text) != std::string::npos)
                return true;
            pause(100);
        }
        return false;
    }
    // The pause menu's black backdrop above the page.
    static bool pauseMenu(const Screen &s) { return s.lit(0, 320) < 0.1; }
    // ESC into the pause menu; ENTER first leaves a wreck or water screen that ESC would not.
    bool openPause()
    {
        for (int tries = 0; tries < 4; tries++) {
            press(XK_Escape, 0);
            if (waitForScreen(pauseMenu, 3))
                return true;
            press(XK_Return, 600);
        }
        return false;
    }
    // From the pause row, wherever it stands, to SAVE GAME, then its page and the save's ENTER. A move right
    // from MISSION INFORMATION and the save's ENTER each wait for the menu's guard of ten passes, which a
    // loaded machine may take well over a second to run.
    void saveFromPause()
    {
        for (int i = 0; i < 3; i++)
            press(XK_Left, 300);
        press(XK_Right, 1500);
        press(XK_Right, 300);
        press(XK_Return, 1500);
        press(XK_Return, 600);
    }
    // From a pause page: back to the row, on to EXIT (right of SAVE GAME) and its page.
    void exitPageFromSavePage()
    {
        press(XK_Escape, 1500);
        press(XK_Right, 300);
        press(XK_Return, 600);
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
    std::string workdir;
    pid_t pid = -1;
};

TEST_F(EndToEnd, TitleGamePauseSaveAndEndScreen)
{
    // The title picture behind the menu, once the logo has slid in.
    ASSERT_TRUE(waitForTitle());
    Screen title = grab();
    ASSERT_GT(title.lit(), 0.5);

    // START NEW GAME: the city, the cars and the HUD replace the title picture.
    press(XK_Return, 0);
    ASSERT_TRUE(waitForScreen([&](const Screen &s) { return s.lit() > 0.5 && s.changed(title) > 0.5; }, 20))
        << "the game did not start";

    // ESC: the pause menu on its black backdrop: dark above the map, which stands from y 340 down.
    press(XK_Escape, 0);
    ASSERT_TRUE(
        waitForScreen([](const Screen &s) { return s.lit(0, 320) < 0.1 && s.lit(400, 1000) > 0.5; }, 5))
        << "no pause menu";

    // To SAVE GAME, open its page, and save with a second ENTER after the page's guard.
    press(XK_Right, 600);
    press(XK_Right, 600);
    press(XK_Return, 600);
    EXPECT_EQ(savedSize(), -1) << "the ENTER that opens the page does not save";
    press(XK_Return, 600);
    EXPECT_EQ(waitForSave(5), 392);

    // Back to the row, on to EXIT, and leave: the end screen's picture.
    press(XK_Escape);
    press(XK_Right, 600);
    press(XK_Return, 600);
    press(XK_Return, 0);
    ASSERT_TRUE(waitForScreen([](const Screen &s) { return s.lit() > 0.5; }, 5)) << "no end screen";
    EXPECT_EQ(waitForExit(0), -1) << "the end screen waits for a new ENTER";

    // A new ENTER ends the program; pressed again if a slow pass missed it.
    int status = -1;
    for (int tries = 0; tries < 5 && status == -1; tries++) {
        press(XK_Return, 0);
        status = waitForExit(2);
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(savedSize(), 392);
    // A sanitizer build also ends with status 1 on an error: its report must be absent.
    std::string output = gameOutput();
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos);
    EXPECT_EQ(output.find("runtime error"), std::string::npos);
}

TEST_F(EndToEnd, ExitGameOnTheTitleMenuEndsWithStatusOneAndSavesNothing)
{
    ASSERT_TRUE(waitForTitle());
    press(XK_Down, 600);
    press(XK_Down, 600);
    press(XK_Down, 600);
    press(XK_Return, 0);
    EXPECT_EQ(waitForExit(5), 1);
    EXPECT_EQ(savedSize(), -1);
}

TEST_F(EndToEnd, FailedSaveShowsNotSavedOnTheExitPageAndAWorkingSaveSaved)
{
    // A directory where the saved game should go: the rename over it fails.
    const std::string blocker = workdir + "/savedata.dat";
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    ASSERT_TRUE(waitForTitle());
    press(XK_Return, 0);
    Screen title = grab();
    ASSERT_TRUE(waitForScreen([&](const Screen &s) { return s.lit() > 0.5 && s.changed(title) > 0.2; }, 20));
    ASSERT_TRUE(openPause()) << "no pause menu";

    // The save's ENTER once more if a slow pass missed it: the page stays until ESC.
    const std::string line =
        "savedata.dat: cannot be saved (Is a directory), the previous saved game is kept\n";
    saveFromPause();
    for (int tries = 0; tries < 3 && !waitForOutput(line, 3); tries++)
        press(XK_Return, 600);
    EXPECT_NE(gameOutput().find(line), std::string::npos);
    exitPageFromSavePage();
    int notsaved = textWidth(270, 320);

    // The way cleared, the same steps save and the page says so.
    ASSERT_EQ(rmdir(blocker.c_str()), 0);
    press(XK_Escape, 600);
    saveFromPause();
    EXPECT_EQ(waitForSave(5), 392);
    exitPageFromSavePage();
    int saved = textWidth(270, 320);

    // "YOUR GAME IS NOT SAVED!" is four letters and a space wider than "YOUR GAME IS SAVED!".
    EXPECT_GT(saved, 200);
    EXPECT_GT(notsaved, saved + saved / 10) << "not saved " << notsaved << ", saved " << saved;
    printf("exit page text: %d pixels wide after the failed save, %d after the working one\n", notsaved,
           saved);
}

// The game played through XTEST for SOAK_MINUTES minutes (default 1), saved from the pause menu every
// minute: the resident memory at the start, after the first minute and at the end; every save found on disk
// and taken by the game's loader; and the last one loaded again by the game itself. Run by scripts/soak.sh.
TEST_F(EndToEnd, DISABLED_Soak)
{
    const char *minutes_env = getenv("SOAK_MINUTES");
    const int minutes = minutes_env ? atoi(minutes_env) : 1;
    ASSERT_TRUE(waitForTitle());
    press(XK_Return, 0);
    Screen title = grab();
    ASSERT_TRUE(waitForScreen([&](const Screen &s) { return s.lit() > 0.5 && s.changed(title) > 0.2; }, 20));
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
            pause(300 + (int)(rng() % 2700));
            for (KeyCode c : held)
                XTestFakeKeyEvent(display, c, False, CurrentTime);
            XSync(display, False);
            if (rng() % 4 == 0)
                press(XK_Return, 100);
        }
        press(XK_Return, 300);
        ASSERT_TRUE(openPause()) << "no pause menu in minute " << minute;
        std::string before = workFile("savedata.dat");
        saveFromPause();
        std::string after;
        for (int tries = 0;
             tries < 100 && ((after = workFile("savedata.dat")) == before || after.size() != 392); tries++)
            pause(50);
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
        press(XK_Escape, 400);
        press(XK_Escape, 400);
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
    press(XK_Down, 600);
    press(XK_Return, 0);
    ASSERT_TRUE(waitForScreen([&](const Screen &s) { return s.lit() > 0.5 && s.changed(title) > 0.2; }, 20));
    EXPECT_EQ(gameOutput().find("starting a new game"), std::string::npos) << gameOutput();
    ASSERT_TRUE(openPause());
    std::string before = workFile("savedata.dat");
    saveFromPause();
    std::string after;
    for (int tries = 0; tries < 100 && (after = workFile("savedata.dat")) == before; tries++)
        pause(50);
    ASSERT_EQ(after.size(), 392u);
    int playtime = playtimeOf(after);
    EXPECT_GT(playtime, lastPlaytime) << "the last save was not loaded";
    printf("soak: the last save (playtime %d) loaded again and saved at playtime %d\n", lastPlaytime,
           playtime);
}

} // namespace
