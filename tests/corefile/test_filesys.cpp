// The file services' contract (filesys.h), one table of cases run against the backend this program links:
// POSIX on Linux, Win32 under wine, the null table anywhere. The platform's states come from the fixture
// of that backend (filesys_fixture.h); a case whose state the platform cannot make is skipped, saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "filesys.h"
#include "filesys_fixture.h"
#include "zeb_file.h"

namespace
{

// ---- helpers ----

// The whole regular file at path, links followed; "<unread>" when it cannot be read.
std::string ReadBack(const std::string &path)
{
    std::vector<char> bytes(4096);
    int error = 0;
    int got = filesys_readfile(path.c_str(), 1, bytes.data(), (int)bytes.size(), &error);
    return got < 0 ? "<unread>" : std::string(bytes.data(), (size_t)got);
}

void TakeName(const char *name, int kind, void *names)
{
    ((std::vector<std::string> *)names)->push_back(name + std::string(kind == FILESYS_FOLDER ? "/" : ""));
}

// The folder's entries not starting with '.', sorted, folders with a closing '/'.
std::vector<std::string> Listing(const std::string &folder)
{
    std::vector<std::string> names;
    const char *why = filesys_listfolder(folder.c_str(), TakeName, &names);
    EXPECT_EQ(why, nullptr) << why;
    std::sort(names.begin(), names.end());
    return names;
}

int Save(const std::string &path, const std::string &bytes, int *error)
{
    return filesys_savefile(path.c_str(), bytes.data(), bytes.size(), error);
}

// ---- the cases ----

void ExclusiveCreate(const std::string &dir)
{
    std::string path = dir + "/file";
    fsplatform.put(path, "old");
    int error = 0;
    EXPECT_EQ(filesys_create(path.c_str(), &error), nullptr);
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(ReadBack(path), "old");
    void *file = filesys_create((dir + "/new").c_str(), &error);
    ASSERT_NE(file, nullptr) << filesys_reason(error);
    EXPECT_EQ(filesys_write(file, "new", 3), 0);
    EXPECT_EQ(filesys_sync(file), 0);
    EXPECT_EQ(filesys_close(file), 0);
    EXPECT_EQ(ReadBack(dir + "/new"), "new");
}

void SaveReplacesAndLeavesNothingBeside(const std::string &dir)
{
    std::string path = dir + "/save";
    fsplatform.put(path, "old");
    int error = 0;
    ASSERT_EQ(Save(path, "a new save", &error), FILESYS_WRITTEN) << filesys_reason(error);
    EXPECT_EQ(ReadBack(path), "a new save");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"save"});
}

// The other program lets go within the rename's bound, so the save stands.
void RenameOverAFileHeldOpen(const std::string &dir)
{
    std::string path = dir + "/save";
    fsplatform.put(path, "old");
    fsplatform.hold(path, 300);
    int error = 0;
    int written = Save(path, "new", &error);
    fsplatform.release();
    ASSERT_EQ(written, FILESYS_WRITTEN) << filesys_reason(error);
    EXPECT_EQ(ReadBack(path), "new");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"save"});
}

void LinksRefused(const std::string &dir)
{
    std::string target = dir + "/target", path = dir + "/save";
    fsplatform.put(target, "the target");
    if (!fsplatform.makelink(target, path))
        GTEST_SKIP() << "no link can be made here";
    unsigned char bytes[16];
    int error = 0;
    EXPECT_EQ(filesys_readfile(path.c_str(), 0, bytes, sizeof bytes, &error), FILESYS_UNOPENED);
    EXPECT_EQ(error, FILESYS_ISLINK);
    EXPECT_STREQ(filesys_reason(error), "it is a link");
    EXPECT_EQ(filesys_kind(path.c_str(), 0, &error), FILESYS_LINK);
    EXPECT_EQ(filesys_kind(path.c_str(), 1, &error), FILESYS_FILE);
    EXPECT_EQ(filesys_create(path.c_str(), &error), nullptr);
    EXPECT_EQ(error, EEXIST);
    // A save puts its file in the link's place and never writes through it.
    ASSERT_EQ(Save(path, "new", &error), FILESYS_WRITTEN) << filesys_reason(error);
    EXPECT_EQ(filesys_kind(path.c_str(), 0, &error), FILESYS_FILE);
    EXPECT_EQ(ReadBack(target), "the target");
}

