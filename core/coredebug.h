// coredebug: diagnostics to standard output, and the fatal-error and failed-assertion exits.
#pragma once

void _dbg_init();     // does nothing on this platform
void _dbg_shutdown(); // does nothing on this platform
// The formats are C99's, which mingw-w64's own printf family (__USE_MINGW_ANSI_STDIO) gives on Windows too;
// a build whose compiler takes "printf" for another family names the C99 one in ZEB_PRINTF_FORMAT (the
// Windows build: gnu_printf).
#ifndef ZEB_PRINTF_FORMAT
#define ZEB_PRINTF_FORMAT printf
#endif
void _dbg_printf(const char *format, ...) __attribute__((format(ZEB_PRINTF_FORMAT, 1, 2)));
// Prints a line break unless the output already stands at the start of a line: nothing printed through
// _dbg_printf yet, or its last character a line break. Lines of their own call this first.
void _dbg_beginline();
// Prints "<file>(<line>): assertion failed: <expression>" and exits with status 1.
[[noreturn]] void _dbg_assert(const char *file, int line, const char *expression);
// Prints "Error: <message>" and exits with status 1.
[[noreturn]] void error(const char *message);

#define dbg_assert(expr) ((expr) ? (void)0 : _dbg_assert(__FILE__, __LINE__, #expr))
