// autodrive: the autopilot's hands. Each pass turns the car's state and a route into the held key mask of
// the cursor keys: steering toward the next corner (2 degrees a pass), the throttle and brake held to a
// speed the next turn allows, and a stop at the route's end. Reads the car only. Game thread only.
#pragma once

#include <cstddef>

#include "autoroute.h"
#include "c_player.h"
#include "input.h"

struct s_drive {
    s_route route;
    size_t next; // index of the point driven toward
    int arrived; // 1 once the car stands at the route's end
};

// Starts driving route from its first point.
void DriveStart(s_drive *drive, const s_route &route);
// The keys for this pass; sets drive->arrived once the car has stopped at the end.
int DriveMask(s_drive *drive, const c_player *car);
// The keys that turn a standing car toward angle (degrees); 0 once it faces it.
int DriveTurnTo(const c_player *car, int angle);
// Degrees from the car's heading to the heading want, -180 up to 180 (positive: clockwise).
float DriveHeadingError(float want, float angle);
