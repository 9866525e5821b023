// c_bullet: the player's shots. A bullet flies 12 pixels per frame along its heading until it leaves the
// world, meets a wall or hits the target building (which loses 2 hit points). Game thread only.
#pragma once

class c_bullet {
  public:
    float x; // world position, pixels
    float y;
    float speed; // pixels per frame, 12 once fired
    float vx;    // displacement per frame, pixels
    float vy;
    int active; // 1 while flying, 0 when spent or never fired

    // Fires from (x, y) along heading angle (degrees, 0 up, clockwise); the middle two are not used.
    void Init(float x, float y, float, float, float angle);
    // One frame of flight: bounds, then the tile under the bullet (wall: spent, building: Bhit -= 2).
    void Move();
    // Draws the bullet, if active, at its world position rotated by angle (truncated to whole degrees).
    void Draw(float angle);
};

// The game-wide record handed to every enemy car's test; nothing fires it.
extern c_bullet bullet;
