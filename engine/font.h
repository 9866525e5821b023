// font: proportional bitmap fonts cut from one TGA picture (a row of markers above a strip of letters) and
// the text calls. Up to 16 fonts between two flushes; each letter is a sprite of the sprite list.
// Game thread only.
#pragma once

#include <cstdint>

#include "bitmap.h"
#include "sprite.h"

#define ZEB_MAXFONTS 16
#define ZEB_FONTLETTERS 96
#define ZEB_TEXTLENGTH 255 // characters a text call formats; longer texts are cut

// Letter i is the picture of character code i + 31: 0 a one-pixel column never drawn, 1 the space, 93 "|".
struct s_font {
    s_sprite letters[ZEB_FONTLETTERS];
    uint8_t widths[ZEB_FONTLETTERS]; // advance of each letter, pixels
    int32_t height;                  // letter height: the picture's height - 1
    int32_t numletters;              // letters cut from the picture; 0 for a font that failed
    int32_t spacing;                 // extra pixels after each letter; 0 after ZEB_InitFont
    s_bitmap *bitmap;                // the engine's bitmap of the font picture
};

// Loads the font picture into the next font bitmap, measures the letters from the markers of its top row
// (pixels with alpha) and cuts them. A picture that fails to load, or a 17th font, gives a font without
// letters, which draws nothing.
void ZEB_InitFont(char *file, s_font *font);
void ZEB_InitDarkFont(char *file, s_font *font); // same as ZEB_InitFont
void ZEB_DeleteFont();                           // no effect: the flush releases fonts
void ZEB_SetFontSpacing(int spacing, s_font *font);

// Text calls: printf formats, at most 255 characters, one line. Only codes 31 ... 124 with a letter in the
// font take part; every other byte (line ends included) is skipped, neither drawn nor measured.
// First letter's top-left corner at (x, y); the space advances without the spacing.
void ZEB_DrawText(int x, int y, s_font font, const char *format, ...) __attribute__((format(printf, 4, 5)));
// At height y, centred on the current render target's width; drawn as by ZEB_DrawText.
void ZEB_DrawCenteredText(int y, s_font font, const char *format, ...) __attribute__((format(printf, 3, 4)));
// At height y, centred in x ... x + w; every letter, the space included, advances with the spacing.
void ZEB_DrawCenteredTextXW(int x, int y, int w, s_font font, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
// Text of several lines (parts split at line breaks, drawn as it stands, cut at 255 characters) centred on
// the render target's width from height y: one line under the other when all fit in room pixels of height,
// else on one line with each break drawn as a space.
void ZEB_DrawCenteredLines(int y, int room, s_font font, const char *text);