// A blocking open would hang here for good; the reader refuses the file at once.
void SpecialFileNeverBlocks(const std::string &dir)
{
    std::string special = fsplatform.special(dir);
    if (special.empty())
        GTEST_SKIP() << "no special file can be made here";
    for (int follow = 0; follow < 2; follow++) {
        unsigned char bytes[16];
        int error = 0;
        EXPECT_EQ(filesys_readfile(special.c_str(), follow, bytes, sizeof bytes, &error), FILESYS_UNREAD);
        EXPECT_EQ(filesys_openread(special.c_str(), follow, &error), nullptr);
        EXPECT_EQ(error, FILESYS_NOTREGULAR);
        EXPECT_EQ(filesys_openstream(special.c_str(), follow, &error), nullptr);
    }
}

// A failed save keeps the old file whole and leaves no temporary file.
void ExpectOldKept(const std::string &dir, int written, int error)
{
    EXPECT_EQ(written, FILESYS_UNWRITTEN);
    EXPECT_NE(error, 0);
    EXPECT_EQ(ReadBack(dir + "/save"), "the old save");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"save"});
}

void FullDiskKeepsTheOldFile(const std::string &dir)
{
    fsplatform.put(dir + "/save", "the old save");
    if (!fsplatform.fill(1))
        GTEST_SKIP() << "no disk can be filled here";
    int error = 0;
    int written = Save(dir + "/save", std::string(65536, 'x'), &error);
    fsplatform.fill(0);
    ExpectOldKept(dir, written, error);
}

void ReadOnlyDiskKeepsTheOldFile(const std::string &dir)
{
    fsplatform.put(dir + "/save", "the old save");
    if (!fsplatform.protect(1))
        GTEST_SKIP() << "no disk can be made read-only here";
    int error = 0;
    int written = Save(dir + "/save", "new", &error);
    fsplatform.protect(0);
    ExpectOldKept(dir, written, error);
}

// A path of 260 characters or more is written and read whole, or refused as too long; never cut short.
void LongPath(const std::string &dir)
{
    std::string path = dir;
    int error = 0;
    while (path.size() < 300 && !error)
        error = filesys_makefolder((path += "/" + std::string(60, 'd')).c_str());
    path += "/save";
    int written = error ? FILESYS_UNWRITTEN : Save(path, "deep", &error);
    if (written == FILESYS_WRITTEN) {
        EXPECT_EQ(ReadBack(path), "deep");
        return;
    }
    EXPECT_TRUE(error == ENAMETOOLONG || error == FILESYS_TOOLONG) << filesys_reason(error);
    EXPECT_EQ(filesys_readfile(path.c_str(), 1, &written, 1, &error), FILESYS_UNOPENED);
    EXPECT_TRUE(error == ENAMETOOLONG || error == FILESYS_TOOLONG) << filesys_reason(error);
}

