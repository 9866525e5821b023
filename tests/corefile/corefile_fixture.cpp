/*
 * Builds the files and images the corefile tests mount, and captures what a mount prints. Trees
 * are written below a fresh temporary folder, packed by running the external corepack tool through
 * the shell, and read back as plain bytes. Hand-made images are assembled in a string from
 * little-endian 32-bit values.
 */
#include "corefile_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

std::string fixture_tempdir()
{
    char pattern[] = "/tmp/zebtestXXXXXX";
    const char *dir = mkdtemp(pattern);
    EXPECT_NE(dir, nullptr);
    return dir ? dir : "/tmp";
}

void fixture_write(const std::string &path, const std::string &bytes)
{
    // Creates each parent folder in turn, starting after a leading slash. The result of mkdir is
    // ignored because a parent may already exist.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string fixture_read(const std::string &path)
{
    // A missing file reads as an empty string, which tests use to show that nothing was written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string fixture_bytes(size_t count, int seed)
{
    std::string s(count, 0);
    // The term i >> 8 shifts the pattern by one in each 256-byte block, so data read from the
    // wrong block does not match.
    for (size_t i = 0; i < count; i++)
        s[i] = (char)((i * 31 + seed * 17 + (i >> 8)) & 0xFF);
    return s;
}

void fixture_pack(const std::string &dir, const std::string &image, bool append)
{
    std::string cmd = std::string(ZEB_BINARY_DIR) + "/tools/corepack " + (append ? "--append " : "") + dir +
                      " " + image + " >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
}

void fixture_put32(std::string &out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back((char)(value >> (8 * i)));
}

int CorefileTest::mount(const std::string &name, int type)
{
    testing::internal::CaptureStdout();
    int ok = corefile_mountimage(name.c_str(), type);
    output = testing::internal::GetCapturedStdout();
    return ok;
}
