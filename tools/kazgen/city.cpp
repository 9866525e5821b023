// city: the city pictures and the minimap, rendered from the tile map so that every tile's ground lines
// up with its 48 × 48 world pixels. A ground pass shades every pixel from its tile and the neighbours;
// overlay passes draw trees, roof fittings, road markings, mission places and the target building.
// One half is 7200 × 7200 pixels (207 MB as a canvas). Any thread; one canvas per call.
#include "kazgen.h"

#include <algorithm>
#include <cmath>

// ---- constants ----

enum kg_kind { KG_GRASS, KG_WATER, KG_ROAD, KG_WALL, KG_SQUARE, KG_PLACE, KG_TARGET };

static const int kg_lot = 3;     // buildings are cut into lots of 3 × 3 tiles
static const int kg_parapet = 5; // roof rim, pixels
static const int kg_kerb = 3;
static const int kg_railing = 5;
static const int kg_wall_shadow = 14;                     // HD: shadows fall this far to the lower right
static const int kg_hospital_c = 122, kg_hospital_r = 71; // a wall tile of the hospital, below the start
static const int kg_motel_x = 240, kg_motel_y = 240;      // top-left corner of the target block

// ---- types ----

struct kg_city {
    const kg_levelmap *map;
    bool hd;
    std::vector<uint8_t> kind;     // kg_kind per tile
    std::vector<uint8_t> hospital; // 1 for the tiles of the hospital's building
    int h_c0, h_r0, h_c1, h_r1;    // the hospital's tile rectangle, inclusive
};

// ---- internal functions ----

static kg_kind kg_kind_of(int v)
{
    switch (v) {
    case 1: return KG_GRASS;
    case 2: return KG_WATER;
    case 3: return KG_ROAD;
    case 4: return KG_WALL;
    case 5: return KG_SQUARE;
    case 10:
    case 11: return KG_PLACE;
    case 12: return KG_TARGET;
    default: return (v >= 20 && v <= 27) ? KG_ROAD : KG_GRASS;
    }
}

// The hospital is the block of wall tiles joined to the tile below the start, found by flood fill.
static void kg_find_hospital(kg_city &city)
{
    city.hospital.assign(city.kind.size(), 0);
    city.h_c0 = city.h_r0 = 1 << 20;
    city.h_c1 = city.h_r1 = -1;
    std::vector<int> todo;
    if (city.kind[size_t(kg_hospital_r) * KG_MAP_COLUMNS + kg_hospital_c] == KG_WALL)
        todo.push_back(kg_hospital_r * KG_MAP_COLUMNS + kg_hospital_c);
    while (!todo.empty()) {
        int t = todo.back(), c = t % KG_MAP_COLUMNS, r = t / KG_MAP_COLUMNS;
        todo.pop_back();
        if (city.hospital[size_t(t)])
            continue;
        city.hospital[size_t(t)] = 1;
        city.h_c0 = std::min(city.h_c0, c);
        city.h_c1 = std::max(city.h_c1, c);
        city.h_r0 = std::min(city.h_r0, r);
        city.h_r1 = std::max(city.h_r1, r);
        static const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, 1, -1};
        for (int d = 0; d < 4; d++) {
            int cc = c + dc[d], rr = r + dr[d];
            if (cc >= 0 && rr >= 0 && cc < KG_MAP_COLUMNS && rr < KG_MAP_ROWS &&
                city.kind[size_t(rr) * KG_MAP_COLUMNS + cc] == KG_WALL)
                todo.push_back(rr * KG_MAP_COLUMNS + cc);
        }
    }
}

static kg_city kg_make_city(const kg_levelmap &map, bool hd)
{
    kg_city city{&map, hd, {}, {}, 0, 0, 0, 0};
    city.kind.resize(size_t(KG_MAP_COLUMNS) * KG_MAP_ROWS);
    for (int r = 0; r < KG_MAP_ROWS; r++)
        for (int c = 0; c < KG_MAP_COLUMNS; c++)
            city.kind[size_t(r) * KG_MAP_COLUMNS + c] = uint8_t(kg_kind_of(map.at(c, r)));
    kg_find_hospital(city);
    return city;
}

static bool kg_is_hospital(const kg_city &city, int c, int r)
{
    return c >= 0 && r >= 0 && c < KG_MAP_COLUMNS && r < KG_MAP_ROWS &&
           city.hospital[size_t(r) * KG_MAP_COLUMNS + c];
}

