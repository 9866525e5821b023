// The tree scan, the current directory and the listing by extension.
#include "corefile_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

// Names under dir in the enumeration's own order, depth first, as an independent reference.
static std::vector<std::string> enumerate(const std::string &dir, const std::string &prefix = "")
{
    // The system returns entries in no promised order, so the expected order is found by walking
    // the same folder instead of being written out. A symbolic link is not of type DT_DIR, so this
    // walk would list it as a name and not enter it.
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return names;
    while (struct dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        if (e->d_type == DT_DIR) {
            std::vector<std::string> sub = enumerate(dir + "/" + n, prefix + n + "/");
            names.insert(names.end(), sub.begin(), sub.end());
        } else {
            names.push_back(prefix + n);
        }
    }
    closedir(d);
    return names;
}

class ListingTest : public CorefileTest {
  protected:
    void SetUp() override
    {
        CorefileTest::SetUp();
        fixture_write(root + "/res/a.tga", "aaaa");
        fixture_write(root + "/res/sfx/boom.wav", "bb");
        fixture_write(root + "/res/sfx/loop/x.wav", "x");
        ASSERT_EQ(mount(root + "/res", 2), 1);
    }
    // Runs a listing and copies the display names out of the global table, which the next listing
    // replaces. What was printed goes to output, overwriting the mount's text.
    std::vector<std::string> list(const char *pattern)
    {
        testing::internal::CaptureStdout();
        corefile_readdir(pattern);
        output = testing::internal::GetCapturedStdout();
        std::vector<std::string> names;
        for (int i = 0; i < corefile_numfiles; i++)
            names.push_back(corefile_filelist[i].displayname);
        return names;
    }
    void cd(const char *dir)
    {
        testing::internal::CaptureStdout();
        corefile_chdir(dir);
        output = testing::internal::GetCapturedStdout();
    }
};

TEST_F(ListingTest, ScanRecordsRelativeNamesInEnumerationOrder)
{
    // The root /tmp/zebtestXXXXXX/res counts three levels, reported by each pass.
    EXPECT_EQ(output, "Loading resource image: " + root +
                          "/res\npath has 3 sublevels\nFound 3 files\npath has 3 sublevels\n");
    // The mount's table must match the independent walk entry by entry, so order counts here as
    // well as content.
    std::vector<std::string> names(corefile_image.names, corefile_image.names + corefile_image.numfiles);
    EXPECT_EQ(names, enumerate(root + "/res"));
}

TEST_F(ListingTest, RootListsSubdirectoriesThenFiles)
{
    // Only direct children appear: sfx/loop and the sound files are left out at the root. Folders
    // are shown in brackets, while their full name stays plain.
    EXPECT_EQ(list("*.*"), (std::vector<std::string>{"[sfx]", "a.tga"}));
    EXPECT_EQ(output, "extension = .*, length: 2\ndir is root\n- ReadDIR completed!\n");
    EXPECT_EQ(corefile_filelist[0].isdir, 1);
    EXPECT_STREQ(corefile_filelist[0].fullname, "sfx");
    EXPECT_EQ(corefile_filelist[1].size, 4);
    EXPECT_STREQ(corefile_filelist[1].fullname, "a.tga");
}

TEST_F(ListingTest, SubdirectoryListingsByExtension)
{
    cd("sfx");
    EXPECT_EQ(output, "localpath = /sfx/\n");
    // Below the root the way up comes first. Full names remain relative to the mounted root, not
    // to the current directory.
    EXPECT_EQ(list("*.*"), (std::vector<std::string>{"[..]", "[loop]", "boom.wav"}));
    EXPECT_STREQ(corefile_filelist[2].fullname, "sfx/boom.wav");
    EXPECT_EQ(corefile_filelist[2].size, 2);
    EXPECT_EQ(list("*.tga"), (std::vector<std::string>{"[..]", "[loop]"}));
    // The extension is compared with its case, so "*.WAV" misses boom.wav. Folders are listed
    // whatever the extension is.
    EXPECT_EQ(list("*.WAV"), (std::vector<std::string>{"[..]", "[loop]"}));
    EXPECT_EQ(list("*.wav"), (std::vector<std::string>{"[..]", "[loop]", "boom.wav"}));
    // A pattern without an extension lists no files.
    EXPECT_EQ(list("boom"), (std::vector<std::string>{"[..]", "[loop]"}));
    EXPECT_EQ(output.rfind("extension = , length: 0\n", 0), 0u);
}

