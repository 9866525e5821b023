// Frame pacing arithmetic on the null platform's clock: exact, nothing waits on real time.
#include <gtest/gtest.h>

#include "driver.h"
#include "driver_local.h"
#include "driver_null.h"
#include "zeb_frame.h"

namespace
{

TEST(Pacing, RefreshRatesGiveTheirPeriods)
{
    const int cases[][2] = {{60, 15},
                            {30, 30},
                            {50, 18},
                            {75, 12},
                            {100, 9},
                            {120, 7},
                            {500, 1},
                            {1000, 1},
                            {2147483647, 1},
                            {0, 1},
                            {-20, 20},
                            {-1, 1},
                            {-2147483647 - 1, 2147483647}};
    for (auto &c : cases) {
        SCOPED_TRACE(c[0]);
        ZEB_SetRefreshRate(c[0]);
        EXPECT_EQ(ZEB_video_updatespeed, c[1]);
    }
    // The period is global state, so the last extreme rate must not stay behind for other tests.
    ZEB_SetRefreshRate(60);
}

TEST(Pacing, ALateFrameReturnsAtOnceAndCountsFromTheReturn)
{
    ZEB_SetRefreshRate(60);
    // The clock starts with the program; the late frame must have begun after that.
    driver_null_setmillis(100);
    driver_null_setmillistep(1);
    // Each read moves the clock on by 1 ms, which is what ends this loop. From 100 on, start - 40
    // cannot wrap below zero.
    while (ZEB_GetMillis() < 100) {
    }
    unsigned int start = ZEB_GetMillis();
    ZEB_video_time = start - 40; // the frame took 40 ms
    float late = ZEB_WaitRefresh();
    EXPECT_GE(late, 40.0f / 15.0f);
    EXPECT_GE(ZEB_video_time, start);
    EXPECT_LE(ZEB_video_time, ZEB_GetMillis());
}

TEST(Pacing, FrameRateWindowClosesOnlyAfterASecond)
{
    unsigned int now = ZEB_GetMillis();
    ZEB_video_oldtime = now;
    ZEB_video_fps = 42;
    ZEB_video_numframes = 7;
    // Inside the window the stored 42 comes back and the 7 counted frames stay, however often it
    // is asked.
    EXPECT_EQ(ZEB_GetFPS(), 42);
    EXPECT_EQ(ZEB_GetFPS(), 42);
    EXPECT_EQ(ZEB_video_numframes, 7);

    ZEB_video_oldtime = now - 1500;
    ZEB_video_numframes = 100;
    // The answer is the raw frame count, not scaled by the window's length: 100 frames over 1500
    // ms give 100, not 67.
    EXPECT_EQ(ZEB_GetFPS(), 100);
    EXPECT_EQ(ZEB_video_numframes, 0);
    EXPECT_GE(ZEB_video_oldtime, now);
}

TEST(Pacing, AnOnTimeFrameWaitsForTheTickOnTheClock)
{
    driver_null_setmillistep(1);
    driver_null_setmillis(1000);
    ZEB_SetRefreshRate(60); // reads 1000: the tick starts there
    EXPECT_EQ(ZEB_video_updatespeed, 15);
    // Reads 1001 ... 1015 wait; the exit read answers 1016.
    EXPECT_FLOAT_EQ(ZEB_WaitRefresh(), 16.0f / 15.0f);
    // The kept time is the tick's end, 1000 + 15, although the returned ratio uses the later read
    // of 1016.
    EXPECT_EQ(ZEB_video_time, 1015u);
    EXPECT_EQ(ZEB_GetMillis(), 1017u);
}

TEST(Pacing, AStoppedClockPastTheDeadlineReturnsAtOnce)
{
    driver_null_setmillistep(0);
    driver_null_setmillis(0xFFFFFFF0u);
    ZEB_SetRefreshRate(-10);
    // The deadline was 0xFFFFFFF0 + 10 = 0xFFFFFFFA, so the frame is 5 ms late and the kept time
    // is the clock's, not the deadline's.
    driver_null_setmillis(0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(ZEB_WaitRefresh(), 15.0f / 10.0f);
    EXPECT_EQ(ZEB_video_time, 0xFFFFFFFFu);
    driver_null_setmillistep(1);
    ZEB_SetRefreshRate(60);
}

// A deadline is reached when now - deadline, taken modulo 2^32, is below 2^31: 4 - 0xFFFFFFFF is
// 5, so reached; 0 - 0x80000000 is exactly 2^31, so not.
TEST(Pacing, TheDeadlineRuleHoldsAcrossTheClocksWrap)
{
    const struct {
        unsigned int now, deadline;
        int reached;
    } cases[] = {
        {1000u, 1000u, 1},    {999u, 1000u, 0},     {1001u, 1000u, 1},    {0xFFFFFFFFu, 4u, 0},
        {4u, 0xFFFFFFFFu, 1}, {3u, 3u, 1},          {0u, 0x7FFFFFFFu, 0}, {0u, 0x80000000u, 0},
        {0u, 0x80000001u, 1}, {0x7FFFFFFFu, 0u, 1}, {0x80000000u, 0u, 0}, {0xFFFFFFF0u, 0xFFFFFFFFu, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(driver_deadlinereached(c.now, c.deadline), c.reached);
    }
}

TEST(Pacing, AFrameAcrossTheClocksWrapWaitsForItsTick)
{
    driver_null_setmillistep(1);
    driver_null_setmillis(0xFFFFFFF8u);
    ZEB_SetRefreshRate(60); // reads 0xFFFFFFF8: the tick ends 15 ms on, at 7 after the wrap
    EXPECT_FLOAT_EQ(ZEB_WaitRefresh(), 16.0f / 15.0f);
    EXPECT_EQ(ZEB_video_time, 7u);
    EXPECT_EQ(ZEB_GetMillis(), 9u);
    // A stopped clock short of a wrapped deadline is moved to it.
    driver_null_setmillistep(0);
    driver_null_setmillis(0xFFFFFFFEu);
    ZEB_SetRefreshRate(60);
    ZEB_WaitRefresh();
    // 0xFFFFFFFE + 15 wraps to 13.
    EXPECT_EQ(ZEB_video_time, 13u);
    driver_null_setmillistep(1);
}

} // namespace
