// autodrive: steering, speed and stopping of the autopilot.
#include "autodrive.h"

#include <cmath>

// ---- constants ----

static const double DRIVE_PI = 3.14159265358979323846;
static const float DRIVE_TOPSPEED = 6.0f;    // a little under the car's top speed of 6.47
static const float DRIVE_CORNERSPEED = 2.0f; // a turn radius of 57 pixels, inside a two-tile road
static const float DRIVE_SLOWING = 60.0f;    // pixels of approach for each unit of speed above a turn's
static const float DRIVE_RADIUS = 28.65f;    // turn radius per unit of speed: 180 / (2 pi)
static const float DRIVE_ARRIVED = 12.0f;    // pixels from the end that count as there
static const float DRIVE_STILL = 0.02f;

// ---- internal functions ----

static float drive_distance(const s_routepoint &p, const c_player *car)
{
    return std::hypot(p.x - car->x, p.y - car->y);
}

// The turn at point i in degrees: 0 straight on, 180 back; the end of the route turns by 180.
static float drive_turnat(const s_route &route, size_t i, const c_player *car)
{
    if (i + 1 >= route.points.size())
        return 180.0f;
    s_routepoint a = i == 0 ? s_routepoint{car->x, car->y} : route.points[i - 1];
    s_routepoint b = route.points[i];
    s_routepoint c = route.points[i + 1];
    float in = (float)(atan2(b.x - a.x, -(b.y - a.y)) * 180 / DRIVE_PI);
    float out = (float)(atan2(c.x - b.x, -(c.y - b.y)) * 180 / DRIVE_PI);
    return std::fabs(DriveHeadingError(out, in));
}

// The speed to hold now: what the next turn allows, more the farther away it is, less while the heading is
// far off.
static float drive_speed(const s_drive *drive, const c_player *car, float distance, float error)
{
    float turn = drive_turnat(drive->route, drive->next, car);
    float corner = turn < 15 ? DRIVE_TOPSPEED : turn > 135 ? 0.0f : DRIVE_CORNERSPEED;
    float want = std::fmin(DRIVE_TOPSPEED, corner + distance / DRIVE_SLOWING);
    if (std::fabs(error) > 30)
        want = std::fmin(want, 1.0f);
    return std::fmax(want, 0.5f);
}

static int drive_steer(float error)
{
    if (error > 1)
        return ZEB_KEY_RIGHT;
    if (error < -1)
        return ZEB_KEY_LEFT;
    return 0;
}

static int drive_throttle(float speed, float want)
{
    if (speed < want)
        return ZEB_KEY_UP;
    if (speed > want + 0.2f)
        return ZEB_KEY_DOWN;
    return 0;
}

// The distance from a corner at which the car turns toward the next one: its turn radius at the speed it
// has, at most the corner speed's.
static float drive_switch(float speed)
{
    return std::fmax(DRIVE_ARRIVED, std::fmin(speed, DRIVE_CORNERSPEED) * DRIVE_RADIUS);
}

// Brakes a car at the end down to a crawl and lets friction stop it.
static int drive_stop(s_drive *drive, const c_player *car)
{
    if (car->speed > 0.15f)
        return ZEB_KEY_DOWN;
    if (std::fabs(car->speed) < DRIVE_STILL)
        drive->arrived = 1;
    return 0;
}

// ---- public functions ----

float DriveHeadingError(float want, float angle)
{
    float e = std::fmod(want - angle, 360.0f);
    if (e > 180)
        e -= 360;
    if (e <= -180)
        e += 360;
    return e;
}

void DriveStart(s_drive *drive, const s_route &route)
{
    drive->route = route;
    drive->next = 0;
    drive->arrived = 0;
}

int DriveMask(s_drive *drive, const c_player *car)
{
    const std::vector<s_routepoint> &points = drive->route.points;
    while (drive->next + 1 < points.size() &&
           drive_distance(points[drive->next], car) < drive_switch(car->speed))
        drive->next++;
    if (points.empty() || drive->arrived)
        return 0;
    const s_routepoint &p = points[drive->next];
    float distance = drive_distance(p, car);
    if (drive->next + 1 == points.size() && distance < DRIVE_ARRIVED)
        return drive_stop(drive, car);
    float want = (float)(atan2(p.x - car->x, -(p.y - car->y)) * 180 / DRIVE_PI);
    float error = DriveHeadingError(want, car->angle);
    return drive_steer(error) | drive_throttle(car->speed, drive_speed(drive, car, distance, error));
}

int DriveTurnTo(const c_player *car, int angle)
{
    return drive_steer(DriveHeadingError((float)angle, car->angle));
}
