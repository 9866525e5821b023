// The real game end to end on an X server: title screen, a new game with the city on screen, the pause
// menu, a save, the exit page, the end screen and the exit status. The game runs in a temporary working
// directory that holds a link to the project's res/ and receives "savedata.dat". The Installed tests run an
// installed copy (KAZPI_PROGRAM) from an empty working directory with a temporary HOME instead.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <string>
#include <thread>

// X11 after GoogleTest: its macros would clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{

const char *kGame = ZEB_BINARY_DIR "/kazpi";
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
        prepare();
        if (!HasFatalFailure())
            start();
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
        pid = fork();
        if (pid == 0) {
            childenv();
            if (chdir(workdir.c_str()) != 0 || !freopen(outputfile.c_str(), "w", stdout))
                _exit(127);
            dup2(fileno(stdout), 2);
            execl(program.c_str(), program.c_str(), (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(pid, 0);
    }
    std::string gameOutput()
    {
        std::string output;
        FILE *file = fopen(outputfile.c_str(), "r");
        if (!file)
            return output;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
            output.append(buffer, n);
        fclose(file);
        return output;
    }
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
        return stat(savefile.c_str(), &info) == 0 ? info.st_size : -1;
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
        press(XK_Return, 0);
        ASSERT_TRUE(
            waitForScreen([&](const Screen &s) { return s.lit() > 0.5 && s.changed(title) > 0.5; }, 20))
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
        // Pressed again if the page's guard of 10 passes outlasted the wait on a loaded machine; another
        // ENTER on the page only saves again.
        for (int tries = 0; tries < 5 && savedSize() != 392; tries++) {
            press(XK_Return, 600);
            waitForSave(2);
        }
        EXPECT_EQ(savedSize(), 392);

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
    Display *display = nullptr;
    std::string program = kGame;
    std::string workdir, savefile, outputfile;
    pid_t pid = -1;
};

TEST_F(EndToEnd, TitleGamePauseSaveAndEndScreen) { playSaveAndQuit(); }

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

} // namespace
