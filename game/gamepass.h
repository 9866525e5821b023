// gamepass: the game as a sequence of passes. One pass is one tick of whatever screen is active (the logo
// slide, the title menu, the game frame, the pause menu, the wreck and water screens, the end screen): one
// tick wait and exactly one ZEB_GetKeys call, so pass n reads the n-th key mask. coremain runs the passes in
// the game; tools (kazreplay) and tests run the same passes on the null backends. Game thread only.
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

// The start-up of coremain: desktop size, resource root, video, render target, title, sound and the
// effects. Once per process.
void GameStartup();
// One pass of the active screen. Moving between screens happens at the end of the pass that decides it
// (the title's choice loads the game's graphics, the game's end loads the end screen). 1 while the game
// goes on; 0 once it has ended, and every later call then does nothing and returns 0.
int GamePass();
// The screen the next GamePass serves.
int GameScreen();
// Every value the game logic reads back to its program start: the screens (the next pass is the title's
// first), the story, the pause menu's selection, page and delay, the car with its bullets and shot delay,
// the enemy cars, the flags, the scroll, the effects' scrape state and the input's previous key mask.
// Graphics loaded by an earlier play are released. After it, a run of GamePass calls fed the same key
// masks goes through the same states as the first run of the process.
void ResetGameState();
