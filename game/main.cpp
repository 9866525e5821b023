// main: the game's start-up, its passes over the screens (gamepass.h), the frame loop built on them, and the
// wreck and water screens that interrupt play. Depends on every game module and the engine; runs on the
// game thread, which the program around the game starts.
#include "game.h"

#include <cstdio>
#include <cstring>

#include "c_bullet.h"
#include "c_enemy.h"
#include "c_player.h"
#include "citymap.h"
#include "effects.h"
#include "gamemath.h"
#include "gamepass.h"
#include "gamescreens.h"
#include "hud.h"
#include "menurow.h"
#include "pausemenu.h"
#include "savegame.h"
#include "screenmode.h"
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

static int main_screen = SCREEN_START;
static void (*main_passend)() = nullptr; // called at the end of every pass (GameOnPassEnd)

// ---- internal functions ----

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

// The screen after the game frame and the three screens that interrupt it, in the loop's fixed order.
static int main_afterplay()
{
    if (pauze)
        return SCREEN_PAUSE;
    if (wallcrash)
        return SCREEN_WRECK;
    if (watercrash)
        return SCREEN_WATER;
    if (gameactive)
        return SCREEN_PLAY;
    ZEB_FlushGraphics();
    WinStart(player.playtime);
    return SCREEN_END;
}

static int main_titlepass(int screen)
{
    if (screen == SCREEN_START) {
        SplashScreen();
        TitleStart();
    }
    if (screen != SCREEN_MENU)
        return TitleIntroPass() ? SCREEN_MENU : SCREEN_INTRO;
    int action = TitleMenuScreenPass();
    if (action == TITLE_STAY)
        return SCREEN_MENU;
    if (action == TITLE_EXIT)
        return SCREEN_DONE;
    TitleEnd(action);
    LoadGraphics();
    NeedPictures();
    gameactive = 1;
    return SCREEN_PLAY;
}

static int main_showscreen(int screen)
{
    switch (screen) {
    case SCREEN_START:
    case SCREEN_INTRO:
    case SCREEN_MENU: return main_titlepass(screen);
    case SCREEN_PLAY:
        ZEB_WaitRefresh();
        GameFrame();
        return main_afterplay();
    case SCREEN_PAUSE: PauseMenu(); return main_afterplay();
    case SCREEN_WRECK:
        main_crashpass(bmp_crash, "YOU\nWRECKED\nYOUR\nCAR!");
        WreckStep(keytrig);
        return main_afterplay();
    case SCREEN_WATER:
        main_crashpass(bmp_watercrash, "YOU\nCRASHED\nINTO\nWATER!");
        WaterStep(keytrig);
        return main_afterplay();
    case SCREEN_END: return WinPass() ? SCREEN_DONE : SCREEN_END;
    default: return SCREEN_DONE;
    }
}

// One pass of the screen shown; F11 and Alt+Enter switch the window after it, whatever the screen.
static int main_screenpass(int screen)
{
    int next = main_showscreen(screen);
    HandleScreenKeys();
    return next;
}

// ---- public functions ----

void GameStartup(const s_gamestartup *startup)
{
    GetDesktopResolution(horizontal, vertical);
    corefile_mountimage(startup->resroot, 2);
    SavePlace(startup->saveplace);
    StartVideo(startup);
    ZEB_SetTitle("ZEB - KAZ PI");
    ZEB_SetFramebuffer(NeedRenderTarget(1920, 1200));
    StartSound(startup->volume);
    NeedSound(&kaztheme, "kaztheme.wav");
}

void GetDesktopResolution(int &horizontal, int &vertical) { driver_getdesktopsize(&horizontal, &vertical); }

void StartSound(int volume)
{
    Soundsystem_Init(44100, 16, 2);
    Soundsystem_SetMasterVolume(volume);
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
    DrawHUD();
    DrawLoadNotice();
    ZEB_SwapBuffers();
    gamesaved = savefailed = 0;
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

int GamePass()
{
    if (main_screen == SCREEN_DONE)
        return 0;
    main_screen = main_screenpass(main_screen);
    if (main_passend)
        main_passend();
    return main_screen != SCREEN_DONE;
}

int GameScreen() { return main_screen; }

void GameOnPassEnd(void (*fn)()) { main_passend = fn; }

void ResetGameState()
{
    if (main_screen != SCREEN_START)
        ZEB_FlushGraphics();
    main_screen = SCREEN_START;
    gameactive = gamesaved = savefailed = key = keytrig = 0;
    level = 1;
    currentmission = missionstate = l1bdes = 0;
    Bhit = 100;
    pauzeselect = pauzestate = 1;
    delay = 0;
    memset(&player, 0, sizeof(player));
    memset(enemy, 0, sizeof(enemy));
    memset(&bullet, 0, sizeof(bullet));
    pauze = wallcrash = watercrash = 0;
    scrollx = scrolly = 0;
    bgsettings = 0;
    ResetEffects();
    ZEB_ResetKeys();
}
