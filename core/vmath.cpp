// Sine, cosine, arc sine and arc tangent in plain double arithmetic. The polynomials and
// the reduction constants are the classic minimax sets of the freely distributable
// fdlibm (Sun Microsystems, 1993); the reduction of huge arguments multiplies by the bits
// of 2/pi in integer arithmetic. Every operation is written out in a fixed order and the
// build keeps -ffp-contract=off, so no compiler may fuse or reorder them.
#include "core/vmath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vrk::vmath {
namespace {

// pi/2 and pi as a double plus the rest.
constexpr double kPio2Hi = 0x1.921fb54442d18p+0;
constexpr double kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;

uint64_t bitsOf(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

double fromBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

uint32_t highWord(double x) { return static_cast<uint32_t>(bitsOf(x) >> 32); }
uint32_t lowWord(double x) { return static_cast<uint32_t>(bitsOf(x)); }
double withLowWordCleared(double x) { return fromBits(bitsOf(x) & 0xffffffff00000000ull); }
double absolute(double x) { return fromBits(bitsOf(x) & 0x7fffffffffffffffull); }

// 2^e for -1022 <= e <= 1023, built from its bits.
double powerOfTwo(int e) { return fromBits(static_cast<uint64_t>(e + 1023) << 52); }

// sin(x + y) for |x + y| <= pi/4, y the tail of a reduced argument (0 when tailed is false).
double sinKernel(double x, double y, bool tailed) {
  constexpr double S1 = -0x1.5555555555549p-3, S2 = 0x1.111111110f8a6p-7, S3 = -0x1.a01a019c161d5p-13,
                   S4 = 0x1.71de357b1fe7dp-19, S5 = -0x1.ae5e68a2b9cebp-26, S6 = 0x1.5d93a5acfd57cp-33;
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (!tailed) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x + y| <= pi/4.
double cosKernel(double x, double y) {
  constexpr double C1 = 0x1.555555555554cp-5, C2 = -0x1.6c16c16c15177p-10, C3 = 0x1.a01a019cb1590p-16,
                   C4 = -0x1.27e4f809c52adp-22, C5 = 0x1.1ee9ebdb4b1c4p-29, C6 = -0x1.8fae9be8838d4p-37;
  const double z = x * x;
  const double w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  const double u = 1.0 - hz;
  return u + (((1.0 - u) - hz) + (z * r - x * y));
}

// The bits of 2/pi after the binary point, 64 to a word, after one word of zeros (so a
// window may start up to 64 bits before the point).
constexpr uint64_t kTwoOverPiBits[] = {
    0,
    0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041,
    0xfe5163abdebbc561, 0xb7246e3a424dd2e0, 0x06492eea09d1921c,
    0xfe1deb1cb129a73e, 0xe88235f52ebb4484, 0xe99c7026b45f7e41,
    0x3991d639835339f4, 0x9c845f8bbdf9283b, 0x1ff897ffde05980f,
    0xef2f118b5a0a6d1f, 0x6d367ecf27cb09b7, 0x4f463f669e5fea2d,
    0x7527bac7ebe5f17b, 0x3d0739f78a5292ea, 0x6bfb5fb11f8d5d08,
    0x56033046fc7b6bab, 0xf0cfbc209af4361d, 0xa9e391615ee61b08,
};

// 64 bits of 2/pi starting at bit `position` after the point (-64 <= position <= 1088).
uint64_t twoOverPiWindow(int position) {
  const int p = position + 64;
  const int word = p / 64, shift = p % 64;
  if (shift == 0) return kTwoOverPiBits[word];
  return (kTwoOverPiBits[word] << shift) | (kTwoOverPiBits[word + 1] >> (64 - shift));
}

struct Reduced {
  int quadrant;  // x = quadrant pi/2 + (head + tail), modulo 2 pi
  double head;   // |head + tail| <= pi/4
  double tail;   // below half a unit in the last place of head
};

// x = (m 2^e) reduced modulo pi/2 for finite |x| >= 2^19 pi: m times 192 bits of 2/pi,
// taken where the product's integer part modulo 4 and fraction begin.
Reduced reduceHuge(double x) {
  const uint64_t bits = bitsOf(absolute(x));
  const uint64_t m = (bits & 0xfffffffffffffull) | 0x10000000000000ull;
  const int e = static_cast<int>(bits >> 52) - 1075;
  // Bits of 2/pi before `start` add multiples of 4 to x 2/pi: skipped.
  const int start = e - 2;
  const uint64_t w[3] = {twoOverPiWindow(start + 128), twoOverPiWindow(start + 64), twoOverPiWindow(start)};
  uint64_t p[4];  // m w, least significant word first; the point sits after bit 190
  unsigned __int128 carry = 0;
  for (int i = 0; i < 3; i++) {
    carry += static_cast<unsigned __int128>(m) * w[i];
    p[i] = static_cast<uint64_t>(carry);
    carry >>= 64;
  }
  p[3] = static_cast<uint64_t>(carry);
  int quadrant = static_cast<int>((p[2] >> 62) & 3);
  unsigned __int128 fraction = (static_cast<unsigned __int128>(p[2] & 0x3fffffffffffffffull) << 66) |
                               (static_cast<unsigned __int128>(p[1]) << 2) | (p[0] >> 62);
  bool negative = false;
  if (fraction >> 127) {  // past one half: go round to the next quadrant from below
    fraction = -fraction;
    quadrant = (quadrant + 1) & 3;
    negative = true;
  }
  if (fraction == 0) return {quadrant, 0.0, 0.0};
  int shift = 0;
  while (!(fraction >> 127)) {
    fraction <<= 1;
    shift++;
  }
  // fraction / 2^128 as head + tail (53 and 64 more bits), then times pi/2 as a double-double.
  const double fHead = static_cast<double>(static_cast<uint64_t>(fraction >> 75)) * powerOfTwo(-53 - shift);
  const double fTail = static_cast<double>(static_cast<uint64_t>(fraction >> 11)) * powerOfTwo(-117 - shift);
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double a = fHead * kSplit, aHi = a - (a - fHead), aLo = fHead - aHi;
  const double b = kPio2Hi * kSplit, bHi = b - (b - kPio2Hi), bLo = kPio2Hi - bHi;
  const double product = fHead * kPio2Hi;
  const double productError = ((aHi * bHi - product) + aHi * bLo + aLo * bHi) + aLo * bLo;
  const double rest = productError + (fHead * kPio2Lo + fTail * kPio2Hi);
  double head = product + rest;
  double tail = rest - (head - product);
  if (negative) {
    head = -head;
    tail = -tail;
  }
  if (x < 0) return {(4 - quadrant) & 3, -head, -tail};
  return {quadrant, head, tail};
}

// x modulo pi/2 for finite |x| > pi/4.
Reduced reduce(double x) {
  constexpr double kInvPio2 = 0x1.45f306dc9c883p-1;
  constexpr double kPio2_1 = 0x1.921fb54400000p+0, kPio2_1t = 0x1.0b4611a626331p-34;
  constexpr double kPio2_2 = 0x1.0b4611a600000p-34, kPio2_2t = 0x1.3198a2e037073p-69;
  constexpr double kPio2_3 = 0x1.3198a2e000000p-69, kPio2_3t = 0x1.b839a252049c1p-104;
  constexpr double kToInt = 0x1.8p52;
  const uint32_t ix = highWord(x) & 0x7fffffff;
  if (ix >= 0x413921fb) return reduceHuge(x);  // |x| >= 2^19 pi
  // Round x 2/pi to the nearest integer, then take away that many pi/2 in three parts
  // of 33 bits each (fewer when the first parts already leave enough bits).
  const double fn = (x * kInvPio2 + kToInt) - kToInt;
  const int n = static_cast<int>(fn);
  double r = x - fn * kPio2_1;
  double w = fn * kPio2_1t;
  double y0 = r - w;
  const int ex = static_cast<int>(ix >> 20);
  int ey = static_cast<int>((highWord(y0) >> 20) & 0x7ff);
  if (ex - ey > 16) {
    double t = r;
    w = fn * kPio2_2;
    r = t - w;
    w = fn * kPio2_2t - ((t - r) - w);
    y0 = r - w;
    ey = static_cast<int>((highWord(y0) >> 20) & 0x7ff);
    if (ex - ey > 49) {
      t = r;
      w = fn * kPio2_3;
      r = t - w;
      w = fn * kPio2_3t - ((t - r) - w);
      y0 = r - w;
    }
  }
  const double y1 = (r - y0) - w;
  return {n & 3, y0, y1};
}

// R(z) = (asin(sqrt z) - sqrt z) / sqrt(z)^3 as a rational minimax fit, 0 <= z <= 0.25.
double asinRatio(double z) {
  constexpr double pS0 = 0x1.5555555555555p-3, pS1 = -0x1.4d61203eb6f7dp-2, pS2 = 0x1.9c1550e884455p-3,
                   pS3 = -0x1.48228b5688f3bp-5, pS4 = 0x1.9efe07501b288p-11, pS5 = 0x1.23de10dfdf709p-15;
  constexpr double qS1 = -0x1.33a271c8a2d4bp+1, qS2 = 0x1.02ae59c598ac8p+1, qS3 = -0x1.6066c1b8d0159p-1,
                   qS4 = 0x1.3b8c5b12e9282p-4;
  const double p = z * (pS0 + z * (pS1 + z * (pS2 + z * (pS3 + z * (pS4 + z * pS5)))));
  const double q = 1.0 + z * (qS1 + z * (qS2 + z * (qS3 + z * qS4)));
  return p / q;
}

}  // namespace

double sin(double x) {
  const uint32_t ix = highWord(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {  // |x| <= pi/4
    if (ix < 0x3e500000) return x;  // |x| < 2^-26: sin x rounds to x
    return sinKernel(x, 0.0, false);
  }
  if (ix >= 0x7ff00000) return x - x;  // infinity or NaN
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0: return sinKernel(r.head, r.tail, true);
    case 1: return cosKernel(r.head, r.tail);
    case 2: return -sinKernel(r.head, r.tail, true);
    default: return -cosKernel(r.head, r.tail);
  }
}

double cos(double x) {
  const uint32_t ix = highWord(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {
    if (ix < 0x3e46a09e) return 1.0;  // |x| < 2^-27 sqrt 2: cos x rounds to 1
    return cosKernel(x, 0.0);
  }
  if (ix >= 0x7ff00000) return x - x;
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0: return cosKernel(r.head, r.tail);
    case 1: return -sinKernel(r.head, r.tail, true);
    case 2: return -cosKernel(r.head, r.tail);
    default: return sinKernel(r.head, r.tail, true);
  }
}

double asin(double x) {
  const uint32_t hx = highWord(x);
  const uint32_t ix = hx & 0x7fffffff;
  if (ix >= 0x3ff00000) {  // |x| >= 1 or NaN
    if (((ix - 0x3ff00000) | lowWord(x)) == 0) return x * kPio2Hi;
    return (x - x) / (x - x);
  }
  if (ix < 0x3fe00000) {  // |x| < 0.5
    if (ix < 0x3e500000) return x;  // |x| < 2^-26
    return x + x * asinRatio(x * x);
  }
  // asin x = pi/2 - 2 asin sqrt((1 - |x|) / 2), with sqrt split in two where that matters.
  const double z = (1.0 - absolute(x)) * 0.5;
  const double s = std::sqrt(z);
  const double r = asinRatio(z);
  double result;
  if (ix >= 0x3fef3333) {  // |x| > 0.975
    result = kPio2Hi - (2.0 * (s + s * r) - kPio2Lo);
  } else {
    const double f = withLowWordCleared(s);
    const double c = (z - f * f) / (s + f);
    result = 0.5 * kPio2Hi - (2.0 * s * r - (kPio2Lo - 2.0 * c) - (0.5 * kPio2Hi - 2.0 * f));
  }
  return (hx >> 31) ? -result : result;
}

double atan(double x) {
  constexpr double atanHi[] = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1, 0x1.f730bd281f69bp-1, 0x1.921fb54442d18p+0};
  constexpr double atanLo[] = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55, 0x1.007887af0cbbdp-56, 0x1.1a62633145c07p-54};
  constexpr double aT[] = {0x1.555555555550dp-2,  -0x1.999999998ebc4p-3, 0x1.24924920083ffp-3,
                           -0x1.c71c6fe231671p-4, 0x1.745cdc54c206ep-4,  -0x1.3b0f2af749a6dp-4,
                           0x1.10d66a0d03d51p-4,  -0x1.dde2d52defd9ap-5, 0x1.97b4b24760debp-5,
                           -0x1.2b4442c6a6c2fp-5, 0x1.0ad3ae322da11p-6};
  const uint32_t hx = highWord(x);
  const uint32_t ix = hx & 0x7fffffff;
  const bool negative = hx >> 31;
  if (ix >= 0x44100000) {  // |x| >= 2^66 or NaN
    if (ix > 0x7ff00000 || (ix == 0x7ff00000 && lowWord(x) != 0)) return x + x;
    return negative ? -atanHi[3] : atanHi[3];
  }
  // Around one of 1/2, 1, 3/2 and infinity, atan x = atan c + atan((x - c) / (1 + c x)).
  int id;
  if (ix < 0x3fdc0000) {  // |x| < 0.4375
    if (ix < 0x3e400000) return x;  // |x| < 2^-27
    id = -1;
  } else {
    x = absolute(x);
    if (ix < 0x3ff30000) {  // |x| < 1.1875
      if (ix < 0x3fe60000) {  // 7/16 <= |x| < 11/16
        id = 0;
        x = (2.0 * x - 1.0) / (2.0 + x);
      } else {
        id = 1;
        x = (x - 1.0) / (x + 1.0);
      }
    } else if (ix < 0x40038000) {  // |x| < 2.4375
      id = 2;
      x = (x - 1.5) / (1.0 + 1.5 * x);
    } else {
      id = 3;
      x = -1.0 / x;
    }
  }
  const double z = x * x;
  const double w = z * z;
  const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
  const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
  if (id < 0) return x - x * (s1 + s2);
  const double result = atanHi[id] - ((x * (s1 + s2) - atanLo[id]) - x);
  return negative ? -result : result;
}

