// Where the game reads its resources and keeps its saved game: res/ in the working directory first, then
// the tree installed beside the program, and the saved game in the data directory for an installed game.
// Each test works in a fresh directory that holds a program tree, and leaves the source-tree choice behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gamepaths.h"
#include "savegame.h"

namespace
{

// Removes a tree through the shell, the path quoted.
void RemoveTree(std::string path)
{
    // Each quote becomes the four characters '\'': close the quoted part, an escaped quote, open
    // it again. For a'b the quote at 1 gives a'\''b, and adding 4 resumes at b. A smaller step
    // would find the inserted quotes again and never end.
    for (size_t at = 0; (at = path.find('\'', at)) != std::string::npos; at += 4)
        path.replace(at, 1, "'\\''");
    EXPECT_EQ(system(("rm -rf '" + path + "'").c_str()), 0);
}

bool IsDir(const std::string &path)
{
    struct stat info;
    // A path that does not exist gives false like a plain file does, so the tests can use this to
    // ask whether a folder has been made yet.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class GamePathsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Shell-like characters in the folder name stay plain characters of a path.
        char pattern[] = "/tmp/play_paths $(x);'XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_NE(getcwd(olddir, sizeof(olddir)), nullptr);
        // mkdir makes one level at a time, so each parent stands before its children. /home stays
        // empty, which lets the tests see when .local is made below it, and no program file is
        // made at exe, only the folders around it.
        for (const char *sub : {"/work", "/work/res", "/elsewhere", "/opt", "/opt/bin", "/opt/share",
                                "/opt/share/kazpi", "/opt/share/kazpi/res", "/home"})
            ASSERT_EQ(mkdir((dir + sub).c_str(), 0700), 0) << sub;
        exe = dir + "/opt/bin/kazpi";
        const char *xdg = getenv("XDG_DATA_HOME"), *home = getenv("HOME");
        oldxdg = xdg ? xdg : "";
        oldhome = home ? home : "";
        // oldxdg is empty both for an unset variable and for an empty one; this flag tells the two
        // apart.
        hadxdg = xdg != nullptr;
        setenv("HOME", (dir + "/home").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }

    void TearDown() override
    {
        // Back to the source-tree choice the other suites expect.
        ASSERT_EQ(chdir((dir + "/work").c_str()), 0);
        // /work holds a res folder, so the search succeeds even with no program path to look
        // beside.
        EXPECT_EQ(gamepaths_find(nullptr), 1);
        // Leaves the test's directory before RemoveTree deletes it, so the next suite does not
        // start in a removed folder.
        ASSERT_EQ(chdir(olddir), 0);
        setenv("HOME", oldhome.c_str(), 1);
        if (hadxdg)
            setenv("XDG_DATA_HOME", oldxdg.c_str(), 1);
        RemoveTree(dir);
    }

    void Enter(const char *sub) { ASSERT_EQ(chdir((dir + sub).c_str()), 0); }

    std::string dir, exe, oldxdg, oldhome;
    bool hadxdg = false;
    char olddir[4096];
};

TEST_F(GamePathsTest, ResInTheWorkingDirectoryWinsAndKeepsTheSaveThere)
{
    // Both places hold resources here, /work/res and the tree beside exe, so the result shows
    // which of them comes first.
    Enter("/work");
    EXPECT_EQ(gamepaths_find(exe.c_str()), 1);
    EXPECT_STREQ(gamepaths_resroot(), "res");
    EXPECT_STREQ(gamepaths_savefile("savedata.dat", 1), "savedata.dat");
    // Asking for the save with 1 may make its folder, but here the save stays in the working
    // directory and nothing appears under HOME.
    EXPECT_FALSE(IsDir(dir + "/home/.local"));
}

TEST_F(GamePathsTest, InstalledTreeBesideTheProgramWithTheSaveInTheDataDirectory)
{
    // An unset, empty or relative XDG_DATA_HOME falls back to .local/share under HOME. "XDG" is
    // only a marker: the loop replaces it with an absolute path below dir, which has a space in
    // it.
    struct Case {
        const char *xdg; // null: unset
        std::string folder;
    } cases[] = {
        {nullptr, dir + "/home/.local/share/kazpi"},
        {"", dir + "/home/.local/share/kazpi"},
        {"relative/data", dir + "/home/.local/share/kazpi"},
        {"XDG", dir + "/xdg data/kazpi"},
    };
    Enter("/elsewhere");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        if (!c.xdg)
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", strcmp(c.xdg, "XDG") ? c.xdg : (dir + "/xdg data").c_str(), 1);
        ASSERT_EQ(gamepaths_find(exe.c_str()), 1);
        EXPECT_EQ(std::string(gamepaths_resroot()), dir + "/opt/bin/../share/kazpi/res");
        // With 0 the call only names the file; with 1, below, it also makes the folder.
        EXPECT_EQ(std::string(gamepaths_savefile("savedata.dat", 0)), c.folder + "/savedata.dat");
        EXPECT_FALSE(IsDir(c.folder)) << "made before the first save";
        EXPECT_EQ(std::string(gamepaths_savefile("savedata.dat", 1)), c.folder + "/savedata.dat");
        EXPECT_TRUE(IsDir(c.folder));
        // The first three cases share one folder, so without this the second would find it already
        // made before its first save.
        RemoveTree(c.folder);
    }
}

TEST_F(GamePathsTest, SaveAndLoadGoToTheDataDirectoryAndNothingToTheWorkingDirectory)
{
    Enter("/elsewhere");
    ASSERT_EQ(gamepaths_find(exe.c_str()), 1);
    NewGame();
    ASSERT_EQ(SetSettings(), 1);
    struct stat info;
    ASSERT_EQ(stat((dir + "/home/.local/share/kazpi/savedata.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, SAVEGAME_SIZE);
    EXPECT_NE(stat((dir + "/elsewhere/savedata.dat").c_str(), &info), 0);
    // A load that is refused prints a line, so empty output shows that the file was found and
    // accepted.
    testing::internal::CaptureStdout();
    LoadSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(GamePathsTest, NeitherPlaceGivesOneLineNamingBothAndWhatToRun)
{
    Enter("/elsewhere");
    std::string noprogram = dir + "/nowhere/bin/kazpi";
    testing::internal::CaptureStdout();
    EXPECT_EQ(gamepaths_find(noprogram.c_str()), 0);
    std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line,
              "kazpi: no game resources in " + dir + "/elsewhere/res or " + dir +
                  "/nowhere/bin/../share/kazpi/res; run \"make res\" in the source tree, or install the "
                  "game\n");
    // After a failed search the answers are still usable: both fall back to names relative to the
    // working directory.
    EXPECT_STREQ(gamepaths_resroot(), "res");
    EXPECT_STREQ(gamepaths_savefile("savedata.dat", 1), "savedata.dat");
}

} // namespace
