// The story machine: every transition of its table, same-frame transitions, and the building's hit points.
#include <gtest/gtest.h>

#include "c_player.h"
#include "citymap.h"
#include "play_test.h"
#include "savegame.h"
#include "storyline.h"

namespace
{

// Checks the story machine by setting its four globals, the car's tile and the building's hit
// points Bhit, calling HandleStoryLine and comparing the globals or the drawing that result.
// StoryState bundles the four globals so that Set and Current write and read them together; Bhit
// and player.tile stay outside it and are set separately. Expected world positions are shifted by
// the scroll position, while the dialog and the portraits sit at fixed screen positions. Two tests
// let the car's step or flying bullets supply the tile or the hits instead.
struct StoryState {
    int level, missionstate, currentmission, l1bdes;
};

bool operator==(const StoryState &a, const StoryState &b)
{
    return a.level == b.level && a.missionstate == b.missionstate && a.currentmission == b.currentmission &&
           a.l1bdes == b.l1bdes;
}

// gtest finds this through argument-dependent lookup and prints both states when a comparison
// fails; without it the message would show raw bytes.
std::ostream &operator<<(std::ostream &os, const StoryState &s)
{
    return os << "(" << s.level << ", " << s.missionstate << ", " << s.currentmission << ", bdes " << s.l1bdes
              << ")";
}

StoryState Current() { return {level, missionstate, currentmission, l1bdes}; }

void Set(const StoryState &s)
{
    level = s.level;
    missionstate = s.missionstate;
    currentmission = s.currentmission;
    l1bdes = s.l1bdes;
}

const StoryState GO_TO_BARLO = {1, 0, 0, 0};
const StoryState DRIVE_TO_MORDO = {1, 1, 1, 0};
const StoryState DESTROY = {1, 2, 2, 0};
// Finishing the chapter clears the first three values and sets l1bdes. STORY_OVER then has the
// same 1, 1 in the middle as DRIVE_TO_MORDO; level and l1bdes tell those two apart.
const StoryState CHAPTER_DONE = {0, 0, 0, 1};
const StoryState STORY_OVER = {0, 1, 1, 1};

const int SX = 400, SY = 300; // scroll position of these frames

Drawn Halo(int m) { return {"halo", missionx[m] - SX, missiony[m] - SY, -1, -1, "", 0}; }
Drawn Figure(const char *who, int m)
{
    return {who, missionx[m] - SX + 10, missiony[m] - SY - 25, 26, 61, "", 0};
}
Drawn Portrait(const char *who, int x) { return {who, x, 740, 133, 309, "", 0}; }
// The anchor 460, 340 is missionx[2], missiony[2]. The picture begins 220 to the left and 100
// above it, which is -160, -60 on the screen at this scroll position.
Drawn Building(const char *what) { return {what, 460 - 220 - SX, 340 - 100 - SY, -1, -1, "", 0}; }
Drawn Bar(const char *what, int w) { return {what, 460 - 100 - SX, 340 - SY, w, 25, "", 0}; }
std::vector<Drawn> Dialog(const char *text)
{
    return {{"dialog bar", 640, 1050, 1200, 80, "", 0},
            {"gamefont", 1200, 1055, -1, -1, "Mission dialog", 0},
            {"gamefont", 680, 1080, -1, -1, text, 0}};
}

// The order of the parts matters, since a frame is compared as a sequence of drawing calls. a is a
// copy, so extending it leaves the caller's list alone.
std::vector<Drawn> Join(std::vector<Drawn> a, const std::vector<Drawn> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every story frame draws into a recorder, at the scroll position (SX, SY).
class StoryTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        PlayResetWorld();
        PlayRecordDrawing();
        scrollx = SX;
        scrolly = SY;
    }
    void TearDown() override { PlayEngineDrawing(); }
};

struct TransitionCase {
    const char *name;
    StoryState before;
    int tile; // the car's tile as its last step sampled it
    int hits; // Bhit
    StoryState after;
};

