// The screens' logic without a window: the play-time text, the pause menu's selection and page steps, the
// title menu and its settings page, and the wreck and water steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "c_player.h"
#include "citymap.h"
#include "game.h"
#include "gamescreens.h"
#include "hud.h"
#include "menurow.h"
#include "pausemenu.h"
#include "savegame.h"
#include "zeb.h"

namespace
{

// Steps the menus and crash screens one pass at a time, handing each the newly pressed keys as a
// bit mask and then reading back the globals they change. The menus share pauzeselect, the focused
// entry counted from 1 with 5 for an open page, and delay, the count of passes behind the ten-pass
// guard. Those globals outlive a test, so every menu test sets both before its first pass. Row
// underline masks carry entry n in bit n - 1: 0x3 means entries 1 and 2.
const int kRight = ZEB_KEY_RIGHT, kLeft = ZEB_KEY_LEFT, kUp = ZEB_KEY_UP, kDown = ZEB_KEY_DOWN;
const int kEnter = ZEB_KEY_ENTER, kEsc = ZEB_KEY_ESC;

// ---- play time ----

TEST(PlayTime, FieldsAreMinutesSecondsAndFramesOfTheSecond)
{
    // At 60 frames to the second, 4000 is one minute (3600), then 400 / 60 = 6 seconds with 40
    // frames left over. Minutes do not carry into hours: 100 * 3600 widens the field to three
    // digits.
    const struct {
        int frames;
        const char *text;
    } cases[] = {
        {0, "TIME: 00:00.00"},    {59, "TIME: 00:00.59"},          {60, "TIME: 00:01.00"},
        {3599, "TIME: 00:59.59"}, {3600, "TIME: 01:00.00"},        {3725, "TIME: 01:02.05"},
        {4000, "TIME: 01:06.40"}, {100 * 3600, "TIME: 100:00.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frames);
        char text[64];
        EXPECT_EQ(PlayTimeText(c.frames, text, sizeof text), (int)strlen(c.text));
        EXPECT_STREQ(text, c.text);
    }
}

TEST(PlayTime, ShortBufferIsCutAndTerminated)
{
    // Eight bytes hold seven characters and the terminator, so the text stops after the first
    // digit of the minutes.
    char text[8];
    PlayTimeText(3725, text, sizeof text);
    EXPECT_STREQ(text, "TIME: 0");
}

// ---- pause menu ----

// Runs in a temporary working directory, where the save page writes "savedata.dat".
class PauseMenuTest : public ::testing::Test {
  protected:
    // mkdtemp rewrites the pattern in workdir, so every test gets a directory of its own with no
    // savedata.dat in it. delay 0 means that no pass has been counted towards the guard yet.
    void SetUp() override
    {
        ASSERT_NE(getcwd(olddir, sizeof olddir), nullptr);
        ASSERT_NE(mkdtemp(workdir), nullptr);
        ASSERT_EQ(chdir(workdir), 0);
        NewGame();
        pauzeselect = 1;
        pauzestate = 1;
        delay = 0;
        pauze = 1;
        gameactive = 1;
        gamesaved = 0;
    }
    // A test may leave savedata.dat as a file or as a directory, so both removals are tried and
    // the failure of the wrong one is ignored. The keep file goes first because rmdir takes only
    // an empty directory.
    void TearDown() override
    {
        unlink("savedata.dat/keep");
        rmdir("savedata.dat");
        unlink("savedata.dat");
        unlink("savedata.dat.tmp");
        EXPECT_EQ(chdir(olddir), 0);
        rmdir(workdir);
    }
    // One pass with the newly pressed keys; returns the underlines the row draws.
    int pass(int pressed)
    {
        // The mask is fixed before PausePage acts, so a focus change made there shows in the next
        // pass's underlines. Both calls get the same press, so the guard has to keep the ENTER
        // that opens a page from also acting on it.
        int underlines = PauseSelect(pressed);
        PausePage(pressed);
        return underlines;
    }
    static long savedSize()
    {
        struct stat info;
        return stat("savedata.dat", &info) == 0 && S_ISREG(info.st_mode) ? (long)info.st_size : -1;
    }
    char olddir[4096];
    char workdir[32] = "/tmp/screens_pause_XXXXXX";
    void idle(int passes)
    {
        for (int i = 0; i < passes; i++)
            pass(0);
    }
};

TEST_F(PauseMenuTest, FirstOpeningUnderlinesMapWithTheFocusInTheRow)
{
    EXPECT_EQ(pass(0), 0x1);
    EXPECT_EQ(pauzeselect, 1);
    EXPECT_EQ(pauzestate, 1);
    EXPECT_EQ(pauze, 1);
}

TEST_F(PauseMenuTest, LeftOnMapAndRightOnExitDoNothing)
{
    pass(kLeft);
    EXPECT_EQ(pauzeselect, 1);
    pauzeselect = 4;
    delay = 10;
    EXPECT_EQ(pass(kRight), 0x8);
    EXPECT_EQ(pauzeselect, 4);
}

TEST_F(PauseMenuTest, OneRightPressMovesOneEntryAndTheNextWaitsTenPasses)
{
    // The entry it arrives at is drawn in the same pass, so both underlines show once.
    EXPECT_EQ(pass(kRight), 0x3);
    EXPECT_EQ(pauzeselect, 2);
    // Arriving on entry 2 already counted one pass, so these bring delay to 9. The next press
    // finds 9, is refused and makes it 10; the one after finds 10 and moves.
    idle(8);
    pass(kRight);
    EXPECT_EQ(pauzeselect, 2) << "ten passes have not gone by";
    pass(kRight);
    EXPECT_EQ(pauzeselect, 3);
    // The move resets delay to 0, and entry 3, drawn in the same pass, counts it to 1.
    EXPECT_EQ(delay, 1);
    pass(kLeft);
    pass(kLeft);
    EXPECT_EQ(pauzeselect, 1) << "left moves at once";
}

TEST_F(PauseMenuTest, SaveNeedsASecondEnterTenPassesAfterThePageOpened)
{
    pauzeselect = 3;
    pass(kEnter);
    EXPECT_EQ(pauzestate, 3);
    EXPECT_EQ(pauzeselect, 5);
    EXPECT_EQ(delay, 1);
    EXPECT_EQ(savedSize(), -1) << "the ENTER that opens the page";
    // delay goes from 1 to 6 here, the refused ENTER makes it 7, and the four idle passes below
    // bring it to the ten that the guard asks for.
    idle(5);
    pass(kEnter);
    EXPECT_EQ(savedSize(), -1) << "within the guard";
    idle(4);
    pass(kEnter);
    EXPECT_EQ(savedSize(), 392);
    EXPECT_EQ(gamesaved, 1);
}

TEST_F(PauseMenuTest, FailedSaveLeavesTheGameNotSaved)
{
    // A directory in the file's place: the rename over it fails.
    ASSERT_EQ(mkdir("savedata.dat", 0755), 0);
    FILE *keep = fopen("savedata.dat/keep", "w");
    ASSERT_NE(keep, nullptr);
    fclose(keep);
    pauzestate = 3;
    pauzeselect = 5;
    // The guard has already run out, so this one ENTER reaches the save itself.
    delay = 10;
    pass(kEnter);
    EXPECT_EQ(gamesaved, 0);
}

TEST_F(PauseMenuTest, EscInThePageReturnsToTheRowUnderThePageShown)
{
    const int pages[] = {1, 2, 3, 4};
    for (int page : pages) {
        SCOPED_TRACE(page);
        pauzeselect = page;
        // The guard has run out when the page opens: page 4 would end the game on this same ENTER
        // if opening did not restart the count.
        delay = 10;
        pass(kEnter);
        EXPECT_EQ(pauzestate, page);
        EXPECT_EQ(pauzeselect, 5);
        EXPECT_EQ(pass(kEsc), 0) << "no entry has the focus";
        EXPECT_EQ(pauzeselect, page);
        EXPECT_EQ(pauze, 1);
        EXPECT_EQ(gameactive, 1);
    }
}

TEST_F(PauseMenuTest, EscInTheRowClosesTheMenuUnderTheLastPage)
{
    // The page shown and the focused entry differ here, so closing must move the focus from 4 back
    // to 2.
    pauzestate = 2;
    pauzeselect = 4;
    pass(kEsc);
    EXPECT_EQ(pauze, 0);
    EXPECT_EQ(pauzeselect, 2);
    EXPECT_EQ(pauzestate, 2) << "the page is kept for the next opening";
}

TEST_F(PauseMenuTest, ExitPageEndsTheGameOnlyAfterTheGuard)
{
    pauzeselect = 4;
    pass(kEnter);
    EXPECT_EQ(pauzestate, 4);
    // Opening the page leaves delay at 1 and these make it 9, so the next ENTER is one pass early
    // and the one after it counts.
    idle(8);
    pass(kEnter);
    EXPECT_EQ(gameactive, 1);
    pass(kEnter);
    EXPECT_EQ(gameactive, 0);
    EXPECT_EQ(pauze, 0);
}

// ---- title menu ----

class TitleMenuTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        pauzeselect = 1;
        delay = 0;
        bgsettings = 1;
    }
    void idle(int passes)
    {
        for (int i = 0; i < passes; i++)
            TitleMenuPass(&menu, 0);
    }
    s_titlemenu menu = {0, 1, 0, TITLE_STAY};
};

