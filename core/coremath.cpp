// coremath: correctly rounded sin and cos (coremath.h). x = k degrees + r, with k the nearest whole degree
// and r computed exactly enough in double-double (pi/180 in five parts, Dekker's products, no FMA); sin and
// cos of k degrees come from a table of double-double values, those of r from short polynomials, and the
// addition formula joins them. Ziv's way: a first step in double with a correction, whose rounding test
// against its error bound settles nearly every result, then the whole in double-double, with its own
// test. Pure functions.
#include "coremath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// ---- types ----

// hi + lo, |lo| at most half an ulp of hi.
struct s_dd {
    double hi, lo;
};

// ---- constants ----

static const double COREMATH_SPLIT = 134217729.0;          // 2^27 + 1: Veltkamp's split into 26-bit halves
static const double COREMATH_ROUNDER = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to a whole number
static const double COREMATH_MAXARG = 2097152.0;           // 2^21: k times each 26-bit part stays exact
static const double COREMATH_TINY = 0x1p-27;               // below: sin x rounds to x, cos x to 1
static const double COREMATH_DEGREESPERRADIAN = 0x1.ca5dc1a63c1f8p+5;
// pi/180 = the sum of these, within 2^-172: four parts of 26 bits and the rest rounded.
static const double COREMATH_RADIANSPERDEGREE[5] = {0x1.1df46ap-6, 0x1.294e9c8p-33, 0x1.5c1d8cp-62,
                                                    -0x1.322d6f8p-90, 0x1.c4d900b7aef5p-117};
// The error bounds relative to the result, of the first step and of the second, and per whole degree of k
// (the reduction's sums).
static const double COREMATH_FASTERROR = 0x1p-60;
static const double COREMATH_RELERROR = 0x1p-97;
static const double COREMATH_DEGREEERROR = 0x1p-160;
// 1/n! in double-double where the term needs it, in double beyond.
static const s_dd COREMATH_INV3 = {-0x1.5555555555555p-3, -0x1.5555555555555p-57};
static const s_dd COREMATH_INV5 = {0x1.1111111111111p-7, 0x1.1111111111111p-63};
static const s_dd COREMATH_INV7 = {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73};
static const double COREMATH_INV9 = 0x1.71de3a556c734p-19;
static const double COREMATH_INV11 = -0x1.ae64567f544e4p-26;
static const s_dd COREMATH_INV4 = {0x1.5555555555555p-5, 0x1.5555555555555p-59};
static const s_dd COREMATH_INV6 = {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65};
static const s_dd COREMATH_INV8 = {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76};
static const double COREMATH_INV10 = -0x1.27e4fb7789f5cp-22;
static const double COREMATH_INV12 = 0x1.1eed8eff8d898p-29;

