// The one city map reader: the generator's parse of game/levelmap.txt gives the game's compiled levelmap[]
// cell for cell, the reader refuses blank and single-slash lines inside the map with the line's number,
// and mapinc, which compiles the map for the game, fails the build on such a map.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "citymap.h"
#include "levelmap.h"
#include "zeb.h"

namespace
{

const std::string kHeader = "// a city\n";
// The newline is part of the row, so substr(1) gives a line of 299 characters that still ends
// properly, and one character put before it makes 300 again.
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
    // Both sizes are checked before the loop, which indexes the two maps with the same column and
    // row.
    ASSERT_EQ(KG_MAP_COLUMNS, LEVEL_COLUMNS);
    ASSERT_EQ(KG_MAP_ROWS, LEVEL_ROWS);
    kg_levelmap map;
    std::string error;
    ASSERT_TRUE(kg_load_levelmap(std::string(ZEB_SOURCE_DIR) + "/game/levelmap.txt", map, error)) << error;
    ASSERT_EQ(map.tiles.size(), size_t(LEVEL_COLUMNS * LEVEL_ROWS));
    int differ = 0;
    for (int r = 0; r < LEVEL_ROWS; r++) {
        for (int c = 0; c < LEVEL_COLUMNS; c++) {
            // The game's array lies row after row: column 5 of row 2 is entry 5 + 2 * 300 = 605.
            int game = levelmap[c + r * LEVEL_COLUMNS];
            // differ goes up only when the tiles differ, as && skips the right side otherwise. The
            // first ten cells are reported and the rest just counted, so a shifted map doesn't
            // flood the log.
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
    // The two slash cases differ in width. "/ the river" has 11 characters and fails on its
    // length, while a slash in a row of full width passes that check and is refused by the legend.
    // Columns in messages count from 0, unlike lines.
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
        // The map and the error are new for each case, so a good map must leave the error empty.
        // The parser's message has no path in it.
        EXPECT_EQ(kg_parse_levelmap(c.text, map, error), c.ok) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(LevelmapAgreement, MapincFailsOnABadMapWithTheReadersLine)
{
    // The process id in the name keeps test programs that run at the same time out of each other's
    // files.
    std::string base =
        (std::filesystem::temp_directory_path() / ("mapinc_test_" + std::to_string(getpid()))).string();
    std::string txt = base + ".txt", inc = base + ".inc";
    // The unnamed stream is closed at the end of this statement, so the whole map is on disk
    // before mapinc opens it.
    std::ofstream(txt, std::ios::binary) << kHeader + MapRows(20) + "\n" + MapRows(130);
    std::string command = std::string(ZEB_BINARY_DIR) + "/tools/mapinc " + txt + " " + inc;
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    int status = pclose(pipe);
    // pclose gives a wait status, not the exit code. A mapinc killed by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(output, "mapinc: " + txt + ": line 22: 0 characters, 300 expected\n");
    EXPECT_FALSE(std::filesystem::exists(inc));
    // Neither the result nor a partly written file may stay behind after a failure.
    EXPECT_FALSE(std::filesystem::exists(inc + ".tmp"));
    std::filesystem::remove(txt);
}

// The status is the exit code, or -1 when the program could not be started or did not exit
// normally.
struct ToolRun {
    int status;
    std::string output;
};

ToolRun RunTool(const std::string &command)
{
    ToolRun run = {-1, ""};
    // Standard error joins the same pipe, so the output is compared whole, whichever stream the
    // tool writes to.
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[256];
    // Reading to the end before pclose keeps a tool with much output from blocking on a full pipe.
    // Lines longer than the buffer arrive in pieces and are joined again.
    while (fgets(buffer, sizeof(buffer), pipe))
        run.output += buffer;
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The tile values of a levelmap.inc, in order, and its line count.
std::vector<int> IncTiles(const std::string &path, int *lines)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<int> tiles;
    std::string line, value;
    for (*lines = 0; std::getline(in, line); ++*lines) {
        std::istringstream row(line);
        // A comma at the end of a line adds no empty value, since getline then finds nothing left
        // to read. Text that is not a number makes stoi throw.
        while (std::getline(row, value, ','))
            tiles.push_back(std::stoi(value));
    }
    return tiles;
}

// Both consumers of the map text over one table: mapinc, which compiles the map for the game, and the
// generator. A good map gives the game the generator's tiles; a bad one stops both programs with the
// reader's line. The generator program runs over the bad maps only, as a good one draws the whole city.
TEST(LevelmapAgreement, BuildAndGeneratorAgreeOnEveryMap)
{
    std::string row = kRow, crlf = kRow.substr(0, KG_MAP_COLUMNS) + "\r\n";
    // Sixteen different legend characters, then dots up to the full width, so the comparison
    // covers more tiles than the plain one.
    std::string mixed = "=#~o.abT01234567" + std::string(KG_MAP_COLUMNS - 16, '.') + "\n";
    std::string crlfmap;
    for (int r = 0; r < KG_MAP_ROWS; r++)
        crlfmap += crlf;
    // The error is the bare reader's message; the loader puts the path before it, and each tool
    // its own name before that. Too few rows show only at the end of the text, so that message has
    // no line number.
    struct Case {
        const char *what;
        std::string text;
        std::string error; // empty: a good map
    } cases[] = {
        {"rows only", MapRows(150), ""},
        {"comments around and between rows",
         kHeader + "//\n" + MapRows(75) + "// a note\n" + mixed + MapRows(74) + "// the end\n", ""},
        {"CRLF line ends", "// a city\r\n" + crlfmap, ""},
        {"blank line between rows", kHeader + MapRows(20) + "\n" + MapRows(130),
         "line 22: 0 characters, 300 expected"},
        {"blank line after the last row", kHeader + MapRows(150) + "\n", "line 152: more than 150 map rows"},
        {"single slash note", kHeader + MapRows(20) + "/ the river\n" + MapRows(130),
         "line 22: 11 characters, 300 expected"},
        {"row starting with a slash", kHeader + "/" + row.substr(1) + MapRows(149),
         "line 2, column 0: '/' is not in the legend"},
        {"short row", kHeader + MapRows(10) + row.substr(1) + MapRows(139),
         "line 12: 299 characters, 300 expected"},
        {"too few rows", kHeader + MapRows(149), "149 map rows, 150 expected"},
        {"letter outside the legend", kHeader + MapRows(3) + "x" + row.substr(1) + MapRows(146),
         "line 5, column 0: 'x' is not in the legend"},
    };
    std::string base =
        (std::filesystem::temp_directory_path() / ("levelmap_table_" + std::to_string(getpid()))).string();
    std::string txt = base + ".txt", inc = base + ".inc", out = base + "_res";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(txt, std::ios::binary) << c.text;
        kg_levelmap map;
        std::string error;
        EXPECT_EQ(kg_load_levelmap(txt, map, error), c.error.empty());
        EXPECT_EQ(error, c.error.empty() ? "" : txt + ": " + c.error);
        ToolRun build = RunTool(std::string(ZEB_BINARY_DIR) + "/tools/mapinc " + txt + " " + inc);
        if (c.error.empty()) {
            EXPECT_EQ(build.status, 0) << build.output;
            int lines = 0;
            EXPECT_EQ(IncTiles(inc, &lines), map.tiles);
            EXPECT_EQ(lines, KG_MAP_ROWS);
            // Without this the file of a good map would still be there when a later bad map is
            // checked for leaving none.
            std::filesystem::remove(inc);
            continue;
        }
        EXPECT_EQ(build.status, 1);
        EXPECT_EQ(build.output, "mapinc: " + txt + ": " + c.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(inc));
        ToolRun generator = RunTool(std::string(ZEB_BINARY_DIR) + "/tools/kazgen " + out + " --map " + txt);
        EXPECT_EQ(generator.status, 1);
        EXPECT_EQ(generator.output, "kazgen: " + txt + ": " + c.error + "\n");
        // A refused map must stop the generator before it creates its output folder.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Only the map text is left to delete: good cases removed their result, and bad ones must not
    // have made any.
    std::filesystem::remove(txt);
}

} // namespace
