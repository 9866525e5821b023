// citymap: the city's tile grid and its lookup, the scroll position and the game's assets.
// levelmap.inc is generated from levelmap.txt by levelmap.cmake. Game thread only.
#include "citymap.h"

#include <cmath>

// ---- module state ----

const int levelmap[LEVEL_COLUMNS * LEVEL_ROWS] = {
#include "levelmap.inc"
};

int scrollx, scrolly;
int bgsettings;

// ---- public functions ----

int GetTile(int x, int y)
{
    int column = x / LEVEL_TILESIZE;
    int row = y / LEVEL_TILESIZE;
    if (column < 0 || column >= LEVEL_COLUMNS || row < 0 || row >= LEVEL_ROWS)
        return TILE_WATER;
    return levelmap[column + row * LEVEL_COLUMNS];
}

int ToPixel(float v)
{
    const float limit = 1e9f;
    if (std::isnan(v) || v < -limit)
        return -1000000000;
    if (v > limit)
        return 1000000000;
    return (int)v;
}
