// font_local: the font bitmaps and the font core, for the flush, the report, tests and fuzzing.
#pragma once

#include <cstdint>

#include "font.h"

extern s_bitmap zeb_fontbmp[ZEB_MAXFONTS];
extern int zeb_numfonts;

// The font side of the flush: sets zeb_numfonts to 0.
void zeb_flushfonts();

// The font core, without loading or drawing (tests and fuzzing). font_measure fills widths from the
// markers of image's top row and returns the number of letters (2 ... 96); font_cut sets the record's
// widths, height, numletters and spacing and cuts the letters from image as sprites.
int font_measure(s_bitmap image, uint8_t *widths);
void font_cut(s_bitmap *image, s_font *font);
// The width a centring call measures for text: widths plus the spacing of every taking-part letter.
int font_textwidth(const s_font *font, const char *text);