// sin of 0..90 whole degrees, each the exact value rounded to double-double; cos j degrees is entry 90 - j.
static const s_dd coremath_sindegrees[91] = {
    {0x0p+0, 0x0p+0},
    {0x1.1df0b2b89dd1ep-6, 0x1.5834d68148788p-60},
    {0x1.1de58c9f7dc27p-5, 0x1.6a29acafffa4cp-59},
    {0x1.acbc748efc90ep-5, -0x1.1aac9507cfe2ep-59},
    {0x1.1db8f6d6a5128p-4, -0x1.eab8ddc6fd5e1p-60},
    {0x1.64fd6b8c28103p-4, -0x1.c8b5c051cd2dcp-58},
    {0x1.ac2609b3c576cp-4, 0x1.46278894ee35fp-61},
    {0x1.f32d44c4f62d3p-4, 0x1.71db46a5c3e9ep-58},
    {0x1.1d06c968d9e19p-3, 0x1.ce41cc5da7ce2p-58},
    {0x1.4060b67a85375p-3, 0x1.dcc510fdcc9c4p-65},
    {0x1.63a1a7e0b738ap-3, -0x1.744603e3937c7p-57},
    {0x1.86c6ddd76624fp-3, 0x1.28f0bc3a8cf76p-57},
    {0x1.a9cd9ac4258f6p-3, -0x1.93e458481ed0ap-58},
    {0x1.ccb3236cdc675p-3, -0x1.8ca1c7b0f9233p-58},
    {0x1.ef74bf2e4b91dp-3, -0x1.143d8df6f6888p-57},
    {0x1.0907dc193069p-2, 0x1.a5ec4dc53f528p-56},
    {0x1.1a40add328e29p-2, 0x1.9bc8cbb922504p-56},
    {0x1.2b637cf83d5c7p-2, 0x1.06ee1a1c0b777p-56},
    {0x1.3c6ef372fe95p-2, -0x1.f506319fcfd19p-56},
    {0x1.4d61bd000cddbp-2, 0x1.c12551f7dc083p-56},
    {0x1.5e3a8748a0bf5p-2, 0x1.7371a64afcbd6p-56},
    {0x1.6ef801fced33cp-2, 0x1.7a7c2ec0e8901p-58},
    {0x1.7f98deee59681p-2, 0x1.7ce7221fdb4d2p-56},
    {0x1.901bd2298ffabp-2, -0x1.2b17ccd9e8858p-56},
    {0x1.a07f921061ad1p-2, -0x1.300958f09a077p-61},
    {0x1.b0c2d77379853p-2, -0x1.784bf8168bfb9p-58},
    {0x1.c0e45dabe05c8p-2, 0x1.f64aed2c5990ep-57},
    {0x1.d0e2e2b44de01p-2, -0x1.dcad11f226a79p-57},
    {0x1.e0bd274245078p-2, 0x1.d97f1131c42afp-56},
    {0x1.f071eedefa0ecp-2, 0x1.e08e08d88a29ap-56},
    {0x1p-1, 0x0p+0},
    {0x1.07b3120fddf13p-1, 0x1.f7249b9bb949dp-55},
    {0x1.0f5193eacdd2ap-1, 0x1.eb124a84fa5e7p-55},
    {0x1.16daed770771dp-1, -0x1.2cef38bdd979fp-59},
    {0x1.1e4e88411fd12p-1, 0x1.4f3aba7a54adcp-55},
    {0x1.25abcf87c4978p-1, 0x1.b805821236b88p-55},
    {0x1.2cf2304755a5ep-1, -0x1.24bd9a522ca0dp-57},
    {0x1.342119455beb6p-1, 0x1.cf31de7818f57p-57},
    {0x1.3b37fb1bdc939p-1, -0x1.bbf07ed3a7b9ep-57},
    {0x1.4236484487abep-1, -0x1.c69dccc7e3747p-55},
    {0x1.491b7523c161dp-1, -0x1.518a0c6797c16p-55},
    {0x1.4fe6f81384fd4p-1, 0x1.4a12a7b6f1ebap-57},
    {0x1.5698496e20bd8p-1, -0x1.b5feef3e4cbc6p-56},
    {0x1.5d2ee398c9c2bp-1, 0x1.b9188095a7413p-56},
    {0x1.63aa430e0731p-1, 0x1.2c3d582a33eb5p-55},
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55},
    {0x1.704d4e6a54d39p-1, -0x1.e43e27f2d691ap-55},
    {0x1.7673fe0c86982p-1, 0x1.b09ccd1e10433p-56},
    {0x1.7c7d7a833bec2p-1, -0x1.4fd665c1bfc2cp-57},
    {0x1.82694b4a11c37p-1, -0x1.290ea09aff038p-56},
    {0x1.8836fa2cf5039p-1, 0x1.913ad5051e83cp-56},
    {0x1.8de613515a328p-1, -0x1.926077627a614p-56},
    {0x1.9376253f463d1p-1, 0x1.eda014796a4e9p-55},
    {0x1.98e6c0ea27a14p-1, 0x1.3aa23c4fc810ap-56},
    {0x1.9e3779b97f4a8p-1, -0x1.f506319fcfd19p-56},
    {0x1.a367e59158747p-1, -0x1.476f2057c7a75p-57},
    {0x1.a8779cda8eea5p-1, -0x1.8e3108597e53dp-55},
    {0x1.ad663a8ae2fdcp-1, -0x1.7d089f38daab4p-56},
    {0x1.b2335c2cda945p-1, 0x1.f650e3542f522p-57},
    {0x1.b6dea1e76eadep-1, -0x1.a99ccc062eac6p-55},
    {0x1.bb67ae8584caap-1, 0x1.cec95d0b5c1e3p-55},
    {0x1.bfce277d339c7p-1, -0x1.dedb255224689p-55},
    {0x1.c411b4f6d2708p-1, -0x1.abc92c5ff4313p-55},
    {0x1.c83201d3d2c6dp-1, -0x1.502f18ecea53dp-55},
    {0x1.cc2ebbb5638cap-1, -0x1.9d86cf47b63ecp-55},
    {0x1.d0079302dd767p-1, 0x1.ea1affbfa8e0fp-56},
    {0x1.d3bc3aeff7f95p-1, 0x1.0a9585526bd01p-55},
    {0x1.d74c6982c666fp-1, -0x1.b4737903637a7p-55},
    {0x1.dab7d7997cb58p-1, -0x1.b12f63f5c16f5p-56},
    {0x1.ddfe40effb805p-1, 0x1.ba37ac9812146p-58},
    {0x1.e11f642522d1cp-1, -0x1.94741676559d4p-55},
    {0x1.e41b02bfeb4cbp-1, -0x1.4a4b213edc43fp-55},
    {0x1.e6f0e134454ffp-1, 0x1.798ddb868c354p-55},
    {0x1.e9a0c6e7bdb1fp-1, 0x1.a6ba2d98e8fd3p-55},
    {0x1.ec2a7e35e7b8p-1, -0x1.294d8b709433cp-55},
    {0x1.ee8dd4748bf15p-1, -0x1.d5ba34b10d383p-56},
    {0x1.f0ca99f79ba25p-1, -0x1.77907e4ebb232p-61},
    {0x1.f2e0a214e870fp-1, -0x1.3ff9654e4d475p-56},
    {0x1.f4cfc327a008p-1, -0x1.d582906f0e46fp-55},
    {0x1.f697d6938b6c2p-1, -0x1.99d15a2cab02p-56},
    {0x1.f838b8c811c17p-1, 0x1.682ec6bde69d5p-55},
    {0x1.f9b24942fe45cp-1, -0x1.974e46efc6627p-55},
    {0x1.fb046a930947ap-1, -0x1.b0888ea4fc47fp-55},
    {0x1.fc2f025a23e8bp-1, 0x1.de40913111faap-55},
    {0x1.fd31f94f867c6p-1, 0x1.b2107407b26fbp-55},
    {0x1.fe0d3b41815a2p-1, -0x1.dc0ff3c26b1bep-57},
    {0x1.fec0b7170fff6p-1, 0x1.cccd75c56b11fp-55},
    {0x1.ff4c5ed12e61dp-1, 0x1.7605c7f798be8p-55},
    {0x1.ffb0278bf0567p-1, -0x1.282e2ce2238c1p-55},
    {0x1.ffec097f5af8ap-1, -0x1.18945ff801a15p-55},
    {0x1p+0, 0x0p+0},
};

