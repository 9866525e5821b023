// corepack: packs a directory tree into a "CORE" resource image.
//   corepack <directory> <image>            writes a new image file
//   corepack --append <directory> <host>    appends the image to a host file, with positions counted
//                                           from the host's first byte and the image start in its last 4
//                                           bytes
// Names are stored relative to the directory, lower case, "/" between components, in sorted order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

struct pack_entry {
    std::string name;
    std::vector<char> data;
};

static void pack_put32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((char)((v >> (8 * i)) & 0xFF));
}

static int32_t pack_hash(const std::string &name)
{
    uint32_t sum = 0;
    for (char c : name)
        sum += (uint32_t)(int32_t)(int8_t)c;
    return (int32_t)sum;
}

static std::string pack_lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

static bool pack_collect(const fs::path &root, std::vector<pack_entry> &entries)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        pack_entry e;
        e.name = pack_lower(fs::relative(it->path(), root).generic_string());
        std::ifstream in(it->path(), std::ios::binary);
        e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back(std::move(e));
    }
    if (ec) {
        fprintf(stderr, "corepack: cannot read %s: %s\n", root.c_str(), ec.message().c_str());
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const pack_entry &a, const pack_entry &b) { return a.name < b.name; });
    return true;
}

// The image as bytes; base is the position of its magic in the file that will hold it.
static bool pack_build(const std::vector<pack_entry> &entries, uint64_t base, std::string &out)
{
    uint64_t position = base + 12;
    for (const pack_entry &e : entries)
        position += 12 + e.name.size();
    std::string dir;
    for (const pack_entry &e : entries) {
        pack_put32(dir, (uint32_t)e.name.size());
        pack_put32(dir, (uint32_t)pack_hash(e.name));
        dir += e.name;
        pack_put32(dir, (uint32_t)position);
        position += e.data.size();
    }
    if (position > 0x7FFFFFFF) {
        fprintf(stderr, "corepack: image would exceed 2 GiB\n");
        return false;
    }
    out = "CORE";
    pack_put32(out, (uint32_t)entries.size());
    pack_put32(out, (uint32_t)position);
    out += dir;
    for (const pack_entry &e : entries)
        out.append(e.data.data(), e.data.size());
    return true;
}

int main(int argc, char **argv)
{
    bool append = argc == 4 && strcmp(argv[1], "--append") == 0;
    if (argc != 3 && !append) {
        fprintf(stderr, "usage: corepack <directory> <image> | corepack --append <directory> <host>\n");
        return 2;
    }
    const char *dir = argv[append ? 2 : 1];
    const char *target = argv[append ? 3 : 2];
    std::vector<pack_entry> entries;
    if (!pack_collect(dir, entries))
        return 1;

    std::error_code ec;
    uint64_t base = append ? fs::file_size(target, ec) : 0;
    if (ec) {
        fprintf(stderr, "corepack: cannot read %s: %s\n", target, ec.message().c_str());
        return 1;
    }
    std::string image;
    if (!pack_build(entries, base, image))
        return 1;
    if (append)
        pack_put32(image, (uint32_t)base);
    std::ofstream out(target, append ? std::ios::binary | std::ios::app : std::ios::binary | std::ios::trunc);
    out.write(image.data(), (std::streamsize)image.size());
    if (!out) {
        fprintf(stderr, "corepack: cannot write %s\n", target);
        return 1;
    }
    printf("%s: %zu files, %zu bytes\n", target, entries.size(), image.size());
    return 0;
}
