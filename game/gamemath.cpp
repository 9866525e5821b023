// gamemath: sin and cos of headings, the HUD arrow's degree and the truncations of floats to whole pixels
// and whole degrees. Any thread.
#include "gamemath.h"

#include <climits>
#include <cmath>

#include "coremath.h"

// ---- constants ----

static const double GAME_PI = 3.14159265358979323846;

// ---- public functions ----

void HeadingSinCos(double degrees, double *s, double *c) { coremath_sincos(degrees * GAME_DEG2RAD, s, c); }

// The library's atan2: only the whole degree is used, and it is the same with every library tried over all
// pixel pairs the city holds (glibc, mingw-w64, musl); the arrow draws nothing that play depends on.
int ArrowDegrees(int dx, int dy)
{
    double degrees = atan2((double)dx, -(double)dy) * 180 / GAME_PI;
    return (int)degrees;
}

int TruncToInt(double v)
{
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v > -2147483649.0)
        return (int)v;
    return INT_MIN;
}

int ToPixel(float v)
{
    const float limit = 1e9f;
    if (std::isnan(v) || v < -limit)
        return -1000000000;
    if (v > limit)
        return 1000000000;
    return (int)v;
}