TEST_F(StoryTest, EveryTransitionTakesEffectInItsFrame)
{
    // Tile 10 is place 0 and tile 11 is place 1. Reaching place 1 with Bhit at 0 goes through
    // DESTROY to CHAPTER_DONE in one call. The step to STORY_OVER does not chain that way: a
    // building destroyed while the car is on tile 10 stops at CHAPTER_DONE, and place 0 counts
    // from the next frame.
    const TransitionCase cases[] = {
        {"place 0 reached", GO_TO_BARLO, 10, 100, DRIVE_TO_MORDO},
        {"place 1 crossed while waiting at place 0", GO_TO_BARLO, 11, 100, GO_TO_BARLO},
        {"on the road at mission 0", GO_TO_BARLO, 3, 100, GO_TO_BARLO},
        {"place 1 reached", DRIVE_TO_MORDO, 11, 100, DESTROY},
        {"place 0 again during mission 1", DRIVE_TO_MORDO, 10, 100, DRIVE_TO_MORDO},
        {"building still standing", DESTROY, 3, 2, DESTROY},
        {"building destroyed", DESTROY, 3, 0, CHAPTER_DONE},
        {"building destroyed while the car is on place 0", DESTROY, 10, 0, CHAPTER_DONE},
        {"building gone below zero", DESTROY, 3, -2, CHAPTER_DONE},
        {"place 1 reached with the building already destroyed", DRIVE_TO_MORDO, 11, 0, CHAPTER_DONE},
        {"place 0 reached with the building already destroyed", GO_TO_BARLO, 10, 0, DRIVE_TO_MORDO},
        {"back at place 0 after the chapter", CHAPTER_DONE, 10, 0, STORY_OVER},
        {"after the chapter, elsewhere", CHAPTER_DONE, 11, 0, CHAPTER_DONE},
        {"story over stays", STORY_OVER, 10, -40, STORY_OVER},
        {"story over stays on place 1", STORY_OVER, 11, -40, STORY_OVER},
    };
    for (const TransitionCase &c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.before);
        player.tile = c.tile;
        Bhit = c.hits;
        HandleStoryLine();
        EXPECT_EQ(Current(), c.after);
        // The hit points come out unchanged, even below zero: no transition refills or clamps
        // them.
        EXPECT_EQ(Bhit, c.hits);
    }
}

TEST_F(StoryTest, TablesHoldThePlacesAndTexts)
{
    EXPECT_EQ(missionx[0], 10728);
    EXPECT_EQ(missiony[0], 3410);
    EXPECT_EQ(missionx[1], 1005);
    EXPECT_EQ(missiony[1], 5615);
    EXPECT_EQ(missionx[2], 460);
    EXPECT_EQ(missiony[2], 340);
    EXPECT_STREQ(mission_text[0],
                 "Chapter 1! You have been released! Go to barlo in new york to work things out!");
    EXPECT_STREQ(mission_text[1], "Chapter 1! Go with barlo to Mordo at the Motel in Detroit.");
    EXPECT_STREQ(mission_text[2],
                 "Chapter 1! Barlo and Mordo have problems with the Motel in Manhattan. Destroy it!");
    EXPECT_STREQ(missioncomplete_text[0],
                 "Well done Rookie, Barlo informed you that he has even more missions for you!");
    EXPECT_STREQ(missioncomplete_text[1], "Well done Rookie, That was fun!");
}

TEST_F(StoryTest, MissionPlacesLieOnTheirTiles)
{
    EXPECT_EQ(GetTile(missionx[0], missiony[0]), 10);
    // This is the building's top left corner, 240, 240, which at 48 units to a tile is where
    // column 5, row 5 begins.
    EXPECT_EQ(GetTile(missionx[2] - 220, missiony[2] - 100), 12);
}

// Drives the chapter through the car's own steps: onto place 0, onto place 1, then shoots.
TEST_F(StoryTest, ChapterPlaysThroughTheCarsSteps)
{
    // The middle of column 223, row 71. PlayStep samples the tile that HandleStoryLine reads, so
    // it has to come first in each pair. No Set is called: the drive starts from the story state
    // that PlayResetWorld leaves.
    player.x = 223 * 48 + 24;
    player.y = 71 * 48 + 24;
    PlayStep(0);
    HandleStoryLine();
    EXPECT_EQ(Current(), DRIVE_TO_MORDO);
    // Place 0 again changes nothing now, and place 1 moves the story on.
    PlayStep(0);
    HandleStoryLine();
    EXPECT_EQ(Current(), DRIVE_TO_MORDO);
    player.x = 20 * 48 + 24;
    player.y = 117 * 48 + 24;
    PlayStep(0);
    HandleStoryLine();
    EXPECT_EQ(Current(), DESTROY);
}