double atan2(double y, double x) {
  if (x != x || y != y) return x + y;
  if (x == 1.0) return atan(y);
  const bool yNegative = highWord(y) >> 31, xNegative = highWord(x) >> 31;
  const uint32_t ix = highWord(x) & 0x7fffffff, iy = highWord(y) & 0x7fffffff;
  if (y == 0.0) {
    if (!xNegative) return y;
    return yNegative ? -kPi : kPi;
  }
  if (x == 0.0) return yNegative ? -kPio2Hi : kPio2Hi;
  if (ix == 0x7ff00000) {
    if (iy == 0x7ff00000) {
      const double corner = xNegative ? 3.0 * kPio2Hi / 2.0 : kPio2Hi / 2.0;
      return yNegative ? -corner : corner;
    }
    const double edge = xNegative ? kPi : 0.0;
    return yNegative ? -edge : edge;
  }
  if (ix + (64 << 20) < iy || iy == 0x7ff00000) return yNegative ? -kPio2Hi : kPio2Hi;  // |y/x| > 2^64
  double z;
  if (xNegative && iy + (64 << 20) < ix) {  // |y/x| < 2^-64 with x < 0
    z = 0.0;
  } else {
    z = atan(absolute(y / x));
  }
  if (!xNegative) return yNegative ? -z : z;
  return yNegative ? (z - kPiLo) - kPi : kPi - (z - kPiLo);
}

float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
float asin(float x) { return static_cast<float>(asin(static_cast<double>(x))); }

float tan(float x) {
  const double d = static_cast<double>(x);
  return static_cast<float>(sin(d) / cos(d));
}

float atan2(float y, float x) {
  return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}

}  // namespace vrk::vmath
