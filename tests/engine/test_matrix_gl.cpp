// The matrices the engine computes and hands to OpenGL against what OpenGL's own fixed-function calls
// make of the same arguments, float for float: the 2D box, the perspective, a turned quad's model-view and
// the camera of ZEB_LookAt. Equal floats draw equal pictures. The engine's turn takes correctly rounded sin
// and cos (coremath); where the C library's sinf and cosf give other bits, OpenGL gets the turn as a matrix.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "coremath.h"
#include "gl_fixture.h"
#include "video_matrix.h"

using namespace zebtest;

namespace
{

// A struct around the sixteen floats lets a matrix be returned by value, which a bare array can't
// be.
struct Matrix {
    float m[16];
};

// Takes the name of the query, such as GL_MODELVIEW_MATRIX, not the glMatrixMode constant, and
// reads the top of that stack whatever mode is current.
Matrix glMatrix(GLenum which)
{
    Matrix out;
    glGetFloatv(which, out.m);
    return out;
}

// Compares without tolerance; 0 and -0 still count as equal here, unlike in the memcmp of the
// turned quads.
void expectSame(const Matrix &engine, const Matrix &fixed)
{
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(engine.m[i], fixed.m[i]) << "element " << i;
}

class MatrixGl : public ::testing::Test {
  protected:
    void SetUp() override { ZEB_SetFramebuffer(gameTarget); }
    // The tests leave their own matrices loaded. Mode 1 makes ZEB_Enable2D build the 2D projection
    // again instead of keeping what is there.
    void TearDown() override
    {
        glMatrixMode(GL_MODELVIEW);
        ZEB_projectionmode = 1;
        ZEB_Enable2D();
    }
};

TEST_F(MatrixGl, OrthoBoxesAreTheFixedFunctionOnes)
{
    // Left, right, bottom, top. Bottom is the larger number, so y grows downwards; the last two
    // boxes start off the origin, which gives translation terms other than 1 and -1.
    const float boxes[][4] = {{0, 1920, 1200, 0}, {0, 1280, 800, 0},   {0, 333, 201, 0},
                              {0, 1, 1, 0},       {5, 1925, 1210, 10}, {-7, 3840, 2160, -3}};
    for (auto &b : boxes) {
        SCOPED_TRACE(::testing::Message() << b[0] << " " << b[1] << " " << b[2] << " " << b[3]);
        Matrix engine;
        matrix_identity(engine.m);
        matrix_ortho(engine.m, b[0], b[1], b[2], b[3], -1.0f, 1.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(b[0], b[1], b[2], b[3], -1.0, 1.0);
        expectSame(engine, glMatrix(GL_PROJECTION_MATRIX));
    }
}

TEST_F(MatrixGl, TheTargetsProjectionsAreTheFixedFunctionOnes)
{
    ZEB_projectionmode = 1;
    ZEB_Enable2D();
    Matrix twod = glMatrix(GL_PROJECTION_MATRIX);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kTargetWidth, kTargetHeight, 0, -1.0, 1.0);
    expectSame(twod, glMatrix(GL_PROJECTION_MATRIX));

    ZEB_projectionmode = 1;
    ZEB_Enable2D();
    // Goes back to the perspective only because ZEB_Enable2D has just left the mode at 0.
    ZEB_Disable2D();
    Matrix perspective = glMatrix(GL_PROJECTION_MATRIX);
    // Half the near plane's height and width: dividing by 360 instead of 180 halves the angle, so
    // fh = tan(22.5 degrees) * 0.01 = 0.00414 and, at 1920 x 1200, fw = 1.6 * fh = 0.00663.
    double fh = tan(45.0f * M_PI / 360.0) * 0.01f, fw = fh * ((float)kTargetWidth / (float)kTargetHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-fw, fw, -fh, fh, 0.01f, 1000.0f);
    expectSame(perspective, glMatrix(GL_PROJECTION_MATRIX));
}

// glRotatef about z where the C library's sin and cos of the angle are the correctly rounded ones, else the
// same turn multiplied in from the correctly rounded values.
void fixedRotate(float angle)
{
    float radians = (float)(angle * M_PI / 180.0), s, c;
    coremath_sincosf(radians, &s, &c);
    if (sinf(radians) == s && cosf(radians) == c) {
        glRotatef(angle, 0.0f, 0.0f, 1.0f);
        return;
    }
    const float turn[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glMultMatrixf(turn);
}

TEST_F(MatrixGl, TurnedQuadsModelViewIsTheFixedFunctionOne)
{
    s_bitmap white;
    solidBitmap(&white, 4, 4, 0xFFFFFFFF);
    ZEB_BindTexture(white.texture);
    for (int i = -1440; i <= 1440; i++) {
        float angle = i * 0.5f + (i % 7 == 0 ? 0.123f : 0.0f);
        float x = 100.25f + (float)(i % 13), y = 50.5f - (float)(i % 5), w = 37.0f, h = 21.5f;
        ZEB_DrawRotatedQuad(x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, angle);
        Matrix engine = glMatrix(GL_MODELVIEW_MATRIX);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(x + w / 2.0f, y + h / 2.0f, 0.0f);
        fixedRotate(angle);
        Matrix fixed = glMatrix(GL_MODELVIEW_MATRIX);
        if (memcmp(engine.m, fixed.m, sizeof engine.m) != 0)
            ADD_FAILURE() << "angle " << angle << ", element 0: " << engine.m[0] << " against " << fixed.m[0];
    }
    ZEB_FlushGraphics();
}

// ZEB_LookAt as the fixed-function calls wrote it.
void fixedLookAt(float eyex, float eyey, float eyez, float centerx, float centery, float centerz)
{
    double dx = (double)eyex - centerx, dy = (double)eyey - centery, dz = (double)eyez - centerz;
    // Leaves before the translation as well, so an eye on its centre keeps the matrix as it was.
    if (dx == 0.0 && dy == 0.0 && dz == 0.0)
        return;
    // Looking straight up or down makes xz zero, and dx / xz below would be 0 / 0; a pitch of 90
    // degrees either way is enough.
    if (dx == 0.0 && dz == 0.0) {
        glRotated(dy < 0.0 ? -90.0 : 90.0, 1.0, 0.0, 0.0);
    } else {
        // Without dx, xz is dz with its sign, and length may be negative too. That happens only
        // where the dividend is 0, so the angles stay 0.
        double xz = dx != 0.0 ? hypot(dx, dz) : dz;
        double length = dz == 0.0 ? hypot(dx, dy) : (dy != 0.0 ? hypot(dy, xz) : xz);
        double pitch = asin(dy / length) * 57.29577951308232;
        double yaw = asin(dx / xz) * 57.29577951308232;
        glRotated(pitch, 1.0, 0.0, 0.0);
        // asin gives only -90 to 90 degrees, so the sign of dz picks the half turn. Eye (3, 0, 4)
        // on the origin: xz = 5, yaw = asin(0.6) = 36.87, turn 323.13.
        glRotated(dz < 0.0 ? yaw + 180.0 : 360.0 - yaw, 0.0, 1.0, 0.0);
    }
    // Written last, so applied to a point first: the eye moves to the origin before the turns.
    glTranslated(-(double)eyex, -(double)eyey, -(double)eyez);
}

TEST_F(MatrixGl, LookAtAndPerspectiveOnTheModelViewAreTheFixedFunctionOnes)
{
    const float cases[][6] = {{0, 0, 5, 0, 0, 0},     {5, 0, 0, 0, 0, 0},      {0, 0, -5, 0, 0, 0},
                              {0, 5, 0, 0, 0, 0},     {0, -5, 0, 0, 0, 0},     {3, 0, 4, 0, 0, 0},
                              {1.5f, 2, -3, 4, 5, 6}, {-7, 0.25f, 0, 1, 1, 1}, {10, 20, 30, 10, 20, 30}};
    for (auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c[0] << "," << c[1] << "," << c[2] << " to " << c[3] << "," << c[4] << "," << c[5]);
        // Sets the engine's model-view to the identity, the counterpart of glLoadIdentity below;
        // the perspective and the camera then multiply onto it.
        ZEB_Enable2D();
        ZEB_Perspective(60.0f, 1.5f, 0.5f, 50.0f);
        ZEB_LookAt(c[0], c[1], c[2], c[3], c[4], c[5]);
        Matrix engine = glMatrix(GL_MODELVIEW_MATRIX);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        double fh = tan(60.0f * M_PI / 360.0) * 0.5f, fw = fh * 1.5f;
        glFrustum(-fw, fw, -fh, fh, 0.5f, 50.0f);
        fixedLookAt(c[0], c[1], c[2], c[3], c[4], c[5]);
        expectSame(engine, glMatrix(GL_MODELVIEW_MATRIX));
    }
}

} // namespace
