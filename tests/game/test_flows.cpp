// The game's flows on its own passes (GamePass) on the null backends, the keys fed as masks: the logo and
// the title menu, START NEW GAME, the pause menu and its guards, the save page, the exit page and the end
// screen, EXIT GAME on the title, a save that fails and one that works, and a long random play saved every
// minute and loaded again (the soak's checks). Every check waits on the game's state, counted in passes.
// The game runs in a temporary working directory that holds a link to res/ and receives "savedata.dat".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "c_player.h"
#include "citymap.h"
#include "driver_null.h"
#include "game.h"
#include "gamemath.h"
#include "gamepass.h"
#include "gamescreens.h"
#include "input.h"
#include "menurow.h"
#include "pausemenu.h"
#include "savegame.h"
#include "video_null.h"

namespace
{

const std::string kRes = ZEB_SOURCE_DIR "/res";
const int kMinute = 3600; // passes at 60 a second

int held; // the mask of the next pass
int heldMask() { return held; }
std::vector<int> heldVkeys; // the keys down in a pass fed by virtual-key codes
int vkeyDown(int vkey) { return std::count(heldVkeys.begin(), heldVkeys.end(), vkey) != 0; }

class Flows : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        static char dir[] = "/tmp/kazpi_flows_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        workdir = dir;
        ASSERT_EQ(symlink(kRes.c_str(), (workdir + "/res").c_str()), 0);
        ASSERT_EQ(chdir(dir), 0);
        driver_null_setmillistep(15);
        GameStartup(&GAMESTARTUP_DEFAULTS);
        ZEB_SetKeyMaskSource(heldMask);
    }
    static void TearDownTestSuite()
    {
        ZEB_SetKeyMaskSource(nullptr);
        for (const char *name : {"res", "savedata.dat", "savedata.dat.tmp"})
            unlink((workdir + "/" + name).c_str());
        rmdir((workdir + "/savedata.dat").c_str());
        rmdir(workdir.c_str());
    }
    void SetUp() override
    {
        if (access((kRes + "/title.tga").c_str(), R_OK) != 0)
            GTEST_SKIP() << "res/ is not generated (make res): " << kRes;
        unlink("savedata.dat");
        ResetGameState();
    }
    // One pass holding mask; GamePass's answer.
    int pass(int mask)
    {
        held = mask;
        return GamePass();
    }
    // key pressed for a pass, then let go for one.
    void tap(int key)
    {
        pass(key);
        pass(0);
    }
    // Passes without keys until test holds: how many it took, or -1 after limit passes.
    int passUntil(const std::function<bool()> &test, int limit = 100)
    {
        for (int n = 0; n <= limit; n++) {
            if (test())
                return n;
            pass(0);
        }
        return -1;
    }
    // The menus' guard: a guarded key is taken once delay has passed 9.
    void waitForGuard()
    {
        ASSERT_GE(passUntil([] { return delay > 9; }, 12), 0) << "the guard never opens";
    }
    // Title, ENTER past the logo, START NEW GAME.
    void toPlay()
    {
        tap(ZEB_KEY_ENTER);
        ASSERT_EQ(GameScreen(), SCREEN_MENU);
        tap(ZEB_KEY_ENTER);
        ASSERT_EQ(GameScreen(), SCREEN_PLAY);
    }
    // ESC into the pause menu, then the row from wherever it stands to SAVE GAME and its page.
    void toSavePage()
    {
        if (GameScreen() == SCREEN_PLAY)
            tap(ZEB_KEY_ESC);
        ASSERT_EQ(GameScreen(), SCREEN_PAUSE);
        while (pauzeselect > 3)
            tap(ZEB_KEY_LEFT);
        if (pauzeselect == 1)
            tap(ZEB_KEY_RIGHT);
        if (pauzeselect == 2) {
            waitForGuard();
            tap(ZEB_KEY_RIGHT);
        }
        ASSERT_EQ(pauzeselect, 3);
        tap(ZEB_KEY_ENTER);
        ASSERT_EQ(pauzestate, 3);
        ASSERT_EQ(pauzeselect, 5);
    }
    // Alt+Enter pressed for a pass, Alt let go first, then Return: keys by code, as the keyboard gives them.
    void altEnter()
    {
        ZEB_SetKeyMaskSource(nullptr);
        ZEB_SetKeyStateSource(vkeyDown);
        for (const std::vector<int> &keys : std::vector<std::vector<int>>{
                 {ZEB_VK_MENU}, {ZEB_VK_MENU, ZEB_VK_RETURN}, {ZEB_VK_RETURN}, {}}) {
            heldVkeys = keys;
            GamePass();
        }
        ZEB_SetKeyStateSource(nullptr);
        ZEB_SetKeyMaskSource(heldMask);
    }
    static int fullScreen()
    {
        int width, height, fullscreen, shown;
        driver_null_windowmode(&width, &height, &fullscreen, &shown);
        return fullscreen;
    }
    // The save's ENTER on the save page once the page's guard has opened.
    void saveOnThePage()
    {
        waitForGuard();
        tap(ZEB_KEY_ENTER);
    }
    // From the save page back to the row, on to EXIT and its page.
    void toExitPage()
    {
        tap(ZEB_KEY_ESC);
        ASSERT_EQ(pauzeselect, 3);
        waitForGuard();
        tap(ZEB_KEY_RIGHT);
        ASSERT_EQ(pauzeselect, 4);
        tap(ZEB_KEY_ENTER);
        ASSERT_EQ(pauzestate, 4);
    }
    // The width of what one pass draws in the rows y0 ... y1 of the render target; 0 for nothing.
    int drawnWidth(float y0, float y1)
    {
        video_null_reset();
        pass(0);
        float left = 1e9f, right = -1e9f;
        for (int i = 0; i < std::min(zeb_numnullquads, ZEB_NULLMAXQUADS); i++) {
            const s_nullquad &q = zeb_nullquads[i];
            if (q.target != -1 && q.y >= y0 && q.y <= y1) {
                left = std::min(left, q.x);
                right = std::max(right, q.x + q.w);
            }
        }
        return right > left ? (int)(right - left) : 0;
    }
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
    static std::string saved() { return readFile("savedata.dat"); }
    static std::string stateBytes()
    {
        unsigned char bytes[SAVEGAME_SIZE];
        SaveSettingsToMemory(bytes);
        return std::string((const char *)bytes, SAVEGAME_SIZE);
    }
    // The playtime item of a saved game's bytes.
    static int playtimeOf(const std::string &bytes)
    {
        const unsigned char *b = (const unsigned char *)bytes.data() + 24;
        return (int)(b[0] | b[1] << 8 | b[2] << 16 | (unsigned)b[3] << 24);
    }
    static std::string workdir;
};
std::string Flows::workdir;

