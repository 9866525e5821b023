// The game's picture path on the null video backend: the bytes become a file of a mounted directory tree,
// ZEB_LoadBitmap reads it through the mount, checks its size, decodes it and uploads the texture, and the
// flush releases it. The last byte decides whether the backend refuses the upload. No picture is skipped:
// the loader only allocates what the file can fill.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bitmap.h"
#include "bitmap_tga.h"
#include "corefile.h"
#include "video_null.h"
#include "zeb_frame.h"

static std::string fuzz_dir, fuzz_file;

static void fuzz_cleanup()
{
    std::error_code ec;
    std::filesystem::remove_all(fuzz_dir, ec);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char pattern[] = "/dev/shm/fuzz_loadbitmap_XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    fuzz_dir = pattern;
    fuzz_file = fuzz_dir + "/pic.tga";
    atexit(fuzz_cleanup);
    // The loader's lines would drown the fuzzer's output.
    if (!freopen("/dev/null", "w", stdout) || !corefile_mountimage(pattern, 2))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *fp = fopen(fuzz_file.c_str(), "wb");
    if (!fp)
        abort();
    fwrite(data, 1, size, fp);
    fclose(fp);
    zeb_nullrefuseuploads = size > 0 && (data[size - 1] & 1);
    static s_bitmap bitmap;
    char name[] = "pic.tga";
    ZEB_LoadBitmap(name, &bitmap);
    ZEB_FlushGraphics();
    return 0;
}
