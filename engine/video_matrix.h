// video_matrix: the 4 x 4 matrices of the video module in single precision, column-major as OpenGL keeps
// them (row r, column c at m[c * 4 + r]). Each operation gives exactly the floats OpenGL's fixed-function
// matrix calls give (arguments rounded to float first, then float arithmetic), so a renderer that loads
// them draws what the fixed-function path drew. Pure functions, no state.
#pragma once

#define MATRIX_XAXIS 0
#define MATRIX_YAXIS 1
#define MATRIX_ZAXIS 2

void matrix_identity(float m[16]);
// out = a * b, what glMultMatrixf(b) makes of a; out may be a or b.
void matrix_multiply(float out[16], const float a[16], const float b[16]);
// m times the box of glOrtho, or the frustum of glFrustum.
void matrix_ortho(float m[16], float left, float right, float bottom, float top, float znear, float zfar);
void matrix_frustum(float m[16], float left, float right, float bottom, float top, float znear, float zfar);
// m times the translation of glTranslatef.
void matrix_translate(float m[16], float x, float y, float z);
// m times the turn of glRotatef by angle degrees about one of the MATRIX_ axes.
void matrix_rotate(float m[16], float angle, int axis);