TEST_F(Flows, TheLogoSlidesInForOneHundredPassesUnlessEnterEndsIt)
{
    // 15 pixels a pass until the slide has passed 1499.
    for (int n = 0; n < 99; n++)
        pass(0);
    EXPECT_EQ(GameScreen(), SCREEN_INTRO);
    pass(0);
    EXPECT_EQ(GameScreen(), SCREEN_MENU);

    ResetGameState();
    pass(ZEB_KEY_ENTER);
    EXPECT_EQ(GameScreen(), SCREEN_MENU);
    // The ENTER still held on the menu is no new press.
    pass(ZEB_KEY_ENTER);
    EXPECT_EQ(GameScreen(), SCREEN_MENU);
}

TEST_F(Flows, TitleGamePauseSaveAndEndScreen)
{
    toPlay();
    EXPECT_EQ(player.x, GAME_HOSPITALX);
    EXPECT_EQ(player.y, GAME_HOSPITALY);
    EXPECT_EQ(player.lives, 100);

    // ESC: the pause menu, MAP selected.
    tap(ZEB_KEY_ESC);
    ASSERT_EQ(GameScreen(), SCREEN_PAUSE);
    EXPECT_EQ(pauzeselect, 1);

    // The move right from MISSION INFORMATION waits for the menu's guard of ten passes.
    tap(ZEB_KEY_RIGHT);
    EXPECT_EQ(pauzeselect, 2);
    tap(ZEB_KEY_RIGHT);
    EXPECT_EQ(pauzeselect, 2) << "the guard holds the move right";
    // Ten passes on the entry: the two taps' four, then six more.
    EXPECT_EQ(4 + passUntil([] { return delay > 9; }), 10);
    tap(ZEB_KEY_RIGHT);
    EXPECT_EQ(pauzeselect, 3);

    // SAVE GAME's page: the ENTER that opens it does not save, nor one before the page's guard opens.
    tap(ZEB_KEY_ENTER);
    EXPECT_EQ(pauzestate, 3);
    EXPECT_EQ(saved(), "") << "the ENTER that opens the page does not save";
    tap(ZEB_KEY_ENTER);
    EXPECT_EQ(saved(), "");
    saveOnThePage();
    EXPECT_EQ(saved().size(), 392u);
    EXPECT_EQ(saved(), stateBytes());
    EXPECT_EQ(gamesaved, 1);
    std::string save = saved();

    // Back to the row, on to EXIT, its page; its ENTER waits for the same guard.
    toExitPage();
    tap(ZEB_KEY_ENTER);
    EXPECT_EQ(GameScreen(), SCREEN_PAUSE) << "the exit page's guard holds the ENTER";
    waitForGuard();
    pass(ZEB_KEY_ENTER);
    ASSERT_EQ(GameScreen(), SCREEN_END);

    // The end screen waits for a new ENTER: the one still held does not end the game.
    for (int n = 0; n < 30; n++)
        pass(ZEB_KEY_ENTER);
    EXPECT_EQ(GameScreen(), SCREEN_END) << "the end screen waits for a new ENTER";
    pass(0);
    EXPECT_EQ(pass(ZEB_KEY_ENTER), 0);
    EXPECT_EQ(GameScreen(), SCREEN_DONE);
    EXPECT_EQ(pass(ZEB_KEY_ENTER), 0) << "nothing runs after the end";
    EXPECT_EQ(saved(), save);
}

