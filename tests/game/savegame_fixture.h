// The saved game's tests' shared part: byte helpers, a folder's entries, and the fixture that runs each test
// in a fresh folder of its own and returns to the old working folder after.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "c_enemy.h"
#include "c_player.h"
#include "game.h"
#include "play_test.h"
#include "savegame.h"
#include "zeb.h"

typedef std::vector<unsigned char> Bytes;

inline Bytes ReadFile(const char *path)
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

inline void WriteFile(const char *path, const Bytes &bytes)
{
    FILE *f = fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The names in a folder but "." and "..", sorted.
inline std::vector<std::string> Entries(const char *path)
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

inline Bytes Le(uint32_t v)
{
    return {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)};
}

inline uint32_t Bits(float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    return v;
}

inline Bytes Saved()
{
    Bytes bytes(SAVEGAME_SIZE);
    SaveSettingsToMemory(bytes.data());
    return bytes;
}

// Removes path and, for a folder, all it holds, never following a link; true when nothing is left.
inline bool RemoveTree(const std::string &path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return true;
    if (!S_ISDIR(info.st_mode))
        return unlink(path.c_str()) == 0;
    for (const std::string &name : Entries(path.c_str()))
        RemoveTree(path + "/" + name);
    return rmdir(path.c_str()) == 0;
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
        EXPECT_TRUE(RemoveTree(dir)) << dir;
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
