// coremath's sin and cos against the bits MPFR gives on Linux (coremath_cases.h), on every target the suite
// is built for: the results are the correctly rounded ones, and the rounding test proves each of them.
#include <gtest/gtest.h>

#include <cstring>

#include "coremath.h"
#include "coremath_cases.h"

using namespace coremathcases;

namespace
{

template <class T, class B> T fromBits(B bits)
{
    T value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

template <class B, class T> B toBits(T value)
{
    B bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(Coremath, DoublesAreTheCorrectlyRoundedOnes)
{
    for (const DoubleCase &c : kDoubles) {
        double x = fromBits<double>(c.x), s = 0, co = 0;
        SCOPED_TRACE(testing::Message() << std::hexfloat << x);
        EXPECT_EQ(coremath_sincoschecked(x, &s, &co), 1);
        EXPECT_EQ(toBits<uint64_t>(s), c.s) << std::hexfloat << s;
        EXPECT_EQ(toBits<uint64_t>(co), c.c) << std::hexfloat << co;
        double s2 = 0, c2 = 0;
        coremath_sincos(x, &s2, &c2);
        EXPECT_EQ(toBits<uint64_t>(s2), c.s);
        EXPECT_EQ(toBits<uint64_t>(c2), c.c);
    }
}

TEST(Coremath, FloatsAreTheCorrectlyRoundedOnes)
{
    for (const FloatCase &c : kFloats) {
        float x = fromBits<float>(c.x), s = 0, co = 0;
        SCOPED_TRACE(testing::Message() << std::hexfloat << x);
        EXPECT_EQ(coremath_sincosfchecked(x, &s, &co), 1);
        EXPECT_EQ(toBits<uint32_t>(s), c.s) << std::hexfloat << s;
        EXPECT_EQ(toBits<uint32_t>(co), c.c) << std::hexfloat << co;
        float s2 = 0, c2 = 0;
        coremath_sincosf(x, &s2, &c2);
        EXPECT_EQ(toBits<uint32_t>(s2), c.s);
        EXPECT_EQ(toBits<uint32_t>(c2), c.c);
    }
}

} // namespace