TEST_F(Flows, ExitGameOnTheTitleMenuEndsAndSavesNothing)
{
    tap(ZEB_KEY_ENTER);
    ASSERT_EQ(GameScreen(), SCREEN_MENU);
    tap(ZEB_KEY_DOWN);
    EXPECT_EQ(pauzeselect, 2);
    tap(ZEB_KEY_DOWN);
    EXPECT_EQ(pauzeselect, 2) << "the guard holds the move down from LOAD GAME";
    waitForGuard();
    tap(ZEB_KEY_DOWN);
    EXPECT_EQ(pauzeselect, 3);
    waitForGuard();
    tap(ZEB_KEY_DOWN);
    EXPECT_EQ(pauzeselect, 4);
    EXPECT_EQ(pass(ZEB_KEY_ENTER), 0);
    EXPECT_EQ(GameScreen(), SCREEN_DONE);
    EXPECT_EQ(access("savedata.dat", F_OK), -1);
}

TEST_F(Flows, FailedSaveShowsNotSavedOnTheExitPageAndAWorkingSaveSaved)
{
    // A directory where the saved game should go: the rename over it fails.
    ASSERT_EQ(mkdir("savedata.dat", 0700), 0);
    toPlay();
    toSavePage();
    const std::string line =
        "savedata.dat: cannot be saved (Is a directory), the previous saved game is kept\n";
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    saveOnThePage();
    fflush(stdout);
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find(line), std::string::npos) << output;
    EXPECT_EQ(gamesaved, 0);
    EXPECT_EQ(pauzestate, 3) << "the page stays";
    toExitPage();
    EXPECT_EQ(gamesaved, 0);
    int notsaved = drawnWidth(270, 320);

    // The way cleared, the same steps save and the page says so.
    ASSERT_EQ(rmdir("savedata.dat"), 0);
    tap(ZEB_KEY_ESC);
    toSavePage();
    saveOnThePage();
    EXPECT_EQ(saved().size(), 392u);
    EXPECT_EQ(gamesaved, 1);
    toExitPage();
    int savedwidth = drawnWidth(270, 320);

    // "YOUR GAME IS NOT SAVED!" is four letters and a space wider than "YOUR GAME IS SAVED!".
    EXPECT_GT(savedwidth, 100); // the line is on the page
    EXPECT_GT(notsaved, savedwidth + savedwidth / 10) << "not saved " << notsaved << ", saved " << savedwidth;
}

