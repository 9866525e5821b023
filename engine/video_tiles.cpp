// video_tiles: engine textures as one renderer texture or a grid of tiles (video_tiles.h). The table of
// tiled textures is fixed; a picture that cannot be tiled falls back to one renderer texture, which the
// loader then refuses as over the largest texture. The platform gets its turn between the tiles' uploads
// (driver_breathe), as a page's browser waits for each tile's first write. Game thread only.
#include "video_tiles.h"

#include <cmath>

#include "coredebug.h"
#include "driver_local.h"

// ---- types ----

struct s_tiledtexture {
    int name;          // the engine texture name (the first tile's renderer name); 0: a free entry
    int width, height; // the whole picture, pixels
    int side;          // every tile's side but the last column's width and the last row's height
    int columns, rows; // the grid
    int tiles[ZEB_MAXTILESPERSIDE * ZEB_MAXTILESPERSIDE]; // renderer names, row by row from the top
};

// One piece of a quad along one axis: its edges in the quad's space and in the tile's texture coordinates.
struct s_span {
    float from, to;       // positions of the piece's edges, from the quad's first edge on
    float coord1, coord2; // tile texture coordinates at them
};

// ---- module state ----

static s_tiledtexture tiles_table[ZEB_MAXTILEDTEXTURES];
static int tiles_count = 0;                         // entries in use
static const s_tiledtexture *tiles_bound = nullptr; // the tiled texture bound; null: a renderer texture

// ---- internal functions ----

static int tiles_ceil(int size, int side) { return (size + side - 1) / side; }

static s_tiledtexture *tiles_find(int name)
{
    if (tiles_count == 0 || name == 0)
        return nullptr;
    for (s_tiledtexture &t : tiles_table)
        if (t.name == name)
            return &t;
    return nullptr;
}

static int tiles_size(const s_tiledtexture &t, int index, int extent)
{
    int rest = extent - index * t.side;
    return rest < t.side ? rest : t.side;
}

// A grid of tiles for bitmap, its tiles made; null when the table is full or the grid too large.
static s_tiledtexture *tiles_make(const s_bitmap &bitmap, int side)
{
    int columns = tiles_ceil(bitmap.width, side), rows = tiles_ceil(bitmap.height, side);
    if (columns > ZEB_MAXTILESPERSIDE || rows > ZEB_MAXTILESPERSIDE)
        return nullptr;
    s_tiledtexture *t = nullptr;
    for (s_tiledtexture &entry : tiles_table)
        if (!t && entry.name == 0)
            t = &entry;
    if (!t) {
        _dbg_printf("textures: all %d tiled textures in use, %d x %d not tiled\n", ZEB_MAXTILEDTEXTURES,
                    bitmap.width, bitmap.height);
        return nullptr;
    }
    *t = {0, bitmap.width, bitmap.height, side, columns, rows, {}};
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++)
            t->tiles[r * columns + c] = video_createtexture(tiles_size(*t, c, bitmap.width),
                                                            tiles_size(*t, r, bitmap.height), nullptr, 1);
    t->name = t->tiles[0];
    tiles_count++;
    return t;
}

// The piece of tile index along one axis of a quad whose edges at p1 and p2 have the coordinates t1 and t2
// over a picture extent pixels long; 0 when the quad does not reach the tile. The outermost tiles take what
// lies beyond the picture's edges. Edges shared by two pieces come from the same arithmetic, so pieces meet
// exactly, and the quad's own edges are kept as they are.
static int tiles_span(const s_tiledtexture &t, int index, int count, int extent, float t1, float t2, float p1,
                      float p2, s_span *span)
{
    int start = index * t.side, length = tiles_size(t, index, extent);
    float lo = index == 0 ? -INFINITY : (float)start / (float)extent;
    float hi = index == count - 1 ? INFINITY : (float)(start + length) / (float)extent;
    float low = fminf(t1, t2), high = fmaxf(t1, t2);
    // A quad of one coordinate along this axis takes the one tile holding it.
    if (low == high ? !(low >= lo && low < hi) : !(low < hi && high > lo))
        return 0;
    float e1 = fminf(fmaxf(t1, lo), hi), e2 = fminf(fmaxf(t2, lo), hi);
    span->from = e1 == t1 ? p1 : p1 + (e1 - t1) / (t2 - t1) * (p2 - p1);
    span->to = e2 == t2 ? p2 : p1 + (e2 - t1) / (t2 - t1) * (p2 - p1);
    // In the tile's own coordinates; its edges exactly 0 and 1.
    span->coord1 = e1 == lo ? 0.0f : (e1 == hi ? 1.0f : (e1 * (float)extent - (float)start) / (float)length);
    span->coord2 = e2 == lo ? 0.0f : (e2 == hi ? 1.0f : (e2 * (float)extent - (float)start) / (float)length);
    return 1;
}

