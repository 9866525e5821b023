// mapinc: turns the city map text into levelmap.inc, the comma-separated tile values of the game's levelmap,
// one map row per line, through the map reader the generator also uses, so the game and the pictures read
// one map.
//   mapinc LEVELMAP.TXT LEVELMAP.INC
// The output is written to "<LEVELMAP.INC>.tmp" and renamed over the old file. Exit status 0 when written,
// 1 after one line naming what is wrong, 2 on wrong arguments.
#include "levelmap.h"

#include <cstdio>
#include <string>

// ---- internal functions ----

static std::string mapinc_text(const kg_levelmap &map)
{
    std::string text;
    for (int r = 0; r < KG_MAP_ROWS; r++) {
        for (int c = 0; c < KG_MAP_COLUMNS; c++)
            text += std::to_string(map.at(c, r)) + ",";
        text += "\n";
    }
    return text;
}

static bool mapinc_write(const std::string &path, const std::string &text)
{
    std::string temp = path + ".tmp";
    FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = (std::fclose(f) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

// ---- public functions ----

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::printf("usage: mapinc LEVELMAP.TXT LEVELMAP.INC\n");
        return 2;
    }
    kg_levelmap map;
    std::string error;
    if (!kg_load_levelmap(argv[1], map, error)) {
        std::printf("mapinc: %s\n", error.c_str());
        return 1;
    }
    if (!mapinc_write(argv[2], mapinc_text(map))) {
        std::printf("mapinc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
