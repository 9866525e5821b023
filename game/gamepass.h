// gamepass: the game as a sequence of passes. One pass is one tick of whatever screen is active (the logo
// slide, the title menu, the game frame, the pause menu, the wreck and water screens, the end screen): one
// tick wait and exactly one ZEB_GetKeys call, so pass n reads the n-th key mask. The program (kazpi) runs
// the passes in the game; tools (kazreplay) and tests run the same passes on the null backends. Game thread
// only.
#pragma once

// The screen the next pass serves.
enum e_gamescreen {
    SCREEN_START, // nothing loaded yet: the next pass loads the title screen and runs the logo's first pass
    SCREEN_INTRO, // the logo slide
    SCREEN_MENU,  // the title menu and its settings page
    SCREEN_PLAY,  // the game frame
    SCREEN_PAUSE, // the pause menu
    SCREEN_WRECK, // the wreck screen
    SCREEN_WATER, // the water screen
    SCREEN_END,   // the end screen
    SCREEN_DONE   // the game has ended (EXIT GAME on the title menu, or ENTER on the end screen)
};

// What the program around the game chooses for it, handed to GameStartup: the logic reads the program's
// choices from here alone.
struct s_gamestartup {
    const char *resroot; // the resource root to mount
    int volume;          // the sound system's master volume, 0 ... 256
    int window;          // 1: play in a width x height window; 0: full screen at the desktop size
    int width, height;   // the window's client size in pixels, also where F11 switches to
    int keepaspect;      // 1: the present keeps the picture's shape, with black bars
    // Where the saved game called name goes (savegame.h's SavePlace); null: name itself.
    const char *(*saveplace)(const char *name, int create);
};
// The game without a program's choices: res/ and savedata.dat in the working directory, full volume, full
// screen with a 1280 x 800 window to switch to, the picture stretched.
static const s_gamestartup GAMESTARTUP_DEFAULTS = {"res", 256, 0, 1280, 800, 0, nullptr};

// The start-up of the game: desktop size, resource root, the saved game's place, video, render target,
// title, sound and the effects. Once per process; startup need not outlive the call.
void GameStartup(const s_gamestartup *startup);
// One pass of the active screen. Moving between screens happens at the end of the pass that decides it
// (the title's choice loads the game's graphics, the game's end loads the end screen). 1 while the game
// goes on; 0 once it has ended, and every later call then does nothing and returns 0.
int GamePass();
// The screen the next GamePass serves.
int GameScreen();
// While set, fn runs at the end of every GamePass that made a pass (recordings check the state there);
// null for none.
void GameOnPassEnd(void (*fn)());
// Every value the game logic reads back to its program start: the screens (the next pass is the title's
// first), the story, the pause menu's selection, page and delay, the car with its bullets and shot delay,
// the enemy cars, the flags, the scroll, the effects' scrape state and the input's previous key mask.
// Graphics loaded by an earlier play are released. After it, a run of GamePass calls fed the same key
// masks goes through the same states as the first run of the process.
void ResetGameState();
