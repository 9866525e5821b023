// The saved game: its 392-byte layout, the round trip, the fallbacks of LoadSettings and the safe write, on
// any platform. Each test works in a fresh directory of its own and returns to the old working directory
// after; the POSIX cases (descriptors, limits, links, mounts, copies, special files) are in
// test_savegame_posix.cpp.
#include <climits>
#include <cmath>
#include <random>

#include "savegame_fixture.h"
#include "storyline.h"

namespace
{

TEST_F(SaveGameTest, FirstFrameOfANewGameSavesTheKnownBytes)
{
    PlayStep(ZEB_KEY_ESC);
    ASSERT_EQ(pauze, 1);
    ASSERT_EQ(SetSettings(), 1);
    Bytes file = ReadFile("savedata.dat");
    ASSERT_EQ(file.size(), 392u);
    // Little-endian floats: the bytes of x read 0x45B80000, which is 1.4375 * 4096 = 5888, those
    // of y give 3350 and those of angle 360. The integers after them are one frame played and 100
    // lives.
    const Bytes x = {0x00, 0x00, 0xB8, 0x45}, y = {0x00, 0x60, 0x51, 0x45};
    const Bytes angle = {0x00, 0x00, 0xB4, 0x43}, playtime = {1, 0, 0, 0}, lives = {0x64, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), x);
    EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 8), y);
    // vx, vy and speed may be saved as minus zero, so the sign bit is masked off before comparing.
    // The top byte is cast before its shift because a set bit 7 would otherwise move into the sign
    // of an int.
    for (int offset : {8, 12, 16}) {
        SCOPED_TRACE(offset);
        uint32_t v =
            file[offset] | file[offset + 1] << 8 | file[offset + 2] << 16 | (uint32_t)file[offset + 3] << 24;
        EXPECT_EQ(v & 0x7FFFFFFFu, 0u); // zero of either sign
    }
    EXPECT_EQ(Bytes(file.begin() + 20, file.begin() + 24), angle);
    EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 28), playtime);
    EXPECT_EQ(Bytes(file.begin() + 28, file.begin() + 32), lives);
    EXPECT_EQ(access("savedata.dat.tmp", F_OK), -1);
}

TEST_F(SaveGameTest, EnemyRecordsFollowInFieldOrder)
{
    enemy[3].alive = 0;
    enemy[3].turncount = 17;
    Bytes file = Saved();
    // The car takes the first 32 bytes and each enemy 36, so enemy 3 starts at 32 + 108 = 140, and
    // ten enemies end at 392. The list below follows the record: x, y, dx, dy, spare1, alive,
    // spare2, angle, turncount.
    const int at = 32 + 36 * 3;
    const std::vector<Bytes> fields = {
        Le(Bits(3100.0f)),
        Le(Bits(6120.0f)),
        Le(Bits(1.0f)),
        Le(Bits(0.0f)),
        Le(Bits(1.0f)),
        Le(0),
        Le(0),
        Le(0),
        Le(17),
    };
    for (size_t i = 0; i < fields.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Bytes(file.begin() + at + 4 * i, file.begin() + at + 4 * i + 4), fields[i]);
    }
}

TEST_F(SaveGameTest, SaveThenLoadRestoresEveryStoredFieldBitForBit)
{
    Scramble();
    const c_player car = player;
    c_enemy cars[10];
    memcpy(cars, enemy, sizeof(cars));
    ASSERT_EQ(SetSettings(), 1);
    const Bytes file = ReadFile("savedata.dat");
    ASSERT_EQ(file.size(), 392u);

    // Wipes the scrambled state, so what is compared below can only have come from the file.
    NewGame();
    testing::internal::CaptureStdout();
    LoadSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The two lists are paired by index and must name the fields in the same order. Comparing bits
    // rather than values also tells 0 from minus zero.
    const float *before[] = {&car.x, &car.y, &car.vx, &car.vy, &car.speed, &car.angle};
    const float *after[] = {&player.x, &player.y, &player.vx, &player.vy, &player.speed, &player.angle};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(Bits(*after[i]), Bits(*before[i])) << "float " << i;
    EXPECT_EQ(player.playtime, car.playtime);
    EXPECT_EQ(player.lives, car.lives);
    EXPECT_EQ(memcmp(enemy, cars, sizeof(cars)), 0);
    EXPECT_EQ(Saved(), file);
}

