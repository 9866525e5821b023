// corepack's failures: a source file that cannot be read stops it before anything is written, and a write
// that fails part way (a file size limit) or is ended by a signal leaves the previous image or host as it
// was, with no temporary file beside it. A good append keeps the host's bytes and permissions. Links stay
// inside the tree, and names that are one once lower-cased are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/inotify.h>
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
    // Runs corepack with args under the shell prefix, through the wrapper command when there is one; the
    // exit status, stdout and stderr.
    int run(const std::string &prefix, const std::string &args, const std::string &wrapper = "")
    {
        std::string command = prefix + " exec " + wrapper + " " + ZEB_BINARY_DIR + "/tools/corepack " + args +
                              " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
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
    // With four descriptors, the three standard ones and the folder being listed, no source file opens:
    // for root as for anyone. Descriptors the test inherited are closed first; prlimit sets the limit after
    // the shell's redirections. (A link to /proc/self/mem, which reads with EIO, now leads out of the tree.)
    fs::create_directories(dir / "one");
    write(dir / "one" / "mem.bin", "m");
    const std::string closed = "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-;", limit = "prlimit --nofile=4";
    std::string src = (dir / "one").string(), image = (dir / "res.img").string();
    EXPECT_EQ(run(closed, src + " " + image, limit), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "corepack: cannot read " + src + "/mem.bin: Too many open files\n");
    EXPECT_EQ(others(), std::vector<std::string>{"one"});
    write(image, "previous");
    EXPECT_EQ(run(closed, "--append " + src + " " + image, limit), 1);
    EXPECT_EQ(read(image), "previous");
    EXPECT_EQ(others(), (std::vector<std::string>{"one", "res.img"}));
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

// The entry names of a "CORE" image, in directory order.
std::vector<std::string> image_names(const std::string &image)
{
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v |= (uint32_t)(uint8_t)image[at + i] << (8 * i);
        return v;
    };
    std::vector<std::string> names;
    if (image.size() < 12 || image.compare(0, 4, "CORE") != 0)
        return names;
    size_t at = 12;
    for (uint32_t i = 0, n = get32(4); i < n && at + 8 <= image.size(); i++) {
        uint32_t length = get32(at);
        names.push_back(image.substr(at + 8, length));
        at += 12 + length;
    }
    return names;
}

std::vector<std::string> sorted_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Links to files inside the tree are packed under their own names; links that lead out of it, to a file,
// to the process's memory or to a folder, are skipped with a line each; a dangling link and a link to a
// folder inside are skipped quietly.
TEST_F(Corepack, LinksLeadingOutOfTheTreeAreSkipped)
{
    write(dir / "secret.txt", "outside");
    fs::create_symlink("../secret.txt", dir / "src" / "secret.txt");
    fs::create_symlink("/proc/self/mem", dir / "src" / "mem.bin");
    fs::create_symlink("..", dir / "src" / "up");
    fs::create_symlink("a.txt", dir / "src" / "alias.txt");
    fs::create_symlink("../a.txt", dir / "src" / "sub" / "back.txt");
    fs::create_symlink(".", dir / "src" / "self");
    fs::create_symlink("missing", dir / "src" / "gone.txt");
    std::string src = (dir / "src").string(), image = (dir / "res.img").string();
    ASSERT_EQ(run("", src + " " + image), 0) << err;
    std::string packed = read(image);
    EXPECT_EQ(image_names(packed),
              (std::vector<std::string>{"a.txt", "alias.txt", "sub/back.txt", "sub/big.bin"}));
    EXPECT_EQ(out, image + ": 4 files, " + std::to_string(packed.size()) + " bytes\n");
    std::string root = fs::canonical(src).string();
    EXPECT_EQ(sorted_lines(err),
              sorted_lines("corepack: skipping " + src + "/secret.txt: the link leads out of " + root +
                           "\ncorepack: skipping " + src + "/mem.bin: the link leads out of " + root +
                           "\ncorepack: skipping " + src + "/up: the link leads out of " + root + "\n"));
}

// A link loop and two names that are one once lower-cased stop the tool with one line, writing nothing.
TEST_F(Corepack, LinkLoopAndNamesOneOnceLowerCasedAreErrors)
{
    std::string src = (dir / "src").string(), image = (dir / "res.img").string();
    fs::create_symlink("loop", dir / "src" / "loop");
    EXPECT_EQ(run("", src + " " + image), 1);
    EXPECT_EQ(err, "corepack: cannot read " + src + "/loop: Too many levels of symbolic links\n");
    EXPECT_EQ(others(), std::vector<std::string>{});
    fs::remove(dir / "src" / "loop");
    write(dir / "src" / "A.txt", "other");
    EXPECT_EQ(run("", src + " " + image), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "corepack: A.txt and a.txt are both a.txt once lower-cased\n");
    EXPECT_EQ(others(), std::vector<std::string>{});
}

// SIGINT or SIGTERM while the image is being written ends the tool by that signal, with the previous image
// in place and no temporary file. The signal goes out when the temporary file appears; a run that finished
// first is tried again.
TEST_F(Corepack, SignalDuringTheWriteRemovesTheTemporaryFile)
{
    write(dir / "src" / "sub" / "big.bin", std::string(48 << 20, 'x'));
    std::string src = (dir / "src").string(), image = (dir / "res.img").string();
    std::string tool = std::string(ZEB_BINARY_DIR) + "/tools/corepack";
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        int status = 0;
        for (int attempt = 0; attempt < 5; attempt++) {
            write(image, "previous image");
            int watch = inotify_init1(IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                execl(tool.c_str(), tool.c_str(), src.c_str(), image.c_str(), (char *)nullptr);
                _exit(127);
            }
            alignas(struct inotify_event) char events[4096];
            bool seen = false;
            while (!seen) {
                ssize_t n = ::read(watch, events, sizeof events);
                ASSERT_GT(n, 0);
                for (char *p = events; p < events + n;) {
                    struct inotify_event *e = (struct inotify_event *)p;
                    seen = seen || (e->len > 0 && std::string(e->name).rfind("res.img.", 0) == 0);
                    p += sizeof *e + e->len;
                }
            }
            kill(pid, sig);
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            close(watch);
            if (WIFSIGNALED(status))
                break;
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << "the tool finished before the signal, five times";
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(read(image), "previous image");
        EXPECT_EQ(others(), std::vector<std::string>{"res.img"});
    }
}

} // namespace