static int kg_kind_at(const kg_city &city, int c, int r)
{
    if (c < 0 || r < 0 || c >= KG_MAP_COLUMNS || r >= KG_MAP_ROWS)
        return KG_WATER;
    return city.kind[size_t(r) * KG_MAP_COLUMNS + c];
}

static bool kg_roadlike(int k) { return k == KG_ROAD || k == KG_PLACE; }
static bool kg_building(int k) { return k == KG_WALL || k == KG_TARGET; }

static uint32_t kg_lot_key(int c, int r) { return kg_hash(c / kg_lot, r / kg_lot, 77); }

// Two wall tiles belong to one roof when both are walls of the same lot.
static bool kg_same_roof(const kg_city &city, int c, int r, int c2, int r2)
{
    if (kg_is_hospital(city, c, r) || kg_is_hospital(city, c2, r2))
        return kg_is_hospital(city, c, r) && kg_is_hospital(city, c2, r2);
    return kg_kind_at(city, c2, r2) == KG_WALL && kg_lot_key(c, r) == kg_lot_key(c2, r2);
}

// Distance in pixels from the pixel at local (lx, ly) of a tile to the neighbour tile (dc, dr).
static float kg_neighbour_distance(int lx, int ly, int dc, int dr)
{
    float px = lx + 0.5f, py = ly + 0.5f;
    float dx = dc < 0 ? px : dc > 0 ? KG_TILE - px : 0.0f;
    float dy = dr < 0 ? py : dr > 0 ? KG_TILE - py : 0.0f;
    return std::sqrt(dx * dx + dy * dy);
}

// Smallest distance to a neighbour tile for which the test holds; 99 when none within the 8 neighbours.
template <class Test>
static float kg_edge_distance(const kg_city &city, int c, int r, int lx, int ly, Test test)
{
    float best = 99.0f;
    for (int dr = -1; dr <= 1; dr++)
        for (int dc = -1; dc <= 1; dc++)
            if ((dc || dr) && test(c + dc, r + dr))
                best = std::min(best, kg_neighbour_distance(lx, ly, dc, dr));
    return best;
}

static uint32_t kg_water(const kg_city &city, int x, int y, int c, int r, int lx, int ly)
{
    uint32_t deep = kg_rgb(30, 78, 118), shallow = kg_rgb(52, 118, 146), foam = kg_rgb(196, 222, 226);
    uint32_t col = deep;
    if (city.hd && kg_noise(float(x), float(y), 160.0f, 5) > 0.62f)
        col = kg_rgb(34, 84, 124);
    float shore = kg_edge_distance(city, c, r, lx, ly, [&](int cc, int rr) {
        int k = kg_kind_at(city, cc, rr);
        return k == KG_GRASS || k == KG_SQUARE || kg_building(k);
    });
    if (shore < 3.0f)
        return foam;
    if (shore < 14.0f)
        col = city.hd ? kg_mix(shallow, col, (shore - 3.0f) / 11.0f) : shallow;
    // HD: short bright wave crests, one in some cells of 24 × 12 pixels.
    if (city.hd && shore > 16.0f) {
        int cx = x / 24, cy = y / 12;
        uint32_t h = kg_hash(cx, cy, 9);
        int wx = x - cx * 24 - int(h % 12), wy = y - cy * 12 - int((h >> 8) % 9);
        if ((h >> 16) % 5 == 0 && wy == 0 && wx >= 0 && wx < 8)
            col = kg_rgb(92, 146, 176);
    }
    // HD: a bridge darkens the water on its lower side.
    if (city.hd && ((ly < 10 && kg_roadlike(kg_kind_at(city, c, r - 1))) ||
                    (lx < 10 && kg_roadlike(kg_kind_at(city, c - 1, r)))))
        col = kg_shade(col, 0.7f);
    return col;
}

static uint32_t kg_grass(const kg_city &city, int x, int y, int c, int r, int lx, int ly)
{
    // A strip of sand where the ground meets the water.
    float beach = kg_edge_distance(city, c, r, lx, ly,
                                   [&](int cc, int rr) { return kg_kind_at(city, cc, rr) == KG_WATER; });
    if (beach < 6.0f)
        return (city.hd && kg_hash(x, y, 14) % 5 == 0) ? kg_rgb(200, 182, 128) : kg_rgb(214, 196, 140);
    float n = kg_noise(float(x), float(y), 90.0f, 11);
    uint32_t col = n < 0.35f ? kg_rgb(70, 118, 54) : n < 0.7f ? kg_rgb(78, 128, 58) : kg_rgb(86, 136, 62);
    if (!city.hd)
        return n < 0.5f ? kg_rgb(74, 122, 56) : kg_rgb(80, 130, 60);
    float fine = kg_noise(float(x), float(y), 7.0f, 12);
    if (fine > 0.78f)
        col = kg_shade(col, 1.08f);
    else if (fine < 0.2f)
        col = kg_shade(col, 0.92f);
    if (kg_hash(x, y, 13) % 251 == 0)
        col = kg_rgb(222, 234, 200); // flowers
    return col;
}