TEST_F(SaveGameTest, LoadKeepsWhatTheFileDoesNotHold)
{
    Scramble();
    ASSERT_EQ(SetSettings(), 1);
    // The file is written before these values are set and has no place for them, so a load that
    // cleared or reset them would show here.
    NewGame();
    player.bulletnr = 7;
    player.shotdelay = 4;
    player.bullets[2].Init(10.0f, 20.0f, 0.0f, -8.0f, 90.0f);
    missionstate = 2;
    currentmission = 2;
    Bhit = 40;
    LoadSettings();
    EXPECT_EQ(player.bulletnr, 7);
    EXPECT_EQ(player.shotdelay, 4);
    EXPECT_EQ(player.bullets[2].active, 1);
    EXPECT_EQ(missionstate, 2);
    EXPECT_EQ(currentmission, 2);
    EXPECT_EQ(Bhit, 40);
}

struct BadFileCase {
    const char *name;
    // Tells a missing file from an empty one, since contents is empty in both cases.
    bool present;
    Bytes contents;
    const char *line;
};

// Saves the present state and overwrites the four bytes at offset. The state must be a valid one
// for value to be the only bad item, and offset may be at most 388, as the copy does not lengthen
// the file.
Bytes ValidWith(int offset, uint32_t value)
{
    Bytes bytes = Saved();
    Bytes v = Le(value);
    std::copy(v.begin(), v.end(), bytes.begin() + offset);
    return bytes;
}

TEST_F(SaveGameTest, BadFilesGiveTheirLineAndANewGame)
{
    // The whole table is built before the loop first calls Scramble, so the changed files differ
    // from a valid save in one item. NaN needs its own case because it compares false with both
    // ends of a range: a check asking only "below or above" would let it through. The last offset
    // is 32 + 324 + 16 = 372.
    const BadFileCase cases[] = {
        {"missing",
         false,
         {},
         "savedata.dat: cannot be opened (No such file or directory), starting a new game\n"},
        {"empty", true, {}, "savedata.dat: only 0 of 392 bytes, starting a new game\n"},
        {"short", true, Bytes(391, 0), "savedata.dat: only 391 of 392 bytes, starting a new game\n"},
        {"longer", true, Bytes(393, 0), "savedata.dat: longer than 392 bytes, starting a new game\n"},
        {"NaN x", true, ValidWith(0, 0x7FC00000u),
         "savedata.dat: car x is nan, outside -134217728..134217728, starting a new game\n"},
        {"infinite speed", true, ValidWith(16, 0x7F800000u),
         "savedata.dat: car speed is inf, outside -3.25..6.5, starting a new game\n"},
        {"negative infinity in the last enemy's spare1", true, ValidWith(32 + 36 * 9 + 16, 0xFF800000u),
         "savedata.dat: enemy 9 spare1 is -inf, not 1, starting a new game\n"},
    };
    for (const BadFileCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the case before, so that a case marked as not present really finds
        // none.
        remove("savedata.dat");
        if (c.present)
            WriteFile("savedata.dat", c.contents);
        // Moves the state away from a new game, so that ExpectNewGame proves the refused load has
        // reset it.
        Scramble();
        testing::internal::CaptureStdout();
        LoadSettings();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        ExpectNewGame();
        if (c.present) {
            // Refusing a file must not rewrite or remove it.
            EXPECT_EQ(ReadFile("savedata.dat"), c.contents);
        }
    }
}

TEST_F(SaveGameTest, UnreadableFileGivesItsLineAndANewGame)
{
    // The name exists but holds no readable file, so the line differs from the "cannot be opened"
    // of a missing one.
    ASSERT_EQ(mkdir("savedata.dat", 0700), 0);
    Scramble();
    testing::internal::CaptureStdout();
    LoadSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "savedata.dat: cannot be read, starting a new game\n");
    ExpectNewGame();
}

TEST_F(SaveGameTest, LongerFileIsRefusedLikeAShortOneAndLeftAsItIs)
{
    Scramble();
    Bytes file = Saved();
    // The first 392 bytes are still a valid saved game; only the 108 zero bytes after them are
    // wrong. A loader that stopped reading at 392 would accept it.
    file.resize(500, 0);
    WriteFile("savedata.dat", file);
    testing::internal::CaptureStdout();
    LoadSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "savedata.dat: longer than 392 bytes, starting a new game\n");
    ExpectNewGame();
    EXPECT_EQ(ReadFile("savedata.dat"), file);
}

