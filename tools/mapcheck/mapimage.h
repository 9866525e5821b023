// mapimage: renders the compiled city map, the enemy circuits and a legend into a PNG file.
#pragma once

#include "mapcircuit.h"

// Writes the picture: 4 pixels per tile, each car's circuit traced in the colour of its circuit
// (circuit[i] for car i, 0..4), the start tile crossed, the legend below. 1 on success, else 0 after one
// line.
int MapImageWrite(const char *path, const s_circuitrun runs[ENEMY_COUNT], const int circuit[ENEMY_COUNT]);