static uint32_t kg_road(const kg_city &city, int x, int y, int c, int r, int lx, int ly)
{
    uint32_t col = kg_rgb(62, 64, 70);
    float water = kg_edge_distance(city, c, r, lx, ly, [&](int cc, int rr) {
        int dc = cc - c, dr = rr - r;
        return (dc == 0 || dr == 0) && kg_kind_at(city, cc, rr) == KG_WATER;
    });
    if (water < kg_railing) {
        bool post = city.hd && (x + y) % 12 < 3 && water < 3;
        return post ? kg_rgb(88, 88, 92) : kg_rgb(176, 176, 170);
    }
    float kerb = kg_edge_distance(city, c, r, lx, ly, [&](int cc, int rr) {
        int k = kg_kind_at(city, cc, rr);
        return !kg_roadlike(k) && k != KG_WATER;
    });
    if (kerb < kg_kerb)
        return kg_rgb(150, 150, 146);
    if (city.hd) {
        uint32_t h = kg_hash(x, y, 21);
        if (h % 23 == 0)
            col = kg_rgb(74, 76, 82);
        else if (h % 31 == 1)
            col = kg_rgb(54, 56, 61);
    }
    return col;
}

static uint32_t kg_roof_colour(uint32_t key)
{
    static const uint32_t palette[] = {kg_rgb(150, 146, 138), kg_rgb(118, 112, 108), kg_rgb(164, 98, 72),
                                       kg_rgb(96, 100, 110),  kg_rgb(178, 164, 132), kg_rgb(132, 84, 64),
                                       kg_rgb(84, 86, 92),    kg_rgb(140, 130, 150)};
    return palette[key % 8];
}

static uint32_t kg_wall(const kg_city &city, int x, int y, int c, int r, int lx, int ly)
{
    uint32_t key = kg_lot_key(c, r);
    bool hospital = kg_is_hospital(city, c, r);
    uint32_t col = hospital ? kg_rgb(226, 228, 224) : kg_roof_colour(key);
    float rim = kg_edge_distance(city, c, r, lx, ly,
                                 [&](int cc, int rr) { return !kg_same_roof(city, c, r, cc, rr); });
    if (rim < kg_parapet)
        return kg_shade(col, rim < 1.5f ? 0.62f : 0.8f);
    if (!city.hd || hospital)
        return col;
    switch ((key >> 4) % 4) {
    case 0: // corrugated sheets
        return ((((key >> 8) & 1) ? x : y) % 6) < 2 ? kg_shade(col, 0.9f) : col;
    case 1: // gravel
        return kg_hash(x, y, 31) % 7 == 0 ? kg_shade(col, 0.88f) : col;
    case 2: // tiles in offset rows
        return (y % 8 == 0 || (x + (y / 8) * 6) % 12 == 0) ? kg_shade(col, 0.84f) : col;
    default: // plain, faint weathering
        return kg_noise(float(x), float(y), 24.0f, key) > 0.7f ? kg_shade(col, 0.95f) : col;
    }
}

static uint32_t kg_square(const kg_city &city, int x, int y)
{
    int slab = city.hd ? 16 : 24;
    if (x % slab == 0 || y % slab == 0)
        return kg_rgb(168, 152, 124);
    if (city.hd && kg_hash(x / slab, y / slab, 41) % 3 == 0)
        return kg_rgb(204, 188, 156);
    return kg_rgb(196, 180, 148);
}

// HD: a building darkens the ground this pixel lies on when it stands within the shadow's reach.
static bool kg_in_shadow(const kg_city &city, int x, int y)
{
    for (int k = 2; k <= kg_wall_shadow; k += 2) {
        int sx = x - k, sy = y - k;
        if (sx >= 0 && sy >= 0 && kg_building(kg_kind_at(city, sx / KG_TILE, sy / KG_TILE)))
            return true;
    }
    return false;
}

