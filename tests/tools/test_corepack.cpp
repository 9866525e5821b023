// corepack's failures: a source file that cannot be read stops it before anything is written, and a write
// that fails part way (a file size limit) leaves the previous image or host as it was, with no temporary
// file beside it. A good append keeps the host's bytes and permissions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class Corepack : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("corepack_test_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "src" / "sub");
        write(dir / "src" / "a.txt", "alpha");
        write(dir / "src" / "sub" / "big.bin", std::string(64 << 10, 'x'));
    }
    void TearDown() override { fs::remove_all(dir); }
    static void write(const fs::path &path, const std::string &bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs corepack with args under the shell prefix; the exit status, stdout and stderr.
    int run(const std::string &prefix, const std::string &args)
    {
        std::string command = prefix + " exec " + ZEB_BINARY_DIR + "/tools/corepack " + args + " >" +
                              (dir / "out").string() + " 2>" + (dir / "err").string();
        int status = system(("sh -c '" + command + "'").c_str());
        out = read(dir / "out");
        err = read(dir / "err");
        fs::remove(dir / "out");
        fs::remove(dir / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The names in dir other than the source tree.
    std::vector<std::string> others()
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir))
            if (e.path().filename() != "src")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
    std::string out, err;
};

TEST_F(Corepack, UnreadableSourceIsAnErrorAndWritesNothing)
{
    // Reading address 0 of the process's memory fails with EIO, for root as for anyone.
    fs::create_symlink("/proc/self/mem", dir / "src" / "mem.bin");
    std::string src = (dir / "src").string(), image = (dir / "res.img").string();
    EXPECT_EQ(run("", src + " " + image), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "corepack: cannot read " + src + "/mem.bin: Input/output error\n");
    EXPECT_EQ(others(), std::vector<std::string>{});
    write(image, "previous");
    EXPECT_EQ(run("", "--append " + src + " " + image), 1);
    EXPECT_EQ(read(image), "previous");
    EXPECT_EQ(others(), std::vector<std::string>{"res.img"});
}

TEST_F(Corepack, FailedWriteKeepsThePreviousFile)
{
    std::string src = (dir / "src").string(), image = (dir / "res.img").string();
    // A 4 KiB file size limit, its signal ignored: the write of the 64 KiB image fails with EFBIG.
    const std::string limit = "trap \"\" XFSZ; ulimit -f 8;";
    for (const char *mode : {"", "--append "}) {
        SCOPED_TRACE(mode);
        write(image, "previous image");
        EXPECT_EQ(run(limit, mode + src + " " + image), 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "corepack: cannot write " + image + ": File too large\n");
        EXPECT_EQ(read(image), "previous image");
        EXPECT_EQ(others(), std::vector<std::string>{"res.img"});
    }
}

TEST_F(Corepack, AppendKeepsTheHostsBytesAndPermissions)
{
    std::string src = (dir / "src").string(), host = (dir / "host.bin").string();
    write(host, "#!host");
    chmod(host.c_str(), 0751);
    ASSERT_EQ(run("", "--append " + src + " " + host), 0);
    EXPECT_EQ(out, host + ": 2 files, " + std::to_string(fs::file_size(host) - 6) + " bytes\n");
    EXPECT_EQ(read(host).substr(0, 10), "#!hostCORE");
    struct stat st;
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(others(), std::vector<std::string>{"host.bin"});
}

} // namespace
