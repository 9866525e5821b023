// drawcalls: the default drawing calls, each a thin wrapper over the engine's call. Game thread only.
#include "drawcalls.h"

#include "zeb.h"

// ---- internal functions ----

static void draw_sprite(int x, int y, const s_sprite *sprite) { ZEB_DrawSprite(x, y, *sprite); }

static void draw_scaledsprite(int x, int y, int w, int h, const s_sprite *sprite)
{
    ZEB_DrawScaledSprite(x, y, w, h, *sprite);
}

static void draw_rotatedsprite(int x, int y, const s_sprite *sprite, int angle)
{
    ZEB_DrawRotatedSprite(x, y, *sprite, angle);
}

static void draw_scaledbitmap(int x, int y, int w, int h, const s_bitmap *bitmap)
{
    ZEB_DrawScaledBitmap(x, y, w, h, *bitmap);
}

// Texts are passed as an argument, never read as formats.
static void draw_text(int x, int y, const s_font *font, const char *text)
{
    ZEB_DrawText(x, y, *font, "%s", text);
}

// ---- module state ----

s_drawcalls drawcalls = {draw_sprite, draw_scaledsprite, draw_rotatedsprite, draw_scaledbitmap, draw_text};
