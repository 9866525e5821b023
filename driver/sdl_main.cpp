// sdl_main: the program entry of the game. The SDL shell makes the window and runs coremain on the game
// thread.
#include "game.h"

int main() { return sdl_runshell(coremain); }
