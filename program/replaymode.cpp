// replaymode: the --record and --replay modes, the playback and recording sessions over the key-mask hooks
// of the input layer (input.h) and the save redirect (savegame.h), the checks of the play state at the end
// of each pass, and the story-event watch. Game thread; the recording is locked because ReplayStop may run
// on the shell's thread.
#include "replaymode.h"

#include <cerrno>
#include <cinttypes>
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
#include "hud.h"
#include "input.h"
#include "menurow.h"
#include "pausemenu.h"
#include "savegame.h"
#include "statesum.h"
#include "storyline.h"

// ---- constants ----

enum { REPLAY_MODE_NONE, REPLAY_MODE_RECORD, REPLAY_MODE_PLAY };

static const char REPLAY_SAVENAME[] = "savedata.dat";
static const int REPLAY_STOPKEY = 'Q'; // a key no mask holds: it stops a playback in the window
static const uint32_t REPLAY_PROGRESSPASSES = 1000000; // passes of ReplayRun between two progress calls

// ---- module state ----

static int replay_mode = REPLAY_MODE_NONE;
static std::string replay_path;
// ReplayPassEnd compares replay_playing with this object's address to tell kazpi's own playback
// from one started by ReplayRun.
static s_replay replay_file; // the recording kazpi plays or records

// Playback.
static const s_replay *replay_playing = nullptr;
// With replay_used, the cursor ReplayMaskAt moves through the runs; the two are reset together.
static size_t replay_run = 0;
static uint32_t replay_used = 0;
// Also the 1-based number of the pass being played, since a pass takes one mask; the checks, the
// focus losses and the save's pass are all matched against it.
static uint32_t replay_handed = 0;  // masks handed out
static size_t replay_focusnext = 0; // the next focus loss of the playback
static uint32_t replay_checked = 0; // the last pass whose end was checked
static uint32_t replay_drift = 0;   // the first pass whose check differs, 0 while none has
static int replay_saysnowhere = 0;  // 1: the first save says it goes nowhere
static int replay_watchstop = 0;    // 1: the stop key is looked at on every pass
static int replay_stopped_by_key = 0;
static int replay_saved = 0;
static uint32_t replay_savepass = 0;
static unsigned char replay_saverecord[REPLAY_LOADSIZE];
// This and replay_loads only grow during a playback. The story watch sees a save or a load by
// comparing them with its copy from the pass before.
static int replay_saves = 0;
static int replay_loads = 0;

static s_replaywatch replay_watching; // kazpi's playback: its story events
static uint32_t replay_watchedpass = 0;

// Recording.
static std::mutex replay_lock;
// Null when nothing is being recorded. It is read and changed under replay_lock, and clearing it
// is how ReplayStop keeps the game thread from adding more.
static s_replay *replay_recording = nullptr;
static int replay_stopped = 0;
// Changed together with replay_donesum under the lock, so a stop in the middle of a pass finds a
// pass count and a sum that belong to each other.
static uint32_t replay_donepasses = 0; // passes of the recording whose end has been reached
static uint32_t replay_donesum = 0;    // the state sum after the last of them
static int replay_recordpasses = 0;    // 1 from ReplayRecordStart to ReplayRecordEnd (game thread)
static int replay_full = 0;            // 1 once the recording holds REPLAY_PASSMAX passes (said once)

// Progress of ReplayRun.
static void (*replay_progress)(uint32_t done, uint32_t passes) = nullptr;

// ---- internal functions ----

static int replay_nextmask()
{
    // The key only sets a flag; this pass still gets its mask, and ReplayGoesOn reports the stop
    // when it is next asked.
    if (replay_watchstop && ZEB_KeyDown(REPLAY_STOPKEY))
        replay_stopped_by_key = 1;
    int mask = ReplayMaskAt(replay_playing, &replay_run, &replay_used);
    // Past the end the game sees no keys held, and replay_handed stays put, so ReplayPlayLeft
    // stays at 0 instead of wrapping below it.
    if (mask < 0)
        return 0;
    replay_handed++;
    const std::vector<uint32_t> &lost = replay_playing->focuslost;
    // replay_handed has already been raised, so it matches the 1-based pass in the list: a loss
    // kept for pass 3 is added to the third mask handed out. The list is rising, so looking at one
    // entry is enough.
    if (replay_focusnext < lost.size() && lost[replay_focusnext] == replay_handed) {
        replay_focusnext++;
        mask |= ZEB_MASK_LOSTFOCUS;
    }
    return mask;
}

