// font: font records cut from a marker-row picture, the engine's font bitmaps and the text calls. Depends on
// bitmap, bitmap_tga, sprite and the current render target of video. Up to 16 fonts between flushes,
// their letters in the sprite list. Texts are formatted into a 256-byte buffer on the stack. Game thread
// only.
#include "font_local.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bitmap_tga.h"
#include "coredebug.h"
#include "video.h"

// ---- constants ----

static const int FONT_FIRSTCODE = 31; // character code of letter 0
static const int FONT_LASTDRAWN = 93; // "|": letters 94 and 95 may be cut but never take part
static const int FONT_SPACE = 1;

// ---- module state ----

s_bitmap zeb_fontbmp[ZEB_MAXFONTS];
int zeb_numfonts = 0;

// ---- internal functions ----

// The letter index of byte b, or -1 when it takes no part in this font.
static int font_letter(const s_font *font, unsigned char b)
{
    int i = b - FONT_FIRSTCODE;
    return i >= 0 && i <= FONT_LASTDRAWN && i < font->numletters ? i : -1;
}

// Advances in 64 bits: any spacing a caller sets stays defined over 255 letters.
static int64_t font_measuretext(const s_font *font, const char *text)
{
    int64_t width = 0;
    for (const char *p = text; *p; p++) {
        int i = font_letter(font, (unsigned char)*p);
        if (i >= 0)
            width += font->widths[i] + (int64_t)font->spacing;
    }
    return width;
}

// Draws text from pen x; the space gets the spacing only when spacedspace is set.
static void font_drawline(int64_t pen, int y, const s_font *font, const char *text, int spacedspace)
{
    for (const char *p = text; *p; p++) {
        int i = font_letter(font, (unsigned char)*p);
        if (i < 0)
            continue;
        if (i >= 1)
            ZEB_DrawSprite((int)pen, y, font->letters[i]);
        pen += font->widths[i];
        if (i != FONT_SPACE || spacedspace)
            pen += font->spacing;
    }
}

// Formats the text call's arguments and draws the text from pen x, or centred on x when centred is set.
static void font_drawformat(int64_t x, int centred, int y, const s_font *font, int spacedspace,
                            const char *format, va_list args)
{
    char text[ZEB_TEXTLENGTH + 1];
    vsnprintf(text, sizeof text, format, args);
    int64_t pen = centred ? x - (font_measuretext(font, text) >> 1) : x;
    font_drawline(pen, y, font, text, spacedspace);
}

// Draws the lines of text (separated by line breaks) one under the other, each centred on x.
static void font_drawlines(int64_t x, int y, const s_font *font, char *text)
{
    for (char *line = text; line; y += font->height) {
        char *end = strchr(line, '\n');
        if (end)
            *end = '\0';
        font_drawline(x - (font_measuretext(font, line) >> 1), y, font, line, 0);
        line = end ? end + 1 : nullptr;
    }
}

// The font a refused or failed picture leaves: no letters, so every text draws nothing.
static void font_empty(s_bitmap *bitmap, s_font *font)
{
    font->height = 0;
    font->numletters = 0;
    font->spacing = 0;
    font->bitmap = bitmap;
}

// ---- public functions ----

int font_measure(s_bitmap image, uint8_t *widths)
{
    widths[0] = 1;
    int n = 1, last = 1;
    for (int x = 0; x < image.width; x++) {
        if ((ZEB_GetPixel(x, 0, image) >> 24) == 0)
            continue;
        widths[n] = (uint8_t)(x - last);
        if (n <= ZEB_FONTLETTERS - 2)
            n++;
        last = x;
    }
    widths[n] = (uint8_t)(image.width - last);
    return n + 1;
}

void font_cut(s_bitmap *image, s_font *font)
{
    int n = font_measure(*image, font->widths);
    font->height = image->height - 1;
    font->numletters = n;
    font->spacing = 0;
    _dbg_printf("numletters: %d\n", n);
    int sx = 0;
    for (int i = 0; i < n; i++) {
        ZEB_GetSprite(sx, 1, font->widths[i], image->height - 1, *image, &font->letters[i]);
        sx += font->widths[i];
    }
}

int font_textwidth(const s_font *font, const char *text) { return (int)font_measuretext(font, text); }

void ZEB_InitFont(char *file, s_font *font)
{
    if (zeb_numfonts >= ZEB_MAXFONTS) {
        _dbg_printf("ZEB_InitFont: font list full (%d), %s not loaded\n", ZEB_MAXFONTS, file);
        font_empty(nullptr, font);
        return;
    }
    s_bitmap *slot = &zeb_fontbmp[zeb_numfonts];
    // A slot used before the last flush still holds its old size; a failed load must not measure it.
    memset(slot, 0, sizeof *slot);
    ZEB_LoadBitmap(file, slot);
    font->bitmap = slot;
    if (slot->pixels) {
        font_cut(slot, font);
    } else {
        font_empty(slot, font);
        _dbg_printf("numletters: %d\n", 0);
    }
    zeb_numfonts++;
    _dbg_printf("add fontbmp, num.fonts: %d\n", zeb_numfonts);
}

void ZEB_InitDarkFont(char *file, s_font *font) { ZEB_InitFont(file, font); }

void ZEB_DeleteFont() {}

void ZEB_SetFontSpacing(int spacing, s_font *font) { font->spacing = spacing; }

void ZEB_DrawText(int x, int y, s_font font, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    font_drawformat(x, 0, y, &font, 0, format, args);
    va_end(args);
}

void ZEB_DrawCenteredText(int y, s_font font, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    font_drawformat(ZEB_FrameBuffer->width >> 1, 1, y, &font, 0, format, args);
    va_end(args);
}

void ZEB_DrawCenteredTextXW(int x, int y, int w, s_font font, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    font_drawformat((int64_t)x + (w >> 1), 1, y, &font, 1, format, args);
    va_end(args);
}

void ZEB_DrawCenteredLines(int y, int room, s_font font, const char *text)
{
    char lines[ZEB_TEXTLENGTH + 1];
    snprintf(lines, sizeof lines, "%s", text);
    int64_t count = 1;
    for (const char *p = lines; *p; p++)
        count += *p == '\n';
    int64_t x = ZEB_FrameBuffer->width >> 1;
    if (count * font.height <= room) {
        font_drawlines(x, y, &font, lines);
        return;
    }
    for (char *p = lines; *p; p++)
        if (*p == '\n')
            *p = ' ';
    font_drawline(x - (font_measuretext(&font, lines) >> 1), y, &font, lines, 0);
}

// ---- flush ----

void zeb_flushfonts() { zeb_numfonts = 0; }
