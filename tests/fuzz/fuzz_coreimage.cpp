// Mounts arbitrary bytes as a packed image and as one appended to a host, then opens, reads and lists
// every entry. The image lives in a memory file so each run avoids the disk.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "corefile_local.h"
#include "coremem.h"

static char fuzz_path[64];

static void fuzz_exercise()
{
    for (uint32_t i = 0; i < corefile_image.numfiles && i < 64; i++) {
        s_corefile f = {};
        if (!corefile_open(corefile_image.names[i], &f, 0))
            continue;
        std::vector<char> buf((size_t)(f.size > 0 ? f.size : 0) + 1);
        corefile_read(buf.data(), 1, f.size, &f);
        corefile_seek(&f, 1, 0);
        char line[16];
        corefile_gets(line, sizeof line, &f);
        corefile_feof(&f);
        corefile_close(&f);
    }
    corefile_readdir("*.*");
    corefile_chdir(corefile_image.numfiles ? corefile_image.names[0] : "x");
    corefile_readdir("*.tga");
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    int fd = memfd_create("coreimage", 0);
    if (fd < 0)
        abort();
    snprintf(fuzz_path, sizeof fuzz_path, "/proc/self/fd/%d", fd);
    // The file system's diagnostics would drown the fuzzer's output.
    if (!freopen("/dev/null", "w", stdout))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *fp = fopen(fuzz_path, "w");
    fwrite(data, 1, size, fp);
    fclose(fp);
    uint32_t before = g_mem_in_use;
    for (int type : {0, 1}) {
        if (corefile_mountimage(fuzz_path, type))
            fuzz_exercise();
        corefile_closeimage();
        if (g_mem_in_use != before)
            abort();
    }
    return 0;
}
