// replaymode: the --record and --replay modes, the playback and recording sessions over the key-mask hooks
// of the input layer (input.h) and the save redirect (savegame.h), and the story-event watch. Game thread;
// the recording's mask list is locked because ReplayStop may run on the shell's thread.
#include "replaymode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "c_player.h"
#include "citymap.h"
#include "coredebug.h"
#include "driver.h"
#include "filesys.h"
#include "gamepass.h"
#include "gamepaths.h"
#include "input.h"
#include "menurow.h"
#include "pausemenu.h"
#include "savegame.h"
#include "storyline.h"

// ---- constants ----

enum { REPLAY_MODE_NONE, REPLAY_MODE_RECORD, REPLAY_MODE_PLAY };

static const char REPLAY_SAVENAME[] = "savedata.dat";
static const int REPLAY_STOPKEY = 'Q'; // a key no mask holds: it stops a playback in the window
static const uint32_t REPLAY_PROGRESSPASSES = 1000000; // passes of ReplayRun between two progress calls

// ---- module state ----

static int replay_mode = REPLAY_MODE_NONE;
static std::string replay_path;
static s_replay replay_file; // the recording kazpi plays or records

// Playback.
static const s_replay *replay_playing = nullptr;
static size_t replay_run = 0;
static uint32_t replay_used = 0;
static uint32_t replay_handed = 0; // masks handed out
static int replay_saysnowhere = 0; // 1: the first save says it goes nowhere
static int replay_watchstop = 0;   // 1: the stop key is looked at on every pass
static int replay_stopped_by_key = 0;
static int replay_saved = 0;
static uint32_t replay_savepass = 0;
static unsigned char replay_saverecord[REPLAY_LOADSIZE];
static int replay_saves = 0;
static int replay_loads = 0;

// Recording.
static std::mutex replay_lock;
static s_replay *replay_recording = nullptr;
static int replay_stopped = 0;
static int replay_full = 0; // 1 once the recording holds REPLAY_PASSMAX passes (said once)

// Progress of ReplayRun.
static void (*replay_progress)(uint32_t done, uint32_t passes) = nullptr;

// ---- internal functions ----

static int replay_nextmask()
{
    if (replay_watchstop && ZEB_KeyDown(REPLAY_STOPKEY))
        replay_stopped_by_key = 1;
    int mask = ReplayMaskAt(replay_playing, &replay_run, &replay_used);
    if (mask < 0)
        return 0;
    replay_handed++;
    return mask;
}

static int replay_save(const unsigned char *record)
{
    if (replay_saysnowhere) {
        _dbg_beginline(); // after the loader lines, which end none of theirs
        _dbg_printf("A recording is playing: saves go nowhere\n");
        replay_saysnowhere = 0;
    }
    memcpy(replay_saverecord, record, REPLAY_LOADSIZE);
    replay_saved = 1;
    replay_savepass = replay_handed;
    replay_saves++;
    return 1;
}

static int replay_load(unsigned char *record)
{
    if (!replay_playing->hasload)
        return 0;
    replay_loads++;
    memcpy(record, replay_playing->load, REPLAY_LOADSIZE);
    return 1;
}

static void replay_tap(int mask)
{
    std::lock_guard<std::mutex> hold(replay_lock);
    if (!replay_recording)
        return;
    // A focus loss in play pauses the game as ESC does; the recording keeps it as that ESC.
    if (ZEB_LostFocus() && GameScreen() == SCREEN_PLAY)
        mask |= ZEB_KEY_ESC;
    if (!ReplayAppend(replay_recording, mask) && !replay_full) {
        replay_full = 1;
        _dbg_beginline();
        _dbg_printf("%s: the recording holds a play of 24 hours, the passes after it are not recorded\n",
                    replay_path.c_str());
    }
    if (GameScreen() == SCREEN_PLAY)
        replay_recording->pictures = bgsettings;
}

// The option's file: "--name FILE" (the next argument) or "--name=FILE"; null when arg is another.
static const char *replay_optionvalue(const char *arg, const char *name, int *i, int argc, char **argv)
{
    size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0)
        return nullptr;
    if (arg[n] == '=')
        return arg + n + 1;
    if (arg[n] != 0)
        return nullptr;
    if (*i + 1 >= argc)
        return "";
    return argv[++*i];
}

// LOAD GAME of a recorded play (the title menu, once a play): the saved game it took goes into the
// recording, or none when it took none.
static void replay_takeload(const unsigned char *record)
{
    std::lock_guard<std::mutex> hold(replay_lock);
    if (!replay_recording)
        return;
    replay_recording->hasload = record != nullptr;
    if (record)
        memcpy(replay_recording->load, record, REPLAY_LOADSIZE);
}

