// main: the game's start-up, its frame loop, and the wreck and water screens that interrupt play.
// Depends on every game module and the engine; runs on the game thread, started by the shell.
#include "game.h"

#include "gamepaths.h"
#include "gamescreens.h"
#include "hud.h"
#include "options.h"
#include "pausemenu.h"
#include "screenmode.h"

// ---- module state ----

int horizontal = 0;
int vertical = 0;
int gameactive = 0;
int gamesaved = 0;
int key = 0;
int keytrig = 0;

s_sound kaztheme;

// ---- internal functions ----

static void main_startup()
{
    GetDesktopResolution(horizontal, vertical);
    corefile_mountimage(gamepaths_resroot(), 2);
    StartVideo();
    ZEB_SetTitle("ZEB - KAZ PI");
    ZEB_SetFramebuffer(ZEB_InitFramebuffer(1920, 1200));
    StartSound();
}

// One pass of the wreck or water screen: the picture, the black panel and the two texts.
static void main_crashpass(s_bitmap picture, const char *title)
{
    ZEB_WaitRefresh();
    ZEB_DrawBitmap(0, 0, picture);
    ZEB_DrawScaledBitmap(240, 900, 1440, 200, bmp_reset);
    ZEB_DrawCenteredText(920, menufont, "%s", title);
    ZEB_DrawCenteredText(1020, gamefont, "You have been treated at the hospital!");
    ZEB_SwapBuffers();
    ZEB_GetKeys(&key, &keytrig);
}

// Puts the car at the hospital, standing still.
static void main_tohospital()
{
    player.x = GAME_HOSPITALX;
    player.y = GAME_HOSPITALY;
    player.speed = 0.0f;
}

// ---- public functions ----

void GetDesktopResolution(int &horizontal, int &vertical) { driver_getdesktopsize(&horizontal, &vertical); }

void StartSound()
{
    Soundsystem_Init(44100, 16, 2);
    Soundsystem_SetMasterVolume(options_mastervolume(&gameoptions));
    Soundsystem_LoadSound("kaztheme.wav", &kaztheme);
    Soundsystem_PlaySound(&kaztheme, 1);
    LoadEffects();
}

void GameFrame()
{
    DrawBackground();
    DrawEnemies();
    HandleEnemies();
    HandleStoryLine();
    player.Draw();
    player.Handle();
    // Another window taking the keys pauses the game as ESC does.
    if (ZEB_LostFocus())
        pauze = 1;
    HandleScreenKeys();
    DrawHUD();
    ZEB_SwapBuffers();
    gamesaved = 0;
}

void WreckStep(int pressed)
{
    if (pressed & ZEB_KEY_ENTER)
        wallcrash = 0;
    main_tohospital();
    player.lives = 100;
}

void WaterStep(int pressed)
{
    if (pressed & ZEB_KEY_ENTER)
        watercrash = 0;
    main_tohospital();
}

void coremain()
{
    main_startup();
    SplashScreen();
    TitleScreen();
    LoadGraphics();
    gameactive = 1;
    while (gameactive) {
        ZEB_WaitRefresh();
        GameFrame();
        while (pauze)
            PauseMenu();
        while (wallcrash) {
            main_crashpass(bmp_crash, "YOU\nWRECKED\nYOUR\nCAR!");
            WreckStep(keytrig);
        }
        while (watercrash) {
            main_crashpass(bmp_watercrash, "YOU\nCRASHED\nINTO\nWATER!");
            WaterStep(keytrig);
        }
    }
    ZEB_FlushGraphics();
    WinScreen(player.playtime, 0);
}