static bool kg_near_building(const kg_city &city, int c, int r)
{
    return kg_building(kg_kind_at(city, c - 1, r)) || kg_building(kg_kind_at(city, c, r - 1)) ||
           kg_building(kg_kind_at(city, c - 1, r - 1));
}

static uint32_t kg_ground(const kg_city &city, int x, int y)
{
    int c = x / KG_TILE, r = y / KG_TILE, lx = x - c * KG_TILE, ly = y - r * KG_TILE;
    int k = kg_kind_at(city, c, r);
    uint32_t col;
    switch (k) {
    case KG_WATER: col = kg_water(city, x, y, c, r, lx, ly); break;
    case KG_ROAD:
    case KG_PLACE: col = kg_road(city, x, y, c, r, lx, ly); break;
    case KG_WALL: return kg_wall(city, x, y, c, r, lx, ly);
    case KG_SQUARE: col = kg_square(city, x, y); break;
    case KG_TARGET: return kg_rgb(120, 50, 40);
    default: col = kg_grass(city, x, y, c, r, lx, ly); break;
    }
    if (city.hd && kg_near_building(city, c, r) && kg_in_shadow(city, x, y))
        col = kg_shade(col, k == KG_WATER ? 0.72f : 0.64f);
    return col;
}

static void kg_ground_pass(const kg_city &city, kg_canvas &canvas)
{
    for (int j = 0; j < canvas.height; j++) {
        uint32_t *row = &canvas.pixels[size_t(j) * canvas.width];
        for (int i = 0; i < canvas.width; i++)
            row[i] = kg_ground(city, canvas.ox + i, canvas.oy + j);
    }
}

// Trees stand on slow ground whose eight neighbours are slow ground too, so no crown hangs over a road.
static void kg_trees(const kg_city &city, kg_canvas &canvas, int c, int r)
{
    for (int dr = -1; dr <= 1; dr++)
        for (int dc = -1; dc <= 1; dc++)
            if (kg_kind_at(city, c + dc, r + dr) != KG_GRASS)
                return;
    uint32_t h = kg_hash(c, r, 51);
    int count = h % 100 < 26 ? 1 : h % 100 < 38 ? 2 : 0;
    for (int t = 0; t < count; t++) {
        uint32_t g = kg_hash(c, r, 52 + t);
        float radius = 9.0f + float(g % 7);
        float cx = c * KG_TILE + 12.0f + float((g >> 4) % 25),
              cy = r * KG_TILE + 12.0f + float((g >> 12) % 25);
        uint32_t leaf = (g >> 20) % 3 == 0 ? kg_rgb(44, 92, 44) : kg_rgb(52, 102, 46);
        if (city.hd)
            kg_shade_circle(canvas, cx + 6, cy + 6, radius, 0.62f);
        kg_fill_circle(canvas, cx, cy, radius, kg_shade(leaf, 0.8f));
        kg_fill_circle(canvas, cx - 1, cy - 1, radius - 2, leaf);
        kg_fill_circle(canvas, cx - radius * 0.3f, cy - radius * 0.3f, radius * 0.45f, kg_shade(leaf, 1.25f));
    }
}

// HD: air-conditioning boxes and skylights on some roof tiles, clear of the roof's rim.
static void kg_roof_fittings(const kg_city &city, kg_canvas &canvas, int c, int r)
{
    uint32_t h = kg_hash(c, r, 61);
    int x = c * KG_TILE, y = r * KG_TILE;
    if (h % 5 == 0) {
        int bx = x + 10 + int((h >> 4) % 16), by = y + 10 + int((h >> 9) % 18);
        kg_shade_rect(canvas, bx + 3, by + 3, 14, 11, 0.7f);
        kg_fill_rect(canvas, bx, by, 14, 11, kg_rgb(188, 190, 192));
        kg_frame_rect(canvas, bx, by, 14, 11, 1, kg_rgb(120, 122, 126));
        kg_fill_circle(canvas, bx + 7.0f, by + 5.5f, 3.5f, kg_rgb(70, 72, 76));
    } else if (h % 5 == 1) {
        int bx = x + 12 + int((h >> 4) % 10), by = y + 12 + int((h >> 9) % 10);
        kg_fill_rect(canvas, bx, by, 20, 14, kg_rgb(120, 160, 180));
        kg_frame_rect(canvas, bx, by, 20, 14, 2, kg_rgb(210, 210, 205));
        kg_fill_rect(canvas, bx + 9, by, 2, 14, kg_rgb(210, 210, 205));
    }
}

