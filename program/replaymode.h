// replaymode: recordings in use. kazpi's "--record FILE" and "--replay FILE"; the playback and recording
// sessions that kazreplay, tests and tools drive on the null backends; the story events seen between
// passes. A recording holds one key mask per game pass (gamepass.h) and is read and written by replay.h.
// Game thread, except ReplayStop, which the shell's thread may call when the window closes.
//
// A tool that replays (what kazreplay does):
//   s_replay r; ReplayReadFile(path, &r, why); ReplayCheckIds(&r, contentid, why);
//   GameStartup(&GAMESTARTUP_DEFAULTS);   // once per process, on the null backends
//   s_replayend end; ReplayRun(&r, on_event, ctx, &end);   // ResetGameState first, so runs may follow
//   end.drift: the pass where the game stopped playing as the recording's checks say (ReplayDriftLine)
// A tool that drives the game itself and records (the autopilot):
//   ResetGameState(); s_replay r; ReplayInit(&r, contentid); ReplayRecordStart(&r);
//   ... set masks through ZEB_SetKeyMaskSource or ZEB_SetKeyStateSource, call GamePass() ...
//   ReplayRecordEnd(); ReplayWriteFile(path, &r, why);
#pragma once

#include <cstdint>
#include <string>

#include "replay.h"

// ---- the program's options ----

// Takes "--record FILE", "--record=FILE", "--replay FILE" and "--replay=FILE" out of argv, closing the gap
// (*argc shrinks; the other arguments keep their order). 1 when they are well formed; 0 after one line
// (FILE missing, both options, one given twice); the caller then ends with status 2.
int ReplayOptions(int *argc, char **argv);
// The chosen mode, once gamepaths_init has found the resources and before any window opens. --replay
// reads and checks FILE against this build and these resources and feeds the game its masks instead of
// the keyboard and gamepad (only Q, which no mask holds, is looked at: it stops the playback); saves then
// go nowhere (said once) and LOAD GAME reads the recording's saved game. --record (refused unless
// ReplayCheckOutput takes FILE) records every mask, up to REPLAY_PASSMAX (said once when full), and the
// saved game the play's LOAD GAME reads, as and when it reads it; the file is
// written by ReplayStop, which the game's end and the shell's quit hook call. 0 after one line naming why
// (status 2), 1 to go on; 1 without an option.
int ReplayPrepare();
// 1 when a recording or a saved record may be written to path: nothing stands there or a regular file
// does (not a link, a folder, a FIFO or a device), it is not the game's own "savedata.dat", and its folder
// takes new files. Else 0 with why (REPLAY_WHYSIZE bytes) set to "PATH: cannot be written (REASON)".
int ReplayCheckOutput(const char *path, char *why);
// 0 once kazpi's playback has handed out its last mask or Q has stopped it; 1 otherwise.
int ReplayGoesOn();
// Ends the mode: a recording is written to FILE through a temporary file (one line says how many passes,
// or why it failed); the first call does it, later ones do nothing. Any thread.
void ReplayStop();

// ---- sessions ----

// The end of every game pass (GamePass calls it once a session has started, GameOnPassEnd): a recording keeps
// the state's check, a playback compares it with the recording's, and kazpi's playback prints the pass's
// story events.
void ReplayPassEnd();
// 1 with line set when the playback met a check that differs, naming that pass: "the recording drifts from
// this game at pass 4,032: made by a game that plays differently"; else 0.
int ReplayDriftLine(char line[REPLAY_WHYSIZE]);

// Feeds the game r's masks from the next ZEB_GetKeys on and redirects saving (savegame.h): a save is kept in
// memory (ReplayLastSave) and answers success; LOAD GAME reads r's saved game, or starts a new game when
// it holds none. r must stay valid until ReplayPlayEnd, which restores the keyboard and the saved game.
void ReplayPlayStart(const s_replay *r);
void ReplayPlayEnd();
// Masks of the playback not yet handed out.
uint32_t ReplayPlayLeft();
// 1 with the 392 bytes of the last save made since ReplayPlayStart and the pass (1 based) that made it.
int ReplayLastSave(unsigned char record[REPLAY_LOADSIZE], uint32_t *pass);

// Appends every mask ZEB_GetKeys hands out to r (ReplayAppend), the focus losses and the state's checks
// until ReplayRecordEnd, which ends r after its last whole pass; r must stay valid until then. The city
// pictures loaded go into r->pictures.
void ReplayRecordStart(s_replay *r);
void ReplayRecordEnd();

// ---- running a recording ----

// The end of a run.
struct s_replayend {
    uint32_t passes;                       // GamePass calls made
    int playtime;                          // the car's play time at the end, frames
    int screen;                            // GameScreen() after the last pass
    int saved;                             // 1 when the play saved; record is then its last save
    uint32_t savepass;                     // the pass of that save, 0 without one
    unsigned char record[REPLAY_LOADSIZE]; // the final save record: the last save, else the state at the end
    uint64_t hash;                         // ReplayHash of record
    uint32_t drift;                        // the first pass whose check differs, 0 when none did
};
// The two lines of an end, as kazreplay and kazpi's playback print them: "end: PASSES passes, play time
// ..." and "end id: PASSES:PLAYTIME:HASH", each with its line end.
std::string ReplayEndLines(const s_replayend *end);

// Called with the pass (1 based) and a short text, one per story event: "new game", "saved game loaded",
// "mission 1 reached", "mission 2 reached", "building at 50", "building at 0", "wreck screen",
// "water screen", "game saved", "exit page", "end screen", "game left".
typedef void (*replay_eventfn)(uint32_t pass, const char *event, void *ctx);

// ResetGameState, then one GamePass per mask of r (fewer when the game ends first or a check differs),
// reporting the events to fn (may be null), and end filled in. A recording with checks whose game ends before
// its last pass drifts at that end. The game must have been started (GameStartup).
void ReplayRun(const s_replay *r, replay_eventfn fn, void *ctx, s_replayend *end);
// fn is called every million passes of ReplayRun with the passes made and the recording's passes; null
// for none.
void ReplaySetProgress(void (*fn)(uint32_t done, uint32_t passes));

// What the story events are read from, between passes.
struct s_replaywatch {
    int screen;
    int mission;
    int bhit;
    int exitpage;
    int saves;
    int loads;
};
void ReplayWatchStart(s_replaywatch *w);
// The events of the pass just made, in a fixed order, into events (up to max); returns how many.
int ReplayWatchPass(s_replaywatch *w, const char **events, int max);