static void tiles_drawpiece(const s_quad &q, int tile, const s_span &across, const s_span &down,
                            const s_span &modelacross, const s_span &modeldown)
{
    s_quad piece = q;
    piece.x = across.from;
    piece.y = down.from;
    piece.w = across.to - across.from;
    piece.h = down.to - down.from;
    piece.tx1 = across.coord1;
    piece.tx2 = across.coord2;
    piece.ty1 = down.coord1;
    piece.ty2 = down.coord2;
    const float corners[8] = {modelacross.from, modeldown.from, modelacross.to,   modeldown.from,
                              modelacross.to,   modeldown.to,   modelacross.from, modeldown.to};
    for (int i = 0; i < 8; i++)
        piece.corners[i] = corners[i];
    video_bindtexture(tile);
    video_drawquad(piece);
}

// ---- public functions ----

int tiles_largestpicture()
{
    int largest = video_largesttexture();
    if (largest >= ZEB_MAXPICTURESIDE || largest <= 0)
        return largest;
    long long most = (long long)largest * ZEB_MAXTILESPERSIDE;
    return most < ZEB_MAXPICTURESIDE ? (int)most : ZEB_MAXPICTURESIDE;
}

int tiles_create(s_bitmap bitmap)
{
    int largest = video_largesttexture();
    int over = bitmap.width > largest || bitmap.height > largest;
    if (over && largest > 0 && bitmap.width <= tiles_largestpicture() &&
        bitmap.height <= tiles_largestpicture()) {
        s_tiledtexture *t = tiles_make(bitmap, largest);
        if (t) {
            if (bitmap.pixels)
                tiles_upload(bitmap);
            tiles_bound = t;
            return t->name;
        }
    }
    tiles_bound = nullptr;
    return video_createtexture(bitmap.width, bitmap.height, bitmap.pixels, 0);
}

int tiles_upload(s_bitmap bitmap)
{
    const s_tiledtexture *t = tiles_find(bitmap.texture);
    tiles_bound = t;
    if (!t)
        return video_uploadtexture(bitmap);
    // A store of another size than the tiles were made for would be read out of its bounds.
    if (bitmap.width != t->width || bitmap.height != t->height)
        return 0;
    int ok = 1;
    for (int r = 0; r < t->rows; r++) {
        for (int c = 0; c < t->columns; c++) {
            int w = tiles_size(*t, c, t->width), h = tiles_size(*t, r, t->height);
            ok &= video_uploadtile(t->tiles[r * t->columns + c], bitmap, c * t->side, r * t->side, w, h);
            driver_breathe();
        }
    }
    return ok;
}

int tiles_uploadrows(int texture, int width, int y, int count, const uint32_t *pixels)
{
    const s_tiledtexture *t = tiles_find(texture);
    tiles_bound = t;
    if (!t)
        return video_uploadblock(texture, 0, y, width, count, pixels, width);
    if (width != t->width || y < 0 || count < 0 || y + count > t->height)
        return 0;
    int ok = 1;
    for (int r = y / t->side; r < t->rows && r * t->side < y + count; r++) {
        int top = r * t->side, from = y > top ? y : top;
        int to = y + count < top + t->side ? y + count : top + t->side;
        for (int c = 0; c < t->columns; c++) {
            const uint32_t *block = pixels + (size_t)(from - y) * width + (size_t)c * t->side;
            ok &= video_uploadblock(t->tiles[r * t->columns + c], 0, from - top, tiles_size(*t, c, width),
                                    to - from, block, width);
            driver_breathe();
        }
    }
    return ok;
}

void tiles_delete(int texture)
{
    s_tiledtexture *t = tiles_find(texture);
    if (!t) {
        video_deletetexture(texture);
        return;
    }
    for (int i = 0; i < t->columns * t->rows; i++)
        video_deletetexture(t->tiles[i]);
    if (tiles_bound == t)
        tiles_bound = nullptr;
    t->name = 0;
    tiles_count--;
}

void tiles_bind(int texture)
{
    tiles_bound = tiles_find(texture);
    if (!tiles_bound)
        video_bindtexture(texture);
}

void tiles_drawquad(const s_quad &q)
{
    const s_tiledtexture *t = tiles_bound;
    if (!t) {
        video_drawquad(q);
        return;
    }
    for (int r = 0; r < t->rows; r++) {
        s_span down, modeldown;
        if (!tiles_span(*t, r, t->rows, t->height, q.ty1, q.ty2, q.y, q.y + q.h, &down))
            continue;
        tiles_span(*t, r, t->rows, t->height, q.ty1, q.ty2, q.corners[1], q.corners[5], &modeldown);
        for (int c = 0; c < t->columns; c++) {
            s_span across, modelacross;
            if (!tiles_span(*t, c, t->columns, t->width, q.tx1, q.tx2, q.x, q.x + q.w, &across))
                continue;
            tiles_span(*t, c, t->columns, t->width, q.tx1, q.tx2, q.corners[0], q.corners[2], &modelacross);
            tiles_drawpiece(q, t->tiles[r * t->columns + c], across, down, modelacross, modeldown);
        }
    }
}
