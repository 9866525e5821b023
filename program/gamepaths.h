// gamepaths: where the game reads its resources and keeps its saved game. A working directory whose res/
// is the game's own (the mark "res/.generated" of the resource generation, or every picture the game
// needs) is used as it is: "res" and "savedata.dat" there; any other res/ is passed over. Otherwise the
// resources installed beside the program (<prefix>/games/kazpi reads <prefix>/share/kazpi/res) and the saved
// game in $XDG_DATA_HOME/kazpi/ (default ~/.local/share/kazpi/), made on the first save and used only while
// it is a folder of the user's own that no one else may write. Start-up thread, then the game thread.
#pragma once

#include "gamepass.h"

// Chooses the places for a program at exepath (an absolute path, as /proc/self/exe names it): 1 when one
// holds the resources; 0 after printing one line that says where it looked and what to run, or which
// picture the game's own res/ lacks (the working directory's, or a res/ beside the program, as a Windows
// player's folder holds it).
int gamepaths_find(const char *exepath);

// The program's name that starts the lines printed here: "kazpi" unless set (name must stay valid).
void gamepaths_setprogram(const char *name);

// gamepaths_find for the running program; when its path is too long to be named, the working directory's
// res/ alone, else 0 after one line that says so.
int gamepaths_init();

// The resource root to mount: "res" until a search has chosen the installed one.
const char *gamepaths_resroot();

// The path of the saved game called name: name itself (the working directory) beside res/ there; in the data
// directory for an installed game, whose folder is made first when create is set. Null after printing one
// line when the data directory cannot be named, its folder cannot be made, or the folder is a link,
// another user's, or writable by its group or others; never the working directory instead. The result
// stays valid until the next call.
const char *gamepaths_savefile(const char *name, int create);

// The game's start-up choices the places make: the resource root and gamepaths_savefile as the saved
// game's place.
void gamepaths_startup(s_gamestartup *startup);
