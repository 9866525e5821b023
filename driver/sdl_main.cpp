// sdl_main: the program entry. Runs the game on the main thread until the SDL shell takes over.
#include "game.h"

int main()
{
    coremain();
    return 0;
}
