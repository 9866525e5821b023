// The contract suite's fixture for the null file services: every state is an entry of the table.
#include "filesys_fixture.h"

#include <cstdio>

#include "filesys.h"
#include "filesys_null.h"

// ---- internal functions ----

static std::string null_newfolder()
{
    static int count = 0;
    if (count == 0)
        filesys_nullreset();
    std::string path = "/case" + std::to_string(++count);
    filesys_makefolder(path.c_str());
    return path;
}

static void null_put(const std::string &path, const std::string &bytes)
{
    filesys_nullput(path.c_str(), FILESYS_FILE, bytes.data(), bytes.size());
}

static int null_makelink(const std::string &target, const std::string &path)
{
    return filesys_nullput(path.c_str(), FILESYS_LINK, target.data(), target.size());
}

static std::string null_special(const std::string &folder)
{
    std::string path = folder + "/fifo";
    return filesys_nullput(path.c_str(), FILESYS_OTHER, nullptr, 0) ? path : "";
}

// The table's clock moves on for every entry; cases age a file before making the ones that stay young.
static int null_setage(const std::string &path, int seconds)
{
    filesys_nullpass(seconds);
    return 1;
}

static int null_fill(int on)
{
    filesys_nullroom(on ? 0 : -1);
    return 1;
}

static int null_protect(int on)
{
    char last[32];
    for (int i = 1; i < 1000; i++) {
        snprintf(last, sizeof last, "/case%d", i);
        filesys_nullreadonly(last, on);
    }
    return 1;
}

// The table's readers hold copies, so a held file is no different.
static void null_hold(const std::string &path, int milliseconds) {}

static void null_release() {}

// ---- public data ----

const s_fsplatform fsplatform = {"null",      null_newfolder, null_put,     null_makelink, null_special,
                                 null_setage, null_fill,      null_protect, null_hold,     null_release};
