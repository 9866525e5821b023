// The contract suite's fixture for the POSIX file services: the cases' folders on a small tmpfs of this
// process's own mount namespace when it can have one (the superuser, or a user namespace), so the disk can be
// filled and made read-only for real; else in a temporary folder, where those cases are skipped.
#include "filesys_fixture.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>

// ---- module state ----

static std::string posix_disk; // the tmpfs, or a temporary folder
static int posix_mounted = 0;
static std::thread posix_holder;

// ---- internal functions ----

// The disk and all on it go when the program ends.
static void posix_removedisk()
{
    if (posix_mounted)
        umount2(posix_disk.c_str(), MNT_DETACH);
    std::string command = "rm -rf '" + posix_disk + "'";
    (void)system(command.c_str());
}

// A tmpfs of 64 KiB at a new folder, in a mount namespace of this process's own.
static void posix_makedisk()
{
    char pattern[] = "/tmp/filesys_XXXXXX";
    posix_disk = mkdtemp(pattern);
    atexit(posix_removedisk);
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    posix_mounted = mount("tmpfs", posix_disk.c_str(), "tmpfs", 0, "size=64k") == 0;
}

static std::string posix_newfolder()
{
    static int count = 0;
    if (posix_disk.empty())
        posix_makedisk();
    std::string path = posix_disk + "/case" + std::to_string(++count);
    mkdir(path.c_str(), 0700);
    return path;
}

static void posix_put(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

static int posix_makelink(const std::string &target, const std::string &path)
{
    return symlink(target.c_str(), path.c_str()) == 0;
}

static std::string posix_special(const std::string &folder)
{
    std::string path = folder + "/fifo";
    return mkfifo(path.c_str(), 0600) == 0 ? path : "";
}

static int posix_setage(const std::string &path, int seconds)
{
    struct utimbuf times;
    times.actime = times.modtime = time(nullptr) - seconds;
    return utime(path.c_str(), &times) == 0;
}

// Fills the disk with one file while on; removes it after.
static int posix_fill(int on)
{
    std::string filler = posix_disk + "/filler";
    if (!posix_mounted)
        return 0;
    if (!on)
        return unlink(filler.c_str()) == 0;
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    static const char block[4096] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    while (write(fd, block, 1) > 0) {
    }
    close(fd);
    return 1;
}

static int posix_protect(int on)
{
    unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
    return posix_mounted && mount(nullptr, posix_disk.c_str(), nullptr, flags, nullptr) == 0;
}

static void posix_hold(const std::string &path, int milliseconds)
{
    FILE *f = fopen(path.c_str(), "rb");
    posix_holder = std::thread([f, milliseconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        if (f)
            fclose(f);
    });
}

static void posix_release()
{
    if (posix_holder.joinable())
        posix_holder.join();
}

// ---- public data ----

const s_fsplatform fsplatform = {"posix",      posix_newfolder, posix_put,     posix_makelink, posix_special,
                                 posix_setage, posix_fill,      posix_protect, posix_hold,     posix_release};
