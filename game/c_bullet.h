// c_bullet: the player's shots. A bullet flies 12 pixels per frame along its heading until it leaves the
// world, meets a wall or hits the target building (which loses 2 hit points). Game thread only.
#pragma once

// Truncates towards zero like a cast, but is defined for every value: NaN and values below the int range
// give INT_MIN, values above it INT_MAX. For headings and gauge angles; positions go through ToPixel.
int TruncToInt(double v);

struct s_bitmap;
struct s_sprite;
struct s_font;

// The drawing calls of the car, its bullets and the story: by default the engine's sprite, bitmap and text
// calls. Tests put recorders here to see what a frame draws.
struct s_drawcalls {
    void (*sprite)(int x, int y, const s_sprite *sprite);
    void (*scaledsprite)(int x, int y, int w, int h, const s_sprite *sprite);
    void (*rotatedsprite)(int x, int y, const s_sprite *sprite, int angle);
    void (*scaledbitmap)(int x, int y, int w, int h, const s_bitmap *bitmap);
    void (*text)(int x, int y, const s_font *font, const char *text);  // text drawn as it stands
};
extern s_drawcalls drawcalls;

class c_bullet {
public:
    float x;       // world position, pixels
    float y;
    float speed;   // pixels per frame, 12 once fired
    float vx;      // displacement per frame, pixels
    float vy;
    int active;    // 1 while flying, 0 when spent or never fired

    // Fires from (x, y) along heading angle (degrees, 0 up, clockwise); the middle two are not used.
    void Init(float x, float y, float, float, float angle);
    // One frame of flight: bounds, then the tile under the bullet (wall: spent, building: Bhit -= 2).
    void Move();
    // Draws the bullet, if active, at its world position rotated by angle (truncated to whole degrees).
    void Draw(float angle);
};

// The game-wide record handed to every enemy car's test; nothing fires it.
extern c_bullet bullet;
