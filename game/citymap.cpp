// citymap: the city's tile grid and its lookup, the scroll position, the two city pictures and the loading
// of every asset of the game screens. levelmap.inc is generated from levelmap.txt by the mapinc tool.
// Game thread only.
#include "citymap.h"

#include "c_bullet.h"
#include "c_player.h"
#include "gamemath.h"
#include "zeb.h"

// ---- constants ----

static const int CITY_FRAME_X = 980; // the car's place in an unclamped frame
static const int CITY_FRAME_Y = 600;
static const int CITY_SCROLLX_MAX = 12480; // 14400 - 1920: the right edge of the world
static const int CITY_SCROLLY_MAX = 6600;  // lets the frame run 600 pixels below the world
static const int CITY_HALF_WIDTH = 7200;   // where the right city picture starts
static const int CITY_PORTRAIT_W = 266;
static const int CITY_PORTRAIT_H = 618;

// ---- module state ----

const int levelmap[LEVEL_COLUMNS * LEVEL_ROWS] = {
#include "levelmap.inc"
};

int scrollx, scrolly;
int bgsettings;

s_bitmap bmp_background, bmp_background2, bmp_reset, bmp_minimap, bmp_mask;
s_sprite spr_dotR, spr_dotG, spr_player, spr_enemy, spr_enemydes;
s_font gamefont;
s_bitmap bmp_crash, bmp_watercrash;
s_sprite spr_Hred, spr_Hgreen, spr_Bred, spr_50Bdes, spr_100Bdes, spr_Arrow, spr_Dialog;
s_sprite spr_KmTeller, spr_Teller, spr_livesgreen, spr_livesred, spr_bullet;
s_font screenfont, menufont;
s_bitmap bmp_chars;
s_sprite spr_vesk, spr_mordo, spr_barla;

// ---- internal functions ----

static int city_clamp(int v, int high)
{
    if (v < 0)
        return 0;
    return v > high ? high : v;
}

// The engine's loaders take a writable name; they only read it.
static void city_loadbitmap(const char *name, s_bitmap *bitmap)
{
    ZEB_LoadBitmap(const_cast<char *>(name), bitmap);
}

// A picture the game only draws: its store is kept only where the renderer draws from it.
static void city_loadpicture(const char *name, s_bitmap *bitmap)
{
    ZEB_LoadPicture(const_cast<char *>(name), bitmap);
}

static void city_loadsprite(const char *name, s_sprite *sprite)
{
    ZEB_LoadSprite(const_cast<char *>(name), sprite);
}

static void city_loadfont(const char *name, s_font *font) { ZEB_InitFont(const_cast<char *>(name), font); }

// ---- public functions ----

int GetTile(int x, int y)
{
    int column = x / LEVEL_TILESIZE;
    int row = y / LEVEL_TILESIZE;
    if (column < 0 || column >= LEVEL_COLUMNS || row < 0 || row >= LEVEL_ROWS)
        return TILE_WATER;
    return levelmap[column + row * LEVEL_COLUMNS];
}

void ScrollTo(float carx, float cary)
{
    scrollx = city_clamp(ToPixel(carx - (float)CITY_FRAME_X), CITY_SCROLLX_MAX);
    scrolly = city_clamp(ToPixel(cary - (float)CITY_FRAME_Y), CITY_SCROLLY_MAX);
}

void DrawBackground()
{
    ScrollTo(player.x, player.y);
    ZEB_DrawBitmap(-scrollx, -scrolly, bmp_background);
    ZEB_DrawBitmap(CITY_HALF_WIDTH - scrollx, -scrolly, bmp_background2);
}

void LoadGraphics()
{
    int hd = bgsettings == 2;
    city_loadpicture(hd ? "background1_HD.tga" : "background1.tga", &bmp_background);
    city_loadpicture(hd ? "background2_HD.tga" : "background2.tga", &bmp_background2);
    city_loadpicture("black.tga", &bmp_reset);
    city_loadpicture("minimap.tga", &bmp_minimap);
    city_loadbitmap("cartop1.tga", &bmp_mask);
    city_loadsprite("DotR.tga", &spr_dotR);
    city_loadsprite("DotG.tga", &spr_dotG);
    city_loadsprite("cartop1.tga", &spr_player);
    city_loadsprite("cartop2.tga", &spr_enemy);
    city_loadsprite("cartop2des.tga", &spr_enemydes);
    city_loadfont("font_heat.tga", &gamefont);
    city_loadpicture("crash.tga", &bmp_crash);
    city_loadpicture("watercrash.tga", &bmp_watercrash);
    city_loadsprite("HaloRed.tga", &spr_Hred);
    city_loadsprite("HaloGreen.tga", &spr_Hgreen);
    city_loadsprite("buildingred.tga", &spr_Bred);
    city_loadsprite("level1building50.tga", &spr_50Bdes);
    city_loadsprite("level1building100.tga", &spr_100Bdes);
    city_loadsprite("Arrow.tga", &spr_Arrow);
    city_loadsprite("MissionDialog.tga", &spr_Dialog);
    city_loadsprite("KmTeller.tga", &spr_KmTeller);
    city_loadsprite("Teller.tga", &spr_Teller);
    city_loadsprite("livesbalkgreen.tga", &spr_livesgreen);
    city_loadsprite("livesbalkred.tga", &spr_livesred);
    city_loadsprite("bullet.tga", &spr_bullet);
    city_loadfont("font_heat.tga", &screenfont);
    city_loadfont("menu_kaz.tga", &menufont);
    city_loadbitmap("characters.tga", &bmp_chars);
    ZEB_GetSprite(0, 0, CITY_PORTRAIT_W, CITY_PORTRAIT_H, bmp_chars, &spr_vesk);
    ZEB_GetSprite(CITY_PORTRAIT_W, 0, CITY_PORTRAIT_W, CITY_PORTRAIT_H, bmp_chars, &spr_mordo);
    ZEB_GetSprite(2 * CITY_PORTRAIT_W, 0, CITY_PORTRAIT_W, CITY_PORTRAIT_H, bmp_chars, &spr_barla);
}