static int kg_run(const kg_city &city, int c, int r, int dc, int dr, int &start)
{
    int a = 0, b = 0;
    while (kg_roadlike(kg_kind_at(city, c - (a + 1) * dc, r - (a + 1) * dr)))
        a++;
    while (kg_roadlike(kg_kind_at(city, c + (b + 1) * dc, r + (b + 1) * dr)))
        b++;
    start = (dc ? c : r) - a;
    return a + b + 1;
}

// HD: a dashed centre line along roads of two to four lanes; crossings, where both runs are long, stay clear.
static void kg_road_marking(const kg_city &city, kg_canvas &canvas, int c, int r)
{
    if (kg_kind_at(city, c, r) != KG_ROAD)
        return;
    int hs, vs;
    int h = kg_run(city, c, r, 1, 0, hs), v = kg_run(city, c, r, 0, 1, vs);
    int x = c * KG_TILE, y = r * KG_TILE;
    uint32_t paint = kg_rgb(226, 222, 196);
    if (v >= 2 && v <= 4 && h >= 5) {
        int cy = (vs * KG_TILE + (vs + v) * KG_TILE) / 2;
        for (int i = 0; i < KG_TILE; i++)
            if ((x + i) % 32 < 16 && cy - 1 >= y && cy - 1 < y + KG_TILE)
                kg_fill_rect(canvas, x + i, cy - 1, 1, 2, paint);
    } else if (h >= 2 && h <= 4 && v >= 5) {
        int cx = (hs * KG_TILE + (hs + h) * KG_TILE) / 2;
        for (int j = 0; j < KG_TILE; j++)
            if ((y + j) % 32 < 16 && cx - 1 >= x && cx - 1 < x + KG_TILE)
                kg_fill_rect(canvas, cx - 1, y + j, 2, 1, paint);
    }
}

// Mission places: a yellow hatched bay with a dashed rim around the tiles of one value.
static void kg_mission_place(const kg_city &city, kg_canvas &canvas, int c, int r)
{
    int v = city.map->at(c, r), x = c * KG_TILE, y = r * KG_TILE;
    uint32_t yellow = kg_rgb(240, 196, 40);
    for (int j = 4; j < KG_TILE - 4; j++)
        for (int i = 0; i < KG_TILE; i++)
            if ((x + i + y + j) % 16 < 4)
                kg_put(canvas, x + i, y + j, kg_mix(kg_get(canvas, x + i, y + j), yellow, 0.55f));
    const int t = 4;
    if (city.map->at(c, r - 1) != v)
        kg_fill_rect(canvas, x, y, KG_TILE, t, yellow);
    if (city.map->at(c, r + 1) != v)
        kg_fill_rect(canvas, x, y + KG_TILE - t, KG_TILE, t, yellow);
    if (city.map->at(c - 1, r) != v)
        kg_fill_rect(canvas, x, y, t, KG_TILE, yellow);
    if (city.map->at(c + 1, r) != v)
        kg_fill_rect(canvas, x + KG_TILE - t, y, t, KG_TILE, yellow);
}

// The middle tile of an open square gets a round mosaic.
static void kg_square_mosaic(const kg_city &city, kg_canvas &canvas, int c, int r)
{
    for (int d = 0; d < 4; d++) {
        static const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, 1, -1};
        if (kg_kind_at(city, c + dc[d], r + dr[d]) != KG_SQUARE)
            return;
    }
    float cx = c * KG_TILE + 24.0f, cy = r * KG_TILE + 24.0f;
    kg_fill_ring(canvas, cx, cy, 56, 62, kg_rgb(150, 120, 96));
    kg_fill_ring(canvas, cx, cy, 30, 36, kg_rgb(176, 148, 110));
    kg_fill_circle(canvas, cx, cy, 12, kg_rgb(120, 140, 160));
    kg_fill_circle(canvas, cx, cy, 8, kg_rgb(150, 176, 200));
}

// A red cross and the name on the hospital's roof, where a wrecked car is repaired.
static void kg_hospital_sign(const kg_city &city, kg_canvas &canvas)
{
    if (city.h_c1 < 0)
        return;
    int x0 = city.h_c0 * KG_TILE, y0 = city.h_r0 * KG_TILE;
    int w = (city.h_c1 - city.h_c0 + 1) * KG_TILE, h = (city.h_r1 - city.h_r0 + 1) * KG_TILE;
    int arm = std::min(w, h) / 3, bar = arm / 3, cx = x0 + w / 2, cy = y0 + h / 2 - bar / 2;
    uint32_t red = kg_rgb(212, 30, 36);
    kg_fill_rect(canvas, cx - arm / 2, cy - bar / 2, arm, bar, red);
    kg_fill_rect(canvas, cx - bar / 2, cy - arm / 2, bar, arm, red);
    if (h >= 4 * KG_TILE)
        kg_draw_centered_text(canvas, KG_SANS_BOLD, 26, cx, cy + arm / 2 + 8, "HOSPITAL", red, 0, 0);
}

