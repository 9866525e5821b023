// Fuzz target for the saved game: arbitrary bytes as "savedata.dat", read through the game's file path.
// The first 392 bytes are the file (a shorter input is the whole file, and a longer one must be refused
// whole); each byte after them is one frame of play, or one pass of a crash screen, with its keys held. A
// pause (ESC) saves to memory and the save must load back; the crash screens take ENTER; at the end the game
// is saved to a file and loaded again, and must come back bit for bit. Everything taken must keep saving
// games that load.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "c_player.h"
#include "game.h"
#include "play_test.h"
#include "savegame.h"
#include "zeb.h"

// The keys a frame's byte holds, bit i for fuzz_keys[i]: up, down, left, right, control, escape, return.
static const int fuzz_keys[7] = {ZEB_KEY_UP,   ZEB_KEY_DOWN, ZEB_KEY_LEFT, ZEB_KEY_RIGHT,
                                 ZEB_KEY_CTRL, ZEB_KEY_ESC,  ZEB_KEY_ENTER};
static const size_t FUZZ_MAXFRAMES = 256;

static std::string fuzz_dir; // a directory of this process's own, on a memory file system when there is one
static std::string fuzz_path;

static int fuzz_mask(uint8_t byte)
{
    int mask = 0;
    for (int i = 0; i < 7; i++)
        mask |= (byte >> i & 1) ? fuzz_keys[i] : 0;
    return mask;
}

static void fuzz_writefile(const uint8_t *data, size_t size)
{
    FILE *f = fopen(fuzz_path.c_str(), "wb");
    if (!f || fwrite(data, 1, size, f) != size)
        abort();
    fclose(f);
}

// The game saved to memory, then loaded from those bytes: it must be taken and save the same bytes.
static void fuzz_reload()
{
    unsigned char saved[SAVEGAME_SIZE], again[SAVEGAME_SIZE];
    SaveSettingsToMemory(saved);
    if (!LoadSettingsFromMemory("savedata.dat", saved, SAVEGAME_SIZE))
        __builtin_trap();
    SaveSettingsToMemory(again);
    if (memcmp(saved, again, SAVEGAME_SIZE) != 0)
        __builtin_trap();
}

static void fuzz_atexit()
{
    unlink(fuzz_path.c_str());
    rmdir(fuzz_dir.c_str());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The load lines go to standard output; the fuzzer reports on standard error.
    if (!freopen("/dev/null", "w", stdout))
        return 1;
    char pattern[] = "/dev/shm/fuzz_savegame_XXXXXX";
    char fallback[] = "/tmp/fuzz_savegame_XXXXXX";
    const char *made = mkdtemp(pattern);
    if (!made)
        made = mkdtemp(fallback);
    if (!made)
        return 1;
    fuzz_dir = made;
    fuzz_path = fuzz_dir + "/savedata.dat";
    atexit(fuzz_atexit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PlayResetWorld();
    size_t filesize = size < (size_t)SAVEGAME_SIZE ? size : (size_t)SAVEGAME_SIZE;
    if (size > (size_t)SAVEGAME_SIZE && LoadSettingsFromMemory("savedata.dat", data, size))
        __builtin_trap();
    fuzz_writefile(data, filesize);
    LoadSettingsFile(fuzz_path.c_str());
    size_t frames = size - filesize;
    if (frames > FUZZ_MAXFRAMES)
        frames = FUZZ_MAXFRAMES;
    for (size_t f = 0; f < frames; f++) {
        int mask = fuzz_mask(data[filesize + f]);
        if (wallcrash) {
            WreckStep(mask);
        } else if (watercrash) {
            WaterStep(mask);
        } else {
            PlayFrame(mask & ~ZEB_KEY_ENTER);
        }
        if (pauze)
            fuzz_reload();
        pauze = 0;
    }
    unsigned char saved[SAVEGAME_SIZE], loaded[SAVEGAME_SIZE];
    SaveSettingsToMemory(saved);
    if (SetSettingsFile(fuzz_path.c_str()) != 1)
        abort(); // the directory is the fuzzer's own: a failed save is the machine's fault
    LoadSettingsFile(fuzz_path.c_str());
    SaveSettingsToMemory(loaded);
    if (memcmp(saved, loaded, SAVEGAME_SIZE) != 0)
        __builtin_trap();
    return 0;
}
