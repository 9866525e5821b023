// libcoredebug_stdout: the debug-output module. Every line goes to standard output and is flushed at
// once, so the last line before an exit is never lost. Any thread may print.
#include "coredebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void _dbg_init() {}
void _dbg_shutdown() {}

void _dbg_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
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
