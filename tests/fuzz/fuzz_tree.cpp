// Mounts a directory tree built from the bytes, then opens, reads and lists every entry, and saves and
// loads a buffer through the mount. The bytes are records of a name length, a name (letters, digits, ".",
// "_" and "/" between directories) and a 1-byte content length with its content. The tree lives in
// /dev/shm so each run avoids the disk.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "corefile_local.h"
#include "coremem.h"

namespace fs = std::filesystem;

static std::string fuzz_root;

static void fuzz_cleanup()
{
    std::error_code ec;
    fs::remove_all(fuzz_root, ec);
}

static const char FUZZ_ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/";

// A relative path from name bytes: no empty, "." or ".." component. Directory names are lower case, as the
// mount reaches only those; file names keep their letters' case.
static std::string fuzz_path(const uint8_t *p, size_t n)
{
    std::string path, part;
    for (size_t i = 0; i <= n; i++) {
        char c = i < n ? FUZZ_ALPHABET[p[i] % (sizeof FUZZ_ALPHABET - 1)] : '/';
        if (c != '/') {
            part += c;
            continue;
        }
        if (!part.empty() && part != "." && part != "..") {
            for (char &d : path)
                d = (char)tolower((unsigned char)d);
            path += (path.empty() ? "" : "/") + part;
        }
        part.clear();
    }
    return path;
}

static void fuzz_build(const uint8_t *data, size_t size)
{
    std::error_code ec;
    size_t pos = 0;
    for (int files = 0; pos < size && files < 16; files++) {
        size_t n = data[pos++] % 40;
        n = n < size - pos ? n : size - pos;
        std::string path = fuzz_path(data + pos, n);
        pos += n;
        size_t length = pos < size ? data[pos++] : 0;
        length = length < size - pos ? length : size - pos;
        if (path.empty())
            continue;
        fs::path file = fs::path(fuzz_root) / path;
        fs::create_directories(file.parent_path(), ec);
        if (FILE *fp = fopen(file.c_str(), "wb")) {
            fwrite(data + pos, 1, length, fp);
            fclose(fp);
        }
        pos += length;
    }
}

static void fuzz_exercise(const uint8_t *data, size_t size)
{
    corefile_readdir("*.*");
    for (int i = 0; i < corefile_numfiles && i < 32; i++) {
        if (corefile_filelist[i].isdir)
            continue;
        int bytes = 0;
        void *whole = corefile_loadbuffer(corefile_filelist[i].fullname, &bytes);
        wrap_free(whole);
        s_corefile f = {};
        if (!corefile_open(corefile_filelist[i].fullname, &f, 0))
            continue;
        char line[16];
        corefile_gets(line, sizeof line, &f);
        corefile_seek(&f, 1, 0);
        corefile_feof(&f);
        corefile_close(&f);
    }
    for (int i = 0; i < corefile_numfiles; i++) {
        if (corefile_filelist[i].isdir) {
            corefile_chdir(corefile_filelist[i].fullname);
            break;
        }
    }
    corefile_readdir("*.tga");
    // "-" is not in the alphabet, so no built entry takes this name.
    corefile_savebuffer("saved-buffer.bin", data, (int)size);
    int bytes = -1;
    void *back = corefile_loadbuffer("saved-buffer.bin", &bytes);
    if (!back || bytes != (int)size || memcmp(back, data, size) != 0)
        abort();
    wrap_free(back);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char pattern[] = "/dev/shm/fuzz_tree_XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    fuzz_root = pattern;
    atexit(fuzz_cleanup);
    // The file system's diagnostics would drown the fuzzer's output.
    if (!freopen("/dev/null", "w", stdout))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::error_code ec;
    fs::remove_all(fuzz_root, ec);
    fs::create_directory(fuzz_root, ec);
    fuzz_build(data, size);
    uint32_t before = g_mem_in_use;
    if (corefile_mountimage(fuzz_root.c_str(), 2))
        fuzz_exercise(data, size);
    corefile_closeimage();
    if (g_mem_in_use != before)
        abort();
    return 0;
}
