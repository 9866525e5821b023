// savecheck: reads each saved game named on the command line as the game's load entry does, then saves it
// back to memory. One line per file; exit status 1 unless every file was taken and saved back bit for bit.
#include <cstdio>
#include <cstring>

#include "c_player.h"
#include "savegame.h"

static int savecheck_file(const char *path)
{
    unsigned char bytes[SAVEGAME_SIZE + 1], again[SAVEGAME_SIZE];
    FILE *f = fopen(path, "rb");
    if (!f) {
        printf("%s: cannot be opened\n", path);
        return 0;
    }
    size_t size = fread(bytes, 1, sizeof(bytes), f);
    fclose(f);
    if (!LoadSettingsFromMemory(path, bytes, size))
        return 0;
    SaveSettingsToMemory(again);
    if (memcmp(bytes, again, SAVEGAME_SIZE) != 0) {
        printf("%s: saves back differently\n", path);
        return 0;
    }
    printf("%s: taken, playtime %d\n", path, player.playtime);
    return 1;
}

int main(int argc, char **argv)
{
    int all = 1;
    for (int i = 1; i < argc; i++)
        all &= savecheck_file(argv[i]);
    return all ? 0 : 1;
}
