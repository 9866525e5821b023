// kazgen: writes every file the game loads into a directory.
//   kazgen DIR [--map FILE] [--small]
//   kazgen --icons DIR
// The city pictures are drawn from the map built into the program (the project's game/levelmap.txt at
// build time) or from FILE; --small leaves out the city pictures and the minimap. --icons writes the
// desktop icon into DIR's hicolor size folders instead.
#include "icon.h"
#include "kazgen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sched.h>

#include "levelmap_embed.inc"

// ---- constants ----

static const int kg_max_threads = 3; // each city step holds a 207 MB canvas

// ---- internal functions ----

// CPUs this process may run on (taskset and container limits included).
static int kg_cpus()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

static int kg_usage()
{
    std::printf("usage: kazgen DIR [--map FILE] [--small] | kazgen --icons DIR\n");
    return 2;
}

// ---- public functions ----

int main(int argc, char **argv)
{
    if (argc < 2)
        return kg_usage();
    if (!std::strcmp(argv[1], "--icons"))
        return argc == 3 && kg_write_icons(argv[2]) ? 0 : argc == 3 ? 1 : kg_usage();
    std::string dir = argv[1], map_path;
    bool small = false;
    for (int i = 2; i < argc; i++) {
        if (!std::strcmp(argv[i], "--small"))
            small = true;
        else if (!std::strcmp(argv[i], "--map") && i + 1 < argc)
            map_path = argv[++i];
        else
            return kg_usage();
    }
    kg_levelmap map;
    std::string error;
    bool have_map = false;
    if (!small) {
        if (!map_path.empty())
            have_map = kg_load_levelmap(map_path, map, error);
        else if (sizeof(kg_embedded_map) > 1)
            have_map = kg_parse_levelmap(kg_embedded_map, map, error);
        else
            error = "no city map was built in: city pictures left out";
        if (!have_map) {
            std::printf("kazgen: %s\n", error.c_str());
            if (!map_path.empty() || sizeof(kg_embedded_map) > 1)
                return 1;
        }
    }
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    if (made) {
        std::printf("kazgen: cannot create %s: %s\n", dir.c_str(), made.message().c_str());
        return 1;
    }
    int threads = std::max(1, std::min(kg_max_threads, kg_cpus()));
    return kg_generate(dir, have_map ? &map : nullptr, threads) ? 0 : 1;
}
