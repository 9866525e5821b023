// Where the game reads its resources and keeps its saved game: res/ in the working directory first, then
// the tree installed beside the program, and the saved game in the data directory for an installed game.
// Each test works in a fresh directory that holds a program tree, and leaves the source-tree choice behind.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "coredebug.h"
#include "gamepaths.h"
#include "savegame.h"

namespace
{

// Removes a tree through the shell, the path quoted.
void RemoveTree(std::string path)
{
    // A quote cannot stand inside a single-quoted shell word, so each becomes '\'' (close, escaped
    // quote, reopen). The step of 4 passes over the inserted text, whose own quotes would
    // otherwise be found again without end: a'b has its quote at 1, becomes a'\''b, and the search
    // goes on at 5, the b.
    for (size_t at = 0; (at = path.find('\'', at)) != std::string::npos; at += 4)
        path.replace(at, 1, "'\\''");
    EXPECT_EQ(system(("rm -rf '" + path + "'").c_str()), 0);
}

// True for a link to a folder too, since stat follows links; false when nothing is there or it
// cannot be looked at.
bool IsDir(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes an empty file, or empties one that is there. Empty pictures are enough for these tests,
// which have gamepaths_find accept a res/ by the names in it. A failed ASSERT here leaves this
// helper alone; the calling test runs on with the failure recorded.
void Touch(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fclose(f);
}

// The names in a folder but "." and "..", sorted.
std::vector<std::string> Entries(const std::string &path)
{
    // A folder that cannot be opened gives an empty list, the same as a folder with nothing in it.
    std::vector<std::string> names;
    DIR *dir = opendir(path.c_str());
    while (dirent *entry = dir ? readdir(dir) : nullptr) {
        if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, ".."))
            names.push_back(entry->d_name);
    }
    if (dir)
        closedir(dir);
    // readdir promises no order, and the callers compare the whole list with an expected one.
    std::sort(names.begin(), names.end());
    return names;
}

// Every picture the title screen, the game and the end screen load, as the generator names them.
const char *const kPictures[] = {
    "arrow.tga",
    "background1.tga",
    "background1_hd.tga",
    "background2.tga",
    "background2_hd.tga",
    "black.tga",
    "buildingred.tga",
    "bullet.tga",
    "cartop1.tga",
    "cartop2.tga",
    "cartop2des.tga",
    "characters.tga",
    "crash.tga",
    "dotg.tga",
    "dotr.tga",
    "finish.tga",
    "font_heat.tga",
    "font_kaz.tga",
    "halogreen.tga",
    "halored.tga",
    "kmteller.tga",
    "level1building100.tga",
    "level1building50.tga",
    "livesbalkgreen.tga",
    "livesbalkred.tga",
    "logo.tga",
    "menu_kaz.tga",
    "minimap.tga",
    "missiondialog.tga",
    "teller.tga",
    "title.tga",
    "watercrash.tga",
};

// A res/ at path holding every picture but the one named missing, with the generation's mark when marked.
void MakeRes(const std::string &path, bool marked, const char *missing = "")
{
    // The folder must not exist yet and its parent must, as mkdir makes one level and fails on a
    // name already taken.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    for (const char *name : kPictures) {
        if (strcmp(name, missing) != 0)
            Touch(path + "/" + name);
    }
    if (marked)
        Touch(path + "/.generated");
}

