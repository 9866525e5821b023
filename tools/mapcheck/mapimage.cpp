// mapimage: the city map as an RGB picture with a legend in a built-in 5 x 7 font, written as a PNG through
// zlib (one IDAT chunk, filter 0 on every row).
#include "mapimage.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "citymap.h"
#include "gamemath.h"

// ---- constants ----

static const int IMG_SCALE = 4; // pixels per tile
static const int IMG_MAPW = LEVEL_COLUMNS * IMG_SCALE;
static const int IMG_MAPH = LEVEL_ROWS * IMG_SCALE;
// Room for fifteen items in four rows: the last row starts at 10 + 3 * 24 = 82, its swatch is 14
// high and 10 pixels stay free below, which makes 106. A seventeenth item would need a fifth row.
static const int IMG_LEGENDH = 106;
static const int IMG_TEXTSCALE = 2;

struct img_entry {
    int tile;
    unsigned colour;
    const char *label;
};

// img_tilecolour reads the same table, so map and legend cannot disagree. Labels should use only
// characters of img_glyphs.
static const img_entry img_legend[] = {
    {TILE_SLOW, 0x78aa5a, "1 SLOW GROUND"},
    {TILE_WATER, 0x2850a0, "2 WATER"},
    {TILE_ROAD, 0x5a5a5a, "3 ROAD"},
    {TILE_WALL, 0xc87846, "4 WALL"},
    {TILE_SQUARE, 0xe6dc96, "5 OPEN SQUARE"},
    {TILE_MISSION1, 0xff00ff, "10 FIRST MISSION"},
    {TILE_MISSION2, 0x00ffff, "11 SECOND MISSION"},
    {TILE_TARGET, 0xff0000, "12 TARGET BUILDING"},
    {TILE_MARKER_FIRST, 0xffff00, "20-27 TURN MARKER"},
};
static const unsigned img_circuitcolour[5] = {0xff8c00, 0x00bfff, 0xda70d6, 0x00ff7f, 0xff1493};
static const unsigned img_startcolour = 0xffffff;