static void kg_overlay_pass(const kg_city &city, kg_canvas &canvas)
{
    int c0 = canvas.ox / KG_TILE - 1, c1 = (canvas.ox + canvas.width) / KG_TILE + 1;
    int r0 = std::max(0, canvas.oy / KG_TILE - 1),
        r1 = std::min(KG_MAP_ROWS - 1, (canvas.oy + canvas.height) / KG_TILE + 1);
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++) {
            switch (kg_kind_at(city, c, r)) {
            case KG_GRASS: kg_trees(city, canvas, c, r); break;
            case KG_WALL:
                if (city.hd && !kg_is_hospital(city, c, r))
                    kg_roof_fittings(city, canvas, c, r);
                break;
            case KG_ROAD:
                if (city.hd)
                    kg_road_marking(city, canvas, c, r);
                break;
            case KG_PLACE: kg_mission_place(city, canvas, c, r); break;
            case KG_SQUARE: kg_square_mosaic(city, canvas, c, r); break;
            default: break;
            }
        }
    kg_hospital_sign(city, canvas);
    if (city.map->at(kg_motel_x / KG_TILE, kg_motel_y / KG_TILE) == 12)
        kg_draw_motel(canvas, kg_motel_x, kg_motel_y, 0);
}

static uint32_t kg_map_colour(int v)
{
    switch (kg_kind_of(v)) {
    case KG_WATER: return kg_rgb(28, 64, 112);
    case KG_ROAD: return kg_rgb(214, 212, 200);
    case KG_WALL: return kg_rgb(128, 116, 104);
    case KG_SQUARE: return kg_rgb(226, 204, 160);
    case KG_PLACE: return kg_rgb(250, 204, 40);
    case KG_TARGET: return kg_rgb(224, 48, 40);
    default: return kg_rgb(72, 124, 62);
    }
}

// ---- public functions ----

kg_canvas kg_render_city_region(const kg_levelmap &map, int x, int y, int w, int h, bool hd)
{
    kg_city city = kg_make_city(map, hd);
    kg_canvas canvas = kg_make_canvas(w, h, 0);
    canvas.ox = x;
    canvas.oy = y;
    kg_ground_pass(city, canvas);
    kg_overlay_pass(city, canvas);
    return canvas;
}

kg_canvas kg_render_city(const kg_levelmap &map, int half, bool hd)
{
    return kg_render_city_region(map, half * KG_HALF_WIDTH, 0, KG_HALF_WIDTH, KG_WORLD_HEIGHT, hd);
}

kg_canvas kg_render_minimap(const kg_levelmap &map)
{
    kg_canvas c = kg_make_canvas(1440, 720, 0);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            // Four samples of the ten-by-ten world pixels each map pixel stands for.
            int rgb[3] = {0, 0, 0};
            for (int s = 0; s < 4; s++) {
                int wx = x * 10 + 2 + 5 * (s & 1), wy = y * 10 + 2 + 5 * (s >> 1);
                uint32_t p = kg_map_colour(map.at(wx / KG_TILE, wy / KG_TILE));
                rgb[0] += (p >> 16) & 0xFF;
                rgb[1] += (p >> 8) & 0xFF;
                rgb[2] += p & 0xFF;
            }
            c.pixels[size_t(y) * c.width + x] = kg_rgb(rgb[0] / 4, rgb[1] / 4, rgb[2] / 4);
        }
    // The mission places are a few pixels only: a frame makes them stand out.
    for (int r = 0; r < KG_MAP_ROWS; r++)
        for (int col = 0; col < KG_MAP_COLUMNS; col++)
            if (kg_kind_of(map.at(col, r)) == KG_PLACE && kg_kind_of(map.at(col - 1, r)) != KG_PLACE)
                kg_frame_rect(c, col * KG_TILE / 10 - 4, r * KG_TILE / 10 - 4, 18, 13, 2,
                              kg_rgb(250, 204, 40));
    return c;
}
