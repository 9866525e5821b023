// The saved game: its 392-byte layout, the round trip, the fallbacks of LoadSettings and the safe write.
// Each test works in a fresh directory of its own and returns to the old working directory after.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "c_enemy.h"
#include "c_player.h"
#include "game.h"
#include "play_test.h"
#include "savegame.h"
#include "storyline.h"
#include "zeb.h"

namespace
{

typedef std::vector<unsigned char> Bytes;

Bytes ReadFile(const char *path)
{
    Bytes bytes;
    FILE *f = fopen(path, "rb");
    if (!f)
        return bytes;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back((unsigned char)c);
    fclose(f);
    return bytes;
}

void WriteFile(const char *path, const Bytes &bytes)
{
    FILE *f = fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The names in a folder but "." and "..", sorted.
std::vector<std::string> Entries(const char *path)
{
    std::vector<std::string> names;
    DIR *dir = opendir(path);
    while (dirent *entry = dir ? readdir(dir) : nullptr) {
        if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, ".."))
            names.push_back(entry->d_name);
    }
    if (dir)
        closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

typedef std::vector<std::string> Names;

Bytes Le(uint32_t v)
{
    return {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)};
}

uint32_t Bits(float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    return v;
}

Bytes Saved()
{
    Bytes bytes(SAVEGAME_SIZE);
    SaveSettingsToMemory(bytes.data());
    return bytes;
}

class SaveGameTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        PlayResetWorld();
        _dbg_beginline(); // a line another suite left open ends outside this test's output
        char pattern[] = "/tmp/play_savegame_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_NE(getcwd(olddir, sizeof(olddir)), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    void TearDown() override
    {
        chmod(dir.c_str(), 0700);
        ASSERT_EQ(chdir(olddir), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }

    // A state far from the start: moved car, reversing, wrecked and half-turned enemy cars, every value one
    // play can reach.
    static void Scramble()
    {
        player.x = 1234.5f;
        player.y = -0.0f;
        player.vx = 1e-40f;
        player.vy = -6.7f;
        player.speed = -3.2329824f;
        player.angle = -7202.0f;
        player.playtime = 123456789;
        player.lives = -1;
        for (int i = 0; i < 10; i++) {
            enemy[i].x = 100.25f * i;
            enemy[i].y = -50.5f * i;
            enemy[i].dx = i % 2 ? -1.0f : 0.0f;
            enemy[i].dy = i % 2 ? 0.0f : 1.0f;
            enemy[i].spare1 = 1.0f;
            enemy[i].alive = i % 3 ? 1 : 0;
            enemy[i].spare2 = 0;
            enemy[i].angle = 270;
            enemy[i].turncount = 39 + i;
        }
        enemy[9].turncount = 2147483647;
    }

    static void ExpectNewGame()
    {
        EXPECT_EQ(player.x, 5888.0f);
        EXPECT_EQ(player.y, 3350.0f);
        EXPECT_EQ(player.speed, 0.0f);
        EXPECT_EQ(player.angle, 360.0f);
        EXPECT_EQ(player.playtime, 0);
        EXPECT_EQ(player.lives, 100);
        for (int i = 0; i < 10; i++) {
            EXPECT_EQ(enemy[i].x, (float)enemyplacement[i][0]);
            EXPECT_EQ(enemy[i].y, (float)enemyplacement[i][1]);
            EXPECT_EQ(enemy[i].alive, 1);
        }
    }

    std::string dir;
    char olddir[4096];
};

TEST_F(SaveGameTest, FirstFrameOfANewGameSavesTheKnownBytes)
{
    PlayStep(ZEB_KEY_ESC);
    ASSERT_EQ(pauze, 1);
    ASSERT_EQ(SetSettings(), 1);
    Bytes file = ReadFile("savedata.dat");
    ASSERT_EQ(file.size(), 392u);
    const Bytes x = {0x00, 0x00, 0xB8, 0x45}, y = {0x00, 0x60, 0x51, 0x45};
    const Bytes angle = {0x00, 0x00, 0xB4, 0x43}, playtime = {1, 0, 0, 0}, lives = {0x64, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), x);
    EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 8), y);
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

    NewGame();
    testing::internal::CaptureStdout();
    LoadSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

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
    bool present;
    Bytes contents;
    const char *line;
};