// Takes the game's saves during a playback. Only the latest record is kept, in memory, with the
// pass it was made in, for ReplayLastSave.
static int replay_save(const unsigned char *record)
{
    if (replay_saysnowhere) {
        _dbg_beginline(); // after the loader lines, which end none of theirs
        _dbg_printf("A recording is playing: saves go nowhere\n");
        replay_saysnowhere = 0;
    }
    // The record must hold REPLAY_LOADSIZE bytes. It is copied here, so the caller's buffer may be
    // used again.
    memcpy(replay_saverecord, record, REPLAY_LOADSIZE);
    replay_saved = 1;
    replay_savepass = replay_handed;
    replay_saves++;
    return 1;
}

// Gives LOAD GAME the saved game held in the recording, not the one on this machine, whose
// contents would lead the play elsewhere. 0 when the recording holds none.
static int replay_load(unsigned char *record)
{
    if (!replay_playing->hasload)
        return 0;
    replay_loads++;
    memcpy(record, replay_playing->load, REPLAY_LOADSIZE);
    return 1;
}

// Receives each key mask while recording. The pass is appended first because ReplayFocusLost marks
// the last pass in the recording; when the recording is full nothing is marked, or the loss would
// land on an older pass.
static void replay_tap(int mask)
{
    std::lock_guard<std::mutex> hold(replay_lock);
    if (!replay_recording)
        return;
    if (!ReplayAppend(replay_recording, mask)) {
        if (!replay_full) {
            replay_full = 1;
            _dbg_beginline();
            _dbg_printf("%s: the recording holds a play of 24 hours, the passes after it are not recorded\n",
                        replay_path.c_str());
        }
    } else if (ZEB_LostFocus()) {
        ReplayFocusLost(replay_recording);
    }
    // Written again at each key read on the play screen, so the recording ends up with the setting
    // seen at the latest of them.
    if (GameScreen() == SCREEN_PLAY)
        replay_recording->pictures = bgsettings;
}

// The end of a recorded pass: its state sum, kept as a check every REPLAY_CHECKEVERY passes.
static void replay_recordpassend()
{
    // Tested first so that passes outside a recording do not pay for a state sum.
    if (!replay_recordpasses)
        return;
    // Made before the lock is taken, so a stop on another thread does not wait for it. That stop
    // may come in between, which is why replay_recording is tested again under the lock.
    uint32_t sum = GameStateSum();
    std::lock_guard<std::mutex> hold(replay_lock);
    if (!replay_recording)
        return;
    replay_donepasses = replay_recording->passes;
    replay_donesum = sum;
    ReplayPassChecked(replay_recording, sum);
}

// The end of a played pass: its state against the recording's check for it.
static void replay_playpassend()
{
    uint32_t expected = 0;
    // Once a drift is found the rest is not compared, so replay_drift keeps the first pass that
    // differs. The test against replay_checked leaves out a pass end that took no new mask, whose
    // state is a later one than the check describes.
    if (replay_drift || replay_handed == replay_checked ||
        !ReplayCheckAt(replay_playing, replay_handed, &expected))
        return;
    replay_checked = replay_handed;
    if (GameStateSum() != expected)
        replay_drift = replay_handed;
}

// kazpi's playback: the story events of the pass just made, each on a line of its own.
static void replay_printevents()
{
    const char *events[16];
    int n = ReplayWatchPass(&replay_watching, events, 16);
    replay_watchedpass++;
    for (int i = 0; i < n; i++) {
        _dbg_beginline();
        _dbg_printf("pass %u: %s\n", replay_watchedpass, events[i]);
    }
}

