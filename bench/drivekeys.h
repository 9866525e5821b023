// drivekeys: the benchmarks' fixed drive through the city, the same in every program that plays it.
#pragma once

#include "zeb.h"

// 1 while vkey is held in frame: UP for 80 frames of every 100 and DOWN for the last 10, RIGHT and LEFT for
// stretches, CTRL newly pressed every 12 frames (the car fires at most once every 10).
static inline int drivekeys_down(int frame, int vkey)
{
    switch (vkey) {
    case ZEB_VK_UP: return frame % 100 < 80;
    case ZEB_VK_DOWN: return frame % 100 >= 90;
    case ZEB_VK_RIGHT: return frame % 50 >= 20 && frame % 50 < 35;
    case ZEB_VK_LEFT: return frame % 90 >= 60 && frame % 90 < 75;
    case ZEB_VK_CONTROL: return frame % 12 == 0;
    default: return 0;
    }
}
