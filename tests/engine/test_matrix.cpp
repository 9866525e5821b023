// The video module's matrices against known values: the 2D box, the 45 degree perspective, turns and
// translations, and the product's order, with points carried through them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "video_matrix.h"

namespace
{

// The point (x, y, z, 1) through m: what a renderer does to a corner.
void transform(const float m[16], float x, float y, float z, float out[4])
{
    for (int r = 0; r < 4; r++)
        out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

TEST(Matrix, OrthoBoxMapsTheTargetCornersToTheClipCorners)
{
    float m[16];
    matrix_identity(m);
    matrix_ortho(m, 0.0f, 1920.0f, 1200.0f, 0.0f, -1.0f, 1.0f);
    const float expect[16] = {2.0f / 1920.0f, 0, 0, 0, 0, -2.0f / 1200.0f, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(m[i], expect[i]) << "element " << i;
    const struct {
        float x, y, cx, cy;
    } points[] = {{0, 0, -1, 1}, {1920, 1200, 1, -1}, {960, 600, 0, 0}, {1920, 0, 1, 1}};
    for (auto &p : points) {
        float out[4];
        transform(m, p.x, p.y, 0.0f, out);
        EXPECT_FLOAT_EQ(out[0], p.cx) << p.x << "," << p.y;
        EXPECT_FLOAT_EQ(out[1], p.cy) << p.x << "," << p.y;
        EXPECT_EQ(out[3], 1.0f);
    }
}

TEST(Matrix, FrustumOfThePerspectiveHasTheKnownTerms)
{
    // 45 degrees, 1920 x 1200, near 0.01, far 1000: the edges as the perspective computes them.
    double fh = tan(45.0 * M_PI / 360.0) * 0.01f, fw = fh * (1920.0f / 1200.0f);
    float m[16];
    matrix_identity(m);
    matrix_frustum(m, (float)-fw, (float)fw, (float)-fh, (float)fh, 0.01f, 1000.0f);
    EXPECT_NEAR(m[5], 1.0 / tan(M_PI / 8.0), 1e-5);
    EXPECT_NEAR(m[0], m[5] / 1.6, 1e-5);
    EXPECT_NEAR(m[10], -(1000.0 + 0.01) / (1000.0 - 0.01), 1e-6);
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_NEAR(m[14], -(2.0 * 1000.0 * 0.01) / (1000.0 - 0.01), 1e-6);
    EXPECT_EQ(m[8], 0.0f);
    EXPECT_EQ(m[9], 0.0f);
    EXPECT_EQ(m[15], 0.0f);
    // A point on the near plane's top edge lands on the clip top.
    float out[4];
    transform(m, 0.0f, (float)fh, -0.01f, out);
    EXPECT_NEAR(out[1] / out[3], 1.0, 1e-5);
}

TEST(Matrix, TurnsAndTranslationsCarryPointsAsTheFixedFunctionCallsDo)
{
    const struct {
        const char *what;
        float tx, ty, angle;
        int axis;
        float x, y, z, ex, ey, ez;
    } cases[] = {
        {"z 90 about (10, 20)", 10, 20, 90, MATRIX_ZAXIS, 1, 0, 0, 10, 21, 0},
        {"z -90", 0, 0, -90, MATRIX_ZAXIS, 1, 0, 0, 0, -1, 0},
        {"z 180", 0, 0, 180, MATRIX_ZAXIS, 2, 3, 0, -2, -3, 0},
        {"x 90", 0, 0, 90, MATRIX_XAXIS, 0, 1, 0, 0, 0, 1},
        {"y 90", 0, 0, 90, MATRIX_YAXIS, 0, 0, 1, 1, 0, 0},
        {"y 90 after (5, 0, 0)", 5, 0, 90, MATRIX_YAXIS, 1, 0, 0, 5, 0, -1},
        {"z 0 keeps the point", 3, 4, 0, MATRIX_ZAXIS, 1, 1, 0, 4, 5, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        float m[16];
        matrix_identity(m);
        matrix_translate(m, c.tx, c.ty, 0.0f);
        matrix_rotate(m, c.angle, c.axis);
        float out[4];
        transform(m, c.x, c.y, c.z, out);
        EXPECT_NEAR(out[0], c.ex, 1e-5);
        EXPECT_NEAR(out[1], c.ey, 1e-5);
        EXPECT_NEAR(out[2], c.ez, 1e-5);
        EXPECT_EQ(out[3], 1.0f);
    }
}

TEST(Matrix, ProductIsTheLeftTimesTheRightInPlaceOrNot)
{
    float a[16], b[16], out[16];
    for (int i = 0; i < 16; i++) {
        a[i] = (float)(i + 1);
        b[i] = (float)(16 - i);
    }
    matrix_multiply(out, a, b);
    // Row 0, column 0: a's row 0 (1, 5, 9, 13) by b's column 0 (16, 15, 14, 13).
    EXPECT_EQ(out[0], 1 * 16 + 5 * 15 + 9 * 14 + 13 * 13);
    // Row 2, column 3: a's row 2 (3, 7, 11, 15) by b's column 3 (4, 3, 2, 1).
    EXPECT_EQ(out[14], 3 * 4 + 7 * 3 + 11 * 2 + 15 * 1);
    float left[16], right[16];
    memcpy(left, a, sizeof a);
    memcpy(right, b, sizeof b);
    matrix_multiply(left, left, b);
    matrix_multiply(right, a, right);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(left[i], out[i]) << i;
        EXPECT_EQ(right[i], out[i]) << i;
    }
}

} // namespace