// A character's position here is its row in img_font, so both must be extended together and in the
// same order.
static const char img_glyphs[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789- .,()";
static const unsigned char img_font[][7] = {
    {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
    {28, 18, 17, 17, 17, 18, 28}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
    {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
    {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
    {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
    {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
    {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
    {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
    {17, 17, 17, 10, 4, 4, 4},    {31, 1, 2, 4, 8, 16, 31},     {14, 17, 19, 21, 25, 17, 14},
    {4, 12, 4, 4, 4, 4, 14},      {14, 17, 1, 2, 4, 8, 31},     {31, 2, 4, 2, 1, 17, 14},
    {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14},   {6, 8, 16, 30, 17, 17, 14},
    {31, 1, 2, 4, 8, 8, 8},       {14, 17, 17, 14, 17, 17, 14}, {14, 17, 17, 15, 1, 2, 12},
    {0, 0, 0, 31, 0, 0, 0},       {0, 0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 12, 12},
    {0, 0, 0, 0, 12, 4, 8},       {2, 4, 8, 8, 8, 4, 2},        {8, 4, 2, 2, 2, 4, 8},
};

// ---- types ----

struct img_picture {
    int width, height;
    std::vector<unsigned char> rgb;
};

// ---- internal functions ----

static void img_fill(img_picture *pic, int x, int y, int w, int h, unsigned colour)
{
    for (int py = y; py < y + h; py++) {
        for (int px = x; px < x + w; px++) {
            // Clips pixel by pixel, so shapes and text may reach over the picture's edge.
            if (px < 0 || py < 0 || px >= pic->width || py >= pic->height)
                continue;
            unsigned char *p = &pic->rgb[(py * pic->width + px) * 3];
            p[0] = colour >> 16;
            p[1] = colour >> 8;
            p[2] = colour;
        }
    }
}

// Draws text in the built-in font; returns the x after it.
static int img_text(img_picture *pic, int x, int y, const char *text, unsigned colour)
{
    for (; *text; text++) {
        const char *glyph = strchr(img_glyphs, *text);
        // A character without a glyph is drawn as a space, lower-case letters included.
        int index = glyph ? (int)(glyph - img_glyphs) : (int)(strchr(img_glyphs, ' ') - img_glyphs);
        for (int row = 0; row < 7; row++) {
            for (int col = 0; col < 5; col++) {
                // Bit 16 is the leftmost of five columns: a row value of 17 sets columns 0 and 4.
                if (img_font[index][row] & (16 >> col))
                    img_fill(pic, x + col * IMG_TEXTSCALE, y + row * IMG_TEXTSCALE, IMG_TEXTSCALE,
                             IMG_TEXTSCALE, colour);
            }
        }
        x += 6 * IMG_TEXTSCALE;
    }
    return x;
}

static unsigned img_tilecolour(int tile)
{
    // The turn markers share one legend entry, which is listed under the first of them.
    if (tile >= TILE_MARKER_FIRST && tile <= TILE_MARKER_LAST)
        tile = TILE_MARKER_FIRST;
    for (const img_entry &e : img_legend) {
        if (e.tile == tile)
            return e.colour;
    }
    return 0x000000;
}

static void img_drawmap(img_picture *pic)
{
    for (int r = 0; r < LEVEL_ROWS; r++) {
        for (int c = 0; c < LEVEL_COLUMNS; c++)
            img_fill(pic, c * IMG_SCALE, r * IMG_SCALE, IMG_SCALE, IMG_SCALE,
                     img_tilecolour(levelmap[c + r * LEVEL_COLUMNS]));
    }
}

// Traces one lap of each circuit, one pixel per frame position.
static void img_drawcircuits(img_picture *pic, const s_circuitrun runs[], const int circuit[])
{
    for (int i = 0; i < ENEMY_COUNT; i++) {
        if (runs[i].settle < 0)
            continue;
        // Starting from first, a state on the circuit itself, makes period steps close the loop
        // exactly; the car's starting place would draw its way there too.
        c_enemy car = runs[i].first;
        for (int frame = 0; frame < runs[i].period; frame++) {
            // Multiplying before dividing keeps the position inside the tile: a car half a tile in
            // lands 2 pixels into the tile's 4, where dividing first would put it on the tile's
            // corner.
            int px = ToPixel(car.x) * IMG_SCALE / LEVEL_TILESIZE;
            int py = ToPixel(car.y) * IMG_SCALE / LEVEL_TILESIZE;
            img_fill(pic, px, py, 1, 1, img_circuitcolour[circuit[i] % 5]);
            car.Drive();
        }
    }
}

static void img_drawstart(img_picture *pic)
{
    // The middle of tile (122, 69), pixel (490, 278); both bars reach 6 pixels from it each way.
    // The tile must match mc_startcolumn and mc_startrow in mapcheck.cpp.
    int cx = 122 * IMG_SCALE + IMG_SCALE / 2, cy = 69 * IMG_SCALE + IMG_SCALE / 2;
    img_fill(pic, cx - 6, cy - 1, 13, 3, img_startcolour);
    img_fill(pic, cx - 1, cy - 6, 3, 13, img_startcolour);
}

// Legend item i of a grid of four columns: a swatch of the given kind, then the label.
enum { IMG_BOX, IMG_CROSS, IMG_LINE };
static void img_legenditem(img_picture *pic, int i, int kind, unsigned colour, const char *label)
{
    // Items fill the grid row by row, in columns 300 pixels wide: item 5 lands at x = 10 + 300 =
    // 310 and y = 600 + 10 + 24 = 634.
    int x = 10 + (i % 4) * (IMG_MAPW / 4), y = IMG_MAPH + 10 + (i / 4) * 24;
    if (kind == IMG_BOX)
        img_fill(pic, x, y, 14, 14, colour);
    if (kind == IMG_LINE)
        img_fill(pic, x, y + 6, 14, 3, colour);
    if (kind == IMG_CROSS) {
        img_fill(pic, x + 1, y + 6, 13, 3, colour);
        img_fill(pic, x + 6, y + 1, 3, 13, colour);
    }
    // At 12 pixels a character, 23 characters fit before the next column's swatch.
    img_text(pic, x + 22, y, label, 0xffffff);
}

static void img_drawlegend(img_picture *pic, const int circuit[])
{
    img_fill(pic, 0, IMG_MAPH, IMG_MAPW, IMG_LEGENDH, 0x202020);
    // One running index places three groups: the tiles at 0 to 8, the start at 9 and the loops at
    // 10 to 14.
    int item = 0;
    for (const img_entry &e : img_legend)
        img_legenditem(pic, item++, IMG_BOX, e.colour, e.label);
    img_legenditem(pic, item++, IMG_CROSS, img_startcolour, "START (122, 69)");
    for (int c = 0; c < 5; c++) {
        char label[64];
        int len = snprintf(label, sizeof(label), "LOOP %d, CARS", c + 1);
        for (int i = 0; i < ENEMY_COUNT; i++) {
            // Below 58, at least 7 of the 64 bytes are free, enough for a space, the car's number
            // and the closing zero, so len stays inside the buffer. Cars beyond that are left out
            // of the label.
            if (circuit[i] == c && len < 58)
                len += snprintf(label + len, sizeof(label) - len, " %d", i);
        }
        img_legenditem(pic, item++, IMG_LINE, img_circuitcolour[c], label);
    }
}

// Most significant byte first, as PNG requires: 1200 becomes 0, 0, 4, 176.
static void img_putu32(std::vector<unsigned char> *out, unsigned v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back((unsigned char)(v >> shift));
}

static void img_chunk(std::vector<unsigned char> *out, const char *type,
                      const std::vector<unsigned char> &data)
{
    img_putu32(out, (unsigned)data.size());
    // The length counts the data alone, but the checksum covers type and data, so start is taken
    // after the length has been written.
    size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    unsigned crc = crc32(0, &(*out)[start], (uInt)(out->size() - start));
    img_putu32(out, crc);
}

// The PNG file of an 8-bit RGB picture; empty when compression fails.
static std::vector<unsigned char> img_encode(const img_picture &pic)
{
    std::vector<unsigned char> raw;
    for (int y = 0; y < pic.height; y++) {
        // Each row begins with its filter byte; 0 means the pixels follow unchanged.
        raw.push_back(0);
        raw.insert(raw.end(), pic.rgb.begin() + y * pic.width * 3, pic.rgb.begin() + (y + 1) * pic.width * 3);
    }
    // packedsize goes in as the space available, the worst case for this input, and comes back as
    // the bytes used; the resize below then cuts off the unused tail.
    uLongf packedsize = compressBound(raw.size());
    std::vector<unsigned char> packed(packedsize);
    if (compress2(packed.data(), &packedsize, raw.data(), raw.size(), 9) != Z_OK)
        return {};
    packed.resize(packedsize);
    std::vector<unsigned char> header;
    img_putu32(&header, pic.width);
    img_putu32(&header, pic.height);
    const unsigned char rest[5] = {8, 2, 0, 0, 0}; // 8 bits, RGB, deflate, filter 0, no interlace
    header.insert(header.end(), rest, rest + 5);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    img_chunk(&png, "IHDR", header);
    img_chunk(&png, "IDAT", packed);
    img_chunk(&png, "IEND", {});
    return png;
}

// ---- public functions ----

int MapImageWrite(const char *path, const s_circuitrun runs[ENEMY_COUNT], const int circuit[ENEMY_COUNT])
{
    img_picture pic;
    pic.width = IMG_MAPW;
    pic.height = IMG_MAPH + IMG_LEGENDH;
    pic.rgb.assign((size_t)pic.width * pic.height * 3, 0);
    // Later layers cover earlier ones: the loops lie on the tiles, and the start cross lies on the
    // loops.
    img_drawmap(&pic);
    img_drawcircuits(&pic, runs, circuit);
    img_drawstart(&pic);
    img_drawlegend(&pic, circuit);
    std::vector<unsigned char> png = img_encode(pic);
    FILE *f = fopen(path, "wb");
    // An empty png stands for failed compression. The result of fclose counts too, because
    // buffered bytes may be written only then, and a full disk would show up there.
    int ok = f && !png.empty() && fwrite(png.data(), 1, png.size(), f) == png.size();
    if (f && fclose(f) != 0)
        ok = 0;
    if (!ok)
        printf("mapcheck: cannot write %s\n", path);
    return ok;
}
