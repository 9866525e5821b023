// kazgen: the asset generator. Draws every picture, font, the theme music and the sound effects of res/
// from code and from the city map. Pictures are 0xAARRGGBB canvases; magenta (255, 0, 255) marks
// transparent pixels.
// Thread use: the generation steps are independent and may run on separate threads; nothing is shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "levelmap.h" // the city map reader

// ---- constants ----

constexpr uint32_t KG_MAGENTA = 0xFFFF00FF;
constexpr int KG_TILE = 48;
constexpr int KG_HALF_WIDTH = 7200; // each city picture: one half of the 14400 × 7200 world
constexpr int KG_WORLD_HEIGHT = 7200;

// A rectangle of frame pixels: top-left corner, width, height.
struct kg_rect {
    int x, y, w, h;
};

// The title picture's layout around what the game draws over it: the logo's top-left corner where the
// logo's slide stops (x from -1085 in steps of 15, 100 steps), the dark menu panel behind the entries and
// the controls box, whose left 200 × 150 pixels the game blacks out before it writes the controls list.
constexpr int KG_TITLE_LOGO_X = 400;
constexpr int KG_TITLE_LOGO_Y = 0;
constexpr kg_rect KG_TITLE_PANEL = {1200, 330, 700, 510};
constexpr kg_rect KG_TITLE_CONTROLS = {1400, 350, 300, 150};

// ---- canvas ----

// A picture in memory. (ox, oy) is the world position of pixel (0, 0): drawing calls take world
// coordinates and clip to the canvas, so the two city halves are drawn by the same code.
struct kg_canvas {
    int width = 0;
    int height = 0;
    int ox = 0;
    int oy = 0;
    std::vector<uint32_t> pixels;
};

kg_canvas kg_make_canvas(int width, int height, uint32_t colour);
uint32_t kg_rgb(int r, int g, int b);
uint32_t kg_mix(uint32_t a, uint32_t b, float t);         // t = 0 gives a, 1 gives b (alpha mixed too)
uint32_t kg_shade(uint32_t colour, float factor);         // scales red, green, blue
uint32_t kg_get(const kg_canvas &c, int x, int y);        // world coordinates; KG_MAGENTA outside
void kg_put(kg_canvas &c, int x, int y, uint32_t colour); // world coordinates; ignored outside
void kg_blend(kg_canvas &c, int x, int y, uint32_t colour, float alpha);
void kg_fill_rect(kg_canvas &c, int x, int y, int w, int h, uint32_t colour);
void kg_frame_rect(kg_canvas &c, int x, int y, int w, int h, int thickness, uint32_t colour);
void kg_shade_rect(kg_canvas &c, int x, int y, int w, int h, float factor);
void kg_fill_circle(kg_canvas &c, float cx, float cy, float r, uint32_t colour); // 1-pixel soft edge
void kg_fill_ring(kg_canvas &c, float cx, float cy, float r0, float r1, uint32_t colour);
void kg_shade_circle(kg_canvas &c, float cx, float cy, float r, float factor);
void kg_fill_polygon(kg_canvas &c, const float *xy, int points, uint32_t colour); // pixel centres inside
void kg_line(kg_canvas &c, float x0, float y0, float x1, float y1, float width, uint32_t colour);
void kg_vertical_gradient(kg_canvas &c, int x, int y, int w, int h, uint32_t top, uint32_t bottom);

// Averages factor × factor blocks. With keyed set, a block is opaque when at least half of its samples
// are, coloured by the mean of those samples, else magenta: smooth colours, a hard alpha-test edge.
kg_canvas kg_downsample(const kg_canvas &c, int factor, bool keyed);

// ---- hashing and noise (deterministic, integer based) ----

uint32_t kg_hash(int x, int y, uint32_t seed);
float kg_hash01(int x, int y, uint32_t seed);                 // 0 ≤ value < 1
float kg_noise(float x, float y, float scale, uint32_t seed); // smooth value noise, 0 ≤ value < 1

// ---- text (FreeType over the DejaVu fonts) ----