static int replay_preparerecord(uint64_t contentid)
{
    char why[REPLAY_WHYSIZE];
    if (!ReplayCheckOutput(replay_path.c_str(), why)) {
        printf("kazpi: %s\n", why);
        return 0;
    }
    ReplayInit(&replay_file, contentid);
    SaveLoadTap(replay_takeload);
    ReplayRecordStart(&replay_file);
    driver_setquithook(ReplayStop);
    return 1;
}

static int replay_prepareplay(uint64_t contentid)
{
    char why[REPLAY_WHYSIZE];
    if (!ReplayReadFile(replay_path.c_str(), &replay_file, why)) {
        printf("kazpi: %s\n", why);
        return 0;
    }
    if (!ReplayCheckIds(&replay_file, contentid, why)) {
        printf("kazpi: %s: %s\n", replay_path.c_str(), why);
        return 0;
    }
    ReplayPlayStart(&replay_file);
    replay_saysnowhere = 1;
    replay_watchstop = 1;
    return 1;
}

static void replay_fillend(s_replayend *end, uint32_t passes)
{
    end->passes = passes;
    end->playtime = player.playtime;
    end->screen = GameScreen();
    end->saved = ReplayLastSave(end->record, &end->savepass);
    if (!end->saved) {
        end->savepass = 0;
        SaveSettingsToMemory(end->record);
    }
    end->hash = ReplayHash(end->record, REPLAY_LOADSIZE);
}

// ---- public functions ----

int ReplayOptions(int *argc, char **argv)
{
    int kept = 1;
    for (int i = 1; i < *argc; i++) {
        const char *arg = argv[i];
        const char *record = replay_optionvalue(arg, "--record", &i, *argc, argv);
        const char *play = record ? nullptr : replay_optionvalue(arg, "--replay", &i, *argc, argv);
        if (!record && !play) {
            argv[kept++] = argv[i];
            continue;
        }
        const char *name = record ? "--record" : "--replay";
        const char *file = record ? record : play;
        if (!file[0]) {
            printf("kazpi: %s needs a FILE\n", name);
            return 0;
        }
        if (replay_mode != REPLAY_MODE_NONE) {
            printf("kazpi: --record and --replay are given together or twice; one of them, once\n");
            return 0;
        }
        replay_mode = record ? REPLAY_MODE_RECORD : REPLAY_MODE_PLAY;
        replay_path = file;
    }
    *argc = kept;
    argv[kept] = nullptr;
    return 1;
}

int ReplayPrepare()
{
    if (replay_mode == REPLAY_MODE_NONE)
        return 1;
    char why[REPLAY_WHYSIZE];
    uint64_t contentid = 0;
    if (!ReplayContentId(gamepaths_resroot(), &contentid, why)) {
        printf("kazpi: %s\n", why);
        return 0;
    }
    if (replay_mode == REPLAY_MODE_RECORD)
        return replay_preparerecord(contentid);
    return replay_prepareplay(contentid);
}

int ReplayCheckOutput(const char *path, char *why)
{
    int error = 0;
    int kind = filesys_kind(path, 0, &error);
    const char *reason = kind == FILESYS_FOLDER                    ? "it is a folder"
                         : kind == FILESYS_LINK                    ? "it is a link"
                         : kind == FILESYS_OTHER                   ? "it is not a regular file"
                         : kind == FILESYS_NONE && error != ENOENT ? filesys_reason(error)
                                                                   : nullptr;
    const char *save = gamepaths_savefile(REPLAY_SAVENAME, 0);
    if (!reason && save && filesys_samename(path, save))
        reason = "it is the game's saved game";
    if (!reason) {
        size_t slash = std::string(path).rfind('/');
        std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : std::string(path, slash);
        error = filesys_canwrite(dir.c_str());
        reason = error ? filesys_reason(error) : nullptr;
    }
    if (!reason)
        return 1;
    snprintf(why, REPLAY_WHYSIZE, "%.90s: cannot be written (%.80s)", path, reason);
    return 0;
}

void ReplaySetProgress(void (*fn)(uint32_t done, uint32_t passes)) { replay_progress = fn; }

int ReplayGoesOn()
{
    return replay_mode != REPLAY_MODE_PLAY || (ReplayPlayLeft() > 0 && !replay_stopped_by_key);
}

