// c_enemy: the ten enemy cars. Each drives straight on at one pixel per frame and turns only at the turn
// markers of the city map (tile values 20..27); contact with the player's car or a bullet wrecks it.
// Game thread only.
#pragma once

class c_player;
class c_bullet;

enum { ENEMY_COUNT = 10, ENEMY_TURNSTEPS = 40 };

// One enemy car; nine 4-byte fields, in the order the saved game stores them.
class c_enemy {
public:
    float x, y;       // world position of the car's reference point, pixels
    float dx, dy;     // step per frame: exactly one of them is ±1 while the car drives
    float spare1;     // 1.0 once placed, otherwise unused
    int alive;        // 1 while driving, 0 once wrecked
    int spare2;       // 0 once placed, otherwise unused
    int angle;        // drawing rotation in degrees: 0 up, 90 right, 180 down, 270 left
    int turncount;    // consecutive marker steps towards the next turn

    void Init(int x, int y, int dx, int dy);
    void Draw();
    // Collision tests and one frame of movement. player may not be null; bullet may be null.
    void Handle(c_player *player, c_bullet *bullet);
};
static_assert(sizeof(c_enemy) == 36, "c_enemy is nine 4-byte fields");

extern c_enemy enemy[ENEMY_COUNT];

// Start of each car in a new game: x, y, dx, dy (the Init arguments).
extern const int enemyplacement[ENEMY_COUNT][4];

// k (1..8) of the first turn marker on the ring of eight points at 10 pixels around (x, y), else 0.
int CheckECollision(float x, float y);
// Places the ten cars from enemyplacement.
void PlaceEnemies();
// Draw, then Handle, each of the ten cars in index order; Handle gets player and bullet.
void DrawEnemies();
void HandleEnemies();
