// main: the game's start-up, its frame loop, and the wreck and water screens that interrupt play.
// Depends on every game module and the engine; runs on the game thread, started by the shell.
#include "game.h"

#include "c_enemy.h"
#include "c_player.h"
#include "citymap.h"
#include "effects.h"
#include "gamemath.h"
#include "gamepaths.h"
#include "gamescreens.h"
#include "hud.h"
#include "pausemenu.h"
#include "startcheck.h"
#include "storyline.h"
#include "zeb.h"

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
    ZEB_InitVideo(horizontal, vertical, 1);
    ZEB_SetTitle("ZEB - KAZ PI");
    ZEB_SetFramebuffer(NeedRenderTarget(1920, 1200));
    StartSound();
    NeedSound(&kaztheme, "kaztheme.wav");
}

// One pass of the wreck or water screen: the picture, the black panel and the two texts.
static void main_crashpass(s_bitmap picture, const char *title)
{
    ZEB_WaitRefresh();
    ZEB_DrawBitmap(0, 0, picture);
    ZEB_DrawScaledBitmap(240, 900, 1440, 200, bmp_reset);
    ZEB_DrawCenteredLines(920, 1020 - 920, menufont, title); // its lines share the room above the next text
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
    Soundsystem_SetMasterVolume(256);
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
    NeedPictures();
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
