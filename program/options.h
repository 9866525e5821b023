// options: the game's command-line options and the same settings in its settings file, parsed into one plain
// record. One table in options.cpp lists every option: its name, whether it takes a value, whether the
// settings file may hold it, its line of the usage text and the function that stores it. Portable: only the
// C library; game thread (start-up).
#pragma once

#include <cstddef>
#include <cstdio>

#include "gamepass.h"

// What the options and the settings file ask for; options_defaults gives the game as it starts without them.
struct s_options {
    int help;          // --help: print the usage and stop
    int version;       // --version: print the version and stop
    int window;        // 1: play in a decorated, resizable window; 0: full screen at the desktop size
    int width, height; // the window's client size in pixels
    int keepaspect;    // 1: the present keeps the picture's shape, with black bars
    int volume;        // master volume 0 ... 100
    int mute;          // 1: master volume 0 whatever volume says
    int video; // the renderer: OPTIONS_VIDEOAUTO (chosen by itself), OPTIONS_VIDEOGL, OPTIONS_VIDEOSOFT
};

#define OPTIONS_VIDEOAUTO 0
#define OPTIONS_VIDEOGL 1
#define OPTIONS_VIDEOSOFT 2

extern s_options gameoptions; // the options the game plays with; the defaults until kazpi.cpp sets them

void options_defaults(s_options *options); // full screen, stretched, volume 100, not muted

// Reads the arguments argv[1] ... argv[argc - 1] into options. 1 when every one is known and well formed;
// else 0 with one line (no newline) in error, which holds errorsize bytes at most.
int options_parseargs(int argc, const char *const *argv, s_options *options, char *error, size_t errorsize);
// Reads a settings text of size bytes (it need not end in NUL): one setting per line, "name" or
// "name = value", blank lines and lines starting with "#" skipped. A bad line is named in one line on
// standard output, with source and its line number, and skipped. Returns the number of bad lines.
int options_parseconfig(const char *text, size_t size, const char *source, s_options *options);
// The settings file's path into path: $XDG_CONFIG_HOME/kazpi/kazpi.conf, else ~/.config/kazpi/kazpi.conf
// (on Windows %APPDATA%/kazpi/kazpi.conf). 0 when no such variable is set or the path does not fit size
// bytes.
int options_configpath(char *path, size_t size);
// Reads the settings file at path into options; a missing file is no error and changes nothing. Returns 0
// when the file exists but cannot be read, with one line saying so; else 1.
int options_loadconfig(const char *path, s_options *options);

void options_printusage(FILE *out);                 // the usage text, every option with its line
void options_printversion(FILE *out);               // "kazpi VERSION" as a line
int options_mastervolume(const s_options *options); // the sound system's master volume: 0 ... 256
// The game's start-up choices the options make: the master volume, the window mode and the present.
void options_startup(const s_options *options, s_gamestartup *startup);