Bytes ValidWith(int offset, uint32_t value)
{
    Bytes bytes = Saved();
    Bytes v = Le(value);
    std::copy(v.begin(), v.end(), bytes.begin() + offset);
    return bytes;
}

TEST_F(SaveGameTest, BadFilesGiveTheirLineAndANewGame)
{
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
        remove("savedata.dat");
        if (c.present)
            WriteFile("savedata.dat", c.contents);
        Scramble();
        testing::internal::CaptureStdout();
        LoadSettings();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        ExpectNewGame();
        if (c.present) {
            EXPECT_EQ(ReadFile("savedata.dat"), c.contents);
        }
    }
}

TEST_F(SaveGameTest, UnreadableFileGivesItsLineAndANewGame)
{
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
    EXPECT_EQ(Saved(), file);
}

Bytes RandomBytes(std::mt19937 &rng)
{
    Bytes bytes(SAVEGAME_SIZE);
    for (unsigned char &b : bytes)
        b = (unsigned char)rng();
    return bytes;
}

TEST_F(SaveGameTest, DamagedFilesOfTheRightSizeStartANewGame)
{
    std::mt19937 rng(12);
    testing::internal::CaptureStdout();
    int taken = 0;
    for (int i = 0; i < 2000; i++) {
        Bytes file = RandomBytes(rng);
        taken += LoadSettingsFromMemory("savedata.dat", file.data(), file.size());
    }
    std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2000);
    ExpectNewGame();
}

