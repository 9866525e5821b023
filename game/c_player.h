// c_player: the car the player drives. Heading-based movement with friction, axis-by-axis wall tests on
// eight probes around the centre, slow ground and water, twenty bullets used as a ring. Game thread only.
#pragma once

#include "c_bullet.h"

enum { PLAYER_BULLETS = 20 }; // the ring of shots

class c_player {
  public:
    c_bullet bullets[PLAYER_BULLETS]; // the player's shots, used in turn
    int bulletnr;                     // slot of the next shot, 0..19
    int shotdelay;                    // frames until a shot is allowed; 0 = may fire
    float x;                          // world position of the centre, pixels
    float y;
    float vx; // displacement attempted in this frame, pixels
    float vy;
    float speed;     // pixels per frame along the heading; negative when reversing
    float angle;     // heading in degrees, 0 up, clockwise; not wrapped
    int lives;       // health, 100 when new
    int playtime;    // game frames played
    int tile;        // map value under the centre, sampled before the car moves
    int arrowangle;  // direction to the mission target, whole degrees, -179..180
    int needleangle; // speedometer needle, whole degrees: |speed| * 15

    // Moves and draws the bullets, draws the car, then the gauges.
    void Draw();
    // One frame of driving: keys, steering, throttle, fire, movement against walls, health and flags.
    void Handle();
};

extern c_player player;

// Set by the car's step for the frame loop: pause menu, wreck screen, water screen.
extern int pauze;
extern int wallcrash;
extern int watercrash;

// 1 if a car centred at (x, y) would touch a wall or the target building (eight probes at radius 10).
int CheckCollision(float x, float y);