// Builds a source tree in /work, an installed tree in /opt and an empty home, all under one fresh
// folder. The choice gamepaths_find makes, the working directory and the environment belong to the
// whole process, so TearDown puts them back for the suites that run after.
class GamePathsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Shell-like characters in the folder name stay plain characters of a path.
        char pattern[] = "/tmp/play_paths $(x);'XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern is a writable array and dir
        // is copied from it afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Taken before the first Enter, as TearDown needs the way back.
        ASSERT_NE(getcwd(olddir, sizeof(olddir)), nullptr);
        _dbg_beginline(); // a line another suite left open ends outside this test's output
        // Parents stand before their children because each mkdir makes a single level. The
        // installed res/ stays empty, and the tests still expect it to be taken: the pictures are
        // asked for in a working directory's res/, not here.
        for (const char *sub : {"/work", "/elsewhere", "/opt", "/opt/bin", "/opt/share", "/opt/share/kazpi",
                                "/opt/share/kazpi/res", "/home"})
            ASSERT_EQ(mkdir((dir + sub).c_str(), 0700), 0) << sub;
        // The source tree's res/ as the generation leaves it.
        MakeRes(dir + "/work/res", true);
        // Just a path: no program file is made there. The installed tree is worked out from this
        // name.
        exe = dir + "/opt/bin/kazpi";
        // The values are copied into strings because the setenv and unsetenv calls below may
        // invalidate what getenv returned. hadxdg keeps a variable that was unset apart from one
        // that was set but empty.
        const char *xdg = getenv("XDG_DATA_HOME"), *home = getenv("HOME");
        oldxdg = xdg ? xdg : "";
        oldhome = home ? home : "";
        hadxdg = xdg != nullptr;
        setenv("HOME", (dir + "/home").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        // From here SetSettings and LoadSettings ask gamepaths for the file's place, so they
        // follow whatever the last gamepaths_find chose.
        SavePlace(gamepaths_savefile);
    }

    void TearDown() override
    {
        // Back to the source-tree choice the other suites expect.
        ASSERT_EQ(chdir((dir + "/work").c_str()), 0);
        // No program path is needed here, because /work/res carries the mark and all pictures.
        // This must run while /work still exists and is the working directory.
        EXPECT_EQ(gamepaths_find(nullptr), 1);
        // Leaves the tree before RemoveTree deletes it; otherwise the process would stand in a
        // folder that is gone.
        ASSERT_EQ(chdir(olddir), 0);
        setenv("HOME", oldhome.c_str(), 1);
        if (hadxdg)
            setenv("XDG_DATA_HOME", oldxdg.c_str(), 1);
        RemoveTree(dir);
        SavePlace(nullptr);
    }

    // sub starts with '/', as it is joined straight onto dir. A failed chdir ends this helper, not
    // the test that called it.
    void Enter(const char *sub) { ASSERT_EQ(chdir((dir + sub).c_str()), 0); }

    std::string dir, exe, oldxdg, oldhome;
    bool hadxdg = false;
    char olddir[4096];
};

TEST_F(GamePathsTest, TheGameStartsWithTheChosenPlaces)
{
    Enter("/elsewhere");
    ASSERT_EQ(gamepaths_find(exe.c_str()), 1);
    // The defaults fill the record first; gamepaths_startup then sets the places it is responsible
    // for.
    s_gamestartup startup = GAMESTARTUP_DEFAULTS;
    gamepaths_startup(&startup);
    // The path is the program's folder with /../share/kazpi/res added, left unresolved, so the
    // expected text keeps "bin/..".
    EXPECT_EQ(std::string(startup.resroot), dir + "/opt/bin/../share/kazpi/res");
    EXPECT_EQ(startup.saveplace, &gamepaths_savefile);
}

TEST_F(GamePathsTest, ResInTheWorkingDirectoryWinsAndKeepsTheSaveThere)
{
    Enter("/work");
    // Both places would do here: /work has a complete res/ and exe has an installed tree beside
    // it. The result therefore shows which one comes first.
    EXPECT_EQ(gamepaths_find(exe.c_str()), 1);
    EXPECT_STREQ(gamepaths_resroot(), "res");
    // The second argument 1 asks for the folder to be made ready for a save. With res/ in the
    // working directory there is none to make, which the check on .local confirms.
    EXPECT_STREQ(gamepaths_savefile("savedata.dat", 1), "savedata.dat");
    EXPECT_FALSE(IsDir(dir + "/home/.local"));
}

TEST_F(GamePathsTest, InstalledTreeBesideTheProgramWithTheSaveInTheDataDirectory)
{
    // An empty or relative XDG_DATA_HOME counts as unset, so the first three cases end in the same
    // folder under HOME. "XDG" is no real value but a sign for the absolute path dir + "/xdg
    // data", whose space must survive.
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
        EXPECT_EQ(std::string(gamepaths_savefile("savedata.dat", 0)), c.folder + "/savedata.dat");
        // Asking with 0 names the file and makes nothing; asking with 1 makes the folder. The
        // order of these checks matters, since after the second call the first could no longer be
        // tested.
        EXPECT_FALSE(IsDir(c.folder)) << "made before the first save";
        EXPECT_EQ(std::string(gamepaths_savefile("savedata.dat", 1)), c.folder + "/savedata.dat");
        EXPECT_TRUE(IsDir(c.folder));
        // Three cases share one folder, so leaving it would make the next case's "made before the
        // first save" check fail.
        RemoveTree(c.folder);
    }
}