// Keys for random play: a mask of the driving keys, ESC now and then, held for 1..40 frames.
struct KeyDice {
    std::mt19937 rng;
    int mask = 0, left = 0;
    explicit KeyDice(unsigned seed) : rng(seed) {}
    int next()
    {
        if (left-- > 0)
            return mask;
        left = (int)(rng() % 40);
        const int keys[] = {ZEB_KEY_UP, ZEB_KEY_DOWN, ZEB_KEY_LEFT, ZEB_KEY_RIGHT, ZEB_KEY_CTRL};
        mask = 0;
        for (int k : keys)
            mask |= rng() % 3 == 0 ? k : 0;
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
    int taken = LoadSettingsFromMemory("savedata.dat", file.data(), file.size());
    std::string line = testing::internal::GetCapturedStdout();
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
        if (pauze || wallcrash || watercrash || keys.rng() % 64 == 0) {
            ExpectReloads("after a frame");
            pauze = 0;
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
        player.x = carx[seed - 1];
        player.y = -carx[seed - 1];
        player.speed = seed == 2 ? -3.25f : 6.5f;
        player.angle = seed == 2 ? -33554432.0f : 33554432.0f;
        player.playtime = INT_MAX - 5;
        player.lives = seed == 1 ? INT_MIN : 1;
        for (int i = 0; i < ENEMY_COUNT; i++) {
            float edge = seed == 3 ? 100.0f * i : 16777216.0f - 10.0f * i;
            enemy[i].x = i % 2 ? edge : -edge;
            enemy[i].y = i % 3 ? edge : -edge;
            enemy[i].dx = i % 2 ? 1.0f : -1.0f;
            enemy[i].dy = 0.0f;
            enemy[i].turncount = INT_MAX - i;
        }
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
    Bytes huge = ValidWith(32, Bits(3e38f));
    std::copy_n(Le(Bits(3e38f)).begin(), 4, huge.begin() + 40);
    files.push_back(huge);
    std::mt19937 rng(7);
    const Bytes fresh = Saved();
    for (int i = 0; i < 1000; i++) {
        Bytes file = fresh;
        std::copy_n(Le((uint32_t)rng()).begin(), 4, file.begin() + 4 * (rng() % 98));
        files.push_back(file);
    }
    testing::internal::CaptureStdout();
    int taken = 0;
    for (size_t i = 0; i < files.size(); i++) {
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

// Ways a save can fail; each must leave the previous file as it was and no temporary file behind.
enum SaveFailure { NO_DESCRIPTOR_LEFT, FILE_SIZE_LIMIT, READ_ONLY_DIRECTORY };

struct SaveFailureCase {
    const char *name;
    SaveFailure failure;
};

TEST_F(SaveGameTest, FailedSaveLeavesThePreviousFileIntact)
{
    const SaveFailureCase cases[] = {
        {"no file descriptor is left for the temporary file", NO_DESCRIPTOR_LEFT},
        {"the disk takes no more than 100 bytes", FILE_SIZE_LIMIT},
        {"the directory cannot be written", READ_ONLY_DIRECTORY},
    };
    for (const SaveFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failure == READ_ONLY_DIRECTORY && geteuid() == 0) {
            std::printf("skipped '%s': the superuser writes into read-only directories\n", c.name);
            continue;
        }
        NewGame();
        ASSERT_EQ(SetSettings(), 1);
        const Bytes previous = ReadFile("savedata.dat");
        Scramble();

        struct rlimit oldlimit;
        getrlimit(RLIMIT_FSIZE, &oldlimit);
        void (*oldhandler)(int) = signal(SIGXFSZ, SIG_IGN);
        if (c.failure == FILE_SIZE_LIMIT) {
            struct rlimit limit = {100, oldlimit.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (c.failure == READ_ONLY_DIRECTORY)
            chmod(".", 0500);

        testing::internal::CaptureStdout();
        struct rlimit oldfiles;
        getrlimit(RLIMIT_NOFILE, &oldfiles);
        if (c.failure == NO_DESCRIPTOR_LEFT) {
            int lowest = dup(0); // every descriptor from the lowest free one on is refused
            close(lowest);
            struct rlimit files = {(rlim_t)lowest, oldfiles.rlim_max};
            setrlimit(RLIMIT_NOFILE, &files);
        }
        int saved = SetSettings();
        setrlimit(RLIMIT_NOFILE, &oldfiles);
        setrlimit(RLIMIT_FSIZE, &oldlimit);
        signal(SIGXFSZ, oldhandler);
        chmod(".", 0700);
        std::string line = testing::internal::GetCapturedStdout();

        EXPECT_EQ(saved, 0);
        EXPECT_EQ(line.rfind("savedata.dat: cannot be saved (", 0), 0u) << line;
        EXPECT_NE(line.find("), the previous saved game is kept\n"), std::string::npos) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
        EXPECT_EQ(ReadFile("savedata.dat"), previous);
        EXPECT_EQ(access("savedata.dat.tmp", F_OK), -1);
        EXPECT_EQ(Entries("."), Names{"savedata.dat"}) << "a temporary file is left";
    }
}

// What stands at the old fixed temporary name before a save (another copy of the game may be writing it): a
// link to another file, a second name of one, or a file.
enum TempEntry { TEMP_SYMLINK, TEMP_HARDLINK, TEMP_STALE_FILE };

struct TempEntryCase {
    const char *name;
    TempEntry entry;
};

TEST_F(SaveGameTest, WhatStandsAtATemporaryNameIsNeverWrittenThroughNorRemoved)
{
    const TempEntryCase cases[] = {
        {"a symbolic link to another file", TEMP_SYMLINK},
        {"a hard link to another file", TEMP_HARDLINK},
        {"a stale temporary file", TEMP_STALE_FILE},
    };
    const Bytes other(50, 'k');
    for (const TempEntryCase &c : cases) {
        SCOPED_TRACE(c.name);
        remove("savedata.dat");
        remove("savedata.dat.tmp");
        WriteFile("other", other);
        int made = 0;
        if (c.entry == TEMP_SYMLINK)
            made = symlink("other", "savedata.dat.tmp");
        if (c.entry == TEMP_HARDLINK)
            made = link("other", "savedata.dat.tmp");
        ASSERT_EQ(made, 0);
        if (c.entry == TEMP_STALE_FILE)
            WriteFile("savedata.dat.tmp", Bytes(400, 'x'));
        Scramble();
        ASSERT_EQ(SetSettings(), 1);
        EXPECT_EQ(ReadFile("other"), other);
        struct stat info;
        ASSERT_EQ(lstat("savedata.dat", &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_EQ(ReadFile("savedata.dat"), Saved());
        // Not this save's own file: it stays as it was.
        ASSERT_EQ(lstat("savedata.dat.tmp", &info), 0);
        EXPECT_EQ(S_ISLNK(info.st_mode), c.entry == TEMP_SYMLINK);
        EXPECT_EQ(ReadFile("savedata.dat.tmp"), c.entry == TEMP_STALE_FILE ? Bytes(400, 'x') : other);
        EXPECT_EQ(Entries("."), (Names{"other", "savedata.dat", "savedata.dat.tmp"}));
    }
}

TEST_F(SaveGameTest, SavesAndLoadsByAPathInAnotherDirectory)
{
    ASSERT_EQ(mkdir("sub", 0700), 0);
    const std::string path = dir + "/sub/savedata.dat";
    Scramble();
    const Bytes state = Saved();
    ASSERT_EQ(SetSettingsFile(path.c_str()), 1);
    EXPECT_EQ(ReadFile(path.c_str()), state);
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
    WriteFile("blocker", Bytes(10, 'b'));
    testing::internal::CaptureStdout();
    EXPECT_EQ(SetSettingsFile("blocker/savedata.dat"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "blocker/savedata.dat: cannot be saved (Not a directory), the previous saved game is kept\n");
    EXPECT_EQ(ReadFile("blocker"), Bytes(10, 'b'));
}

Bytes BytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// A mount namespace of this process's own, as the superuser or through a user namespace; "" once entered,
// else why not.
std::string EnterPrivateMounts()
{
    if (unshare(CLONE_NEWNS) != 0) {
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no mount namespace: ") + strerror(errno);
        WriteFile("/proc/self/uid_map", BytesOf("0 " + std::to_string(uid) + " 1"));
        WriteFile("/proc/self/setgroups", BytesOf("deny"));
        WriteFile("/proc/self/gid_map", BytesOf("0 " + std::to_string(gid) + " 1"));
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + strerror(errno);
    return "";
}

// The disk: full, or mounted read-only, under a saved game of its own.
enum DiskFailure { DISK_FULL, DISK_READ_ONLY };

// In a child with mounts of its own: a small file system at "disk" holding a saved game, then made full or
// read-only, then a save. Writes what went wrong to out, or "skipped: why"; exits 0 when all held.
int SaveOnABadDisk(DiskFailure failure, FILE *out)
{
    std::string why = EnterPrivateMounts();
    if (why.empty() && mount("tmpfs", "disk", "tmpfs", 0, "size=16k") != 0)
        why = std::string("no tmpfs: ") + strerror(errno);
    if (!why.empty()) {
        fprintf(out, "skipped: %s", why.c_str());
        return 0;
    }
    NewGame();
    if (SetSettingsFile("disk/savedata.dat") != 1) {
        fprintf(out, "the first save failed");
        return 1;
    }
    const Bytes previous = ReadFile("disk/savedata.dat");
    if (failure == DISK_FULL) {
        FILE *fill = fopen("disk/fill", "wb");
        while (fill && fputc(0, fill) != EOF && fflush(fill) == 0) {
        }
        if (fill)
            fclose(fill);
    }
    if (failure == DISK_READ_ONLY && mount(nullptr, "disk", nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        fprintf(out, "cannot remount read-only: %s", strerror(errno));
        return 1;
    }
    player.playtime = 777;
    const char *fault = nullptr;
    if (SetSettingsFile("disk/savedata.dat") != 0)
        fault = "the save reported success";
    else if (ReadFile("disk/savedata.dat") != previous)
        fault = "the previous saved game changed";
    else if (Entries("disk") !=
             (failure == DISK_FULL ? Names{"fill", "savedata.dat"} : Names{"savedata.dat"}))
        fault = "a temporary file is left";
    if (fault)
        fprintf(out, "%s", fault);
    return fault ? 1 : 0;
}

struct DiskCase {
    const char *name;
    DiskFailure failure;
    const char *line; // the start of the line the failed save prints
};

TEST_F(SaveGameTest, FullOrReadOnlyDiskKeepsThePreviousGameEvenForTheSuperuser)
{
    const DiskCase cases[] = {
        {"full", DISK_FULL, "disk/savedata.dat: cannot be saved (No space left on device)"},
        {"read-only", DISK_READ_ONLY, "disk/savedata.dat: cannot be saved (Read-only file system)"},
    };
    ASSERT_EQ(mkdir("disk", 0700), 0);
    for (const DiskCase &c : cases) {
        SCOPED_TRACE(c.name);
        fflush(stdout);
        FILE *report = tmpfile();
        FILE *lines = tmpfile();
        ASSERT_TRUE(report && lines);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fileno(lines), 1);
            _exit(SaveOnABadDisk(c.failure, report) == 0 && fflush(report) == 0 ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        char text[512] = "", line[512] = "";
        rewind(report);
        rewind(lines);
        size_t n = fread(text, 1, sizeof(text) - 1, report);
        text[n] = 0;
        n = fread(line, 1, sizeof(line) - 1, lines);
        line[n] = 0;
        fclose(report);
        fclose(lines);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        if (strncmp(text, "skipped: ", 9) == 0) {
            std::printf("skipped the %s disk: %s\n", c.name, text + 9);
            continue;
        }
        EXPECT_EQ(std::string(line).rfind(c.line, 0), 0u) << line;
        EXPECT_EQ(std::count(line, line + strlen(line), '\n'), 1) << line;
    }
}

TEST_F(SaveGameTest, SaveReplacesThePreviousGame)
{
    ASSERT_EQ(SetSettings(), 1);
    Scramble();
    ASSERT_EQ(SetSettings(), 1);
    EXPECT_EQ(ReadFile("savedata.dat"), Saved());
}

// A count for the runs below: the environment's value when it names one (for longer runs by hand), else
// fallback.
int RunLength(const char *variable, int fallback)
{
    const char *value = getenv(variable);
    return value && atoi(value) > 0 ? atoi(value) : fallback;
}

// The state every saver below starts from, with playtime as the one field that tells the saves apart.
Bytes SavedWithPlaytime(int playtime)
{
    int kept = player.playtime;
    player.playtime = playtime;
    Bytes bytes = Saved();
    player.playtime = kept;
    return bytes;
}

// A whole saved game of base's state with any playtime: what a reader may find at any moment.
bool CompleteGameOf(const Bytes &bytes, const Bytes &base)
{
    return bytes.size() == base.size() && std::equal(bytes.begin(), bytes.begin() + 24, base.begin()) &&
           std::equal(bytes.begin() + 28, bytes.end(), base.begin() + 28);
}

int PlaytimeOf(const Bytes &bytes)
{
    int playtime;
    memcpy(&playtime, bytes.data() + 24, 4);
    return playtime;
}

// One copy of the game in a child process: saves rounds games (playtime id * 1000000 + n) once go says
// so, sends the count of saves reported failed to result, and stays, holding its folder, until end closes.
void SaverCopy(int id, int rounds, int go, int result, int end, FILE *lines)
{
    dup2(fileno(lines), 1);
    char byte;
    if (read(go, &byte, 1) != 1)
        _exit(2);
    int failed = 0;
    for (int n = 0; n < rounds; n++) {
        player.playtime = id * 1000000 + n;
        failed += SetSettings() != 1;
    }
    fflush(stdout);
    _exit(write(result, &failed, sizeof failed) == sizeof failed && read(end, &byte, 1) == 0 ? 0 : 2);
}

std::string ReadAll(FILE *f)
{
    std::string text;
    rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    return text;
}

size_t CountOf(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

TEST_F(SaveGameTest, TwoCopiesSavingAtOnceAndAReaderOnlyEverSeeWholeGames)
{
    const int rounds = RunLength("SAVEGAME_STRESS_SAVES", 200);
    Scramble();
    const Bytes base = Saved();
    WriteFile("savedata.dat", SavedWithPlaytime(0));
    int go[2], result[2], end[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(result), 0);
    ASSERT_EQ(pipe(end), 0);
    FILE *lines[2] = {tmpfile(), tmpfile()};
    ASSERT_TRUE(lines[0] && lines[1]);
    fflush(stdout);
    pid_t copies[2];
    for (int id = 0; id < 2; id++) {
        copies[id] = fork();
        if (copies[id] == 0) {
            close(end[1]);
            SaverCopy(id + 1, rounds, go[0], result[1], end[0], lines[id]);
        }
        ASSERT_GT(copies[id], 0);
    }
    close(end[0]);
    close(result[1]);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    // The reader: every look at the file until both copies have reported.
    int reports = 0, failed = 0, reads = 0, invalid = 0;
    fcntl(result[0], F_SETFL, O_NONBLOCK);
    while (reports < 2) {
        int count;
        if (read(result[0], &count, sizeof count) == sizeof count) {
            reports++;
            failed += count;
        }
        reads++;
        invalid += !CompleteGameOf(ReadFile("savedata.dat"), base);
    }
    close(end[1]);
    for (pid_t copy : copies) {
        int status = -1;
        ASSERT_EQ(waitpid(copy, &status, 0), copy);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string said = ReadAll(lines[0]) + ReadAll(lines[1]);
    fclose(lines[0]);
    fclose(lines[1]);
    std::printf("two copies, %d saves each: %d reads, %d invalid, %d saves reported failed\n", rounds, reads,
                invalid, failed);
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(failed, 0);
    // The game saved last is one copy's last, whole.
    const Bytes last = ReadFile("savedata.dat");
    ASSERT_TRUE(CompleteGameOf(last, base));
    EXPECT_TRUE(PlaytimeOf(last) == 1000000 + rounds - 1 || PlaytimeOf(last) == 2000000 + rounds - 1);
    EXPECT_EQ(Entries("."), Names{"savedata.dat"}) << "a temporary file is left";
    // The second copy to reach the folder says so, once.
    EXPECT_EQ(CountOf(said, "another copy of the game keeps its saved game here too"), 1u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    close(go[0]);
    close(go[1]);
    close(result[0]);
}

// One copy of the game in a child process saving for ever (playtime id * 1000000 + n), a byte to done
// after each save.
[[noreturn]] void EndlessSaver(int id, int done)
{
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    for (int n = 0;; n++) {
        player.playtime = id * 1000000 + n;
        SetSettings();
        if (write(done, "s", 1) != 1)
            _exit(2);
    }
}

TEST_F(SaveGameTest, CopiesKilledAtRandomDuringTheirSavesLeaveTheOldOrANewWholeGame)
{
    const int trials = RunLength("SAVEGAME_KILL_TRIALS", 300);
    Scramble();
    const Bytes base = Saved();
    std::mt19937 random(20261225);
    int invalid = 0, leftovers = 0;
    for (int trial = 0; trial < trials; trial++) {
        WriteFile("savedata.dat", SavedWithPlaytime(trial));
        fflush(stdout);
        pid_t copies[2];
        int done[2][2];
        for (int id = 0; id < 2; id++) {
            ASSERT_EQ(pipe(done[id]), 0);
            copies[id] = fork();
            if (copies[id] == 0)
                EndlessSaver(id + 1, done[id][1]);
            ASSERT_GT(copies[id], 0);
            close(done[id][1]);
        }
        // Each copy is killed once a random count of its saves is done: somewhere in its next one.
        for (int id = 0; id < 2; id++) {
            int saves = std::uniform_int_distribution<int>(0, 6)(random);
            char byte;
            for (int n = 0; n < saves; n++)
                ASSERT_EQ(read(done[id][0], &byte, 1), 1);
            kill(copies[id], SIGKILL);
        }
        for (int id = 0; id < 2; id++) {
            waitpid(copies[id], nullptr, 0);
            close(done[id][0]);
        }
        invalid += !CompleteGameOf(ReadFile("savedata.dat"), base);
        // A killed save leaves its own temporary file; no later save removes it.
        for (const std::string &name : Entries(".")) {
            if (name != "savedata.dat")
                leftovers += unlink(name.c_str()) == 0;
        }
    }
    std::printf("%d kill trials of two copies: %d files not whole, %d temporary files left by killed saves\n",
                trials, invalid, leftovers);
    EXPECT_EQ(invalid, 0);
}

// What stands at "savedata.dat" when LOAD GAME reads it.
enum SpecialEntry {
    SPECIAL_FIFO,
    SPECIAL_SOCKET,
    SPECIAL_LINK_TO_FIFO,
    SPECIAL_LINK_TO_GAME,
    SPECIAL_DIRECTORY
};

struct SpecialCase {
    const char *name;
    SpecialEntry entry;
    const char *line;
};

// In a child: LoadSettings with its line into lines; exit status 0 when it started a new game.
[[noreturn]] void LoadInAChild(FILE *lines)
{
    dup2(fileno(lines), 1);
    LoadSettings();
    fflush(stdout);
    _exit(player.playtime == 0 && player.x == 5888.0f ? 0 : 1);
}

TEST_F(SaveGameTest, LoadTakesNeitherASpecialFileNorALinkAndNeverWaitsOnOne)
{
    const SpecialCase cases[] = {
        {"a FIFO", SPECIAL_FIFO, "savedata.dat: cannot be read, starting a new game\n"},
        {"a socket", SPECIAL_SOCKET,
         "savedata.dat: cannot be opened (No such device or address), starting a new game\n"},
        {"a link to a FIFO", SPECIAL_LINK_TO_FIFO,
         "savedata.dat: cannot be opened (it is a link), starting a new game\n"},
        {"a link to a saved game", SPECIAL_LINK_TO_GAME,
         "savedata.dat: cannot be opened (it is a link), starting a new game\n"},
        {"a directory", SPECIAL_DIRECTORY, "savedata.dat: cannot be read, starting a new game\n"},
    };
    Scramble();
    WriteFile("game", Saved());
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    for (const SpecialCase &c : cases) {
        SCOPED_TRACE(c.name);
        int socketfd = -1;
        if (c.entry == SPECIAL_FIFO) {
            ASSERT_EQ(mkfifo("savedata.dat", 0600), 0);
        }
        if (c.entry == SPECIAL_SOCKET) {
            socketfd = socket(AF_UNIX, SOCK_STREAM, 0);
            struct sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            strcpy(address.sun_path, "savedata.dat");
            ASSERT_EQ(bind(socketfd, (struct sockaddr *)&address, sizeof address), 0);
        }
        if (c.entry == SPECIAL_LINK_TO_FIFO) {
            ASSERT_EQ(symlink("fifo", "savedata.dat"), 0);
        }
        if (c.entry == SPECIAL_LINK_TO_GAME) {
            ASSERT_EQ(symlink("game", "savedata.dat"), 0);
        }
        if (c.entry == SPECIAL_DIRECTORY) {
            ASSERT_EQ(mkdir("savedata.dat", 0700), 0);
        }
        FILE *lines = tmpfile();
        ASSERT_NE(lines, nullptr);
        fflush(stdout);
        pid_t child = fork();
        if (child == 0)
            LoadInAChild(lines);
        // A load that waits on the file is stopped after 20 s and fails the case.
        int status = -1;
        for (int tries = 0; tries < 2000 && waitpid(child, &status, WNOHANG) == 0; tries++)
            usleep(10000);
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "LoadSettings waited on " << c.name;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no new game";
            EXPECT_EQ(ReadAll(lines), c.line);
        }
        fclose(lines);
        if (socketfd >= 0)
            close(socketfd);
        if (c.entry == SPECIAL_DIRECTORY)
            rmdir("savedata.dat");
        else
            unlink("savedata.dat");
    }
    EXPECT_EQ(ReadFile("game"), Saved()) << "the file behind the link is left as it is";
}

TEST_F(SaveGameTest, ARefusedFileOrSaveStartsOnALineOfItsOwn)
{
    WriteFile("savedata.dat", Bytes(100, 0));
    testing::internal::CaptureStdout();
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
    EXPECT_EQ(SetSettingsFile(nullptr), 0);
    LoadSettingsFile(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ExpectNewGame();
    EXPECT_EQ(Entries("."), Names{});
}

} // namespace