enum kg_face { KG_SANS, KG_SANS_BOLD, KG_SANS_CONDENSED_BOLD };

std::string kg_font_path(kg_face face);
// Draws text with its top-left pen position at (x, y) (y is the top of the line box); returns the width.
// outline > 0 draws a ring of that many pixels in outline colour first.
int kg_draw_text(kg_canvas &c, kg_face face, int pixel_size, int x, int y, const std::string &text,
                 uint32_t colour, int outline, uint32_t outline_colour);
int kg_text_width(kg_face face, int pixel_size, const std::string &text);
void kg_draw_centered_text(kg_canvas &c, kg_face face, int pixel_size, int cx, int y, const std::string &text,
                           uint32_t colour, int outline, uint32_t outline_colour);

// A bitmap font picture: marker row on top (one opaque pixel where each letter from "!" on begins),
// letters of codes 31 … 126 side by side below it, transparent background. Each letter is as wide as the
// face advances it, its rim drawn into the side bearings; the letter grows only where ink or rim would not
// fit.
struct kg_font_style {
    kg_face face;
    int pixel_size;       // FreeType size
    int cell_height;      // letter height: the picture is one row taller
    int baseline;         // baseline within the letter rows
    int outline;          // dark rim around every letter, pixels
    uint32_t top, bottom; // letter colour gradient from the top to the bottom of the cell
    uint32_t rim;
    int space = 0; // width of the space, pixels; 0: as the face advances it
    // rule > 0: "-" is a bar across its whole letter, rule pixels wide, so that dashes side by side join
    // into one underline; its rim starts at row rule_top of the letter rows. 0: the face's hyphen.
    int rule = 0, rule_top = 0;
};
kg_canvas kg_make_font(const kg_font_style &style);

// ---- pictures ----

// One half (0 left, 1 right) of the city at one pixel per world pixel; hd adds texture, markings, shadows.
kg_canvas kg_render_city(const kg_levelmap &map, int half, bool hd);
// Any rectangle of the same picture, in world pixels (for tests and previews).
kg_canvas kg_render_city_region(const kg_levelmap &map, int x, int y, int w, int h, bool hd);
kg_canvas kg_render_minimap(const kg_levelmap &map); // 1440 × 720, the world at one tenth

// The target building's roof: state 0 whole, 1 half destroyed, 2 destroyed; top-left corner at (x, y),
// 480 × 240 pixels. The city pictures draw state 0 at world (240, 240).
void kg_draw_motel(kg_canvas &c, int x, int y, int state);

struct kg_asset {
    std::string name; // lower-case file name in res/
    kg_canvas (*make)();
};
const std::vector<kg_asset> &kg_sprite_assets(); // cars, markers, gauges, the building's states
const std::vector<kg_asset> &kg_screen_assets(); // full frames, logo, portraits, fonts
std::vector<kg_asset> kg_small_assets();         // every picture except the city pictures and the minimap

// Writes every file into dir: the small pictures and the music, and, when map is given, the four city
// pictures and the minimap. Runs up to `threads` steps at once. Prints one line per failed file;
// returns false if any failed.
bool kg_generate(const std::string &dir, const kg_levelmap *map, int threads);

// ---- files ----

std::vector<uint8_t> kg_encode_tga(const kg_canvas &c); // 32-bit, run-length encoded, top-left origin
bool kg_write_file(const std::string &path, const std::vector<uint8_t> &bytes);

constexpr int KG_MUSIC_RATE = 44100;
std::vector<int16_t> kg_compose_theme(); // interleaved stereo frames, loops seamlessly
// 16-bit samples, interleaved when channels is 2.
std::vector<uint8_t> kg_encode_wav(const std::vector<int16_t> &samples, int rate, int channels);

// One sound effect: its file in res/ and its mono samples at KG_MUSIC_RATE. The mixer plays one sample
// per frame on both sides, so effects are mono.
struct kg_sound {
    std::string name;
    std::vector<int16_t> (*make)();
};
const std::vector<kg_sound> &kg_effect_sounds(); // the game's effects, written under res/sound/
