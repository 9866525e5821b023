// The saved game: its 392-byte layout, the round trip, the fallbacks of LoadSettings and the safe write.
// Each test works in a fresh directory of its own and returns to the old working directory after.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "play_test.h"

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

    // A state far from the start: moved car, reversing, wrecked and half-turned enemy cars.
    static void Scramble()
    {
        player.x = 1234.5f;
        player.y = -0.0f;
        player.vx = 1e-40f;
        player.vy = -3e38f;
        player.speed = -3.2329824f;
        player.angle = -7202.0f;
        player.playtime = 123456789;
        player.lives = -1;
        for (int i = 0; i < 10; i++) {
            enemy[i].x = 100.25f * i;
            enemy[i].y = -50.5f * i;
            enemy[i].dx = i % 2 ? -1.0f : 0.0f;
            enemy[i].dy = i % 2 ? 0.0f : 1.0f;
            enemy[i].spare1 = -0.0f;
            enemy[i].alive = i % 3 ? 1 : 0;
            enemy[i].spare2 = -7 * i;
            enemy[i].angle = 270;
            enemy[i].turncount = 39 + i;
        }
        enemy[9].turncount = -2147483647 - 1;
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
        {"NaN x", true, ValidWith(0, 0x7FC00000u),
         "savedata.dat: holds a number that is not finite, starting a new game\n"},
        {"infinite speed", true, ValidWith(16, 0x7F800000u),
         "savedata.dat: holds a number that is not finite, starting a new game\n"},
        {"negative infinity in the last enemy's spare1", true, ValidWith(32 + 36 * 9 + 16, 0xFF800000u),
         "savedata.dat: holds a number that is not finite, starting a new game\n"},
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

TEST_F(SaveGameTest, BytesPastTheSavedGameAreIgnored)
{
    Scramble();
    Bytes file = Saved();
    file.resize(500, 0xFF);
    WriteFile("savedata.dat", file);
    NewGame();
    LoadSettings();
    EXPECT_EQ(player.playtime, 123456789);
}

// Ways a save can fail; each must leave the previous file as it was and no temporary file behind.
enum SaveFailure { TEMP_NAME_TAKEN, FILE_SIZE_LIMIT, READ_ONLY_DIRECTORY };

struct SaveFailureCase {
    const char *name;
    SaveFailure failure;
};

TEST_F(SaveGameTest, FailedSaveLeavesThePreviousFileIntact)
{
    const SaveFailureCase cases[] = {
        {"the temporary name is a directory", TEMP_NAME_TAKEN},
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
        if (c.failure == TEMP_NAME_TAKEN) {
            ASSERT_EQ(mkdir("savedata.dat.tmp", 0700), 0);
        }
        if (c.failure == FILE_SIZE_LIMIT) {
            struct rlimit limit = {100, oldlimit.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (c.failure == READ_ONLY_DIRECTORY)
            chmod(".", 0500);

        testing::internal::CaptureStdout();
        int saved = SetSettings();
        setrlimit(RLIMIT_FSIZE, &oldlimit);
        signal(SIGXFSZ, oldhandler);
        chmod(".", 0700);
        std::string line = testing::internal::GetCapturedStdout();

        EXPECT_EQ(saved, 0);
        EXPECT_EQ(line.rfind("savedata.dat: cannot be saved (", 0), 0u) << line;
        EXPECT_NE(line.find("), the previous saved game is kept\n"), std::string::npos) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
        EXPECT_EQ(ReadFile("savedata.dat"), previous);
        if (c.failure == TEMP_NAME_TAKEN) {
            EXPECT_EQ(rmdir("savedata.dat.tmp"), 0);
        } else {
            EXPECT_EQ(access("savedata.dat.tmp", F_OK), -1);
        }
    }
}

TEST_F(SaveGameTest, SaveReplacesThePreviousGame)
{
    ASSERT_EQ(SetSettings(), 1);
    Scramble();
    ASSERT_EQ(SetSettings(), 1);
    EXPECT_EQ(ReadFile("savedata.dat"), Saved());
}

} // namespace
