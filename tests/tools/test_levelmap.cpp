// The one city map reader: the generator's parse of game/levelmap.txt gives the game's compiled levelmap[]
// cell for cell, the reader refuses blank and single-slash lines inside the map with the line's number,
// and mapinc, which compiles the map for the game, fails the build on such a map.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "game.h"
#include "kazgen.h"

namespace
{

const std::string kHeader = "// a city\n";
const std::string kRow = std::string(KG_MAP_COLUMNS, '.') + "\n";

std::string MapRows(int rows)
{
    std::string text;
    for (int r = 0; r < rows; r++)
        text += kRow;
    return text;
}

TEST(LevelmapAgreement, GeneratorAndGameHoldTheSameTileInEveryCell)
{
    ASSERT_EQ(KG_MAP_COLUMNS, LEVEL_COLUMNS);
    ASSERT_EQ(KG_MAP_ROWS, LEVEL_ROWS);
    kg_levelmap map;
    std::string error;
    ASSERT_TRUE(kg_load_levelmap(std::string(ZEB_SOURCE_DIR) + "/game/levelmap.txt", map, error)) << error;
    ASSERT_EQ(map.tiles.size(), size_t(LEVEL_COLUMNS * LEVEL_ROWS));
    int differ = 0;
    for (int r = 0; r < LEVEL_ROWS; r++) {
        for (int c = 0; c < LEVEL_COLUMNS; c++) {
            int game = levelmap[c + r * LEVEL_COLUMNS];
            if (map.at(c, r) != game && differ++ < 10)
                ADD_FAILURE() << "column " << c << ", row " << r << ": generator " << map.at(c, r)
                              << ", game " << game;
        }
    }
    EXPECT_EQ(differ, 0);
}

// Line numbers count from 1 and include the comment line on top.
TEST(LevelmapAgreement, LinesInsideTheMapThatAreNotRowsOrComments)
{
    struct Case {
        const char *what;
        std::string text;
        bool ok;
        std::string error;
    } cases[] = {
        {"comment between rows", kHeader + MapRows(20) + "// the river\n" + MapRows(130), true, ""},
        {"blank line between rows", kHeader + MapRows(20) + "\n" + MapRows(130), false,
         "line 22: 0 characters, 300 expected"},
        {"blank line after the last row", kHeader + MapRows(150) + "\n", false,
         "line 152: more than 150 map rows"},
        {"single slash note", kHeader + MapRows(20) + "/ the river\n" + MapRows(130), false,
         "line 22: 11 characters, 300 expected"},
        {"row starting with a slash", kHeader + MapRows(20) + "/" + kRow.substr(1) + MapRows(129), false,
         "line 22, column 0: '/' is not in the legend"},
    };
    for (const Case &c : cases) {
        kg_levelmap map;
        std::string error;
        EXPECT_EQ(kg_parse_levelmap(c.text, map, error), c.ok) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(LevelmapAgreement, MapincFailsOnABadMapWithTheReadersLine)
{
    std::string base =
        (std::filesystem::temp_directory_path() / ("mapinc_test_" + std::to_string(getpid()))).string();
    std::string txt = base + ".txt", inc = base + ".inc";
    std::ofstream(txt, std::ios::binary) << kHeader + MapRows(20) + "\n" + MapRows(130);
    std::string command = std::string(ZEB_BINARY_DIR) + "/tools/mapinc " + txt + " " + inc;
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(output, "mapinc: " + txt + ": line 22: 0 characters, 300 expected\n");
    EXPECT_FALSE(std::filesystem::exists(inc));
    EXPECT_FALSE(std::filesystem::exists(inc + ".tmp"));
    std::filesystem::remove(txt);
}

} // namespace