// One item changed in a saved new game: its offset, the new bits and the line naming the field.
struct BadFieldCase {
    int offset;
    uint32_t bits;
    const char *why;
};

TEST_F(SaveGameTest, ValuesPlayCannotReachAreRefusedNamingTheFirstBadField)
{
    const int e0 = 32, e3 = 32 + 36 * 3;
    // Numbers are printed to nine significant digits, so the float nearest 6.7 shows as
    // 6.69999981. dx and dy are judged as a pair: (1, 1) is refused although each half is allowed
    // alone. Some cases lie just past a limit, such as lives 101 against 100, and others are far
    // out or not finite.
    const BadFieldCase cases[] = {
        {0, Bits(268435456.0f), "car x is 268435456, outside -134217728..134217728"},
        {4, Bits(-268435456.0f), "car y is -268435456, outside -134217728..134217728"},
        {8, Bits(-8.0f), "car vx is -8, outside -6.69999981..6.69999981"},
        {12, Bits(7.0f), "car vy is 7, outside -6.69999981..6.69999981"},
        {16, Bits(7.0f), "car speed is 7, outside -3.25..6.5"},
        {16, Bits(-3.5f), "car speed is -3.5, outside -3.25..6.5"},
        {20, Bits(67108864.0f), "car angle is 67108864, outside -33554432..33554432"},
        {20, Bits(-6e11f), "car angle is -5.99999971e+11, outside -33554432..33554432"},
        {24, (uint32_t)-1, "car playtime is -1, outside 0..2147483647"},
        {28, 786000000u, "car lives is 786000000, outside -2147483648..100"},
        {28, 101u, "car lives is 101, outside -2147483648..100"},
        {e0, Bits(3e38f), "enemy 0 x is 3.00000001e+38, outside -16777216..16777216"},
        {e0 + 4, Bits(-33554432.0f), "enemy 0 y is -33554432, outside -16777216..16777216"},
        {e0 + 8, Bits(0.0f), "enemy 0 step is (0, 0), not one of (1, 0), (-1, 0), (0, 1), (0, -1)"},
        {e3 + 12, Bits(1.0f), "enemy 3 step is (1, 1), not one of (1, 0), (-1, 0), (0, 1), (0, -1)"},
        {e3 + 8, Bits(0.5f), "enemy 3 step is (0.5, 0), not one of (1, 0), (-1, 0), (0, 1), (0, -1)"},
        {e3 + 16, Bits(0.0f), "enemy 3 spare1 is 0, not 1"},
        {e3 + 20, 2u, "enemy 3 alive is 2, outside 0..1"},
        {e3 + 24, 7u, "enemy 3 spare2 is 7, not 0"},
        {e3 + 28, 45u, "enemy 3 angle is 45, not 0, 90, 180 or 270"},
        {e3 + 28, 360u, "enemy 3 angle is 360, not 0, 90, 180 or 270"},
        {e3 + 32, (uint32_t)-1, "enemy 3 turncount is -1, outside 0..2147483647"},
        {32 + 36 * 9 + 4, Bits(NAN), "enemy 9 y is nan, outside -16777216..16777216"},
    };
    for (const BadFieldCase &c : cases) {
        SCOPED_TRACE(c.why);
        // The order matters: a new game gives ValidWith a valid base, the file is made from it,
        // and only then is the state scrambled so that the reset can be seen.
        NewGame();
        Bytes file = ValidWith(c.offset, c.bits);
        Scramble();
        testing::internal::CaptureStdout();
        EXPECT_EQ(LoadSettingsFromMemory("savedata.dat", file.data(), file.size()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("savedata.dat: ") + c.why + ", starting a new game\n");
        ExpectNewGame();
    }
    // Two bad fields: the line names the first.
    NewGame();
    // Enemy 2's alive, at 32 + 72 + 20 = 124, is spoiled first and the car's speed at 16 second.
    // The line names the speed, so the first field means first in the file.
    Bytes file = ValidWith(32 + 36 * 2 + 20, 9u);
    std::copy_n(Le(Bits(100.0f)).begin(), 4, file.begin() + 16);
    testing::internal::CaptureStdout();
    LoadSettingsFromMemory("savedata.dat", file.data(), file.size());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "savedata.dat: car speed is 100, outside -3.25..6.5, starting a new game\n");
}

