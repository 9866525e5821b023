// savegame: the one saved game "savedata.dat" (the car and the ten enemy cars, 392 bytes little-endian)
// and the start of a new game. Game thread only.
#pragma once

#include <cstddef>

static const int SAVEGAME_SIZE = 392; // 8 items of the car, then 10 enemy records of 9 items, 4 bytes each

// What a loaded file may hold: every value play produces, from a new game or from any file taken, over any
// number of frames, saves and loads. The set is closed under play, so whatever is saved loads back.
// - car speed -3.25..6.5: a frame takes s to (s + 0.2) * 0.97 at most and (s - 0.1) * 0.97 at least, whose
//   fixed points are 6.4667 and -3.2333; slow ground and the crash screens only bring it nearer to 0.
// - car vx, vy -6.7..6.7: the speed after the throttle, before friction, times a sine or cosine.
// - car angle ±2^25: steering adds ±2 per frame without wrapping; a float stops changing by 2 at 2^25
//   (about 70 hours of holding one key), and every float from 2^24 on is an even whole number.
// - car x, y ±2^27: the car leaves the city only in the frame it meets water, and the water screen takes it
//   back, but a game saved in that frame and loaded again moves on by up to 6.7 pixels per load; a float
//   stops changing by 6.7 at 2^27.
// - car lives at most 100: nothing repairs beyond 100. Any value below: a game saved in the frame of a wreck
//   holds 0 or less, and every later load and save of it may take 2 more.
// - car playtime 0..INT_MAX: one per frame from 0, stopping at INT_MAX.
// - enemy x, y ±2^24: a car driving off the city (one taken from a file need not be on a circuit) moves
//   one pixel per frame for good; a float stops changing by 1 at 2^24.
// - enemy step one of (±1, 0), (0, ±1); spare1 1.0, spare2 0, alive 0 or 1, angle 0, 90, 180 or 270,
//   turncount 0..INT_MAX (counted up, stopping at INT_MAX): the only values placing, turning and drawing set.
static const float SAVEGAME_SPEEDMIN = -3.25f;
static const float SAVEGAME_SPEEDMAX = 6.5f;
static const float SAVEGAME_STEPLIMIT = 6.7f;
static const float SAVEGAME_ANGLELIMIT = 33554432.0f; // 2^25
static const float SAVEGAME_CARLIMIT = 134217728.0f;  // 2^27
static const int SAVEGAME_LIVESMAX = 100;
static const float SAVEGAME_ENEMYLIMIT = 16777216.0f; // 2^24

// Sets the car and the enemy cars to the start of a new game; bullets, shot delay and story are left alone.
void NewGame();

// Writes the saved game to "savedata.dat" through a temporary file of its own beside it,
// "<name>.tmp.<8 hex digits>", created exclusively (never through a link or into a file already there, so
// two copies of the game saving at once never meet), synced, renamed over the old file, and then made
// durable where the platform needs that (the folder synced on Linux); a failed save keeps the previous file
// and removes only its own temporary file. Temporary files that saves killed a minute or more ago left
// beside it are removed first. The first save or load in a folder another copy of the game holds says so
// in one line. 1 on success; 0 after printing one line. Every line starts on a line of its own.
int SetSettings();

// Reads "savedata.dat" into the car and the enemy cars. A missing or unreadable file, a link, anything but
// a regular file (never waited on), one of another size than 392 bytes, or one holding a value outside the
// ranges above prints one line (naming the first bad field) and starts a new game instead; the file itself
// is left as it is.
void LoadSettings();

// What the last LoadSettings found: the saved game taken, or why a new game started instead (nothing at the
// place; a file of another size or holding a value outside the ranges; anything else that kept it from
// being read: a link, a refusal, a folder with no place).
enum { SAVELOAD_LOADED, SAVELOAD_NONE, SAVELOAD_DAMAGED, SAVELOAD_UNREADABLE };
int LastLoadOutcome();
// Why the last SetSettings failed, in capitals for the save page ("NO SPACE LEFT ON DEVICE"); empty after a
// save that worked.
const char *LastSaveFailure();

// Where SetSettings and LoadSettings find "savedata.dat": place(name, create) gives its path, making its
// folder first when create is set, or null after printing one line saying why there is none (the program's
// file places); null: the working directory.
void SavePlace(const char *(*place)(const char *name, int create));

// While set (replays), SetSettings and LoadSettings leave "savedata.dat" alone: SetSettings hands the 392
// bytes to save and returns its answer; LoadSettings takes the state from the bytes load fills when it
// returns 1, and starts a new game when it returns 0. Nulls restore the file.
void SaveRedirect(int (*save)(const unsigned char *record), int (*load)(unsigned char *record));

// While set (recordings), fn is called at every LoadSettings that reads "savedata.dat", with the 392 bytes
// it took, or null when it took none and started a new game. Null for none.
void SaveLoadTap(void (*fn)(const unsigned char *record));

// The cores behind the two file calls: the state as 392 bytes, and the state from bytes: 1 if taken; 0
// after printing one line naming the file as name and starting a new game. Any size but 392 is refused.
void SaveSettingsToMemory(unsigned char out[SAVEGAME_SIZE]);
int LoadSettingsFromMemory(const char *name, const unsigned char *bytes, size_t size);

// The file calls on a given path (in any directory: the temporary file and the folder made durable are the
// path's own); SetSettings and LoadSettings use "savedata.dat" where SavePlace puts it. A null path is a
// place that has printed why there is none: the save gives 0, the load starts a new game, neither prints
// more.
// LoadSettingsFile gives 1 when it took the file's bytes, 0 when it started a new game.
int SetSettingsFile(const char *path);
int LoadSettingsFile(const char *path);
