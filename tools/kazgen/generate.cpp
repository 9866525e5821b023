// generate: runs every generation step and writes the files, several steps at once on worker threads.
// The city pictures are the large steps (one 207 MB canvas each), so they start first.
#include "kazgen.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

// ---- types ----

struct kg_job {
    std::string name;
    // Runs on the worker that claims the job, so a picture is held in memory only while its step
    // is under way.
    std::function<std::vector<uint8_t>()> make;
};

// ---- internal functions ----

static std::vector<kg_job> kg_jobs(const kg_levelmap *map)
{
    std::vector<kg_job> jobs;
    if (map) {
        static const char *const names[4] = {"background1_hd.tga", "background2_hd.tga", "background1.tga",
                                             "background2.tga"};
        // k % 2 picks the half and k < 2 the hd version, in step with names: k = 2 gives the left
        // half without hd, background1.tga.
        for (int k = 0; k < 4; k++)
            jobs.push_back(
                {names[k], [map, k] { return kg_encode_tga(kg_render_city(*map, k % 2, k < 2)); }});
        jobs.push_back({"minimap.tga", [map] { return kg_encode_tga(kg_render_minimap(*map)); }});
    }
    jobs.push_back({"kaztheme.wav", [] { return kg_encode_wav(kg_compose_theme(), KG_MUSIC_RATE, 2); }});
    for (const kg_sound &s : kg_effect_sounds())
        jobs.push_back({s.name, [s] { return kg_encode_wav(s.make(), KG_MUSIC_RATE, 1); }});
    // The list is a temporary that dies after this loop, so each job captures its own copy of the
    // asset.
    for (const kg_asset &a : kg_small_assets())
        jobs.push_back({a.name, [a] { return kg_encode_tga(a.make()); }});
    return jobs;
}

// ---- public functions ----

std::vector<kg_asset> kg_small_assets()
{
    std::vector<kg_asset> all = kg_sprite_assets();
    const std::vector<kg_asset> &screens = kg_screen_assets();
    all.insert(all.end(), screens.begin(), screens.end());
    return all;
}

bool kg_generate(const std::string &dir, const kg_levelmap *map, int threads)
{
    std::vector<kg_job> jobs = kg_jobs(map);
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::mutex print;
    auto worker = [&] {
        // The atomic increment hands each index to exactly one worker, in list order; a worker
        // stops once its index reaches jobs.size().
        for (size_t i = next++; i < jobs.size(); i = next++) {
            std::string path = dir + "/" + jobs[i].name;
            std::error_code made;
            // The error code is not checked here: a folder that could not be made shows up as a
            // failed write below.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
            if (!kg_write_file(path, jobs[i].make())) {
                std::lock_guard<std::mutex> lock(print);
                std::printf("kazgen: cannot write %s\n", path.c_str());
                ok = false;
            }
        }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too: threads = 3 starts two more, and 1 or
    // less runs everything here.
    for (int t = 1; t < threads; t++)
        pool.emplace_back(worker);
    worker();
    // The workers use this function's locals by reference, so all must end before it returns.
    for (std::thread &t : pool)
        t.join();
    return ok;
}
