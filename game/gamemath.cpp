// gamemath: the truncations of floats to whole pixels and whole degrees. Any thread.
#include "gamemath.h"

#include <climits>
#include <cmath>

// ---- public functions ----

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
