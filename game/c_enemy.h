// c_enemy: the ten enemy cars. Each drives straight on at one pixel per frame and turns only at the turn
// markers of the city map (tile values 20..27); contact with the player's car or with a bullet wrecks it.
// Game thread only.
#pragma once

class c_player;
class c_bullet;

enum { ENEMY_COUNT = 10, ENEMY_TURNSTEPS = 40 };

// One enemy car; nine 4-byte fields, in the order the saved game stores them.
class c_enemy {
  public:
    float x, y;    // world position of the car's reference point, pixels
    float dx, dy;  // step per frame: exactly one of them is ±1 while the car drives
    float spare1;  // 1.0 once placed, otherwise unused
    int alive;     // 1 while driving, 0 once wrecked
    int spare2;    // 0 once placed, otherwise unused
    int angle;     // drawing rotation in degrees: 0 up, 90 right, 180 down, 270 left
    int turncount; // consecutive marker steps towards the next turn

    void Init(int x, int y, int dx, int dy);
    // Sets angle from the step, then draws the car (or its wreck) at its place in the frame.
    void Draw();
    // A wreck does nothing. Otherwise: bullet and every active bullet of the player's car wreck the car and
    // are spent on a hit; touching the player's car wrecks it; then one frame of Drive.
    void Handle(c_player *player, c_bullet *bullet);
    // The angle rule of Draw: down 180, up 0, right 90, left 270, tested in that order; else unchanged.
    void SetAngle();
    // One frame of movement: the free steps along x and y, then the eight marker steps.
    void Drive();
};
static_assert(sizeof(c_enemy) == 36, "c_enemy is nine 4-byte fields");

extern c_enemy enemy[ENEMY_COUNT];

// Start of each car in a new game: x, y, dx, dy (the Init arguments).
extern const int enemyplacement[ENEMY_COUNT][4];

// k (1..8) of the first turn marker on the ring of eight points at 10 pixels around (x, y), else 0.
int CheckECollision(float x, float y);
// Places the ten cars from enemyplacement.
void PlaceEnemies();
// Draw, or Handle with the player's car and the game-wide bullet, each car in index order 0..9.
void DrawEnemies();
void HandleEnemies();
