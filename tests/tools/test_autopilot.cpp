// The autopilot's route search and steering: routes stay on drivable tiles along the roads' centre lines,
// end on their goal, and the heading error turns the short way round.
#include <gtest/gtest.h>

#include <cmath>

#include "autodrive.h"
#include "citymap.h"
#include "gamemath.h"

namespace
{

int TileAt(float x, float y) { return GetTile((int)x, (int)y); }

// The eight probes of a car at (x, y) all on drivable tiles.
void ExpectProbesDrivable(float x, float y)
{
    for (int a = 0; a < 360; a += 45) {
        float px = x + 10 * (float)sin(a * GAME_DEG2RAD), py = y - 10 * (float)cos(a * GAME_DEG2RAD);
        ASSERT_TRUE(RouteDrivable(TileAt(px, py))) << "at (" << px << ", " << py << ")";
    }
}

// Every point a car's probes touch along the route's legs, sampled every 4 pixels, is drivable. The leg from
// the start to the first corner is left out: a start off the road (a mission tile at the end of a stub)
// leads onto it over slow ground.
void ExpectDrivable(const s_route &route)
{
    float x = route.points[0].x, y = route.points[0].y;
    for (const s_routepoint &p : route.points) {
        float length = std::hypot(p.x - x, p.y - y);
        for (float t = 0; length > 0 && t <= length && !::testing::Test::HasFatalFailure(); t += 4)
            ExpectProbesDrivable(x + (p.x - x) * t / length, y + (p.y - y) * t / length);
        x = p.x;
        y = p.y;
    }
}

struct RouteCase {
    const char *name;
    float x, y;
    int tile;
};

class Routes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routes, StayOnTheRoadsAndEndOnTheirTile)
{
    const RouteCase &c = GetParam();
    s_route route;
    ASSERT_EQ(RouteToTile(c.x, c.y, c.tile, &route), 1);
    ASSERT_FALSE(route.points.empty());
    EXPECT_EQ(TileAt(route.points.back().x, route.points.back().y), c.tile);
    EXPECT_EQ(route.aim, -1);
    ExpectDrivable(route);
}

INSTANTIATE_TEST_SUITE_P(
    Autopilot, Routes,
    ::testing::Values(RouteCase{"HospitalToBarlo", GAME_HOSPITALX, GAME_HOSPITALY, TILE_MISSION1},
                      RouteCase{"BarloToMordo", 10728, 3410, TILE_MISSION2},
                      RouteCase{"HospitalToMordo", GAME_HOSPITALX, GAME_HOSPITALY, TILE_MISSION2}),
    [](const ::testing::TestParamInfo<RouteCase> &i) { return std::string(i.param.name); });

TEST(Autopilot, TheShootingPlaceFacesTheBuildingAcrossNoWall)
{
    s_route route;
    ASSERT_EQ(RouteToShot(1005, 5615, &route), 1);
    ASSERT_NE(route.aim, -1);
    ExpectDrivable(route);
    // A shot from anywhere within 20 pixels of the place flies into the building before any wall.
    s_routepoint end = route.points.back();
    float dx = (float)sin(route.aim * GAME_DEG2RAD), dy = (float)-cos(route.aim * GAME_DEG2RAD);
    for (float side = -20; side <= 20; side += 10) {
        float x = end.x + side * dy, y = end.y - side * dx;
        int t = TileAt(x, y);
        while (t != TILE_TARGET && t != TILE_WALL && x > 0 && y > 0 && x < WORLD_WIDTH && y < WORLD_HEIGHT) {
            x += 12 * dx;
            y += 12 * dy;
            t = TileAt(x, y);
        }
        EXPECT_EQ(t, TILE_TARGET) << "a shot " << side << " pixels aside";
    }
}

TEST(Autopilot, NoRouteFromWater)
{
    s_route route;
    EXPECT_EQ(RouteToTile(100 * 48, 10 * 48, TILE_MISSION1, &route), 0); // the lake
}

TEST(Autopilot, TheHeadingErrorTurnsTheShortWay)
{
    struct {
        float want, angle, error;
    } cases[] = {{90, 0, 90},   {0, 90, -90},  {270, 360, -90}, {10, 710, 20},
                 {180, 0, 180}, {0, 180, 180}, {359, 1, -2},    {0, -720, 0}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(DriveHeadingError(c.want, c.angle), c.error) << c.want << " from " << c.angle;
}

TEST(Autopilot, AStandingCarTurnsTowardTheAimAndStopsThere)
{
    c_player car = {};
    car.angle = 360;
    EXPECT_EQ(DriveTurnTo(&car, 270), ZEB_KEY_LEFT);
    EXPECT_EQ(DriveTurnTo(&car, 90), ZEB_KEY_RIGHT);
    EXPECT_EQ(DriveTurnTo(&car, 0), 0);
}

} // namespace
