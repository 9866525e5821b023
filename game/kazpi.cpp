// kazpi: the program entry of the game. The platform's shell makes the window and runs coremain on the
// game thread.
#include "game.h"

int main() { return driver_runshell(coremain); }
