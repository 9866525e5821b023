// The tree scan, the current directory and the listing by extension.
#include "corefile_fixture.h"

#include <dirent.h>
#include <unistd.h>

#include <functional>

// Names under dir in the enumeration's own order, depth first, as an independent reference.
static std::vector<std::string> enumerate(const std::string &dir, const std::string &prefix = "")
{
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
    std::vector<std::string> names(corefile_image.names, corefile_image.names + corefile_image.numfiles);
    EXPECT_EQ(names, enumerate(root + "/res"));
}

TEST_F(ListingTest, RootListsSubdirectoriesThenFiles)
{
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
    EXPECT_EQ(list("*.*"), (std::vector<std::string>{"[..]", "[loop]", "boom.wav"}));
    EXPECT_STREQ(corefile_filelist[2].fullname, "sfx/boom.wav");
    EXPECT_EQ(corefile_filelist[2].size, 2);
    EXPECT_EQ(list("*.tga"), (std::vector<std::string>{"[..]", "[loop]"}));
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
    const Step steps[] = {
        {"sfx", "/sfx/"}, {"loop", "/sfx/loop/"}, {"..", "/sfx/"}, {"..", "/"},      {"..", "/"},
        {"/x", "/x/"},    {"y", "/x/y/"},         {".", "/x/y/"},  {"\\z/", "\\z/"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.dir);
        cd(s.dir);
        EXPECT_STREQ(corefile_getpath(), s.path);
        EXPECT_EQ(output, strcmp(s.dir, ".") == 0 ? "" : std::string("localpath = ") + s.path + "\n");
    }
}

TEST_F(ListingTest, UnknownDirectoryListsOnlyTheWayUp)
{
    cd("nothing");
    EXPECT_EQ(list("*.*"), (std::vector<std::string>{"[..]"}));
}

TEST_F(ListingTest, NestedPathCountsSublevelsAndKeepsTheWorkingDirectory)
{
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    testing::internal::CaptureStdout();
    corefile_image.numfiles = 0;
    corefile_opendir("res/sfx", 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "path has 2 sublevels\n");
    EXPECT_EQ(corefile_image.numfiles, 2u);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_EQ(std::string(after), root);
    ASSERT_EQ(chdir(before), 0);
    corefile_image.numfiles = 3;
}
