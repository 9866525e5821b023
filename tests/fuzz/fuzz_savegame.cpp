// Fuzz target for the saved game: arbitrary bytes as "savedata.dat". A loaded game must save back to the
// same 392 bytes, and the car must then drive for a few frames (keys taken from the bytes past 392) with
// every position conversion and map lookup defined, whatever the floats hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game.h"

// The keys a frame's byte holds, bit i for the virtual-key code fuzz_vkeys[i]: up, down, left, right,
// control, escape, return, space.
static const int fuzz_vkeys[8] = {38, 40, 37, 39, 17, 27, 13, 32};
static int fuzz_keybit[256]; // the bit of each virtual-key code, 0 for the others

static const uint8_t *fuzz_keys;
static size_t fuzz_numkeys;
static size_t fuzz_frame;

static int fuzz_keydown(int vkey)
{
    if (fuzz_frame >= fuzz_numkeys || vkey < 0 || vkey > 255)
        return 0;
    return fuzz_keys[fuzz_frame] & fuzz_keybit[vkey];
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The load lines go to standard output; the fuzzer reports on standard error.
    if (!freopen("/dev/null", "w", stdout))
        return 1;
    for (int i = 0; i < 8; i++)
        fuzz_keybit[fuzz_vkeys[i]] = 1 << i;
    ZEB_SetKeyStateSource(fuzz_keydown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    memset(&player, 0, sizeof(player));
    if (LoadSettingsFromMemory("savedata.dat", data, size)) {
        unsigned char again[SAVEGAME_SIZE];
        SaveSettingsToMemory(again);
        if (memcmp(again, data, SAVEGAME_SIZE) != 0)
            __builtin_trap();
    }
    fuzz_keys = size > (size_t)SAVEGAME_SIZE ? data + SAVEGAME_SIZE : nullptr;
    fuzz_numkeys = size > (size_t)SAVEGAME_SIZE ? size - SAVEGAME_SIZE : 0;
    if (fuzz_numkeys > 64)
        fuzz_numkeys = 64;
    for (fuzz_frame = 0; fuzz_frame < fuzz_numkeys; fuzz_frame++) {
        for (int i = 0; i < 20; i++)
            player.bullets[i].Move();
        player.Handle();
    }
    return 0;
}
