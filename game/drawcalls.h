// drawcalls: the table of drawing calls the car, its bullets, the enemy cars and the story draw through.
// By default it holds the engine's sprite, bitmap and text calls; tests put recorders here to see what a
// frame draws. Game thread only.
#pragma once

struct s_bitmap;
struct s_sprite;
struct s_font;

struct s_drawcalls {
    void (*sprite)(int x, int y, const s_sprite *sprite);
    void (*scaledsprite)(int x, int y, int w, int h, const s_sprite *sprite);
    void (*rotatedsprite)(int x, int y, const s_sprite *sprite, int angle);
    void (*scaledbitmap)(int x, int y, int w, int h, const s_bitmap *bitmap);
    void (*text)(int x, int y, const s_font *font, const char *text); // text drawn as it stands
};
extern s_drawcalls drawcalls;