TEST_F(StoryTest, TwoBulletsLandingInOneFrameEndTheChapter)
{
    Set(DESTROY);
    // The two hits take 4 off in one frame, from 2 to -2, so the chapter's end has to be tested as
    // zero or less, not as exactly zero.
    Bhit = 2;
    player.bullets[0].Init(480.0f, 234.0f, 0.0f, -8.0f, 180.0f);
    player.bullets[1].Init(600.0f, 234.0f, 0.0f, -8.0f, 180.0f);
    player.bullets[0].Move();
    player.bullets[1].Move();
    EXPECT_EQ(Bhit, -2);
    HandleStoryLine();
    EXPECT_EQ(Current(), CHAPTER_DONE);
    // From then on the closing text waits for place 0.
    player.tile = 10;
    HandleStoryLine();
    EXPECT_EQ(Current(), STORY_OVER);
}

// NewGame resets neither the story globals nor Bhit, so a caller that wants the chapter from its
// start has to set them itself.
TEST_F(StoryTest, NewGameLeavesTheStoryAlone)
{
    Set(DESTROY);
    Bhit = 30;
    NewGame();
    EXPECT_EQ(Current(), DESTROY);
    EXPECT_EQ(Bhit, 30);
}

struct FrameCase {
    const char *name;
    StoryState before;
    int tile;
    int hits;
    std::vector<Drawn> frame;
};

TEST_F(StoryTest, EachFrameDrawsWhatItsStatesShow)
{
    // A frame can mix two states. Reaching place 0 draws both places, already with the text of
    // mission 1. The destroying frame still draws the standing building's pictures, but
    // currentmission is back at 0, so mission text 0 appears. The green bar is two wide per hit
    // point, 52 giving 104, and stops at 0; the half destroyed picture is there at 50 but not at
    // 52.
    const FrameCase cases[] = {
        {"go to Barlo", GO_TO_BARLO, 3, 100, Join({Halo(0), Figure("barlo", 0)}, Dialog(mission_text[0]))},
        {"reaching place 0 already shows mission 1", GO_TO_BARLO, 10, 100,
         Join({Halo(0), Figure("barlo", 0), Halo(1), Figure("mordo", 1), Portrait("barlo", 1550)},
              Dialog(mission_text[1]))},
        {"drive to Mordo", DRIVE_TO_MORDO, 3, 100,
         Join({Halo(1), Figure("mordo", 1), Portrait("barlo", 1550)}, Dialog(mission_text[1]))},
        {"building whole", DESTROY, 3, 100,
         Join({Building("overlay"), Bar("bar red", 200), Bar("bar green", 200), Portrait("barlo", 1550),
               Portrait("mordo", 1430)},
              Dialog(mission_text[2]))},
        {"building at 52 hit points", DESTROY, 3, 52,
         Join({Building("overlay"), Bar("bar red", 200), Bar("bar green", 104), Portrait("barlo", 1550),
               Portrait("mordo", 1430)},
              Dialog(mission_text[2]))},
        {"building half destroyed from 50", DESTROY, 3, 50,
         Join({Building("half destroyed"), Building("overlay"), Bar("bar red", 200), Bar("bar green", 100),
               Portrait("barlo", 1550), Portrait("mordo", 1430)},
              Dialog(mission_text[2]))},
        {"destroying frame shows mission text 0 once", DESTROY, 3, 0,
         Join({Building("half destroyed"), Building("overlay"), Bar("bar red", 200), Bar("bar green", 0),
               Portrait("barlo", 1550), Portrait("mordo", 1430)},
              Dialog(mission_text[0]))},
        {"two hits past zero draw no negative bar", DESTROY, 3, -2,
         Join({Building("half destroyed"), Building("overlay"), Bar("bar red", 200), Bar("bar green", 0),
               Portrait("barlo", 1550), Portrait("mordo", 1430)},
              Dialog(mission_text[0]))},
        {"chapter done", CHAPTER_DONE, 3, 0,
         Join(Join({Halo(0)}, Dialog(missioncomplete_text[0])), {Building("destroyed")})},
        {"back at place 0", CHAPTER_DONE, 10, 0,
         Join(Join({Halo(0)}, Dialog(missioncomplete_text[1])), {Building("destroyed")})},
        {"story over", STORY_OVER, 10, 0, Join(Dialog(missioncomplete_text[1]), {Building("destroyed")})},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.before);
        player.tile = c.tile;
        Bhit = c.hits;
        // The recorder keeps adding to drawn, so the previous case's frame has to be removed
        // before this one.
        drawn.clear();
        HandleStoryLine();
        EXPECT_EQ(drawn, c.frame);
    }
}

} // namespace
