// The HUD arrow's whole degree through the C library's atan2, on the hard cases of the city's pixel pairs
// (arrow_cases.h): the same degree on every target the suite is built for.
#include <gtest/gtest.h>

#include "arrow_cases.h"
#include "gamemath.h"

namespace
{

TEST(Arrow, HardCasesGiveTheCorrectlyRoundedDegrees)
{
    for (const arrowcases::Case &c : arrowcases::kCases)
        EXPECT_EQ(ArrowDegrees(c.dx, c.dy), c.degrees) << c.dx << ", " << c.dy;
}

} // namespace
