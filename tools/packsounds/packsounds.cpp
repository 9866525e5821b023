// packsounds: codes the 16-bit PCM WAV files of a folder tree in the planes form (corefile/wavplanes.h)
// where that form is smaller once gzipped, for the web page's first pack, which restores them.
//   packsounds <folder>
// Each WAV file coded is replaced by <name>.planes beside it, and one line says its gzipped sizes; every
// other file stays as it is. A file that cannot be read or written stops the tool with one line, status 1.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "wavplanes.h"

namespace fs = std::filesystem;

// ---- constants ----

static const char PACKSOUNDS_SUFFIX[] = ".planes";
static const std::uintmax_t PACKSOUNDS_LARGEST = 1u << 30; // larger files are left as they are

// ---- internal functions ----

static uLong packsounds_gzipped(const std::vector<uint8_t> &bytes)
{
    uLongf size = compressBound((uLong)bytes.size());
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), (uLong)bytes.size(), 9) != Z_OK)
        return 0;
    return size;
}

static int packsounds_read(const fs::path &path, std::vector<uint8_t> *bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

static int packsounds_write(const fs::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
    out.close();
    return !out.fail();
}

// Codes one WAV file where it pays: 0, or 1 after a line when it cannot be read or written.
static int packsounds_one(const fs::path &path)
{
    std::vector<uint8_t> wav;
    if (!packsounds_read(path, &wav)) {
        fprintf(stderr, "packsounds: %s cannot be read\n", path.c_str());
        return 1;
    }
    s_wavplanes_layout layout;
    if (!wavplanes_scan(wav.data(), (uint32_t)wav.size(), &layout))
        return 0;
    std::vector<uint8_t> coded(wavplanes_codedsize(&layout));
    wavplanes_encode(wav.data(), (uint32_t)wav.size(), &layout, coded.data());
    uLong before = packsounds_gzipped(wav), after = packsounds_gzipped(coded);
    if (!after || after >= before)
        return 0;
    fs::path out = path.string() + PACKSOUNDS_SUFFIX;
    std::error_code error;
    if (!packsounds_write(out, coded) || !fs::remove(path, error)) {
        fprintf(stderr, "packsounds: %s cannot be written\n", out.c_str());
        return 1;
    }
    printf("packsounds: %s: %lu bytes gzipped, %lu coded\n", path.c_str(), (unsigned long)before,
           (unsigned long)after);
    return 0;
}

static int packsounds_iswav(const fs::directory_entry &entry)
{
    std::string ext = entry.path().extension().string();
    for (char &c : ext)
        c = (char)tolower((unsigned char)c);
    std::error_code error;
    return ext == ".wav" && entry.is_regular_file(error) && entry.file_size(error) < PACKSOUNDS_LARGEST;
}

// ---- public functions ----

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: packsounds <folder>\n");
        return 2;
    }
    std::error_code error;
    std::vector<fs::path> wavs;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(argv[1], error))
        if (packsounds_iswav(entry))
            wavs.push_back(entry.path());
    if (error) {
        fprintf(stderr, "packsounds: %s cannot be listed: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    for (const fs::path &path : wavs)
        if (packsounds_one(path))
            return 1;
    return 0;
}
