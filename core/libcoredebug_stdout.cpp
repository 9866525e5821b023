// libcoredebug_stdout: the debug-output module. Every line goes to standard output and is flushed at
// once, so the last line before an exit is never lost. It remembers whether the last character it wrote
// ended a line, so a message can start on a line of its own. Any thread may print.
#include "coredebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// ---- module state ----

// 1 while the output stands at the start of a line: nothing printed yet, or a line break printed last.
static std::atomic<int> dbg_atlinestart(1);

// ---- internal functions ----

// Writes size bytes of text and notes where the output now stands.
static void dbg_write(const char *text, size_t size)
{
    if (size == 0)
        return;
    fwrite(text, 1, size, stdout);
    dbg_atlinestart = text[size - 1] == '\n';
}

// ---- public functions ----

void _dbg_init() {}
void _dbg_shutdown() {}

void _dbg_printf(const char *format, ...)
{
    char line[512];
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int size = vsnprintf(line, sizeof line, format, args);
    if (size >= 0 && (size_t)size < sizeof line) {
        dbg_write(line, (size_t)size);
    } else if (size > 0) {
        char *longer = (char *)malloc((size_t)size + 1);
        if (longer) {
            vsnprintf(longer, (size_t)size + 1, format, again);
            dbg_write(longer, (size_t)size);
            free(longer);
        } else {
            dbg_write(line, sizeof line - 1);
        }
    }
    va_end(again);
    va_end(args);
    fflush(stdout);
}

void _dbg_beginline()
{
    if (!dbg_atlinestart)
        _dbg_printf("\n");
}

void _dbg_assert(const char *file, int line, const char *expression)
{
    _dbg_printf("%s(%d): assertion failed: %s\n", file, line, expression);
    exit(1);
}

void error(const char *message)
{
    _dbg_printf("Error: %s\n", message);
    exit(1);
}
