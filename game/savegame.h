// savegame: the one saved game "savedata.dat" (the car and the ten enemy cars, 392 bytes little-endian)
// and the start of a new game. Game thread only.
#pragma once

#include <cstddef>

static const int SAVEGAME_SIZE = 392; // 8 items of the car, then 10 enemy records of 9 items, 4 bytes each

// Sets the car and the enemy cars to the start of a new game; bullets, shot delay and story are left alone.
void NewGame();

// Writes the saved game to "savedata.dat" through a temporary file renamed over it, so a failed save
// keeps the previous file. 1 on success; 0 after printing one line.
int SetSettings();

// Reads "savedata.dat" into the car and the enemy cars. A missing, short or unreadable file, or one holding
// a non-finite float, prints one line and starts a new game instead.
void LoadSettings();

// The cores behind the two file calls: the state as 392 bytes, and the state from bytes: 1 if taken; 0
// after printing one line naming the file as name and starting a new game. Bytes past 392 are ignored.
void SaveSettingsToMemory(unsigned char out[SAVEGAME_SIZE]);
int LoadSettingsFromMemory(const char *name, const unsigned char *bytes, size_t size);

// The file calls on a given path; SetSettings and LoadSettings use "savedata.dat" where gamepaths_savefile
// puts it (the working directory beside res/, else the data directory).
int SetSettingsFile(const char *path);
void LoadSettingsFile(const char *path);
