// replay: the recording file of a play and the ids that tie it to a build and its resources. A recording is
// the held key mask of every ZEB_GetKeys call (one per game pass, gamepass.h), run-length encoded, behind a
// header; the game logic is a pure function of those masks, so the same build and resources replay it to
// the same states. Portable: the reader works from memory; the file calls use POSIX. Any thread.
//
// The file, little-endian:
//   offset  size  field
//   0       8     magic "KAZPIREC"
//   8       4     format version, REPLAY_VERSION
//   12      2     n, the build id's length, 1..REPLAY_BUILDIDMAX
//   14      n     build id (ReplayBuildId: version, logic revision, compiler, target, maths flags), ASCII
//   +0      8     content id (ReplayContentId over the resource root)
//   +8      1     start: 0, the play starts at the title screen
//   +9      1     pictures: the city pictures the play loaded: 0 none yet, 1 normal (SD), 2 "_HD"
//   +10     1     load: 1 when the 392 bytes of the saved game LOAD GAME would read follow, 0 when none
//   +11     392   (only when load is 1) those bytes, as "savedata.dat" holds them
//   +0      4     passes: masks in all, at most REPLAY_PASSMAX
//   +4      4     r, the count of runs
//   +8      6 r   runs: a 16-bit mask, then a 32-bit count of consecutive passes holding it, 1 or more
//   +0      4     CRC-32 (IEEE) of every byte before it
// Nothing may follow. A file is refused whole, with the first reason found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

static const int REPLAY_VERSION = 1;
static const int REPLAY_BUILDIDMAX = 255;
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
    char buildid[REPLAY_BUILDIDMAX + 1]; // text, terminated
    uint64_t contentid;
    int start;    // REPLAY_START_TITLE
    int pictures; // 0, 1 or 2, as in the file
    int hasload;  // 1 when load holds the saved game LOAD GAME reads; 0: LOAD GAME finds none
    unsigned char load[REPLAY_LOADSIZE];
    uint32_t passes; // the sum of the runs' counts
    std::vector<s_replayrun> runs;
};

// ---- building a recording ----

// Empties r and fills its ids with this build's and the given content id; start at the title, no load.
void ReplayInit(s_replay *r, uint64_t contentid);
// Adds one pass holding mask to the end of r: the last run grows or a new one starts. 0 when r already
// holds REPLAY_PASSMAX passes (nothing is added), else 1.
int ReplayAppend(s_replay *r, int mask);

// ---- reading ----

// Fills out from the size bytes of a file. 1 on success; 0 with why (REPLAY_WHYSIZE bytes) set to one
// line, no line end, naming the first fault: not a recording, another format version, short, a field out
// of range, more than REPLAY_PASSMAX passes, bad counts, a bad checksum, trailing bytes. The ids are not
// compared here (ReplayCheckIds).
int ReplayRead(const unsigned char *bytes, size_t size, s_replay *out, char *why);
// 1 when r was made by this build with resources of content id contentid; else 0 with why naming which.
int ReplayCheckIds(const s_replay *r, uint64_t contentid, char *why);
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

// This build's id: the game's version, the revision of its logic sources, the compiler and its version, the
// target and the floating-point settings the compiler reports (evaluation method, fused multiply-add,
// fast or finite maths, the maths unit), and the C library.
const char *ReplayBuildId();
// A 64-bit hash over every file under dir (names beginning with "." and links the resource scan passes
// over, those leading out of dir, left out): the names relative to dir in byte order, their sizes and their
// bytes. 0 with why set when dir or a file in it cannot be read.
int ReplayContentId(const char *dir, uint64_t *id, char *why);
// FNV-1a, 64 bits, over size bytes: the hash kazreplay prints for a saved game.
uint64_t ReplayHash(const unsigned char *bytes, size_t size);
