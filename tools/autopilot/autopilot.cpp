// autopilot: plays KAZ PI by itself on the null backends and writes the plays as recordings (replay.h).
// Nothing is placed by hand: the car is driven by key masks along routes found on the city map. Two plays
// make the whole game, joined by a save and a load:
//   autopilot-1.kazrec  title, START NEW GAME, the drive from the hospital to the first mission, SAVE GAME,
//                       the EXIT page, the end screen;
//   autopilot-2.kazrec  title, LOAD GAME of that save (the recording holds its 392 bytes), the drive to the
//                       second mission, the building shot down from the road, SAVE GAME, EXIT, the end
//                       screen.
//   autopilot-1-v1.kazrec  the first play in format version 1 (no focus losses, no checks), which the game
//                       still reads.
// Usage: autopilot DIR (writes both into DIR). Runs in a folder holding res/, like the game. Status 0 when
// both plays reached the end screen and were written; 1 otherwise, after one line.
#include <cstdio>
#include <cstring>
#include <string>

#include "autoplay.h"
#include "driver_null.h"
#include "gamepass.h"
#include "gamepaths.h"
#include "input.h"
#include "replaymode.h"
#include "savegame.h"

// ---- constants ----

static const uint32_t AUTOPILOT_MAXPASSES = 200000; // far beyond a play; a plan that stalls ends here

static const int autopilot_plan1[] = {AUTO_NEWGAME, AUTO_MISSION1, AUTO_SAVE, AUTO_EXIT, AUTO_END, AUTO_DONE};
static const int autopilot_plan2[] = {AUTO_LOADGAME, AUTO_MISSION2, AUTO_SHOOT, AUTO_SAVE,
                                      AUTO_EXIT,     AUTO_END,      AUTO_DONE};

// ---- module state ----

static int autopilot_mask;                           // what the next ZEB_GetKeys hands out
static unsigned char autopilot_saved[SAVEGAME_SIZE]; // the last save of the play
static int autopilot_hassave;
static const unsigned char *autopilot_loadbytes; // what LOAD GAME reads; null for none

// ---- internal functions ----

static int autopilot_nextmask() { return autopilot_mask; }

static int autopilot_save(const unsigned char *record)
{
    memcpy(autopilot_saved, record, SAVEGAME_SIZE);
    autopilot_hassave = 1;
    return 1;
}

static int autopilot_load(unsigned char *record)
{
    if (!autopilot_loadbytes)
        return 0;
    memcpy(record, autopilot_loadbytes, SAVEGAME_SIZE);
    return 1;
}

// One play of plan into r, from the title screen to the game's end. 1 when the plan went through.
static int autopilot_play(const int *plan, s_replay *r)
{
    s_autoplay a;
    AutoStart(&a, plan);
    ResetGameState();
    autopilot_hassave = 0;
    ReplayRecordStart(r);
    uint32_t passes = 0;
    int going = 1;
    while (going && passes < AUTOPILOT_MAXPASSES) {
        autopilot_mask = AutoMask(&a, GameScreen());
        if (autopilot_mask < 0)
            break;
        going = GamePass();
        passes++;
    }
    ReplayRecordEnd();
    int through = GameScreen() == SCREEN_DONE && a.steps[a.step] == AUTO_END;
    if (!through)
        fprintf(stderr, "autopilot: the play stopped at step %d after %u passes\n", a.step, passes);
    return through;
}

static int autopilot_write(const std::string &path, const s_replay *r)
{
    char why[REPLAY_WHYSIZE];
    if (ReplayWriteFile(path.c_str(), r, why))
        return 1;
    fprintf(stderr, "autopilot: %s\n", why);
    return 0;
}

// r as a file of format version 1, whose build id names no logic version.
static int autopilot_writeversion1(const std::string &path, const s_replay *r)
{
    s_replay old = *r;
    old.version = 1;
    snprintf(old.buildid, sizeof old.buildid, "autopilot, format version 1");
    old.focuslost.clear();
    old.checks.clear();
    return autopilot_write(path, &old);
}

// ---- public functions ----

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: autopilot DIR\n");
        return 1;
    }
    char why[REPLAY_WHYSIZE];
    uint64_t contentid = 0;
    if (!gamepaths_init() || !ReplayContentId(gamepaths_resroot(), &contentid, why)) {
        fprintf(stderr, "autopilot: no resources here\n");
        return 1;
    }
    std::string dir = argv[1];
    driver_null_setmillistep(15);
    s_gamestartup startup = GAMESTARTUP_DEFAULTS;
    gamepaths_startup(&startup);
    GameStartup(&startup);
    ZEB_SetKeyMaskSource(autopilot_nextmask);
    SaveRedirect(autopilot_save, autopilot_load);

    s_replay first;
    ReplayInit(&first, contentid);
    if (!autopilot_play(autopilot_plan1, &first) || !autopilot_hassave ||
        !autopilot_write(dir + "/autopilot-1.kazrec", &first) ||
        !autopilot_writeversion1(dir + "/autopilot-1-v1.kazrec", &first))
        return 1;

    s_replay second;
    ReplayInit(&second, contentid);
    second.hasload = 1;
    memcpy(second.load, autopilot_saved, SAVEGAME_SIZE);
    autopilot_loadbytes = second.load;
    if (!autopilot_play(autopilot_plan2, &second) || !autopilot_write(dir + "/autopilot-2.kazrec", &second))
        return 1;
    printf("autopilot: %u + %u passes written to %s\n", first.passes, second.passes, dir.c_str());
    return 0;
}
