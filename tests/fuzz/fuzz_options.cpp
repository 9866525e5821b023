// Fuzz target for the settings file: arbitrary bytes as kazpi.conf. Whatever the text, every field of the
// record stays in the range its option allows, and the same text read twice gives the same record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "options.h"

static int fuzz_inrange(const s_options &o)
{
    return o.help == 0 && o.version == 0 && (o.window == 0 || o.window == 1) && o.width >= 320 &&
           o.width <= 16384 && o.height >= 200 && o.height <= 16384 &&
           (o.keepaspect == 0 || o.keepaspect == 1) && o.volume >= 0 && o.volume <= 100 &&
           (o.mute == 0 || o.mute == 1);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The bad-line reports go to standard output; the fuzzer reports on standard error.
    return freopen("/dev/null", "w", stdout) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    s_options first, second;
    options_defaults(&first);
    options_defaults(&second);
    int bad = options_parseconfig((const char *)data, size, "kazpi.conf", &first);
    if (bad < 0 || !fuzz_inrange(first))
        __builtin_trap();
    if (options_parseconfig((const char *)data, size, "kazpi.conf", &second) != bad ||
        memcmp(&first, &second, sizeof first) != 0)
        __builtin_trap();
    return 0;
}