TEST_F(ListingTest, ChdirCases)
{
    struct Step {
        const char *dir;
        const char *path;
    };
    // The steps build on one another, each starting from the path the previous one left. Going up
    // at the root stays at "/". A leading slash or backslash replaces the whole path, and a
    // trailing slash is not doubled.
    const Step steps[] = {
        {"sfx", "/sfx/"}, {"loop", "/sfx/loop/"}, {"..", "/sfx/"}, {"..", "/"},      {"..", "/"},
        {"/x", "/x/"},    {"y", "/x/y/"},         {".", "/x/y/"},  {"\\z/", "\\z/"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.dir);
        cd(s.dir);
        EXPECT_STREQ(corefile_getpath(), s.path);
        // A change to "." is the one step that prints nothing.
        EXPECT_EQ(output, strcmp(s.dir, ".") == 0 ? "" : std::string("localpath = ") + s.path + "\n");
    }
}

TEST_F(ListingTest, UnknownDirectoryListsOnlyTheWayUp)
{
    // Changing directory does not check that the folder exists; the mistake shows only as a
    // listing with no entries but the way up.
    cd("nothing");
    EXPECT_EQ(list("*.*"), (std::vector<std::string>{"[..]"}));
}

TEST_F(ListingTest, NestedPathCountsSublevelsAndKeepsTheWorkingDirectory)
{
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    // The path scanned below is relative, so the process has to stand in the folder that holds
    // res.
    ASSERT_EQ(chdir(root.c_str()), 0);
    testing::internal::CaptureStdout();
    // The scan adds to the global count, so it is cleared to see this scan's own result: boom.wav
    // and loop/x.wav, 2 files.
    corefile_image.numfiles = 0;
    corefile_opendir("res/sfx", 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "path has 2 sublevels\n");
    EXPECT_EQ(corefile_image.numfiles, 2u);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    // The scan must leave the process where it was, or later relative paths would resolve
    // elsewhere.
    EXPECT_EQ(std::string(after), root);
    ASSERT_EQ(chdir(before), 0);
    // Puts back the count of the 3 names the mount recorded, so that the close in TearDown finds
    // count and table in agreement.
    corefile_image.numfiles = 3;
}

// The names a tree mount recorded, in table order.
static std::vector<std::string> mounted_names()
{
    return std::vector<std::string>(corefile_image.names, corefile_image.names + corefile_image.numfiles);
}