// SOAK_MINUTES minutes of play (default 30) with random keys held for 0.3 ... 3 s and ENTER now and then for
// the wreck and water screens, saved from the pause menu every minute: every save is on disk, newer than
// the last and taken by the game's loader; the last one loaded by LOAD GAME and saved again at once holds a
// later play time.
TEST_F(Flows, SoakSavesEveryMinuteAndTheLastSaveLoadsAgain)
{
    const char *minutes_env = getenv("SOAK_MINUTES");
    const int minutes = minutes_env ? atoi(minutes_env) : 30;
    toPlay();
    std::mt19937 rng(2026);
    const int driving[] = {ZEB_KEY_UP, ZEB_KEY_UP, ZEB_KEY_DOWN, ZEB_KEY_LEFT, ZEB_KEY_RIGHT, ZEB_KEY_CTRL};
    int lastPlaytime = -1;
    std::string last;
    for (int minute = 1; minute <= minutes && !HasFatalFailure(); minute++) {
        for (int played = 0; played < kMinute - 720;) {
            int mask = 0;
            for (int k : driving)
                mask |= rng() % 3 == 0 ? k : 0;
            int passes = 18 + (int)(rng() % 162);
            for (int n = 0; n < passes; n++)
                pass(GameScreen() == SCREEN_PLAY ? mask : 0);
            played += passes;
            if (rng() % 4 == 0)
                tap(ZEB_KEY_ENTER);
        }
        // ENTER leaves a wreck or water screen that ESC would not.
        passUntil([this] {
            if (GameScreen() == SCREEN_PLAY)
                return true;
            tap(ZEB_KEY_ENTER);
            return false;
        });
        std::string before = saved();
        toSavePage();
        saveOnThePage();
        std::string after = saved();
        ASSERT_EQ(after.size(), 392u) << "minute " << minute;
        ASSERT_NE(after, before) << "the save of minute " << minute << " is lost";
        EXPECT_EQ(LoadSettingsFromMemory("soak", (const unsigned char *)after.data(), after.size()), 1)
            << "minute " << minute;
        EXPECT_EQ(stateBytes(), after) << "the loader takes back what was saved";
        int playtime = playtimeOf(after);
        EXPECT_GT(playtime, lastPlaytime);
        lastPlaytime = playtime;
        last = after;
        tap(ZEB_KEY_ESC);
        tap(ZEB_KEY_ESC);
        ASSERT_EQ(GameScreen(), SCREEN_PLAY);
    }

    // The last save loaded by the game itself: LOAD GAME, then a save at once holds a later play time.
    ResetGameState();
    tap(ZEB_KEY_ENTER);
    tap(ZEB_KEY_DOWN);
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    tap(ZEB_KEY_ENTER);
    fflush(stdout);
    std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(GameScreen(), SCREEN_PLAY);
    EXPECT_EQ(output.find("starting a new game"), std::string::npos) << output;
    toSavePage();
    saveOnThePage();
    std::string again = saved();
    ASSERT_EQ(again.size(), 392u);
    EXPECT_GT(playtimeOf(again), lastPlaytime) << "the last save was not loaded";
}

// Alt+Enter switches window and full screen on every screen and is no ENTER: the title menu with EXIT GAME
// underlined stays, the settings page keeps its choice, the exit page keeps the game.
TEST_F(Flows, AltEnterSwitchesTheWindowAndTheScreenStaysWhereItWas)
{
    tap(ZEB_KEY_ENTER);
    ASSERT_EQ(GameScreen(), SCREEN_MENU);
    tap(ZEB_KEY_DOWN);
    waitForGuard();
    tap(ZEB_KEY_DOWN);
    waitForGuard();
    tap(ZEB_KEY_DOWN);
    ASSERT_EQ(pauzeselect, 4);
    int before = fullScreen();
    altEnter();
    EXPECT_EQ(fullScreen(), !before) << "on the title menu";
    EXPECT_EQ(GameScreen(), SCREEN_MENU) << "EXIT GAME did not end the game";
    EXPECT_EQ(pauzeselect, 4);

    // GAME SETTINGS' page, its guard open: Alt+Enter switches back and chooses nothing; ENTER still chooses.
    tap(ZEB_KEY_UP);
    tap(ZEB_KEY_ENTER);
    ASSERT_EQ(pauzeselect, 5);
    waitForGuard();
    altEnter();
    EXPECT_EQ(fullScreen(), before) << "on the settings page";
    EXPECT_EQ(bgsettings, 1) << "the choice in force stays";
    pass(ZEB_KEY_ENTER);
    EXPECT_EQ(bgsettings, 2) << "ENTER chooses HD";
    tap(ZEB_KEY_ESC);
    tap(ZEB_KEY_UP);
    tap(ZEB_KEY_UP);
    ASSERT_EQ(pauzeselect, 1);

    // The exit page, its guard open: the game stays, unsaved.
    tap(ZEB_KEY_ENTER);
    ASSERT_EQ(GameScreen(), SCREEN_PLAY);
    toSavePage();
    toExitPage();
    waitForGuard();
    altEnter();
    EXPECT_EQ(fullScreen(), !before) << "on the exit page";
    EXPECT_EQ(GameScreen(), SCREEN_PAUSE) << "the exit page did not end the game";
    EXPECT_EQ(gameactive, 1);
    EXPECT_EQ(pauzestate, 4);
    pass(ZEB_KEY_ENTER);
    EXPECT_EQ(GameScreen(), SCREEN_END) << "ENTER still ends it";
}

