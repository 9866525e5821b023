// levelmap: the city map reader, shared by the asset generator (kazgen), the game's build (mapinc) and the
// tests, so the pictures and the game read one map. Any thread.
#pragma once

#include <string>
#include <vector>

constexpr int KG_MAP_COLUMNS = 300;
constexpr int KG_MAP_ROWS = 150;

// Tile values, 300 × 150, row by row from the top, as the game's levelmap holds them.
struct kg_levelmap {
    std::vector<int> tiles;
    int at(int column, int row) const; // outside the map: 2 (water)
};

// Reads the map text; on failure returns false and puts one line into error.
bool kg_parse_levelmap(const std::string &text, kg_levelmap &map, std::string &error);
bool kg_load_levelmap(const std::string &path, kg_levelmap &map, std::string &error);