TEST_F(SaveGameTest, ValuesAtTheEndsOfTheirRangesAreTaken)
{
    player.x = -134217728.0f;
    player.y = 134217728.0f;
    player.vx = 6.7f;
    player.vy = -6.7f;
    player.speed = -3.25f;
    player.angle = 33554432.0f;
    player.playtime = INT_MAX;
    player.lives = INT_MIN;
    // Ten enemies are enough for i % 4 to go through all four steps, (-1, 0), (1, 0), (0, -1) and
    // (0, 1), and all four angles, while i % 2 gives both ends of each coordinate and both values
    // of alive.
    for (int i = 0; i < ENEMY_COUNT; i++) {
        enemy[i].x = i % 2 ? 16777216.0f : -16777216.0f;
        enemy[i].y = i % 2 ? -16777216.0f : 16777216.0f;
        enemy[i].dx = i % 4 == 0 ? -1.0f : i % 4 == 1 ? 1.0f : 0.0f;
        enemy[i].dy = i % 4 == 2 ? -1.0f : i % 4 == 3 ? 1.0f : 0.0f;
        enemy[i].alive = i % 2;
        enemy[i].angle = 90 * (i % 4);
        enemy[i].turncount = INT_MAX;
    }
    const Bytes file = Saved();
    NewGame();
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadSettingsFromMemory("savedata.dat", file.data(), file.size()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Saving again must give the same bytes, so values at the limits are neither clamped nor
    // rounded on the way in.
    EXPECT_EQ(Saved(), file);
}

// Takes the generator by reference, so each call carries on its sequence and gives a different
// file.
Bytes RandomBytes(std::mt19937 &rng)
{
    Bytes bytes(SAVEGAME_SIZE);
    for (unsigned char &b : bytes)
        b = (unsigned char)rng();
    return bytes;
}

TEST_F(SaveGameTest, DamagedFilesOfTheRightSizeStartANewGame)
{
    // The fixed seed gives the same files on every run. Each enemy needs spare1 to be exactly 1
    // and spare2 exactly 0, so random bytes have practically no chance of being accepted.
    std::mt19937 rng(12);
    testing::internal::CaptureStdout();
    int taken = 0;
    for (int i = 0; i < 2000; i++) {
        Bytes file = RandomBytes(rng);
        taken += LoadSettingsFromMemory("savedata.dat", file.data(), file.size());
    }
    std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(taken, 0);
    // Exactly one line for each refused file, however many of its fields are bad.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2000);
    ExpectNewGame();
}

// Keys for random play: a mask of the driving keys, ESC now and then, held for 1..40 frames.
struct KeyDice {
    std::mt19937 rng;
    // mask holds the keys now down, left the further calls that will return them unchanged.
    int mask = 0, left = 0;
    explicit KeyDice(unsigned seed) : rng(seed) {}
    int next()
    {
        // A draw of 3 for left gives the new mask now and on the next three calls, four frames in
        // all; draws of 0..39 therefore hold it for 1..40 frames.
        if (left-- > 0)
            return mask;
        left = (int)(rng() % 40);
        const int keys[] = {ZEB_KEY_UP, ZEB_KEY_DOWN, ZEB_KEY_LEFT, ZEB_KEY_RIGHT, ZEB_KEY_CTRL};
        mask = 0;
        for (int k : keys)
            mask |= rng() % 3 == 0 ? k : 0;
        // A second chance for UP on top of its one in three: it is down in 1 - 2/3 * 15/16 = 3/8
        // of the masks.
        mask |= rng() % 16 == 0 ? ZEB_KEY_UP : 0;
        mask |= rng() % 12 == 0 ? ZEB_KEY_ESC : 0;
        return mask;
    }
};

// Saves to memory and loads the bytes back; the game must take them and save the same bytes again.
void ExpectReloads(const char *when)
{
    SCOPED_TRACE(when);
    const Bytes file = Saved();
    testing::internal::CaptureStdout();
    // The load writes over player and enemy, so play afterwards goes on from the loaded state and
    // not from the one that was saved.
    int taken = LoadSettingsFromMemory("savedata.dat", file.data(), file.size());
    std::string line = testing::internal::GetCapturedStdout();
    // A failed ASSERT only leaves this function; PlayRandomly sees it through HasFatalFailure and
    // ends its loop. The message is the loader's own line, which names the refused field.
    ASSERT_EQ(taken, 1) << line;
    ASSERT_EQ(Saved(), file);
}

// Random play from the state in player and enemy for frames, as the frame loop runs it: the pause menu
// after a frame with ESC saves (and the save must load back); then the wreck and water screens take their
// ENTER, or the saved game is loaded by a new run (flags cleared) and play goes on from it. Every frame that
// raises a crash flag is saved too: it holds the car in the water or with no health left.
void PlayRandomly(unsigned seed, int frames)
{
    KeyDice keys(seed);
    for (int f = 0; f < frames && !testing::Test::HasFatalFailure(); f++) {
        PlayFrame(keys.next());
        // Frames without a flag are saved too, about one in 64. The draws come from the generator
        // that also picks the keys, so adding or removing one changes the rest of the game for
        // that seed.
        if (pauze || wallcrash || watercrash || keys.rng() % 64 == 0) {
            ExpectReloads("after a frame");
            pauze = 0;
            // Half of the time the flags are cleared, as for a saved game loaded by a new run;
            // otherwise they stay set for the steps below.
            if (keys.rng() % 2) {
                wallcrash = 0;
                watercrash = 0;
            }
        }
        if (wallcrash)
            WreckStep(ZEB_KEY_ENTER);
        if (watercrash)
            WaterStep(ZEB_KEY_ENTER);
    }
    ExpectReloads("at the end");
}

TEST_F(SaveGameTest, EveryGameSavedAfterRandomPlayLoadsBack)
{
    for (unsigned seed = 1; seed <= 6; seed++) {
        SCOPED_TRACE(seed);
        // Gives each seed the same starting world, so a failing seed can be run alone.
        PlayResetWorld();
        PlayRandomly(seed, 6000);
    }
}

TEST_F(SaveGameTest, GamesAtTheEndsOfTheRangesStillLoadBackAfterPlay)
{
    // The car where a float stops moving it, and enemy cars off their circuits driving away from the city.
    const float carx[] = {134217728.0f, -134217728.0f, 14000.0f};
    for (unsigned seed = 1; seed <= 3; seed++) {
        SCOPED_TRACE(seed);
        PlayResetWorld();
        // Past 134217728 the next float is 16 away, so a step outward of at most 6.7 rounds back
        // to the same place and the car cannot leave the accepted range.
        player.x = carx[seed - 1];
        player.y = -carx[seed - 1];
        player.speed = seed == 2 ? -3.25f : 6.5f;
        player.angle = seed == 2 ? -33554432.0f : 33554432.0f;
        // Play runs far longer than the five frames left to the top. A count that wrapped to a
        // negative number would be refused on loading.
        player.playtime = INT_MAX - 5;
        // One less than INT_MIN would wrap to a large positive number, above the limit of 100.
        player.lives = seed == 1 ? INT_MIN : 1;
        for (int i = 0; i < ENEMY_COUNT; i++) {
            // Seed 3 puts the enemies at 0, 100, up to 900; the others start within 90 of the
            // limit. dx has the sign of x, so they head outward, and there 16777216 + 1 rounds
            // back to 16777216.
            float edge = seed == 3 ? 100.0f * i : 16777216.0f - 10.0f * i;
            enemy[i].x = i % 2 ? edge : -edge;
            enemy[i].y = i % 3 ? edge : -edge;
            enemy[i].dx = i % 2 ? 1.0f : -1.0f;
            enemy[i].dy = 0.0f;
            enemy[i].turncount = INT_MAX - i;
        }
        // Shows that the starting state is itself accepted, so a later refusal comes from play.
        ExpectReloads("at the start");
        PlayRandomly(seed, 3000);
    }
}

TEST_F(SaveGameTest, EveryFileTakenStillLoadsBackAfterPlay)
{
    // A file whose enemy 0 stands at x = dx = 3e38 reaches infinity in a frame; saved new games with one
    // random item.
    std::vector<Bytes> files;
    NewGame();
    // Offset 32 is enemy 0's x and 40 its dx. Their sum, 6e38, is more than a float can hold.
    Bytes huge = ValidWith(32, Bits(3e38f));
    std::copy_n(Le(Bits(3e38f)).begin(), 4, huge.begin() + 40);
    files.push_back(huge);
    std::mt19937 rng(7);
    const Bytes fresh = Saved();
    for (int i = 0; i < 1000; i++) {
        Bytes file = fresh;
        // 392 bytes are 98 items of four bytes, so the change falls on one whole field.
        std::copy_n(Le((uint32_t)rng()).begin(), 4, file.begin() + 4 * (rng() % 98));
        files.push_back(file);
    }
    // Most files print a line of refusal; the output is captured only to keep it out of the test
    // log.
    testing::internal::CaptureStdout();
    int taken = 0;
    for (size_t i = 0; i < files.size(); i++) {
        // A refused file proves nothing here. One that is accepted is played for 20 frames, and
        // the state this leads to must be accepted as well.
        if (!LoadSettingsFromMemory("savedata.dat", files[i].data(), files[i].size()))
            continue;
        taken++;
        for (int f = 0; f < 20; f++)
            PlayFrame(f % 3 ? ZEB_KEY_UP : ZEB_KEY_LEFT);
        const Bytes saved = Saved();
        EXPECT_EQ(LoadSettingsFromMemory("savedata.dat", saved.data(), saved.size()), 1) << "file " << i;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_GT(taken, 100); // the check is not vacuous
}

TEST_F(SaveGameTest, SavesAndLoadsByAPathInAnotherDirectory)
{
    ASSERT_EQ(mkdir("sub", 0700), 0);
    const std::string path = dir + "/sub/savedata.dat";
    Scramble();
    const Bytes state = Saved();
    ASSERT_EQ(SetSettingsFile(path.c_str()), 1);
    EXPECT_EQ(ReadFile(path.c_str()), state);
    // The directory listings below also catch a temporary file left under any other name, beside
    // the saved game or in the working directory.
    EXPECT_EQ(access((path + ".tmp").c_str(), F_OK), -1);
    EXPECT_EQ(access("savedata.dat.tmp", F_OK), -1);
    EXPECT_EQ(Entries("sub"), Names{"savedata.dat"});
    EXPECT_EQ(Entries("."), Names{"sub"});
    NewGame();
    LoadSettingsFile(path.c_str());
    EXPECT_EQ(Saved(), state);
}

TEST_F(SaveGameTest, SaveThroughAFileWhereTheDirectoryShouldBeFails)
{
    // A plain file stands where the path needs a folder, so the save has to fail without touching
    // that file.
    WriteFile("blocker", Bytes(10, 'b'));
    testing::internal::CaptureStdout();
    EXPECT_EQ(SetSettingsFile("blocker/savedata.dat"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "blocker/savedata.dat: cannot be saved (Not a directory), the previous saved game is kept\n");
    EXPECT_EQ(ReadFile("blocker"), Bytes(10, 'b'));
}

TEST_F(SaveGameTest, SaveReplacesThePreviousGame)
{
    // Puts a different saved game in place, so the second save has something to replace.
    ASSERT_EQ(SetSettings(), 1);
    Scramble();
    ASSERT_EQ(SetSettings(), 1);
    EXPECT_EQ(ReadFile("savedata.dat"), Saved());
}

TEST_F(SaveGameTest, ARefusedFileOrSaveStartsOnALineOfItsOwn)
{
    WriteFile("savedata.dat", Bytes(100, 0));
    testing::internal::CaptureStdout();
    // This text leaves its line open, so the refusal has to end it first. "Found 45 files" below
    // ends its own line, and there no empty line may appear.
    _dbg_printf("TGA is RLE packed.");
    LoadSettings();
    _dbg_printf("Loading TGA image.");
    EXPECT_EQ(SetSettingsFile("missing/savedata.dat"), 0);
    _dbg_printf("Found 45 files\n");
    LoadSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TGA is RLE packed.\n"
              "savedata.dat: only 100 of 392 bytes, starting a new game\n"
              "Loading TGA image.\n"
              "missing/savedata.dat: cannot be saved (No such file or directory), the previous saved game is "
              "kept\n"
              "Found 45 files\n"
              "savedata.dat: only 100 of 392 bytes, starting a new game\n");
}

TEST_F(SaveGameTest, APlaceThatHasSaidWhyThereIsNoneSavesNothingAndLoadsANewGame)
{
    Scramble();
    testing::internal::CaptureStdout();
    // With no path the save fails and the load starts a new game, both without a word, because the
    // reason has been printed already.
    EXPECT_EQ(SetSettingsFile(nullptr), 0);
    LoadSettingsFile(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ExpectNewGame();
    EXPECT_EQ(Entries("."), Names{});
}

} // namespace