// ---- internal functions ----

static s_dd dd_twosum(double a, double b)
{
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, for |a| >= |b| or a zero.
static s_dd dd_fasttwosum(double a, double b)
{
    double s = a + b;
    return {s, b - (s - a)};
}

static void dd_split(double a, double *hi, double *lo)
{
    double c = COREMATH_SPLIT * a;
    *hi = c - (c - a);
    *lo = a - *hi;
}

// a * b exactly, by Dekker's product.
static s_dd dd_twoprod(double a, double b)
{
    double ah, al, bh, bl;
    dd_split(a, &ah, &al);
    dd_split(b, &bh, &bl);
    double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

static s_dd dd_add(s_dd a, s_dd b)
{
    s_dd s = dd_twosum(a.hi, b.hi);
    s_dd t = dd_twosum(a.lo, b.lo);
    s = dd_fasttwosum(s.hi, s.lo + t.hi);
    return dd_fasttwosum(s.hi, s.lo + t.lo);
}

static s_dd dd_mul(s_dd a, s_dd b)
{
    s_dd p = dd_twoprod(a.hi, b.hi);
    return dd_fasttwosum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

static s_dd dd_neg(s_dd a) { return {-a.hi, -a.lo}; }

// x - k pi/180 within 2^-165 per degree of k: k times each 26-bit part is exact, x minus the first product
// is exact as both lie within a factor of two of each other, and the small parts are summed apart.
static s_dd coremath_reduce(double x, double k)
{
    const double *d = COREMATH_RADIANSPERDEGREE;
    s_dd r = dd_twosum(x - k * d[0], -(k * d[1]));
    s_dd small = dd_twosum(k * d[2], k * d[3]);
    small.lo += k * d[4];
    return dd_add(r, dd_neg(small));
}

// The first step: sin and cos of k degrees + r in double with a correction, within COREMATH_FASTERROR.
// Taylor's series of r in double; the leading product of the addition formula exact, the rest summed small.
static void coremath_fast(s_dd r, s_dd sk, s_dd ck, s_dd *s, s_dd *c)
{
    double q = r.hi * r.hi;
    double sinrest = r.lo + r.hi * (q * (COREMATH_INV3.hi + q * (COREMATH_INV5.hi + q * COREMATH_INV7.hi)));
    double cosrest =
        q * (-0.5 + q * (COREMATH_INV4.hi + q * (COREMATH_INV6.hi + q * COREMATH_INV8.hi))) - r.hi * r.lo;
    // sin k cos r + cos k sin r = sk + ck r.hi + (sk cosrest + ck sinrest + the table's low parts).
    s_dd p = dd_twoprod(ck.hi, r.hi);
    s_dd m = dd_twosum(sk.hi, p.hi);
    double tail = m.lo + (p.lo + (sk.lo + (sk.hi * cosrest + (ck.hi * sinrest + ck.lo * r.hi))));
    *s = dd_fasttwosum(m.hi, tail);
    // cos k cos r - sin k sin r = ck - sk r.hi + (ck cosrest - sk sinrest + the table's low parts).
    p = dd_twoprod(sk.hi, r.hi);
    m = dd_twosum(ck.hi, -p.hi);
    tail = m.lo + (-p.lo + (ck.lo + (ck.hi * cosrest - (sk.hi * sinrest + sk.lo * r.hi))));
    *c = dd_fasttwosum(m.hi, tail);
}

// sin r and cos r for |r| up to about half a degree: Taylor's series, the leading terms in double-double.
static void coremath_poly(s_dd r, s_dd *s, s_dd *c)
{
    s_dd r2 = dd_mul(r, r);
    double z = r2.hi;
    s_dd v = dd_add(COREMATH_INV7, {z * (COREMATH_INV9 + z * COREMATH_INV11), 0.0});
    v = dd_mul(dd_add(COREMATH_INV5, dd_mul(v, r2)), r2);
    v = dd_mul(dd_add(COREMATH_INV3, v), r2);
    *s = dd_add(r, dd_mul(r, v));
    s_dd w = dd_add(COREMATH_INV8, {z * (COREMATH_INV10 + z * COREMATH_INV12), 0.0});
    w = dd_mul(dd_add(COREMATH_INV6, dd_mul(w, r2)), r2);
    w = dd_mul(dd_add(COREMATH_INV4, w), r2);
    w = dd_mul(dd_add({-0.5, 0.0}, w), r2);
    *c = dd_add({1.0, 0.0}, w);
}

// sin and cos of m whole degrees, 0 <= m < 360, from the table by quadrant.
static void coremath_degrees(int m, s_dd *s, s_dd *c)
{
    int j = m % 90;
    s_dd sj = coremath_sindegrees[j], cj = coremath_sindegrees[90 - j];
    switch (m / 90) {
    case 0: *s = sj, *c = cj; break;
    case 1: *s = cj, *c = dd_neg(sj); break;
    case 2: *s = dd_neg(sj), *c = dd_neg(cj); break;
    default: *s = dd_neg(cj), *c = sj; break;
    }
}

// The steps both ways share for |x| below COREMATH_MAXARG: k, the remainder r, sin and cos of k degrees
// from the table, and the part of the error bound that grows with k.
struct s_reduced {
    s_dd r, sk, ck;
    double slack;
};

static s_reduced coremath_reduced(double x)
{
    s_reduced red;
    double k = (x * COREMATH_DEGREESPERRADIAN + COREMATH_ROUNDER) - COREMATH_ROUNDER;
    red.r = coremath_reduce(x, k);
    int m = (int)k % 360;
    coremath_degrees(m < 0 ? m + 360 : m, &red.sk, &red.ck);
    red.slack = fabs(k) * COREMATH_DEGREEERROR;
    return red;
}

// The second step, for results the first cannot round: sin x and cos x in double-double throughout.
static void coremath_dd(const s_reduced &red, s_dd *s, s_dd *c)
{
    s_dd sr, cr;
    coremath_poly(red.r, &sr, &cr);
    *s = dd_add(dd_mul(red.sk, cr), dd_mul(red.ck, sr));
    *c = dd_add(dd_mul(red.ck, cr), dd_neg(dd_mul(red.sk, sr)));
}

// The double nearest y; 1 when every value within err of y rounds to it. Twice the bound covers the
// rounding of the test's own sums.
static int coremath_round(s_dd y, double relerror, double slack, double *out)
{
    double err = 2.0 * (relerror * fabs(y.hi) + slack);
    *out = y.hi;
    return y.hi + (y.lo + err) == y.hi && y.hi + (y.lo - err) == y.hi;
}

// The float next to f towards +inf (dir 1) or -inf (dir -1), as a double; f finite and not zero.
static double coremath_nextfloat(float f, int dir)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    bits += (f > 0.0f) == (dir > 0) ? 1 : (uint32_t)-1;
    float g;
    memcpy(&g, &bits, sizeof g);
    return g;
}

// The float nearest y, rounded once from the double-double; 1 when every value within err of y rounds to it.
static int coremath_roundf(s_dd y, double relerror, double slack, float *out)
{
    float f = (float)y.hi;
    *out = f;
    if (f == 0.0f)
        return 1;
    double err = 2.0 * (relerror * fabs(y.hi) + slack);
    // y - f exactly as a pair; its distance to the halfway points above and below f.
    s_dd rest = dd_twosum(y.hi - (double)f, y.lo);
    double above = (rest.hi - 0.5 * (coremath_nextfloat(f, 1) - f)) + rest.lo;
    double below = (rest.hi + 0.5 * (f - coremath_nextfloat(f, -1))) + rest.lo;
    if (above > 0.0)
        *out = (float)coremath_nextfloat(f, 1);
    else if (below < 0.0)
        *out = (float)coremath_nextfloat(f, -1);
    return fabs(above) > err && fabs(below) > err;
}

// 1 and the results set when x needs no table: zero, tiny, non-finite or beyond COREMATH_MAXARG.
static int coremath_special(double x, double *s, double *c)
{
    double a = fabs(x);
    if (a < COREMATH_TINY) {
        *s = x;
        *c = 1.0;
        return 1;
    }
    if (a < COREMATH_MAXARG)
        return 0;
    *s = sin(x);
    *c = cos(x);
    return 1;
}

// ---- public functions ----

int coremath_sincoschecked(double x, double *s, double *c)
{
    if (coremath_special(x, s, c))
        return 1;
    s_reduced red = coremath_reduced(x);
    s_dd ys, yc;
    coremath_fast(red.r, red.sk, red.ck, &ys, &yc);
    int sure = coremath_round(ys, COREMATH_FASTERROR, red.slack, s);
    if (coremath_round(yc, COREMATH_FASTERROR, red.slack, c) && sure)
        return 1;
    coremath_dd(red, &ys, &yc);
    sure = coremath_round(ys, COREMATH_RELERROR, red.slack, s);
    return coremath_round(yc, COREMATH_RELERROR, red.slack, c) && sure;
}

int coremath_sincosfchecked(float x, float *s, float *c)
{
    double ds, dc;
    if (coremath_special(x, &ds, &dc)) {
        *s = (float)ds;
        *c = (float)dc;
        return 1;
    }
    s_reduced red = coremath_reduced(x);
    s_dd ys, yc;
    coremath_fast(red.r, red.sk, red.ck, &ys, &yc);
    int sure = coremath_roundf(ys, COREMATH_FASTERROR, red.slack, s);
    if (coremath_roundf(yc, COREMATH_FASTERROR, red.slack, c) && sure)
        return 1;
    coremath_dd(red, &ys, &yc);
    sure = coremath_roundf(ys, COREMATH_RELERROR, red.slack, s);
    return coremath_roundf(yc, COREMATH_RELERROR, red.slack, c) && sure;
}

void coremath_sincos(double x, double *s, double *c) { coremath_sincoschecked(x, s, c); }

void coremath_sincosf(float x, float *s, float *c) { coremath_sincosfchecked(x, s, c); }