// The option's file: "--name FILE" (the next argument) or "--name=FILE"; null when arg is another.
static const char *replay_optionvalue(const char *arg, const char *name, int *i, int argc, char **argv)
{
    // The character after the name decides: '=' has the value behind it, the end of the text takes
    // the next argument, and anything else, as in --recording, is another option. A missing file
    // comes back as an empty string, which ReplayOptions refuses. Raising *i makes the caller's
    // loop pass over the file name too.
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
    // Set either way, so a later LOAD GAME that took nothing also clears an earlier mark.
    replay_recording->hasload = record != nullptr;
    if (record)
        memcpy(replay_recording->load, record, REPLAY_LOADSIZE);
}

// The output path is tried before the play starts, so a path that cannot be written is reported
// now and not after hours of play. ReplayInit must come before ReplayRecordStart, which takes its
// first pass count from the recording.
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

// Every refusal comes before ReplayPlayStart, so a recording that cannot be played leaves the
// input and save hooks alone.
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
    if (ReplayUncheckedNote(&replay_file, why))
        printf("kazpi: %s: %s\n", replay_path.c_str(), why);
    printf("kazpi: playing %s: %s\n", replay_path.c_str(), ReplayDescribe(&replay_file).c_str());
    fflush(stdout);
    ReplayPlayStart(&replay_file);
    // After ReplayPlayStart, which sets the save and load counters to 0: the watch copies them,
    // and older, higher values would hide the first save.
    ReplayWatchStart(&replay_watching);
    replay_watchedpass = 0;
    replay_saysnowhere = 1;
    replay_watchstop = 1;
    return 1;
}

static void replay_fillend(s_replayend *end, uint32_t passes)
{
    end->passes = passes;
    end->drift = replay_drift;
    end->playtime = player.playtime;
    end->screen = GameScreen();
    // The record is the last save the play made, or else the present state put in the same form,
    // so the hash exists for a play that never saved. end->saved tells which it is.
    end->saved = ReplayLastSave(end->record, &end->savepass);
    if (!end->saved) {
        end->savepass = 0;
        SaveSettingsToMemory(end->record);
    }
    end->hash = ReplayHash(end->record, REPLAY_LOADSIZE);
}

// The end of kazpi's playback: the drift's line, also in the window's title, or the end's lines.
static void replay_stopplay()
{
    char line[REPLAY_WHYSIZE];
    // The game was left while masks remained, so it did not follow the recording: left after 300
    // of 500 passes, the drift is named at pass 300. Recordings without checks are not judged this
    // way.
    if (!replay_drift && !replay_file.checks.empty() && GameScreen() == SCREEN_DONE && ReplayPlayLeft() > 0)
        replay_drift = replay_handed;
    _dbg_beginline();
    // After a drift the end's figures would describe another play than the recorded one, so its
    // line takes their place.
    if (ReplayDriftLine(line)) {
        _dbg_printf("kazpi: %s: %s\n", replay_path.c_str(), line);
        ZEB_SetTitle(line);
        return;
    }
    s_replayend end;
    replay_fillend(&end, replay_handed);
    std::string lines = ReplayEndLines(&end);
    _dbg_printf("%s", lines.c_str());
}

// ---- public functions ----