// Temporary files of writers killed a while ago go with the next save; a young one, or another name, stays.
void KilledWritersTempFilesRemoved(const std::string &dir)
{
    std::string path = dir + "/save";
    fsplatform.put(path + ".tmp.0123abcd", "killed");
    fsplatform.put(path + ".tmp.dead", "not a temporary name");
    fsplatform.put(dir + "/other.tmp.0123abcd", "another file's");
    ASSERT_TRUE(fsplatform.setage(path + ".tmp.0123abcd", 2 * FILESYS_STALEAGE));
    ASSERT_TRUE(fsplatform.setage(path + ".tmp.dead", 2 * FILESYS_STALEAGE));
    ASSERT_TRUE(fsplatform.setage(dir + "/other.tmp.0123abcd", 2 * FILESYS_STALEAGE));
    fsplatform.put(path + ".tmp.89abcdef", "in flight");
    int error = 0;
    ASSERT_EQ(Save(path, "new", &error), FILESYS_WRITTEN) << filesys_reason(error);
    std::vector<std::string> kept = {"other.tmp.0123abcd", "save", "save.tmp.89abcdef", "save.tmp.dead"};
    EXPECT_EQ(Listing(dir), kept);
}

void ListingNamesKinds(const std::string &dir)
{
    fsplatform.put(dir + "/a", "1");
    fsplatform.put(dir + "/.hidden", "2");
    ASSERT_EQ(filesys_makefolder((dir + "/sub").c_str()), 0);
    EXPECT_EQ(filesys_makefolder((dir + "/a").c_str()), ENOTDIR);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a", "sub/"}));
    int error = 0;
    EXPECT_EQ(filesys_kind((dir + "/missing").c_str(), 1, &error), FILESYS_NONE);
    EXPECT_EQ(error, ENOENT);
}

struct ContractCase {
    const char *name;
    void (*run)(const std::string &dir);
};

const ContractCase contract_cases[] = {
    {"ExclusiveCreate", ExclusiveCreate},
    {"SaveReplacesAndLeavesNothingBeside", SaveReplacesAndLeavesNothingBeside},
    {"RenameOverAFileHeldOpen", RenameOverAFileHeldOpen},
    {"LinksRefused", LinksRefused},
    {"SpecialFileNeverBlocks", SpecialFileNeverBlocks},
    {"FullDiskKeepsTheOldFile", FullDiskKeepsTheOldFile},
    {"ReadOnlyDiskKeepsTheOldFile", ReadOnlyDiskKeepsTheOldFile},
    {"LongPath", LongPath},
    {"KilledWritersTempFilesRemoved", KilledWritersTempFilesRemoved},
    {"ListingNamesKinds", ListingNamesKinds},
};

class FilesysContract : public testing::TestWithParam<ContractCase> {};

TEST_P(FilesysContract, Holds)
{
    SCOPED_TRACE(fsplatform.name);
    GetParam().run(fsplatform.newfolder());
}

INSTANTIATE_TEST_SUITE_P(Backend, FilesysContract, testing::ValuesIn(contract_cases),
                         [](const testing::TestParamInfo<ContractCase> &info) { return info.param.name; });

// The engine's save and load for a program's own files, on the same backend: one line per failure, none
// for a file not there yet.
TEST(EngineFile, SavesLoadsAndSaysWhyOnce)
{
    std::string dir = fsplatform.newfolder(), path = dir + "/game.dat";
    char bytes[8] = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZEB_LoadFile(path.c_str(), bytes, sizeof bytes), ZEB_FILEMISSING);
    EXPECT_EQ(ZEB_SaveFile(path.c_str(), "first", 5), 1);
    EXPECT_EQ(ZEB_SaveFile(path.c_str(), "second", 6), 1);
    EXPECT_EQ(ZEB_LoadFile(path.c_str(), bytes, sizeof bytes), 6);
    EXPECT_EQ(ZEB_LoadFile(path.c_str(), bytes, 3), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(std::string(bytes, 6), "second");

    std::string nofolder = dir + "/none/game.dat";
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZEB_SaveFile(nofolder.c_str(), "x", 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              nofolder + ": cannot be saved (" + filesys_reason(ENOENT) + "), the previous file is kept\n");
    std::string special = fsplatform.special(dir);
    if (special.empty())
        return;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZEB_LoadFile(special.c_str(), bytes, sizeof bytes), ZEB_FILEREFUSED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              special + ": cannot be read (it is not a regular file)\n");
}

} // namespace