// A home or data folder written with a closing '/', or the top folder itself, gives one '/' between folders.
TEST_F(GamePathsTest, TheSavesFolderJoinsAClosingSlashOnce)
{
    // Shows the join at work: HOME "//" loses its closing slashes and gives /.local/share/kazpi,
    // and XDG_DATA_HOME "/data/" gives /data/kazpi, without a doubled '/'.
    struct Case {
        const char *home, *xdg; // xdg null: unset
        const char *folder;
    } cases[] = {
        {"/", nullptr, "/.local/share/kazpi"},
        {"//", nullptr, "/.local/share/kazpi"},
        {"/home/player/", nullptr, "/home/player/.local/share/kazpi"},
        {"/home/player", "/", "/kazpi"},
        {"/home/player", "/data/", "/data/kazpi"},
    };
    Enter("/elsewhere");
    // One call serves all cases: the environment changes after it, and gamepaths_savefile is
    // expected to read the variables afresh each time.
    ASSERT_EQ(gamepaths_find(exe.c_str()), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.home) + " " + (c.xdg ? c.xdg : "(unset)"));
        setenv("HOME", c.home, 1);
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        // Must stay 0: these folders lie outside the test's own tree, and 1 would ask for them to
        // be made on the real system.
        EXPECT_EQ(std::string(gamepaths_savefile("savedata.dat", 0)),
                  std::string(c.folder) + "/savedata.dat");
    }
    // Points HOME into the test's tree again, so nothing after the loop can reach the machine's
    // own folders.
    setenv("HOME", (dir + "/home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
}

TEST_F(GamePathsTest, SaveAndLoadGoToTheDataDirectoryAndNothingToTheWorkingDirectory)
{
    Enter("/elsewhere");
    ASSERT_EQ(gamepaths_find(exe.c_str()), 1);
    NewGame();
    ASSERT_EQ(SetSettings(), 1);
    struct stat info;
    // None of the folders below /home existed before, so the save has to make .local, share and
    // kazpi itself.
    ASSERT_EQ(stat((dir + "/home/.local/share/kazpi/savedata.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, SAVEGAME_SIZE);
    EXPECT_NE(stat((dir + "/elsewhere/savedata.dat").c_str(), &info), 0);
    testing::internal::CaptureStdout();
    LoadSettings();
    // A load that refuses its place prints a line, as the tests further down show; silence is the
    // sign that the saved file was taken.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(GamePathsTest, NeitherPlaceGivesOneLineNamingBothAndWhatToRun)
{
    Enter("/elsewhere");
    // No /nowhere folder exists, so there is no share/kazpi/res beside this program, and
    // /elsewhere has no res/ either.
    std::string noprogram = dir + "/nowhere/bin/kazpi";
    testing::internal::CaptureStdout();
    EXPECT_EQ(gamepaths_find(noprogram.c_str()), 0);
    std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line,
              "kazpi: no game resources in " + dir + "/elsewhere/res or " + dir +
                  "/nowhere/bin/../share/kazpi/res; run \"make res\" in the source tree, or install the "
                  "game\n");
    // After a failed search the places fall back to the working directory's names instead of
    // keeping an earlier choice.
    EXPECT_STREQ(gamepaths_resroot(), "res");
    EXPECT_STREQ(gamepaths_savefile("savedata.dat", 1), "savedata.dat");
}

// A res/ in the working directory and where the game then reads: "" for the installed tree, "res", or a
// line when it stops.
struct ResCase {
    const char *name;
    // Also the name of the case's folder under /cases, so each layout must be different.
    const char *layout; // "foreign", "unmarked", "missing", "foreign-uninstalled"
    // What is printed, compared whole; null stands for the longer "no game resources" line, of
    // which just the start is compared.
    const char *line;
};

TEST_F(GamePathsTest, OnlyTheGamesOwnResInTheWorkingDirectoryIsTaken)
{
    const ResCase cases[] = {
        {"another program's res/", "foreign", ""},
        {"every picture without the mark", "unmarked", ""},
        {"the mark with a picture missing", "missing",
         "kazpi: the game's resources in res/ lack minimap.tga; run \"make res\" again\n"},
        {"another program's res/ and no installed game", "foreign-uninstalled", nullptr},
    };
    ASSERT_EQ(mkdir((dir + "/cases").c_str(), 0700), 0);
    for (const ResCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string work = dir + "/cases/" + c.layout;
        ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
        std::string layout = c.layout;
        if (layout == "unmarked")
            MakeRes(work + "/res", false);
        else if (layout == "missing")
            MakeRes(work + "/res", true, "minimap.tga");
        else {
            // Both foreign layouts come here: a title.tga of the same name, but neither the mark
            // nor the full set of pictures, must not pass for the game's res/.
            ASSERT_EQ(mkdir((work + "/res").c_str(), 0700), 0);
            Touch(work + "/res/icon.png");
            Touch(work + "/res/title.tga");
        }
        Enter(("/cases/" + layout).c_str());
        // The foreign res/ is tried twice: with exe the search moves on to the installed tree,
        // with the other path nothing is left to find.
        std::string program = layout == "foreign-uninstalled" ? dir + "/nowhere/bin/kazpi" : exe;
        testing::internal::CaptureStdout();
        int found = gamepaths_find(program.c_str());
        std::string line = testing::internal::GetCapturedStdout();
        if (layout == "foreign") {
            EXPECT_EQ(found, 1);
            EXPECT_EQ(std::string(gamepaths_resroot()), dir + "/opt/bin/../share/kazpi/res");
            EXPECT_EQ(std::string(gamepaths_savefile("savedata.dat", 0)),
                      dir + "/home/.local/share/kazpi/savedata.dat");
        } else if (layout == "unmarked") {
            // The full set of names is proof enough without the mark, and it wins over the
            // installed tree.
            EXPECT_EQ(found, 1);
            EXPECT_STREQ(gamepaths_resroot(), "res");
        } else {
            // With "missing" the mark says the res/ is the game's own, so the gap ends the search
            // with 0 even though exe has an installed tree to fall back on.
            EXPECT_EQ(found, 0);
        }
        if (c.line) {
            EXPECT_EQ(line, c.line);
        } else
            EXPECT_EQ(line.rfind("kazpi: no game resources in " + work + "/res or ", 0), 0u) << line;
        // Run after gamepaths_savefile as well, so neither finding the resources nor naming the
        // saved game may leave a file here.
        EXPECT_EQ(Entries(work), std::vector<std::string>{"res"}) << "nothing is written beside res/";
    }
}

TEST_F(GamePathsTest, TheGeneratedResourcesAreTheGamesOwnWithOrWithoutTheMark)
{
    const std::string generated = ZEB_SOURCE_DIR "/res";
    if (!IsDir(generated))
        GTEST_SKIP() << "res/ is not generated (make res)";
    // A link stands in for the real res/, so the test reads the generated tree without copying or
    // changing it.
    ASSERT_EQ(symlink(generated.c_str(), (dir + "/elsewhere/res").c_str()), 0);
    Enter("/elsewhere");
    testing::internal::CaptureStdout();
    EXPECT_EQ(gamepaths_find(exe.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(gamepaths_resroot(), "res");
    // Its pictures alone, without the mark (say, copied by hand).
    ASSERT_EQ(unlink((dir + "/elsewhere/res").c_str()), 0);
    // The unlink above took away the link and not its target; now a real folder holds one link for
    // each picture, and the mark is left out.
    ASSERT_EQ(mkdir((dir + "/elsewhere/res").c_str(), 0700), 0);
    for (const char *name : kPictures)
        ASSERT_EQ(symlink((generated + "/" + name).c_str(), (dir + "/elsewhere/res/" + name).c_str()), 0);
    EXPECT_EQ(gamepaths_find(exe.c_str()), 1);
    EXPECT_STREQ(gamepaths_resroot(), "res");
}

// The program of this build folder, started where no res/ stands, reads the source tree's res/ and keeps the
// saved game beside it, as make run does; the same program anywhere else (installed, copied) does not look
// there.
TEST_F(GamePathsTest, ADevelopmentBuildReadsItsSourceTreesResAndACopyElsewhereDoesNot)
{
    char source[4096], build[4096];
    // The expected paths are compared as text, so links and ".." in the build's settings are
    // resolved first.
    ASSERT_NE(realpath(ZEB_SOURCE_DIR, source), nullptr);
    ASSERT_NE(realpath(ZEB_BINARY_DIR, build), nullptr);
    if (!IsDir(std::string(source) + "/res"))
        GTEST_SKIP() << "res/ is not generated (make res)";
    Enter("/elsewhere");
    testing::internal::CaptureStdout();
    EXPECT_EQ(gamepaths_find((std::string(build) + "/kazpi").c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(std::string(gamepaths_resroot()), std::string(source) + "/res");
    EXPECT_EQ(std::string(gamepaths_savefile("savedata.dat", 1)), std::string(source) + "/savedata.dat");
    EXPECT_EQ(Entries(dir + "/elsewhere"), std::vector<std::string>{}) << "nothing is written here";

    // The second path lies inside the build folder but one level down, so being somewhere below it
    // is not enough to get the source tree's res/.
    for (std::string elsewhere : {dir + "/nowhere/bin/kazpi", std::string(build) + "/tools/kazpi"}) {
        SCOPED_TRACE(elsewhere);
        testing::internal::CaptureStdout();
        EXPECT_EQ(gamepaths_find(elsewhere.c_str()), 0);
        std::string line = testing::internal::GetCapturedStdout();
        EXPECT_EQ(line.rfind("kazpi: no game resources in " + dir + "/elsewhere/res or ", 0), 0u) << line;
        // The source tree's res/ chosen above must not linger after a search that failed.
        EXPECT_STREQ(gamepaths_resroot(), "res");
    }
}

TEST_F(GamePathsTest, TheGameStopsWithStatusTwoAndOneLineBeforeAnyWindowWhenItsResLacksAPicture)
{
    ASSERT_EQ(mkdir((dir + "/marked").c_str(), 0700), 0);
    MakeRes(dir + "/marked/res", true, "title.tga");
    Enter("/marked");
    // Without a display the game would stop at its first window with status 1 and a line of its own.
    FILE *run = popen("env -u DISPLAY -u WAYLAND_DISPLAY " ZEB_BINARY_DIR "/kazpi 2>&1", "r");
    ASSERT_NE(run, nullptr);
    std::string output;
    char buffer[256];
    // Reads to the end of the output before pclose, so the program can write everything it has;
    // both its streams arrive here through 2>&1.
    while (fgets(buffer, sizeof buffer, run))
        output += buffer;
    int status = pclose(run);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(output, "kazpi: the game's resources in res/ lack title.tga; run \"make res\" again\n");
}

// What another user, or a slip, leaves at the data folder's place in a shared data directory.
enum Planted {
    PLANTED_LINK,
    PLANTED_GROUP_WRITABLE,
    PLANTED_WORLD_WRITABLE,
    PLANTED_FILE,
    PLANTED_OTHER_USER
};

struct PlantedCase {
    const char *name;
    Planted planted;
    const char *why;
};

TEST_F(GamePathsTest, ADataFolderThatIsNotTheUsersOwnIsRefusedAndTheSaveFailsTruly)
{
    const PlantedCase cases[] = {
        {"a link to another user's folder", PLANTED_LINK, "it is a link"},
        {"a folder its group may write", PLANTED_GROUP_WRITABLE,
         "its group or other users may write into it"},
        {"a folder anyone may write", PLANTED_WORLD_WRITABLE, "its group or other users may write into it"},
        {"a file", PLANTED_FILE, "it is not a folder"},
        {"another user's folder", PLANTED_OTHER_USER, "it belongs to another user"},
    };
    // kazpi is the last level and the one each case plants; the levels above it are made here,
    // private to the user, so that they give no reason for a refusal.
    const std::string share = dir + "/home/.local/share", folder = share + "/kazpi";
    const std::string theirs = dir + "/theirs";
    ASSERT_EQ(mkdir((dir + "/home/.local").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(share.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(theirs.c_str(), 0777), 0);
    Enter("/elsewhere");
    ASSERT_EQ(gamepaths_find(exe.c_str()), 1);
    for (const PlantedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Skips before anything is planted, so there is nothing to clear away for the next case.
        if (c.planted == PLANTED_OTHER_USER && geteuid() != 0) {
            std::printf("skipped '%s': only the superuser can give a folder away\n", c.name);
            continue;
        }
        if (c.planted == PLANTED_LINK) {
            ASSERT_EQ(symlink(theirs.c_str(), folder.c_str()), 0);
        }
        if (c.planted == PLANTED_FILE)
            Touch(folder);
        if (c.planted == PLANTED_GROUP_WRITABLE || c.planted == PLANTED_WORLD_WRITABLE ||
            c.planted == PLANTED_OTHER_USER) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            // chmod sets the bits exactly, where mkdir's mode would lose some to the umask: 0777
            // under 022 becomes 0755. The sticky bit in 01777 does not excuse a folder anyone may
            // write. 0755 gives others no write access, so for the other user's folder the owner
            // is the sole reason left.
            chmod(folder.c_str(), c.planted == PLANTED_GROUP_WRITABLE   ? 0770
                                  : c.planted == PLANTED_WORLD_WRITABLE ? 01777
                                                                        : 0755);
        }
        if (c.planted == PLANTED_OTHER_USER) {
            ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        }
        NewGame();
        testing::internal::CaptureStdout();
        EXPECT_EQ(SetSettings(), 0);
        LoadSettings();
        // The line comes twice, once from the save and once from the load: a refused folder is not
        // read from either.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  folder + ": not used for the saved game: " + c.why + "\n" + folder +
                      ": not used for the saved game: " + c.why + "\n");
        EXPECT_EQ(Entries(theirs), std::vector<std::string>{}) << "nothing is written through the link";
        EXPECT_EQ(Entries(dir + "/elsewhere"), std::vector<std::string>{})
            << "nor into the working directory";
        // A link or a file goes with unlink, which leaves the link's target alone for the next
        // checks; the planted folders need the recursive removal.
        if (c.planted == PLANTED_LINK || c.planted == PLANTED_FILE) {
            EXPECT_EQ(unlink(folder.c_str()), 0);
        } else
            RemoveTree(folder);
    }
}

// In a child: the user 54321, who has no passwd entry, without HOME or XDG_DATA_HOME, saves; exit status 0
// when the save failed with the line and nothing reached the working directory.
[[noreturn]] void SaveAsAUserWithoutAHome(FILE *lines)
{
    // Standard output goes into the file the parent opened before the fork, which is how the
    // parent gets the line.
    dup2(fileno(lines), 1);
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    // The group goes first, because once the user id is given up the process may no longer change
    // its group. Status 3 tells a failed switch apart from a save that went wrong, which gives 1.
    if (setgid(54321) != 0 || setuid(54321) != 0)
        _exit(3);
    int saved = SetSettings();
    // _exit does not write out stdio's buffers, so without this the line would be lost. _exit
    // itself keeps the child from running the test program's own exit work.
    fflush(stdout);
    _exit(saved == 0 && access("savedata.dat", F_OK) != 0 ? 0 : 1);
}

TEST_F(GamePathsTest, ASaveWhoseDataFolderCannotBeNamedIsPlacedNowhere)
{
    Enter("/elsewhere");
    ASSERT_EQ(gamepaths_find(exe.c_str()), 1);
    // Absolute, so it is not passed over like a relative value; at 951 characters it must be
    // refused outright, neither cut short nor replaced by the folder under HOME.
    setenv("XDG_DATA_HOME", ("/" + std::string(950, 'x')).c_str(), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SetSettings(), 0);
    LoadSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "kazpi: the saved game has no place: XDG_DATA_HOME is too long\n"
              "kazpi: the saved game has no place: XDG_DATA_HOME is too long\n");
    EXPECT_EQ(Entries(dir + "/elsewhere"), std::vector<std::string>{});
    unsetenv("XDG_DATA_HOME");
    // Changing to another user id takes the superuser, and an existing passwd entry for 54321
    // would supply a home folder and spoil the case.
    if (geteuid() != 0 || getpwuid(54321)) {
        std::printf("skipped the user without a home: needs the superuser and a free user id 54321\n");
        return;
    }
    // The working directory open to that user, so that a save there would land.
    chmod(dir.c_str(), 0755);
    chmod((dir + "/elsewhere").c_str(), 0777);
    FILE *lines = tmpfile();
    ASSERT_NE(lines, nullptr);
    // Text still in the buffer would be copied by the fork, and the child's flush would then write
    // it into lines ahead of the expected one.
    fflush(stdout);
    pid_t child = fork();
    if (child == 0)
        SaveAsAUserWithoutAHome(lines);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    char line[512] = "";
    // Parent and child share one file position, which stands at the end after the child has
    // written.
    rewind(lines);
    // fread returns the count read, at most 511 here, so the closing 0 always has room.
    line[fread(line, 1, sizeof line - 1, lines)] = 0;
    fclose(lines);
    EXPECT_STREQ(line, "kazpi: the saved game has no place: no home folder is known (HOME is not an absolute "
                       "path and the user has no passwd entry)\n");
    EXPECT_EQ(Entries(dir + "/elsewhere"), std::vector<std::string>{});
}

// In a child, as user nobody when asked: a save; its lines into lines, exit status 0 when it failed.
[[noreturn]] void SaveInAChild(FILE *lines, bool asnobody)
{
    dup2(fileno(lines), 1);
    // Runs with the caller's ids when asnobody is false; otherwise the group is again dropped
    // before the user.
    if (asnobody && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(3);
    int saved = SetSettings();
    fflush(stdout);
    _exit(saved == 0 ? 0 : 1);
}

// Where the data directory points, and the folder whose making fails with its reason.
struct UnmadeCase {
    const char *name;
    const char *xdg;   // under the test's folder
    // The level at which the making stops, which need not be the whole data folder: for
    // /blocker/data it is /blocker, the file in the way.
    const char *where; // the folder the line names
    const char *why;
    bool asnobody; // the superuser writes into read-only folders
};

TEST_F(GamePathsTest, ADataFolderThatCannotBeMadeIsNamedWithTheRealReasonInOneLine)
{
    const UnmadeCase cases[] = {
        {"a file where a folder should be", "/blocker/data", "/blocker", "Not a directory", false},
        {"a folder the user may not write", "/readonly/data", "/readonly/data", "Permission denied", true},
    };
    Enter("/elsewhere");
    ASSERT_EQ(gamepaths_find(exe.c_str()), 1);
    Touch(dir + "/blocker");
    ASSERT_EQ(mkdir((dir + "/readonly").c_str(), 0555), 0);
    // mkdtemp made dir with mode 0700, which user nobody could not pass through; the refusal would
    // then come from dir and not from /readonly.
    chmod(dir.c_str(), 0755);
    chmod((dir + "/elsewhere").c_str(), 0777);
    for (const UnmadeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The superuser is not skipped, since the child turns into nobody; this is for another
        // user whose rights still let him write there.
        if (c.asnobody && geteuid() != 0 && access((dir + "/readonly").c_str(), W_OK) == 0) {
            std::printf("skipped '%s': this user writes into read-only folders\n", c.name);
            continue;
        }
        setenv("XDG_DATA_HOME", (dir + c.xdg).c_str(), 1);
        FILE *lines = tmpfile();
        ASSERT_NE(lines, nullptr);
        fflush(stdout);
        pid_t child = fork();
        // Ids can be changed by the superuser alone; an ordinary user saves as himself and is
        // stopped by the 0555 mode in the same way.
        if (child == 0)
            SaveInAChild(lines, c.asnobody && geteuid() == 0);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not fail";
        char line[1024] = "";
        rewind(lines);
        line[fread(line, 1, sizeof line - 1, lines)] = 0;
        fclose(lines);
        EXPECT_EQ(std::string(line),
                  dir + c.where + ": cannot be made (" + c.why + "), the game cannot be saved\n");
        EXPECT_EQ(Entries(dir + "/elsewhere"), std::vector<std::string>{});
    }
    unsetenv("XDG_DATA_HOME");
    // Gives write permission back so that TearDown could also remove anything made inside, should
    // a save have got through.
    chmod((dir + "/readonly").c_str(), 0700);
}

} // namespace
