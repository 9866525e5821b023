// gamemath: the numbers and conversions the game modules share: degrees to radians, sin and cos of a heading,
// the HUD arrow's degree, the hospital's place, and the truncations of floats to whole pixels and whole
// degrees. Any thread.
#pragma once

static const double GAME_DEG2RAD = 0.017453292519943295;

// Where the car starts a new game and where the wreck and water screens send it back to, world pixels.
static const float GAME_HOSPITALX = 5888.0f;
static const float GAME_HOSPITALY = 3350.0f;

// sin and cos of degrees * GAME_DEG2RAD, correctly rounded and the same bits on every platform (coremath).
void HeadingSinCos(double degrees, double *s, double *c);
// The whole degrees, truncated, of the direction (dx, dy) clockwise from up (-dy): -179..180.
int ArrowDegrees(int dx, int dy);
// Truncates towards zero like a cast, but is defined for every value: NaN and values below the int range
// give INT_MIN, values above it INT_MAX. For headings and gauge angles; positions go through ToPixel.
int TruncToInt(double v);
// A float world coordinate truncated towards zero, defined for every float: NaN and values beyond
// ±1e9 give a coordinate far outside the world. Use it for every position handed to GetTile.
int ToPixel(float v);
