// video_matrix: single-precision 4 x 4 matrices, column-major, with the arithmetic of OpenGL's
// fixed-function matrix calls (video_matrix.h). Pure functions.
#include "video_matrix.h"

#include <cmath>
#include <cstring>

#include "coremath.h"

// ---- constants ----

static const double MATRIX_PI = 3.14159265358979323846;

// ---- public functions ----

void matrix_identity(float m[16])
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    memcpy(m, identity, sizeof identity);
}

void matrix_multiply(float out[16], const float a[16], const float b[16])
{
    // Built aside because the other functions here pass m as both out and a; writing straight into
    // out would overwrite entries of a that later columns still read.
    float product[16];
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            const float *column = &b[c * 4];
            product[c * 4 + r] =
                a[r] * column[0] + a[4 + r] * column[1] + a[8 + r] * column[2] + a[12 + r] * column[3];
        }
    }
    memcpy(out, product, sizeof product);
}

void matrix_ortho(float m[16], float left, float right, float bottom, float top, float znear, float zfar)
{
    float box[16] = {};
    // Maps left..right onto -1..1 together with box[12]: for 0 and 640 the scale is 2/640 and the
    // shift -1, so 0 gives -1 and 640 gives 1. Equal bounds divide by zero.
    box[0] = 2.0f / (right - left);
    box[5] = 2.0f / (top - bottom);
    box[10] = -2.0f / (zfar - znear);
    box[12] = -(right + left) / (right - left);
    box[13] = -(top + bottom) / (top - bottom);
    box[14] = -(zfar + znear) / (zfar - znear);
    box[15] = 1.0f;
    matrix_multiply(m, m, box);
}

void matrix_frustum(float m[16], float left, float right, float bottom, float top, float znear, float zfar)
{
    float frustum[16] = {};
    frustum[0] = (2.0f * znear) / (right - left);
    frustum[5] = (2.0f * znear) / (top - bottom);
    frustum[8] = (right + left) / (right - left);
    frustum[9] = (top + bottom) / (top - bottom);
    frustum[10] = -(zfar + znear) / (zfar - znear);
    // With the -1 below, w becomes -z, so a point at z = -znear ends at -1 after the divide and
    // one at -zfar at 1.
    frustum[11] = -1.0f;
    frustum[14] = -(2.0f * zfar * znear) / (zfar - znear);
    matrix_multiply(m, m, frustum);
}

void matrix_translate(float m[16], float x, float y, float z)
{
    // Only the fourth column changes, and each row reads its own old value before writing it, so
    // no copy is needed.
    for (int r = 0; r < 4; r++)
        m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

void matrix_rotate(float m[16], float angle, int axis)
{
    // The radians in double, rounded to float, as the fixed-function path has them.
    float radians = (float)(angle * MATRIX_PI / 180.0);
    // Correctly rounded, so that pictures are the same on every platform.
    float s, c;
    coremath_sincosf(radians, &s, &c);
    float turn[16];
    matrix_identity(turn);
    // The two axes the turn moves: (i, j) turns towards j by the angle.
    int i = axis == MATRIX_XAXIS ? 1 : (axis == MATRIX_YAXIS ? 2 : 0);
    int j = axis == MATRIX_XAXIS ? 2 : (axis == MATRIX_YAXIS ? 0 : 1);
    turn[i * 4 + i] = c;
    turn[i * 4 + j] = s;
    turn[j * 4 + i] = -s;
    turn[j * 4 + j] = c;
    matrix_multiply(m, m, turn);
}
