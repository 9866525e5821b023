// The contract suite's fixture for the null file services: every state is an entry of the table.
#include "filesys_fixture.h"

#include "filesys.h"
#include "filesys_null.h"

// ---- module state ----

static std::string null_folder; // the last case's folder

// ---- internal functions ----

static std::string null_newfolder()
{
    static int count = 0;
    if (count == 0)
        filesys_nullreset();
    null_folder = "/case" + std::to_string(++count);
    filesys_makefolder(null_folder.c_str());
    return null_folder;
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
    filesys_nullreadonly(null_folder.c_str(), on);
    return 1;
}

// The table's readers hold copies, so a held file is no different.
static void null_hold(const std::string &path, int milliseconds) {}

static void null_release() {}

// ---- public data ----

const s_fsplatform fsplatform = {"null",      null_newfolder, null_put,     null_makelink, null_special,
                                 null_setage, null_fill,      null_protect, null_hold,     null_release};
