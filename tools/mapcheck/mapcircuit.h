// mapcircuit: follows each enemy car from its start over the compiled city map until its state repeats.
#pragma once

#include "c_enemy.h"

enum { CIRCUIT_MAXFRAMES = 200000 };

// What one car does from its start in a new game.
struct s_circuitrun {
    int settle;                 // frames before the car first enters its circuit; -1 if no state repeats
    int period;                 // frames of one lap of the circuit
    int stood;                  // frames in which the car did not move
    int offroad;                // frames with the car's centre off the road-like tiles
    int outside;                // frames with the car's centre outside the world
    int col0, col1, row0, row1; // tiles the centre passes over on the circuit
    c_enemy first;              // the smallest state of the circuit, which names it
};

// Tiles an enemy car's centre may stand on: road, square, mission places and turn markers.
int CircuitRoadLike(int tile);
// Follows car from the state it holds (it is changed).
s_circuitrun CircuitFollow(c_enemy car);
// The same state as far as driving goes: position, step and count.
int CircuitSameState(const c_enemy *a, const c_enemy *b);
