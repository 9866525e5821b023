// loadwav: RIFF WAVE files with PCM data in the canonical 44-byte layout ("fmt " of 16 bytes, then "data"),
// read into and written from s_sound records. Files go through corefile; the parser also works on memory.
// Game thread.
#pragma once

#include <cstdint>

#include "coresound.h"

const int LOADWAV_HEADERSIZE = 44;

// Fills channels, bits, frequency, size, length and data (plain heap) of s from a file in the resource
// root. 1 if loaded; 0 with data null, size and length 0 if not (a line says why where the format does).
int Soundsystem_LoadWAV(const char *name, s_sound *s);
// The parser behind it, over bytes bytes of a whole file in memory. Takes only the sample bytes present.
int Soundsystem_LoadWAVFromMemory(const void *bytes, int size, s_sound *s);
// Writes s as a canonical WAV file in the file system's current directory; 1.
int Soundsystem_SaveWAV(const char *name, s_sound *s);
// The file Soundsystem_SaveWAV writes, as LOADWAV_HEADERSIZE + size bytes in a plain-heap block the caller
// frees; null when there is no memory. *bytes receives its size.
uint8_t *Soundsystem_BuildWAV(const s_sound *s, int *bytes);
