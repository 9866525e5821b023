// kazreplay: plays a recording (kazpi --record) headless, as fast as it can: one line per story event with
// its pass, then the end (passes, play time, the final save record's hash). --save FILE writes that record
// as the game writes "savedata.dat"; --expect END fails (status 1) when the end differs, naming the first
// field that differs. Status 2 for a bad command line, a damaged or foreign recording, a recording that
// drifts from this game (a check of the state differs: one line names the pass), no resources, or a
// --save FILE that may not be written (checked before the play); --help prints the usage with status 0.
// Every million passes a line on standard error says how far the play has come.
// Runs in a folder holding res/ (or with the game installed beside it), like the game. The report goes to
// standard output; what the engine and the game print while they play goes to standard error.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "coredebug.h"
#include "driver_null.h"
#include "gamepass.h"
#include "gamepaths.h"
#include "replaymode.h"
#include "savegame.h"

// ---- types ----

struct s_args {
    const char *file;
    const char *save;
    const char *expect;
    int help;
};

// The end as --expect gives it: "HASH" or "PASSES:PLAYTIME:HASH".
struct s_expected {
    int full;
    unsigned long long passes, playtime;
    uint64_t hash;
};

// ---- module state ----

static FILE *kazreplay_out = stdout; // the report

// ---- internal functions ----

// Sends standard output to standard error from here on, keeping the report on the original output.
static void kazreplay_splitoutput()
{
    fflush(stdout);
    int report = dup(1);
    FILE *out = report >= 0 ? fdopen(report, "w") : nullptr;
    if (!out)
        return;
    kazreplay_out = out;
    dup2(2, 1);
}

static int kazreplay_usage(int status)
{
    printf(
        "kazreplay: usage: kazreplay FILE [--save FILE] [--expect HASH | --expect PASSES:PLAYTIME:HASH]\n");
    return status;
}

static int kazreplay_args(int argc, char **argv, s_args *args)
{
    *args = {nullptr, nullptr, nullptr, 0};
    for (int i = 1; i < argc; i++) {
        const char **value = nullptr;
        if (strcmp(argv[i], "--help") == 0) {
            args->help = 1;
            return 1;
        }
        if (strcmp(argv[i], "--save") == 0)
            value = &args->save;
        else if (strcmp(argv[i], "--expect") == 0)
            value = &args->expect;
        if (value && i + 1 < argc)
            *value = argv[++i];
        else if (!value && !args->file && argv[i][0] != '-')
            args->file = argv[i];
        else
            return 0;
    }
    return args->file != nullptr;
}

static int kazreplay_hash(const char *text, uint64_t *hash)
{
    char *end = nullptr;
    if (strlen(text) != 16)
        return 0;
    *hash = strtoull(text, &end, 16);
    return *end == 0;
}

static int kazreplay_expected(const char *text, s_expected *e)
{
    char hash[32];
    int used = 0;
    e->full = 0;
    if (sscanf(text, "%llu:%llu:%20[0-9a-fA-F]%n", &e->passes, &e->playtime, hash, &used) == 3 &&
        !text[used]) {
        e->full = 1;
        return kazreplay_hash(hash, &e->hash);
    }
    return kazreplay_hash(text, &e->hash);
}

static void kazreplay_event(uint32_t pass, const char *event, void *)
{
    fprintf(kazreplay_out, "pass %u: %s\n", pass, event);
}

// 1 when the end is the expected one; else 0 after a line naming the first field that differs.
static int kazreplay_check(const s_replayend *end, const s_expected *e)
{
    if (e->full && end->passes != e->passes) {
        fprintf(kazreplay_out, "kazreplay: the end differs: passes %u, expected %llu\n", end->passes,
                e->passes);
        return 0;
    }
    if (e->full && (unsigned long long)end->playtime != e->playtime) {
        fprintf(kazreplay_out, "kazreplay: the end differs: play time %d, expected %llu\n", end->playtime,
                e->playtime);
        return 0;
    }
    if (end->hash != e->hash) {
        fprintf(kazreplay_out,
                "kazreplay: the end differs: save hash %016" PRIx64 ", expected %016" PRIx64 "\n", end->hash,
                e->hash);
        return 0;
    }
    return 1;
}

// The final record written where --save names, through the game's own save path.
static int kazreplay_save(const char *path, const s_replayend *end)
{
    if (!LoadSettingsFromMemory(path, end->record, SAVEGAME_SIZE))
        return 0;
    return SetSettingsFile(path);
}

static int kazreplay_load(const s_args *args, s_replay *r)
{
    char why[REPLAY_WHYSIZE];
    uint64_t contentid = 0;
    gamepaths_setprogram("kazreplay");
    if (!gamepaths_init())
        return 0;
    if (!ReplayReadFile(args->file, r, why) || !ReplayContentId(gamepaths_resroot(), &contentid, why)) {
        printf("kazreplay: %s\n", why);
        return 0;
    }
    if (!ReplayCheckIds(r, contentid, why)) {
        printf("kazreplay: %s: %s\n", args->file, why);
        return 0;
    }
    if (args->save && !ReplayCheckOutput(args->save, why)) {
        printf("kazreplay: %s\n", why);
        return 0;
    }
    if (ReplayUncheckedNote(r, why))
        printf("kazreplay: %s: %s\n", args->file, why);
    return 1;
}

// A long recording says how far it has come, beside the report.
static void kazreplay_progress(uint32_t done, uint32_t passes)
{
    _dbg_beginline();
    _dbg_printf("kazreplay: %u of %u passes played\n", done, passes);
    fflush(stdout);
}

// ---- public functions ----

int main(int argc, char **argv)
{
    s_args args;
    s_expected expected = {};
    if (!kazreplay_args(argc, argv, &args))
        return kazreplay_usage(2);
    if (args.help)
        return kazreplay_usage(0);
    if (args.expect && !kazreplay_expected(args.expect, &expected)) {
        printf("kazreplay: --expect takes 16 hex digits, or PASSES:PLAYTIME:HASH, not \"%s\"\n", args.expect);
        return 2;
    }
    s_replay r;
    if (!kazreplay_load(&args, &r))
        return 2;
    kazreplay_splitoutput();
    // One clock read per tick wait: the null clock moves a whole tick per read.
    driver_null_setmillistep(15);
    s_gamestartup startup = GAMESTARTUP_DEFAULTS;
    gamepaths_startup(&startup);
    GameStartup(&startup);
    ReplaySetProgress(kazreplay_progress);
    s_replayend end;
    ReplayRun(&r, kazreplay_event, nullptr, &end);
    char drift[REPLAY_WHYSIZE];
    if (ReplayDriftLine(drift)) {
        fprintf(kazreplay_out, "kazreplay: %s: %s\n", args.file, drift);
        fflush(kazreplay_out);
        return 2;
    }
    fputs(ReplayEndLines(&end).c_str(), kazreplay_out);
    fflush(kazreplay_out);
    if (args.save && !kazreplay_save(args.save, &end))
        return 1;
    if (args.expect && !kazreplay_check(&end, &expected))
        return 1;
    fflush(kazreplay_out);
    return 0;
}