void ReplayStop()
{
    std::lock_guard<std::mutex> hold(replay_lock);
    if (replay_mode != REPLAY_MODE_RECORD || replay_stopped)
        return;
    replay_stopped = 1;
    replay_recording = nullptr;
    char why[REPLAY_WHYSIZE];
    _dbg_beginline();
    if (ReplayWriteFile(replay_path.c_str(), &replay_file, why))
        _dbg_printf("%s: %u passes recorded\n", replay_path.c_str(), replay_file.passes);
    else
        _dbg_printf("%s\n", why);
}

void ReplayPlayStart(const s_replay *r)
{
    replay_playing = r;
    replay_run = 0;
    replay_used = 0;
    replay_handed = 0;
    replay_saved = 0;
    replay_savepass = 0;
    replay_saves = 0;
    replay_loads = 0;
    ZEB_SetKeyMaskSource(replay_nextmask);
    SaveRedirect(replay_save, replay_load);
}

void ReplayPlayEnd()
{
    ZEB_SetKeyMaskSource(nullptr);
    SaveRedirect(nullptr, nullptr);
    replay_playing = nullptr;
}

uint32_t ReplayPlayLeft() { return replay_playing ? replay_playing->passes - replay_handed : 0; }

int ReplayLastSave(unsigned char record[REPLAY_LOADSIZE], uint32_t *pass)
{
    if (!replay_saved)
        return 0;
    memcpy(record, replay_saverecord, REPLAY_LOADSIZE);
    *pass = replay_savepass;
    return 1;
}

void ReplayRecordStart(s_replay *r)
{
    std::lock_guard<std::mutex> hold(replay_lock);
    replay_recording = r;
    ZEB_SetKeyMaskTap(replay_tap);
}

void ReplayRecordEnd()
{
    std::lock_guard<std::mutex> hold(replay_lock);
    replay_recording = nullptr;
    ZEB_SetKeyMaskTap(nullptr);
}

void ReplayRun(const s_replay *r, replay_eventfn fn, void *ctx, s_replayend *end)
{
    ResetGameState();
    ReplayPlayStart(r);
    s_replaywatch watch;
    ReplayWatchStart(&watch);
    uint32_t passes = 0;
    int goes = 1;
    while (goes && ReplayPlayLeft() > 0) {
        goes = GamePass();
        passes++;
        if (replay_progress && passes % REPLAY_PROGRESSPASSES == 0)
            replay_progress(passes, r->passes);
        const char *events[16];
        int n = ReplayWatchPass(&watch, events, 16);
        for (int i = 0; fn && i < n; i++)
            fn(passes, events[i], ctx);
    }
    replay_fillend(end, passes);
    ReplayPlayEnd();
}

void ReplayWatchStart(s_replaywatch *w)
{
    w->screen = GameScreen();
    w->mission = currentmission;
    w->bhit = Bhit;
    w->exitpage = 0;
    w->saves = replay_saves;
    w->loads = replay_loads;
}

int ReplayWatchPass(s_replaywatch *w, const char **events, int max)
{
    const char *found[16];
    int n = 0;
    int screen = GameScreen();
    if (screen == SCREEN_PLAY && w->screen == SCREEN_MENU)
        found[n++] = replay_loads > w->loads ? "saved game loaded" : "new game";
    if (currentmission > w->mission)
        found[n++] = currentmission == 1 ? "mission 1 reached" : "mission 2 reached";
    if (w->bhit > 50 && Bhit <= 50)
        found[n++] = "building at 50";
    if (w->bhit > 0 && Bhit <= 0)
        found[n++] = "building at 0";
    if (screen == SCREEN_WRECK && w->screen != SCREEN_WRECK)
        found[n++] = "wreck screen";
    if (screen == SCREEN_WATER && w->screen != SCREEN_WATER)
        found[n++] = "water screen";
    if (replay_saves > w->saves)
        found[n++] = "game saved";
    int exitpage = screen == SCREEN_PAUSE && pauzestate == 4 && pauzeselect == 5;
    if (exitpage && !w->exitpage)
        found[n++] = "exit page";
    if (screen == SCREEN_END && w->screen != SCREEN_END)
        found[n++] = "end screen";
    if (screen == SCREEN_DONE && w->screen != SCREEN_DONE)
        found[n++] = "game left";
    w->screen = screen;
    w->mission = currentmission;
    w->bhit = Bhit;
    w->exitpage = exitpage;
    w->saves = replay_saves;
    w->loads = replay_loads;
    int count = n < max ? n : max;
    for (int i = 0; i < count; i++)
        events[i] = found[i];
    return count;
}
