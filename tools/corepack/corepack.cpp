// corepack: packs a directory tree into a "CORE" resource image.
//   corepack <directory> <image>            writes a new image file
//   corepack --append <directory> <host>    appends the image to a host file, with positions counted
//                                           from the host's first byte and the image start in its last 4
//                                           bytes
// Names are stored relative to the directory, lower case, "/" between components, in sorted order. Links to
// files inside the directory are packed under their own names; links that lead out of it are skipped with a
// line. A source file that cannot be read, a link loop, or two names that are one once lower-cased stop the
// tool with one line, exit status 1, before anything is written. The temporary file is removed on failure
// and on SIGINT or SIGTERM.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

struct pack_entry {
    std::string name;   // as stored: lower case
    std::string source; // as found, relative to the directory
    std::vector<char> data;
};

// The temporary file being written, for the signal handler; empty when there is none.
static char pack_tempname[4096];
static volatile sig_atomic_t pack_hastemp = 0;

static void pack_onsignal(int sig)
{
    if (pack_hastemp)
        unlink(pack_tempname);
    signal(sig, SIG_DFL);
    raise(sig);
}

static mode_t pack_umask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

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

// The whole file; one line and false when it cannot be read.
static bool pack_readfile(const fs::path &path, std::vector<char> &data)
{
    FILE *f = fopen(path.c_str(), "rb");
    bool ok = f != nullptr;
    char chunk[65536];
    size_t n = 0;
    while (ok && (n = fread(chunk, 1, sizeof chunk, f)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    ok = ok && !ferror(f);
    int saved = errno;
    if (f)
        fclose(f);
    if (!ok)
        fprintf(stderr, "corepack: cannot read %s: %s\n", path.c_str(), strerror(saved));
    return ok;
}

// Whether the entry at path is a file to pack: 1 yes, 0 skip it, -1 an error, reported. A link is followed
// only when it resolves inside root (canonical).
static int pack_wanted(const fs::path &path, const fs::path &root)
{
    std::error_code ec;
    fs::file_status link = fs::symlink_status(path, ec);
    if (!ec && fs::is_symlink(link)) {
        fs::path target = fs::canonical(path, ec);
        if (ec == std::errc::no_such_file_or_directory)
            return 0;
        if (!ec) {
            std::string inside = target.lexically_relative(root).generic_string();
            if (inside.empty() || inside == ".." || inside.rfind("../", 0) == 0) {
                fprintf(stderr, "corepack: skipping %s: the link leads out of %s\n", path.c_str(),
                        root.c_str());
                return 0;
            }
        }
    }
    fs::file_status status = ec ? fs::file_status() : fs::status(path, ec);
    if (ec) {
        fprintf(stderr, "corepack: cannot read %s: %s\n", path.c_str(), ec.message().c_str());
        return -1;
    }
    return fs::is_regular_file(status) ? 1 : 0;
}

// Sorted by stored name; false with one line when two source names are one once lower-cased.
static bool pack_sort(std::vector<pack_entry> &entries)
{
    std::sort(entries.begin(), entries.end(), [](const pack_entry &a, const pack_entry &b) {
        return a.name != b.name ? a.name < b.name : a.source < b.source;
    });
    for (size_t i = 1; i < entries.size(); i++) {
        if (entries[i].name != entries[i - 1].name)
            continue;
        fprintf(stderr, "corepack: %s and %s are both %s once lower-cased\n", entries[i - 1].source.c_str(),
                entries[i].source.c_str(), entries[i].name.c_str());
        return false;
    }
    return true;
}

static bool pack_collect(const fs::path &dir, std::vector<pack_entry> &entries)
{
    std::error_code ec;
    fs::path root = fs::canonical(dir, ec);
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec)) {
        int wanted = pack_wanted(it->path(), root);
        if (wanted < 0)
            return false;
        if (wanted == 0)
            continue;
        pack_entry e;
        e.source = it->path().lexically_relative(dir).generic_string();
        e.name = pack_lower(e.source);
        if (!pack_readfile(it->path(), e.data))
            return false;
        entries.push_back(std::move(e));
    }
    if (ec) {
        fprintf(stderr, "corepack: cannot read %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    return pack_sort(entries);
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

// Writes all of bytes to fd; false with errno set when a write fails.
static bool pack_writeall(int fd, const char *bytes, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= (size_t)n;
    }
    return true;
}

// Syncs the folder that holds path, so that a rename in it lasts; false with errno set when that fails.
static bool pack_syncfolder(const char *path)
{
    fs::path folder = fs::path(path).parent_path();
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    bool ok = fsync(fd) == 0;
    int saved = errno;
    close(fd);
    errno = saved;
    return ok;
}

// Creates the temporary file beside target, known to the signal handler; -1 with errno set on failure.
static int pack_maketemp(const char *target, std::string &temp)
{
    temp = std::string(target) + ".XXXXXX";
    if (temp.size() >= sizeof pack_tempname) {
        errno = ENAMETOOLONG;
        return -1;
    }
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigprocmask(SIG_BLOCK, &block, &old);
    int fd = mkstemp(&temp[0]);
    int saved = errno;
    if (fd >= 0) {
        memcpy(pack_tempname, temp.c_str(), temp.size() + 1);
        pack_hastemp = 1;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    return fd;
}

// The new contents of target (the host's bytes first when appending) go to a temporary file created
// exclusively beside it, which is synced and renamed over target, and the folder synced: a failed write
// leaves target as it was. The file keeps the old one's permissions.
static bool pack_write(const char *target, bool append, const std::string &image)
{
    std::vector<char> host;
    if (append && !pack_readfile(target, host))
        return false;
    std::string temp;
    int fd = pack_maketemp(target, temp);
    if (fd < 0) {
        fprintf(stderr, "corepack: cannot write %s: %s\n", target, strerror(errno));
        return false;
    }
    struct stat old;
    mode_t mode = stat(target, &old) == 0 ? old.st_mode & 07777 : 0666 & ~pack_umask();
    bool ok = fchmod(fd, mode) == 0 && pack_writeall(fd, host.data(), host.size()) &&
              pack_writeall(fd, image.data(), image.size()) && fsync(fd) == 0;
    int saved = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    bool renamed = ok && rename(temp.c_str(), target) == 0;
    if (ok && !renamed) {
        ok = false;
        saved = errno;
    }
    if (!renamed)
        unlink(temp.c_str());
    pack_hastemp = 0;
    if (renamed && !pack_syncfolder(target)) {
        ok = false;
        saved = errno;
    }
    if (!ok)
        fprintf(stderr, "corepack: cannot write %s: %s\n", target, strerror(saved));
    return ok;
}

int main(int argc, char **argv)
{
    bool append = argc == 4 && strcmp(argv[1], "--append") == 0;
    if (argc != 3 && !append) {
        fprintf(stderr, "usage: corepack <directory> <image> | corepack --append <directory> <host>\n");
        return 2;
    }
    signal(SIGINT, pack_onsignal);
    signal(SIGTERM, pack_onsignal);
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
    if (!pack_write(target, append, image))
        return 1;
    printf("%s: %zu files, %zu bytes\n", target, entries.size(), image.size());
    return 0;
}