TEST_F(TitleMenuTest, EnterChoosesTheEntrysAction)
{
    // Entry 3 is absent because ENTER there opens the settings page and leaves action at
    // TITLE_STAY.
    const struct {
        int entry, action;
    } cases[] = {{1, TITLE_NEWGAME}, {2, TITLE_LOADGAME}, {4, TITLE_EXIT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        pauzeselect = c.entry;
        TitleMenuPass(&menu, kEnter);
        EXPECT_EQ(menu.action, c.action);
        if (c.action != TITLE_EXIT) {
            EXPECT_EQ(pauzeselect, 1) << "the game starts with MAP selected";
        }
    }
}

TEST_F(TitleMenuTest, OneDownMovesOneEntryAndTheNextWaitsTenPasses)
{
    TitleMenuPass(&menu, kDown);
    EXPECT_EQ(pauzeselect, 2);
    EXPECT_EQ(menu.underlines, 0x3);
    idle(8);
    TitleMenuPass(&menu, kDown);
    EXPECT_EQ(pauzeselect, 2);
    TitleMenuPass(&menu, kDown);
    EXPECT_EQ(pauzeselect, 3);
    EXPECT_EQ(menu.underlines, 0x6);
    TitleMenuPass(&menu, kUp);
    EXPECT_EQ(pauzeselect, 2) << "up moves at once";
    EXPECT_EQ(menu.action, TITLE_STAY);
}

TEST_F(TitleMenuTest, SettingsPageIgnoresEnterForTenPassesThenChoosesTheCursor)
{
    pauzeselect = 3;
    TitleMenuPass(&menu, kEnter);
    EXPECT_EQ(menu.settings, 1);
    EXPECT_EQ(pauzeselect, 5);
    EXPECT_EQ(menu.underlines & TITLE_UNDERLINE_HD, TITLE_UNDERLINE_HD) << "the page shows in the same pass";
    idle(5);
    TitleMenuPass(&menu, kEnter);
    EXPECT_EQ(bgsettings, 1) << "within the first ten passes";
    idle(4);
    TitleMenuPass(&menu, kEnter);
    // The cursor and the setting run opposite ways: cursor 1, HD, stores 2 and cursor 2, SD,
    // stores 1.
    EXPECT_EQ(bgsettings, 2);
    EXPECT_EQ(menu.settings, 1) << "ENTER leaves the page open";

    TitleMenuPass(&menu, kRight);
    EXPECT_EQ(menu.cursor, 2);
    EXPECT_EQ(menu.underlines, TITLE_UNDERLINE_HD | TITLE_UNDERLINE_SD);
    idle(10);
    TitleMenuPass(&menu, kEnter);
    EXPECT_EQ(bgsettings, 1);

    TitleMenuPass(&menu, kEsc);
    EXPECT_EQ(menu.settings, 0);
    EXPECT_EQ(pauzeselect, 3);
    EXPECT_EQ(menu.cursor, 2) << "the cursor stays while the title screen runs";
    EXPECT_EQ(menu.action, TITLE_STAY);
}

// ---- menu row ----

std::vector<int> menurow_entered; // the entries whose ENTER action ran, in order

// menu arrives as the pointer given to MenuRowPass, here an int that counts the calls. entry is
// the number from 1, as in pauzeselect, not the array index.
void MenuRowRecordEnter(int entry, void *menu)
{
    menurow_entered.push_back(entry);
    *(int *)menu += 1;
}

TEST(MenuRow, EachEntrySeesTheFocusTheEntriesBeforeItLeft)
{
    // Unguarded moves on: one press walks the whole row in one pass, underlining every entry it passes.
    const s_menuentry row[3] = {{0, kRight, 0, MenuRowRecordEnter},
                                {kLeft, kRight, 0, MenuRowRecordEnter},
                                {kLeft, 0, 0, MenuRowRecordEnter}};
    int calls = 0;
    menurow_entered.clear();
    pauzeselect = 1;
    delay = 5;
    EXPECT_EQ(MenuRowPass(row, 3, kRight | kEnter, &calls), 0x7);
    EXPECT_EQ(pauzeselect, 3);
    EXPECT_EQ(delay, 0) << "a move on restarts the guard";
    EXPECT_EQ(menurow_entered, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(calls, 3) << "the action gets the menu it was handed";
    // A move back lands on an entry already passed: nothing more runs in that pass.
    EXPECT_EQ(MenuRowPass(row, 3, kLeft, &calls), 0x4);
    EXPECT_EQ(pauzeselect, 2);
    // The focus outside the row: no entry runs.
    pauzeselect = 5;
    EXPECT_EQ(MenuRowPass(row, 3, kRight | kLeft | kEnter, &calls), 0);
    EXPECT_EQ(pauzeselect, 5);
    EXPECT_EQ(calls, 3);
}

TEST(MenuRow, GuardedMoveWaitsTenPassesCountedOnlyWhileTheEntryHasTheFocus)
{
    // An entry holds its key back, its key on, whether the move on is guarded, and its ENTER
    // action; a key of 0 means no move that way.
    const s_menuentry row[2] = {{0, kDown, 1, MenuRowRecordEnter}, {kUp, 0, 0, MenuRowRecordEnter}};
    int calls = 0;
    pauzeselect = 2;
    delay = 0;
    for (int pass = 0; pass < 10; pass++)
        MenuRowPass(row, 2, kDown, &calls);
    EXPECT_EQ(delay, 0) << "the unguarded entry does not count";
    pauzeselect = 1;
    for (int pass = 0; pass < 10; pass++) {
        MenuRowPass(row, 2, kDown, &calls);
        ASSERT_EQ(pauzeselect, 1) << "pass " << pass;
    }
    EXPECT_EQ(delay, 10);
    EXPECT_EQ(MenuGuard(), 1);
    MenuRowPass(row, 2, kDown, &calls);
    EXPECT_EQ(pauzeselect, 2);
    // The arrival pass leaves 0 because entry 2 is unguarded; landing on a guarded entry would
    // have counted 1.
    EXPECT_EQ(delay, 0);
    EXPECT_EQ(calls, 0);
}

// ---- wreck and water screens ----

TEST(CrashScreens, EnterLeavesTheScreenAndTheCarStandsAtTheHospital)
{
    const struct {
        void (*step)(int);
        int *flag;
        // Starting from 37 lives tells the two screens apart: the wreck refills them to 100, the
        // water leaves them alone.
        int livesafter;
    } cases[] = {{WreckStep, &wallcrash, 100}, {WaterStep, &watercrash, 37}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.livesafter);
        player.x = 100.0f;
        player.y = 200.0f;
        player.speed = 4.5f;
        player.angle = 30.0f;
        player.lives = 37;
        *c.flag = 1;
        c.step(0);
        EXPECT_EQ(*c.flag, 1) << "a held ENTER is not newly pressed";
        c.step(ZEB_KEY_ENTER);
        EXPECT_EQ(*c.flag, 0);
        EXPECT_EQ(player.x, 5888.0f);
        EXPECT_EQ(player.y, 3350.0f);
        EXPECT_EQ(player.speed, 0.0f);
        EXPECT_EQ(player.angle, 30.0f);
        EXPECT_EQ(player.lives, c.livesafter);
    }
}

} // namespace
