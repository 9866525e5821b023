// replay: the recording file of a play and the ids that tie it to the game's logic and its resources. A
// recording is the held key mask of every ZEB_GetKeys call (one per game pass, gamepass.h), run-length
// encoded, the passes whose key read found the input focus gone, and checksums of the play state
// (statesum.h) every REPLAY_CHECKEVERY passes and after the last, behind a header; the game logic is a pure
// function of the masks and the focus losses, so a game of the same logic version with the same resources
// replays it to the same states, and a check that differs names the pass where it stops doing so.
// Portable: the reader works from memory; the file calls go through the file services (filesys.h). Any
// thread.
//
// The file (format version 2), little-endian:
//   offset  size  field
//   0       8     magic "KAZPIREC"
//   8       4     format version, REPLAY_VERSION
//   12      4     logic version of the game that made it (GAME_LOGICVERSION)
//   16      8     content id (ReplayContentId over the resource root)
//   24      1     start: 0, the play starts at the title screen
//   25      1     pictures: the city pictures the play loaded: 0 none yet, 1 normal (SD), 2 "_HD"
//   26      1     load: 1 when the 392 bytes of the saved game LOAD GAME would read follow, 0 when none
//   27      392   (only when load is 1) those bytes, as "savedata.dat" holds them
//   +0      4     passes: masks in all, at most REPLAY_PASSMAX
//   +4      4     r, the count of runs
//   +8      6 r   runs: a 16-bit mask, then a 32-bit count of consecutive passes holding it, 1 or more
//   +0      4     f, the count of focus losses
//   +4      4 f   the passes (1 based, rising, at most passes) whose key read found the focus gone
//   +0      4     c, the count of checks: passes / REPLAY_CHECKEVERY, rounded up
//   +4      4 c   check i: GameStateSum after pass REPLAY_CHECKEVERY * (i + 1), the last after the last pass
//   +0      4     CRC-32 (IEEE) of every byte before it
// Format version 1 is still read: at offset 12 a 2-byte length n (1..REPLAY_BUILDIDMAX) and n bytes of a
// build id (ASCII), then the content id and the fields from start to the runs as above, then the CRC-32; no
// focus losses (a loss in play was kept as ESC added to its mask) and no checks.
// Nothing may follow. A file is refused whole, with the first reason found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

static const int REPLAY_VERSION = 2;
static const int REPLAY_BUILDIDMAX = 255;       // version 1's build id
static const uint32_t REPLAY_CHECKEVERY = 64;   // passes between two checks of the state
static const int REPLAY_LOADSIZE = 392;         // a saved game, SAVEGAME_SIZE
static const size_t REPLAY_FILEMAX = 64u << 20; // larger files are refused before they are read
static const uint32_t REPLAY_PASSMAX = 5760000; // one play of 24 hours at the 15 ms tick
static const int REPLAY_WHYSIZE = 200;          // room for a reason line

enum { REPLAY_START_TITLE = 0 };

struct s_replayrun {
    uint16_t mask;  // ZEB_KEY_* bits held
    uint32_t count; // consecutive passes, 1 or more
};

struct s_replay {
    int version;                         // the file's format version: 1, or REPLAY_VERSION
    uint32_t logic;                      // the logic version of the game that made it (version 2)
    char buildid[REPLAY_BUILDIDMAX + 1]; // version 1's build id, terminated; "" in version 2
    uint64_t contentid;
    int start;    // REPLAY_START_TITLE
    int pictures; // 0, 1 or 2, as in the file
    int hasload;  // 1 when load holds the saved game LOAD GAME reads; 0: LOAD GAME finds none
    unsigned char load[REPLAY_LOADSIZE];
    uint32_t passes; // the sum of the runs' counts
    std::vector<s_replayrun> runs;
    std::vector<uint32_t> focuslost; // passes (1 based, rising) whose key read found the focus gone
    std::vector<uint32_t> checks;    // GameStateSum after pass 64, 128, ... and after the last pass
};

// ---- building a recording ----

// Empties r as a recording of this format version and logic version with the given content id; start at
// the title, no load.
void ReplayInit(s_replay *r, uint64_t contentid);
// Adds one pass holding mask to the end of r: the last run grows or a new one starts. 0 when r already
// holds REPLAY_PASSMAX passes (nothing is added), else 1.
int ReplayAppend(s_replay *r, int mask);
// Marks r's last pass as one whose key read found the focus gone.
void ReplayFocusLost(s_replay *r);
// The state sum after r's last pass: kept as a check when that pass ends a stretch of REPLAY_CHECKEVERY.
void ReplayPassChecked(s_replay *r, uint32_t sum);
// Ends r after pass passes (its masks beyond are dropped), whose state sum is sum: the end's check.
void ReplayFinish(s_replay *r, uint32_t passes, uint32_t sum);
// The check kept for pass (1 based), when that pass has one: 1 with *sum set, else 0.
int ReplayCheckAt(const s_replay *r, uint32_t pass, uint32_t *sum);

// ---- reading ----

// Fills out from the size bytes of a file. 1 on success; 0 with why (REPLAY_WHYSIZE bytes) set to one
// line, no line end, naming the first fault: not a recording, another format version, short, a field out
// of range, more than REPLAY_PASSMAX passes, bad counts, a bad checksum, trailing bytes. The ids are not
// compared here (ReplayCheckIds).
int ReplayRead(const unsigned char *bytes, size_t size, s_replay *out, char *why);
// 1 when r was made by this logic version with resources of content id contentid (a version 1 file by any
// build: its id names no logic version); else 0 with why naming both sides.
int ReplayCheckIds(const s_replay *r, uint64_t contentid, char *why);
// 1 with note set (REPLAY_WHYSIZE bytes, no line end) when r holds no checks of the state to play with
// (format version 1); else 0.
int ReplayUncheckedNote(const s_replay *r, char *note);
// What r holds, for a line: "1,709 passes (0:25 at the game's tick), logic 1, with a saved game to load".
std::string ReplayDescribe(const s_replay *r);
// n with a comma between each three digits: "4,032".
std::string ReplayGrouped(uint32_t n);
// The held mask of pass index (0 based) through a cursor that moves forward: *run and *used start at 0.
// -1 past the end.
int ReplayMaskAt(const s_replay *r, size_t *run, uint32_t *used);

// ---- bytes and files ----

// The file's bytes for r.
std::vector<unsigned char> ReplayEncode(const s_replay *r);
// Writes r to path as the saved game is written: through a temporary file of its own beside it,
// "<path>.tmp.<8 hex digits>", created exclusively (never through a link or into a file already there, so
// two writers to one path never meet), synced, renamed over path, and the folder synced. Temporary files
// of earlier writes to path a minute old (FILESYS_STALEAGE: a writer killed part way) are removed first. 1 on
// success; 0 with why set (only this write's temporary file is removed, path is left as it was).
int ReplayWriteFile(const char *path, const s_replay *r, char *why);
// Reads and checks the file at path (ReplayRead); files over REPLAY_FILEMAX bytes are refused unread.
// 1 on success; 0 with why naming the file and the reason.
int ReplayReadFile(const char *path, s_replay *out, char *why);

// ---- ids ----

// A 64-bit hash over every file under dir (names beginning with "." and links the resource scan passes
// over, those leading out of dir, left out): the names relative to dir in byte order, their sizes and their
// bytes. 0 with why set when dir or a file in it cannot be read.
int ReplayContentId(const char *dir, uint64_t *id, char *why);
// FNV-1a, 64 bits, over size bytes: the hash kazreplay prints for a saved game.
uint64_t ReplayHash(const unsigned char *bytes, size_t size);