// Links back into the tree name folders already scanned: each folder's files are recorded once, and the
// mount ends.
TEST_F(CorefileTest, LinksBackIntoTheTreeAreScannedOnce)
{
    struct Case {
        const char *label;
        std::vector<std::pair<std::string, std::string>> links; // link name under res, its target
    };
    // The cases cover a folder linking to itself, two such links that could multiply the walks, a
    // cycle from deeper down, and one folder reached by two spellings of its target.
    const Case cases[] = {
        {"one link to the root", {{"a", "."}}},
        {"two links to the root", {{"a", "."}, {"b", "."}}},
        {"a link up from a subfolder", {{"sfx/loop/up", "../.."}}},
        {"two links to one subfolder", {{"s1", "sfx"}, {"s2", "sfx/"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own temporary folder, so links from one case cannot affect the next.
        std::string res = fixture_tempdir() + "/res";
        fixture_write(res + "/a.tga", "aaaa");
        fixture_write(res + "/sfx/boom.wav", "bb");
        fixture_write(res + "/sfx/loop/x.wav", "x");
        // The reference has to be taken before the links are made, since the walk would otherwise
        // list the links themselves as files.
        std::vector<std::string> expected = enumerate(res);
        for (const auto &link : c.links)
            ASSERT_EQ(symlink(link.second.c_str(), (res + "/" + link.first).c_str()), 0);
        ASSERT_EQ(mount(res, 2), 1);
        EXPECT_NE(output.find("Found 3 files\n"), std::string::npos) << output;
        std::vector<std::string> names = mounted_names();
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        // Through a link a folder may be met under the link's name first; its files are there once.
        for (std::string &n : names)
            for (const char *alias : {"s1/", "s2/"})
                if (n.rfind(alias, 0) == 0)
                    n = "sfx/" + n.substr(strlen(alias));
        // Renaming "s1/boom.wav" to "sfx/boom.wav" can change its place in the order, so the names
        // are sorted again before comparing.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
        // The loop mounts again within one test, so each mount is closed here and not left to
        // TearDown.
        corefile_closeimage();
    }
}

// A link to a file or a folder outside the root is not followed; a link to a file inside it is recorded.
TEST_F(CorefileTest, LinksOutOfTheRootAreNotFollowed)
{
    fixture_write(root + "/res/a.tga", "aaaa");
    fixture_write(root + "/outside/secret.tga", "s");
    fixture_write(root + "/secret.wav", "s");
    // A relative target resolves from the folder holding the link, so "../outside" means the
    // folder beside res.
    ASSERT_EQ(symlink("../outside", (root + "/res/out").c_str()), 0);
    ASSERT_EQ(symlink("../secret.wav", (root + "/res/secret.wav").c_str()), 0);
    ASSERT_EQ(symlink("/", (root + "/res/top").c_str()), 0);
    ASSERT_EQ(symlink("a.tga", (root + "/res/b.tga").c_str()), 0);
    // The target steps out of res and back in. It has to be recorded, because what counts is where
    // the link ends up and not how its text looks.
    ASSERT_EQ(symlink("../res/a.tga", (root + "/res/c.tga").c_str()), 0);
    ASSERT_EQ(mount(root + "/res", 2), 1);
    std::vector<std::string> names = mounted_names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.tga", "b.tga", "c.tga"}));
}

// A FIFO in the tree is listed, but the loaders' reader refuses it at once with one line: a blocking open
// would wait for a writer for good (the alarm ends the program that waits).
TEST_F(CorefileTest, AFifoInTheTreeIsRefusedWithoutWaiting)
{
    fixture_write(root + "/res/sound/a.wav", "RIFF");
    ASSERT_EQ(mkfifo((root + "/res/sound/shot.wav").c_str(), 0600), 0);
    alarm(10);
    ASSERT_EQ(mount(root + "/res", 2), 1);
    int size = 0;
    testing::internal::CaptureStdout();
    void *bytes = corefile_readall("sound/shot.wav", &size);
    std::string printed = testing::internal::GetCapturedStdout();
    void *other = corefile_readall("sound/a.wav", &size);
    alarm(0);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(printed, root + "/res/sound/shot.wav: not read (it is not a regular file)\n");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(size, 4);
    free(other);
}

// A tree deeper than the scan goes is cut at its depth with one line per pass; what lies above is recorded.
TEST_F(CorefileTest, DepthCapStopsTheScanWithOneLine)
{
    std::string dir = root + "/res";
    // Writes one file at each of the levels 0 to 40, 41 in total. The scan keeps levels 0 to 32,
    // which gives the 33 files expected below.
    for (int level = 0; level <= 40; level++) {
        fixture_write(dir + "/f.tga", "f");
        dir += "/d";
    }
    ASSERT_EQ(mount(root + "/res", 2), 1);
    const std::string line = "directory scan stopped: more than 32 levels\n";
    size_t first = output.find(line);
    ASSERT_NE(first, std::string::npos) << output;
    // The line must occur a second time and, by the next check, not a third: one for the counting
    // pass and one for the recording pass.
    EXPECT_NE(output.find(line, first + 1), std::string::npos);
    EXPECT_EQ(output.find(line, output.find(line, first + 1) + 1), std::string::npos);
    EXPECT_NE(output.find("Found 33 files\n"), std::string::npos) << output;
    EXPECT_EQ(corefile_image.numfiles, 33u);
}

// A tree of more entries than a scan counts is cut at the cap with one line per pass.
TEST_F(CorefileTest, EntryCapStopsTheScanWithOneLine)
{
    const int files = 65536 + 10;
    // This first file also creates the res folder, which the plain open calls in the loop rely on;
    // they continue from 1.
    fixture_write(root + "/res/0", "");
    for (int i = 1; i < files; i++) {
        int fd = open((root + "/res/" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Closing at once keeps the loop from running out of file descriptors.
        close(fd);
    }
    ASSERT_EQ(mount(root + "/res", 2), 1);
    EXPECT_NE(output.find("Found 65536 files\n"), std::string::npos);
    const std::string line = "directory scan stopped: more than 65536 entries\n";
    size_t first = output.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(output.find(line, first + 1), std::string::npos);
    EXPECT_EQ(corefile_image.numfiles, 65536u);
    // The tree of 65546 files is removed by hand, since TearDown closes the mount but deletes
    // nothing on disk.
    std::string cleanup = "rm -rf " + root;
    EXPECT_EQ(system(cleanup.c_str()), 0);
}