int ReplayOptions(int *argc, char **argv)
{
    // Arguments that are not ours are moved down in place, keeping their order: kazpi --replay
    // a.rec -x becomes kazpi -x with *argc 2. kept never passes i, so no argument is overwritten
    // before it is read.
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
        // The mode is still unset at the first option, so this one test catches both a repeat and
        // a mix of the two.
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

// Runs after ReplayOptions, which sets the mode and the path. Without a mode it returns at once
// and the resources are not hashed.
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
    // A file that does not exist yet is fine (FILESYS_NONE with ENOENT), and so is a regular file,
    // which the recording will replace. Any other error is passed on as the reason.
    const char *reason = kind == FILESYS_FOLDER                    ? "it is a folder"
                         : kind == FILESYS_LINK                    ? "it is a link"
                         : kind == FILESYS_OTHER                   ? "it is not a regular file"
                         : kind == FILESYS_NONE && error != ENOENT ? filesys_reason(error)
                                                                   : nullptr;
    const char *save = gamepaths_savefile(REPLAY_SAVENAME, 0);
    // Recording over the saved game would destroy it, so its path is refused even when it is
    // spelled another way that filesys_samename sees through.
    if (!reason && save && filesys_samename(path, save))
        reason = "it is the game's saved game";
    if (!reason) {
        size_t slash = std::string(path).rfind('/');
        // The folder the file goes into: a.rec gives ".", /a.rec gives "/" and out/a.rec gives
        // "out". path is a char pointer, so the second argument is a count of characters to take;
        // with a std::string it would be the position to start from.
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

// 1 whenever no recording is being played, so a main loop can ask it in every mode.
int ReplayGoesOn()
{
    return replay_mode != REPLAY_MODE_PLAY ||
           (ReplayPlayLeft() > 0 && !replay_stopped_by_key && !replay_drift);
}

void ReplayStop()
{
    // A playback is ended without the lock, which guards only the recording. replay_stopped makes
    // a second call do nothing in either mode.
    if (replay_mode == REPLAY_MODE_PLAY && !replay_stopped) {
        replay_stopped = 1;
        replay_stopplay();
        fflush(stdout);
        return;
    }
    std::lock_guard<std::mutex> hold(replay_lock);
    if (replay_mode != REPLAY_MODE_RECORD || replay_stopped)
        return;
    replay_stopped = 1;
    // Cleared first, under the lock, so the tap and the pass end add nothing once the file is
    // being finished.
    replay_recording = nullptr;
    // Cuts the recording back to the last completed pass: stopped after the key read of pass 501
    // but before that pass ended, it keeps 500, whose state sum is known.
    ReplayFinish(&replay_file, replay_donepasses, replay_donesum);
    char why[REPLAY_WHYSIZE];
    _dbg_beginline();
    if (ReplayWriteFile(replay_path.c_str(), &replay_file, why))
        _dbg_printf("%s: %u passes recorded\n", replay_path.c_str(), replay_file.passes);
    else
        _dbg_printf("%s\n", why);
}

// Keeps the pointer and no copy: r must stay alive and unchanged until ReplayPlayEnd, since the
// cursor counts positions in its runs. The state is reset before the hooks are set, as they use
// it.
void ReplayPlayStart(const s_replay *r)
{
    GameOnPassEnd(ReplayPassEnd);
    replay_playing = r;
    replay_run = 0;
    replay_used = 0;
    replay_handed = 0;
    replay_focusnext = 0;
    replay_checked = 0;
    replay_drift = 0;
    replay_saved = 0;
    replay_savepass = 0;
    replay_saves = 0;
    replay_loads = 0;
    ZEB_SetKeyMaskSource(replay_nextmask);
    SaveRedirect(replay_save, replay_load);
}

void ReplayPlayEnd()
{
    // The hooks come out before replay_playing is cleared, because replay_nextmask and replay_load
    // follow that pointer without a test. The drift and the last save are kept, so they can still
    // be asked for afterwards.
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
    // The state before the first pass, with r's pass count, is the starting point for a stop that
    // comes before any pass has ended.
    uint32_t sum = GameStateSum();
    std::lock_guard<std::mutex> hold(replay_lock);
    replay_recording = r;
    replay_recordpasses = 1;
    replay_donepasses = r->passes;
    replay_donesum = sum;
    ZEB_SetKeyMaskTap(replay_tap);
    GameOnPassEnd(ReplayPassEnd);
}

void ReplayRecordEnd()
{
    std::lock_guard<std::mutex> hold(replay_lock);
    // Skipped when ReplayStop has already finished the recording and cleared the pointer.
    if (replay_recording)
        ReplayFinish(replay_recording, replay_donepasses, replay_donesum);
    replay_recording = nullptr;
    replay_recordpasses = 0;
    ZEB_SetKeyMaskTap(nullptr);
}

// One hook serves both sessions, which may run together, as when a playback is recorded again.
// With neither running it does nothing.
void ReplayPassEnd()
{
    if (replay_playing) {
        replay_playpassend();
        if (replay_mode == REPLAY_MODE_PLAY && replay_playing == &replay_file)
            replay_printevents();
    }
    replay_recordpassend();
}

std::string ReplayEndLines(const s_replayend *end)
{
    char time[64], text[400];
    PlayTimeText(end->playtime, time, sizeof time);
    int n = snprintf(text, sizeof text, "end: %u passes, play time %d frames (%s), save %016" PRIx64 "%s\n",
                     end->passes, end->playtime, time, end->hash,
                     end->saved ? "" : " (the state at the end: the play made no save)");
    // n - 1 is the place of the line end, which is overwritten so that the save's pass joins the
    // same line. It is done only if the first text fitted whole.
    if (end->saved && n > 0 && (size_t)n < sizeof text)
        snprintf(text + n - 1, sizeof text - (n - 1), " (the save at pass %u)\n", end->savepass);
    std::string lines = text;
    // The same result in a compact form for comparing two runs: 1709 passes, 1200 frames and a
    // hash of 255 give 1709:1200:00000000000000ff.
    snprintf(text, sizeof text, "end id: %u:%d:%016" PRIx64 "\n", end->passes, end->playtime, end->hash);
    return lines + text;
}

int ReplayDriftLine(char line[REPLAY_WHYSIZE])
{
    if (!replay_drift)
        return 0;
    snprintf(line, REPLAY_WHYSIZE,
             "the recording drifts from this game at pass %s: made by a game that plays "
             "differently",
             ReplayGrouped(replay_drift).c_str());
    return 1;
}

// Plays r from a fresh game state to its end, to the first drift or until the game ends, whichever
// comes first. The reset comes before ReplayPlayStart and the watch, so both begin from the new
// state. fn may be null; the events are then found but not passed on.
void ReplayRun(const s_replay *r, replay_eventfn fn, void *ctx, s_replayend *end)
{
    ResetGameState();
    ReplayPlayStart(r);
    s_replaywatch watch;
    ReplayWatchStart(&watch);
    uint32_t passes = 0;
    int goes = 1;
    while (goes && ReplayPlayLeft() > 0 && !replay_drift) {
        goes = GamePass();
        passes++;
        if (replay_progress && passes % REPLAY_PROGRESSPASSES == 0)
            replay_progress(passes, r->passes);
        const char *events[16];
        int n = ReplayWatchPass(&watch, events, 16);
        for (int i = 0; fn && i < n; i++)
            fn(passes, events[i], ctx);
    }
    // A game that ends where the recording goes on plays differently from the one that made it.
    if (!replay_drift && !r->checks.empty() && passes < r->passes)
        replay_drift = passes;
    // After the test above, because it copies replay_drift into end.
    replay_fillend(end, passes);
    ReplayPlayEnd();
}

// Notes the state the first ReplayWatchPass compares with. exitpage starts at 0 whatever is on the
// screen, so an exit page already open counts as new.
void ReplayWatchStart(s_replaywatch *w)
{
    w->screen = GameScreen();
    w->mission = currentmission;
    w->bhit = Bhit;
    w->exitpage = 0;
    w->saves = replay_saves;
    w->loads = replay_loads;
}

// Reports changes, not states: each test sets the present against the values kept from the call
// before, so it must be called once after every pass. The texts are literals and stay valid after
// the call.
int ReplayWatchPass(s_replaywatch *w, const char **events, int max)
{
    const char *found[16];
    int n = 0;
    int screen = GameScreen();
    // A load counts only if it came since the last call; an earlier one does not turn a new game
    // into a loaded one.
    if (screen == SCREEN_PLAY && w->screen == SCREEN_MENU)
        found[n++] = replay_loads > w->loads ? "saved game loaded" : "new game";
    if (currentmission > w->mission)
        found[n++] = currentmission == 1 ? "mission 1 reached" : "mission 2 reached";
    // Fires on the crossing: from 53 to 49 gives the event once, and staying below gives no more.
    // A single drop from 60 to 0 gives this one and the next.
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
    // Only after all the tests, which need the old values.
    w->screen = screen;
    w->mission = currentmission;
    w->bhit = Bhit;
    w->exitpage = exitpage;
    w->saves = replay_saves;
    w->loads = replay_loads;
    // Events beyond max are lost, not held for the next call, as the kept values have already
    // moved on. The callers here pass 16, more than the ten tests above can fill.
    int count = n < max ? n : max;
    for (int i = 0; i < count; i++)
        events[i] = found[i];
    return count;
}
