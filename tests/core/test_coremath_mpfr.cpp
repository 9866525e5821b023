// coremath against MPFR, the correctly rounded reference (native builds only: the Windows suite compares
// with the bits of coremath_cases.h, which the first tests here prove): every whole and half degree heading
// over +-2^16 degrees, random angles up to the 2^25 degrees a float heading reaches, the engine's float
// turns, and the HUD arrow's hard cases. Each result must be MPFR's and proved by the rounding test.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <cstring>

#include "../game/arrow_cases.h"
#include "coremath.h"
#include "coremath_cases.h"

namespace
{

const double kDegToRad = 0.017453292519943295;
const double kPi = 3.14159265358979323846;

class CoremathMpfr : public ::testing::Test {
  protected:
    void SetUp() override
    {
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_inits2(53, x, r, (mpfr_ptr) nullptr);
    }
    void TearDown() override { mpfr_clears(x, r, (mpfr_ptr) nullptr); }

    double reference(int (*fn)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double arg, int bits)
    {
        mpfr_set_prec(x, 53);
        mpfr_set_d(x, arg, MPFR_RNDN);
        mpfr_set_prec(r, bits);
        mpfr_subnormalize(r, fn(r, x, MPFR_RNDN), MPFR_RNDN);
        return mpfr_get_d(r, MPFR_RNDN);
    }

    // Counts and names the first few arguments whose results are not MPFR's or not proved.
    void checkDouble(double arg)
    {
        double s, c;
        int sure = coremath_sincoschecked(arg, &s, &c);
        if (sure && s == reference(mpfr_sin, arg, 53) && c == reference(mpfr_cos, arg, 53))
            return;
        if (++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << "x " << arg << ": sin " << s << ", cos " << c << ", sure "
                          << sure;
    }

    void checkFloat(float arg)
    {
        float s, c;
        int sure = coremath_sincosfchecked(arg, &s, &c);
        if (sure && s == (float)reference(mpfr_sin, arg, 24) && c == (float)reference(mpfr_cos, arg, 24))
            return;
        if (++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << "x " << arg << ": sinf " << s << ", cosf " << c << ", sure "
                          << sure;
    }

    // A fixed sequence of doubles in [0, 1).
    double next()
    {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (double)(seed >> 11) / 9007199254740992.0;
    }

    mpfr_t x, r;
    int wrong = 0;
    uint64_t seed = 0x2545F4914F6CDD1Dull;
};

template <class B, class T> B toBits(T value)
{
    B bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_F(CoremathMpfr, CaseTablesAreMpfrs)
{
    for (const coremathcases::DoubleCase &c : coremathcases::kDoubles) {
        double arg;
        memcpy(&arg, &c.x, sizeof arg);
        EXPECT_EQ(toBits<uint64_t>(reference(mpfr_sin, arg, 53)), c.s) << std::hexfloat << arg;
        EXPECT_EQ(toBits<uint64_t>(reference(mpfr_cos, arg, 53)), c.c) << std::hexfloat << arg;
    }
    for (const coremathcases::FloatCase &c : coremathcases::kFloats) {
        float arg;
        memcpy(&arg, &c.x, sizeof arg);
        EXPECT_EQ(toBits<uint32_t>((float)reference(mpfr_sin, arg, 24)), c.s) << std::hexfloat << arg;
        EXPECT_EQ(toBits<uint32_t>((float)reference(mpfr_cos, arg, 24)), c.c) << std::hexfloat << arg;
    }
}

TEST_F(CoremathMpfr, WholeAndHalfDegreeHeadingsAreCorrectlyRounded)
{
    for (int h = -131072; h <= 131072; h++)
        checkDouble(h * 0.5 * kDegToRad);
    EXPECT_EQ(wrong, 0);
}

TEST_F(CoremathMpfr, RandomAnglesAreCorrectlyRounded)
{
    // Uniform in +-2^k degrees for every k up to 25, as a float heading or a double.
    for (int i = 0; i < 200000; i++) {
        double degrees = (next() - 0.5) * (double)(2ull << (i % 26));
        checkDouble((i & 1 ? (double)(float)degrees : degrees) * kDegToRad);
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(CoremathMpfr, FloatTurnsAreCorrectlyRounded)
{
    for (int h = -32768; h <= 32768; h++)
        checkFloat((float)(h * 0.5f * kPi / 180.0));
    for (int i = 0; i < 100000; i++)
        checkFloat((float)((next() - 0.5) * (double)(2ull << (i % 20))));
    EXPECT_EQ(wrong, 0);
}

// The arrow's table is what a correctly rounded atan2 gives through the game's formula.
TEST_F(CoremathMpfr, ArrowCasesAreTheCorrectlyRoundedAtan2s)
{
    mpfr_t y, w, a;
    mpfr_inits2(53, y, w, a, (mpfr_ptr) nullptr);
    for (const arrowcases::Case &c : arrowcases::kCases) {
        mpfr_set_d(y, c.dx, MPFR_RNDN);
        mpfr_set_d(w, -(double)c.dy, MPFR_RNDN);
        mpfr_atan2(a, y, w, MPFR_RNDN);
        double degrees = mpfr_get_d(a, MPFR_RNDN) * 180 / kPi;
        EXPECT_EQ((int)degrees, c.degrees) << c.dx << ", " << c.dy;
    }
    mpfr_clears(y, w, a, (mpfr_ptr) nullptr);
}

} // namespace
