// autoroute: breadth-first search over the corner nodes of drivable 2 x 2 tile blocks, then the straight
// runs of the found path merged into single segments.
#include "autoroute.h"

#include <cstdlib>
#include <deque>

#include "citymap.h"

// ---- constants ----

static const int ROUTE_NODES = LEVEL_COLUMNS * LEVEL_ROWS;
static const int ROUTE_STEP[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}; // up, right, down, left
static const int ROUTE_AIM[4] = {0, 90, 180, 270};

// ---- internal functions ----

static int route_tile(int c, int r)
{
    if (c < 0 || r < 0 || c >= LEVEL_COLUMNS || r >= LEVEL_ROWS)
        return TILE_WATER;
    return levelmap[c + r * LEVEL_COLUMNS];
}

// Node (c, r) is the corner at the bottom right of tile (c, r); it is open when the four tiles around it are
// drivable.
static int route_open(int c, int r)
{
    return RouteDrivable(route_tile(c, r)) && RouteDrivable(route_tile(c + 1, r)) &&
           RouteDrivable(route_tile(c, r + 1)) && RouteDrivable(route_tile(c + 1, r + 1));
}

static s_routepoint route_nodepoint(int node)
{
    int c = node % LEVEL_COLUMNS;
    int r = node / LEVEL_COLUMNS;
    return {(float)((c + 1) * LEVEL_TILESIZE), (float)((r + 1) * LEVEL_TILESIZE)};
}

// The open node nearest to (x, y) among the corners of the tile under it and its neighbours; -1 if none.
static int route_startnode(float x, float y)
{
    int tc = (int)x / LEVEL_TILESIZE;
    int tr = (int)y / LEVEL_TILESIZE;
    int best = -1;
    float bestd = 0;
    for (int r = tr - 2; r <= tr + 1; r++) {
        for (int c = tc - 2; c <= tc + 1; c++) {
            if (c < 0 || r < 0 || c >= LEVEL_COLUMNS || r >= LEVEL_ROWS || !route_open(c, r))
                continue;
            s_routepoint p = route_nodepoint(c + r * LEVEL_COLUMNS);
            float d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
            if (best < 0 || d < bestd) {
                best = c + r * LEVEL_COLUMNS;
                bestd = d;
            }
        }
    }
    return best;
}

// Whether a shot from tile (c, r) along step d meets the building before a wall or the city's edge.
static int route_shotline(int c, int r, int d)
{
    for (;;) {
        int t = route_tile(c, r);
        if (t == TILE_TARGET)
            return 1;
        if (t == TILE_WALL || c < 0 || r < 0 || c >= LEVEL_COLUMNS || r >= LEVEL_ROWS)
            return 0;
        c += ROUTE_STEP[d][0];
        r += ROUTE_STEP[d][1];
    }
}

// The direction (index into ROUTE_STEP) of a shot from node that meets the building; -1 when none does. The
// corner lies between two tile rows (columns), and a car stopped near it may be in either, so both must
// lead to the building.
static int route_shotfrom(int node)
{
    int c = node % LEVEL_COLUMNS;
    int r = node / LEVEL_COLUMNS;
    for (int d = 0; d < 4; d++) {
        int across = ROUTE_STEP[d][0] == 0; // a vertical shot: the two columns c and c + 1
        if (route_shotline(c + across, r + !across, d) && route_shotline(c, r, d))
            return d;
    }
    return -1;
}

// The tile of value tile nearest to node's corner among the 4 x 4 tiles around it, as c + r * LEVEL_COLUMNS;
// -1 when there is none.
static int route_tilenear(int node, int tile)
{
    int c0 = node % LEVEL_COLUMNS;
    int r0 = node / LEVEL_COLUMNS;
    int order[4] = {0, 1, -1, 2}; // the nearer ring first
    for (int dr : order) {
        for (int dc : order) {
            if (route_tile(c0 + dc, r0 + dr) == tile)
                return c0 + dc + (r0 + dr) * LEVEL_COLUMNS;
        }
    }
    return -1;
}

// Breadth-first search from start to the first node goal accepts; fills from[] and returns the goal node or
// -1.
template <typename Goal> static int route_search(int start, Goal goal, std::vector<int> &from)
{
    from.assign(ROUTE_NODES, -2);
    std::deque<int> queue{start};
    from[start] = -1;
    while (!queue.empty()) {
        int node = queue.front();
        queue.pop_front();
        if (goal(node))
            return node;
        int c = node % LEVEL_COLUMNS;
        int r = node / LEVEL_COLUMNS;
        for (const auto &s : ROUTE_STEP) {
            int nc = c + s[0];
            int nr = r + s[1];
            int next = nc + nr * LEVEL_COLUMNS;
            if (nc < 0 || nr < 0 || nc >= LEVEL_COLUMNS || nr >= LEVEL_ROWS || from[next] != -2 ||
                !route_open(nc, nr))
                continue;
            from[next] = node;
            queue.push_back(next);
        }
    }
    return -1;
}

// The path from the search's start to end as its turning corners and end.
static void route_corners(const std::vector<int> &from, int end, s_route *route)
{
    std::vector<int> path;
    for (int n = end; n != -1; n = from[n])
        path.insert(path.begin(), n);
    route->points.clear();
    for (size_t i = 1; i < path.size(); i++) {
        int last = i + 1 == path.size();
        if (last || path[i] - path[i - 1] != path[i + 1] - path[i])
            route->points.push_back(route_nodepoint(path[i]));
    }
}

// ---- public functions ----

int RouteDrivable(int tile)
{
    return tile == TILE_ROAD || tile == TILE_SQUARE || tile == TILE_MISSION1 || tile == TILE_MISSION2 ||
           (tile >= TILE_MARKER_FIRST && tile <= TILE_MARKER_LAST);
}

int RouteToTile(float x, float y, int tile, s_route *route)
{
    int start = route_startnode(x, y);
    if (start < 0)
        return 0;
    std::vector<int> from;
    int end = route_search(
        start, [tile](int n) { return route_tilenear(n, tile) >= 0; }, from);
    if (end < 0)
        return 0;
    route_corners(from, end, route);
    // The last leg ends on the middle of the tile, which the car's centre must reach.
    int t = route_tilenear(end, tile);
    route->points.push_back(
        {(t % LEVEL_COLUMNS + 0.5f) * LEVEL_TILESIZE, (t / LEVEL_COLUMNS + 0.5f) * LEVEL_TILESIZE});
    route->aim = -1;
    return 1;
}

int RouteToShot(float x, float y, s_route *route)
{
    int start = route_startnode(x, y);
    if (start < 0)
        return 0;
    std::vector<int> from;
    int end = route_search(
        start, [](int n) { return route_shotfrom(n) >= 0; }, from);
    if (end < 0)
        return 0;
    route_corners(from, end, route);
    if (route->points.empty())
        route->points.push_back(route_nodepoint(end));
    route->aim = ROUTE_AIM[route_shotfrom(end)];
    return 1;
}
