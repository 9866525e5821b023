// citymap: the city's tile grid and its lookup, the scroll position, the city pictures and every picture,
// sprite and font the game screens use. levelmap is generated at build time from levelmap.txt (its legend
// is the comment block at the top of that file). Game thread only.
#pragma once

#include "zeb.h"

enum {
    LEVEL_COLUMNS = 300,
    LEVEL_ROWS = 150,
    LEVEL_TILESIZE = 48,                          // pixels per tile side
    WORLD_WIDTH = LEVEL_COLUMNS * LEVEL_TILESIZE, // 14400 pixels
    WORLD_HEIGHT = LEVEL_ROWS * LEVEL_TILESIZE,   // 7200 pixels
};

// Tile values the game tests; every other value has no effect.
enum {
    TILE_SLOW = 1,  // slow ground: the car slows down
    TILE_WATER = 2, // water: the car is sent back to the hospital
    TILE_ROAD = 3,
    TILE_WALL = 4,
    TILE_SQUARE = 5,
    TILE_MISSION1 = 10,     // destination of the first mission
    TILE_MISSION2 = 11,     // destination of the second mission
    TILE_TARGET = 12,       // the target building
    TILE_MARKER_FIRST = 20, // enemy turn markers 20..27
    TILE_MARKER_LAST = 27,
};

// The city grid, row by row from the top: tile (c, r) is levelmap[c + r * LEVEL_COLUMNS].
extern const int levelmap[LEVEL_COLUMNS * LEVEL_ROWS];

extern int scrollx, scrolly; // world pixel drawn at the frame's top-left corner
extern int bgsettings;       // city pictures: 1 normal, 2 "_HD"

// Tile value under world pixel (x, y), each coordinate divided by 48 truncating towards zero (so −47..−1
// fall into column or row 0). 2 (water) for every point whose column or row lies outside the grid.
int GetTile(int x, int y);

// The scroll position for a car at (carx, cary): the car at (980, 600) of the frame, clamped to
// 0..12480 across and 0..6600 down.
void ScrollTo(float carx, float cary);
// Sets the scroll position from the player's car and draws the two city pictures.
void DrawBackground();
// Loads every picture, sprite and font of the game screens; results are not tested.
void LoadGraphics();

// Assets filled by LoadGraphics, in its order.
extern s_bitmap bmp_background, bmp_background2, bmp_reset, bmp_minimap, bmp_mask;
extern s_sprite spr_dotR, spr_dotG, spr_player, spr_enemy, spr_enemydes;
extern s_font gamefont;
extern s_bitmap bmp_crash, bmp_watercrash;
extern s_sprite spr_Hred, spr_Hgreen, spr_Bred, spr_50Bdes, spr_100Bdes, spr_Arrow, spr_Dialog;
extern s_sprite spr_KmTeller, spr_Teller, spr_livesgreen, spr_livesred, spr_bullet;
extern s_font screenfont, menufont;
extern s_bitmap bmp_chars;
extern s_sprite spr_vesk, spr_mordo, spr_barla;
