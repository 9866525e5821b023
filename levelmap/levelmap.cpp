// levelmap: reads the city map text, one character per tile, for the generator and, through mapinc, for the
// game's build. The legend:
// "." slow ground 1, "~" water 2, "=" road 3, "#" wall 4, "o" open square 5, "a" first mission place 10,
// "b" second mission place 11, "T" target building 12, "0" … "7" turn markers 20 … 27.
// Lines starting with "//" are comments; every other line is one row of 300 characters. Any thread.
#include "levelmap.h"

#include <fstream>
#include <sstream>

// ---- internal functions ----

static int kg_tile_of(char ch)
{
    switch (ch) {
    case '.': return 1;
    case '~': return 2;
    case '=': return 3;
    case '#': return 4;
    case 'o': return 5;
    case 'a': return 10;
    case 'b': return 11;
    case 'T': return 12;
    default: return (ch >= '0' && ch <= '7') ? 20 + (ch - '0') : -1;
    }
}

// ---- public functions ----

int kg_levelmap::at(int column, int row) const
{
    if (column < 0 || row < 0 || column >= KG_MAP_COLUMNS || row >= KG_MAP_ROWS)
        return 2;
    return tiles[size_t(row) * KG_MAP_COLUMNS + column];
}

bool kg_parse_levelmap(const std::string &text, kg_levelmap &map, std::string &error)
{
    std::istringstream in(text);
    std::string line;
    std::vector<int> tiles;
    int row = 0, number = 0;
    while (std::getline(in, line)) {
        number++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 2, "//") == 0)
            continue;
        if (row >= KG_MAP_ROWS || line.size() != size_t(KG_MAP_COLUMNS)) {
            error = "line " + std::to_string(number) + ": " +
                    (row >= KG_MAP_ROWS ? std::string("more than 150 map rows")
                                        : std::to_string(line.size()) + " characters, 300 expected");
            return false;
        }
        for (size_t c = 0; c < line.size(); c++) {
            int t = kg_tile_of(line[c]);
            if (t < 0) {
                error = "line " + std::to_string(number) + ", column " + std::to_string(c) + ": '" + line[c] +
                        "' is not in the legend";
                return false;
            }
            tiles.push_back(t);
        }
        row++;
    }
    if (row != KG_MAP_ROWS) {
        error = std::to_string(row) + " map rows, 150 expected";
        return false;
    }
    map.tiles = std::move(tiles);
    return true;
}

bool kg_load_levelmap(const std::string &path, kg_levelmap &map, std::string &error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << f.rdbuf();
    if (!kg_parse_levelmap(text.str(), map, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
