// coremath: sin and cos correctly rounded, the same bits on every target (Linux, Windows, the browser), so
// that neither the game's play nor the engine's pictures hang on a platform's maths library. Pure
// functions, any thread; built without contraction into FMA (-ffp-contract=off).
#pragma once

// The sine and cosine of x radians, each the double nearest the exact value. |x| at least 2^21 (beyond any
// heading a float holds) and non-finite x go to the C library.
void coremath_sincos(double x, double *s, double *c);
// As coremath_sincos, with each result the float nearest the exact value (rounded once).
void coremath_sincosf(float x, float *s, float *c);
// coremath_sincos, returning 1 when the rounding test proved both results correctly rounded, 0 when one of
// them lies too near a halfway point to tell (the results are then still the same on every target).
int coremath_sincoschecked(double x, double *s, double *c);
// coremath_sincosf, returning as coremath_sincoschecked does.
int coremath_sincosfchecked(float x, float *s, float *c);
