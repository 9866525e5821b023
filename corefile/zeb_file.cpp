// zeb_file: the engine's safe save and checked load for a program's own files (zeb_file.h), over the
// portable file services (filesys.h), the write guard (corewrite) and the debug output. Any thread.
#include "zeb_file.h"

#include <cerrno>
#include <cstddef>

#include "coredebug.h"
#include "corewrite.h"
#include "filesys.h"

// ---- public functions ----

int ZEB_SaveFile(const char *path, const void *data, int size)
{
    int error = 0;
    corewrite_begin();
    int written =
        size < 0 ? (error = EINVAL, FILESYS_UNWRITTEN) : filesys_savefile(path, data, (size_t)size, &error);
    const char *why = written == FILESYS_WRITTEN ? filesys_makedurable(path) : nullptr;
    corewrite_end();
    if (written == FILESYS_WRITTEN && !why)
        return 1;
    _dbg_beginline();
    if (written == FILESYS_NAMETOOLONG)
        _dbg_printf("%s: cannot be saved: the name is too long\n", path);
    else if (written == FILESYS_WRITTEN)
        _dbg_printf("%s: saved, but it may not survive a crash (%s)\n", path, why);
    else
        _dbg_printf("%s: cannot be saved (%s), the previous file is kept\n", path, filesys_reason(error));
    return 0;
}

int ZEB_LoadFile(const char *path, void *buffer, int size)
{
    int error = 0;
    int got = filesys_readfile(path, 0, buffer, size, &error);
    if (got >= 0)
        return got;
    if (got == FILESYS_UNOPENED && error == ENOENT)
        return ZEB_FILEMISSING;
    _dbg_beginline();
    if (got == FILESYS_UNOPENED)
        _dbg_printf("%s: cannot be opened (%s)\n", path, filesys_reason(error));
    else
        _dbg_printf("%s: cannot be read (%s)\n", path, error ? filesys_reason(error) : "a read failed");
    return ZEB_FILEREFUSED;
}