// After its ENTER the save page shows the result under its prompt: saved, or not saved and why.
TEST_F(Flows, TheSavePageAnswersWithTheResultAndTheReason)
{
    toPlay();
    toSavePage();
    EXPECT_EQ(drawnWidth(330, 350), 0) << "no answer before a save";
    saveOnThePage();
    ASSERT_EQ(gamesaved, 1);
    EXPECT_EQ(savefailed, 0);
    int savedwidth = drawnWidth(330, 350);
    EXPECT_GT(savedwidth, 100) << "YOUR GAME IS SAVED! under the prompt";
    EXPECT_EQ(drawnWidth(380, 400), 0) << "no reason after a save that worked";

    // The way blocked by a folder: not saved, and the reason below it.
    ASSERT_EQ(unlink("savedata.dat"), 0);
    ASSERT_EQ(mkdir("savedata.dat", 0700), 0);
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    waitForGuard();
    tap(ZEB_KEY_ENTER);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(gamesaved, 0);
    EXPECT_EQ(savefailed, 1);
    EXPECT_STREQ(LastSaveFailure(), "IS A DIRECTORY");
    EXPECT_GT(drawnWidth(330, 350), savedwidth + savedwidth / 10) << "YOUR GAME IS NOT SAVED!";
    EXPECT_GT(drawnWidth(380, 400), 50) << "the reason";
    ASSERT_EQ(rmdir("savedata.dat"), 0);

    // A game frame later the answer is gone with gamesaved, as on the exit page.
    tap(ZEB_KEY_ESC);
    tap(ZEB_KEY_ESC);
    ASSERT_EQ(GameScreen(), SCREEN_PLAY);
    pass(0);
    EXPECT_EQ(savefailed, 0);
}

// LOAD GAME that starts a new game instead says so over the city for 200 game frames; a good save says
// nothing.
TEST_F(Flows, LoadGameWithoutAGoodSaveSaysSoOnTheScreenForAMoment)
{
    const struct {
        const char *what;
        std::string bytes; // "savedata.dat", or none when empty
        const char *notice;
    } cases[] = {
        {"no save", "", "NO SAVED GAME: A NEW GAME STARTS"},
        {"a short save", std::string(100, '\0'), "THE SAVED GAME IS DAMAGED: A NEW GAME STARTS"},
        {"a save holding a value play cannot reach", std::string(SAVEGAME_SIZE, '\xff'),
         "THE SAVED GAME IS DAMAGED: A NEW GAME STARTS"},
        {"a good save", "good", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetGameState();
        unlink("savedata.dat");
        std::string bytes = c.bytes;
        if (bytes == "good") {
            NewGame();
            bytes = stateBytes();
        }
        if (!bytes.empty()) {
            FILE *file = fopen("savedata.dat", "wb");
            ASSERT_NE(file, nullptr);
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        tap(ZEB_KEY_ENTER);
        tap(ZEB_KEY_DOWN);
        fflush(stdout);
        ::testing::internal::CaptureStdout();
        pass(ZEB_KEY_ENTER);
        std::string output = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(GameScreen(), SCREEN_PLAY);
        if (!c.notice) {
            EXPECT_EQ(LoadNotice(), nullptr);
            EXPECT_EQ(output.find("starting a new game"), std::string::npos) << output;
            continue;
        }
        EXPECT_NE(output.find("starting a new game"), std::string::npos) << "the console says why";
        ASSERT_NE(LoadNotice(), nullptr);
        EXPECT_STREQ(LoadNotice(), c.notice);
        EXPECT_EQ(player.x, GAME_HOSPITALX) << "a new game plays";
        for (int n = 0; n < 199; n++)
            pass(0);
        EXPECT_NE(LoadNotice(), nullptr) << "still there in the 200th frame";
        pass(0);
        EXPECT_EQ(LoadNotice(), nullptr) << "gone after 200 frames";
    }
}

} // namespace
