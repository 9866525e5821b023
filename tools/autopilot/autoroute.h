// autoroute: routes for the autopilot on the city's tile grid. A route runs along the middle of the roads:
// its nodes are the corners shared by 2 x 2 drivable tiles, so a two-tile road is followed at its centre
// line, 48 pixels from either side. Reads levelmap only. Any thread.
#pragma once

#include <vector>

struct s_routepoint {
    float x, y; // world pixels
};

// A route from a start point to its goal: the corners where it turns, then the goal point.
struct s_route {
    std::vector<s_routepoint> points;
    int aim; // for routes to a shooting place: the angle (0, 90, 180, 270) that faces the building; else -1
};

// 1 for the tiles the autopilot drives on: road, open square, the mission tiles and the enemy markers.
int RouteDrivable(int tile);
// A route from world pixel (x, y) to the nearest tile of value tile: 1, or 0 when none is reachable.
int RouteToTile(float x, float y, int tile, s_route *route);
// A route from (x, y) to the nearest route node from which a straight shot along a grid axis meets the
// target building before any wall; route->aim is the shot's angle. 1, or 0 when there is none.
int RouteToShot(float x, float y, s_route *route);
