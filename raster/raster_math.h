// Number formats of the rasterizer: 16.16 fixed point, the float-to-integer conversions of
// the fillers, wrapping 32-bit arithmetic and texel addressing inside a 256 x 256 texture.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/constants.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vrk {

// Fixed point, 32 bit as 16.16.
constexpr int kFracBits = 16;
constexpr int32_t kFracOne = 1 << kFracBits;
constexpr float kFracScale = 65536.0f;

// Conversion failures (NaN, out of the 32-bit range) give INT32_MIN, the integer the FPU stores
// for an invalid conversion, so no conversion is ever undefined.
constexpr int32_t kInvalidInt = INT32_MIN;

// Float to integer, cutting toward zero.
inline int32_t truncToInt(float f) {
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return kInvalidInt;
  return static_cast<int32_t>(f);
}

// Float to the nearest integer, ties to even (the FPU's default rounding).
inline int32_t roundToIntPlain(float f) {
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return kInvalidInt;
  return static_cast<int32_t>(std::nearbyint(f));
}

// roundToIntPlain in one instruction where SSE is there (the library's nearbyint is a call):
// cvtss2si rounds in the current mode, as nearbyint does, and gives INT32_MIN out of range.
inline int32_t roundToInt(float f) {
#if defined(__SSE__)
  return _mm_cvtss_si32(_mm_set_ss(f));
#else
  return roundToIntPlain(f);
#endif
}

// Two's complement arithmetic that wraps like the machine's 32-bit registers.
inline int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Quotients of the row set-up: a / n truncated toward zero, n > 0. For the counts a row can
// have, a multiplication by a rounded-up reciprocal m = ceil(2^63 / n) gives the same quotient:
// with e = m n - 2^63 < n and |a| <= 2^31, |a| m / 2^63 = |a| / n + |a| e / (n 2^63), and
// |a| e < 2^63 keeps the floor. Longer counts divide.
constexpr int32_t kReciprocalCount = 1024;

struct ReciprocalTable {
  uint64_t ceiling[kReciprocalCount];  // ceil(2^63 / n); entry 0 unused
};

constexpr ReciprocalTable makeReciprocalTable() {
  ReciprocalTable table{};
  constexpr uint64_t kTwoTo63 = uint64_t{1} << 63;
  for (int32_t n = 1; n < kReciprocalCount; ++n) {
    const uint64_t d = static_cast<uint64_t>(n);
    table.ceiling[n] = kTwoTo63 / d + (kTwoTo63 % d != 0 ? 1 : 0);
  }
  return table;
}

inline constexpr ReciprocalTable kReciprocals = makeReciprocalTable();

inline int32_t divideByCountPlain(int32_t a, int32_t n) { return a / n; }

inline int32_t divideByCount(int32_t a, int32_t n) {
#if defined(__SIZEOF_INT128__)
  if (n < kReciprocalCount) {
    const uint32_t sign = static_cast<uint32_t>(a >> 31);  // all ones when a < 0
    const uint64_t magnitude = (static_cast<uint32_t>(a) ^ sign) - sign;
    const unsigned __int128 product = static_cast<unsigned __int128>(magnitude * 2) * kReciprocals.ceiling[n];
    const uint32_t quotient = static_cast<uint32_t>(static_cast<uint64_t>(product >> 64));
    return static_cast<int32_t>((quotient ^ sign) - sign);
  }
#endif
  return a / n;
}

// Textures are 256 x 256: the integer parts of v and u (bits 16 to 23 of their 16.16 values)
// form the texel index, so coordinates wrap every 256 texels, negative ones included.
constexpr int kTexelCount = kTextureSize * kTextureSize;
constexpr uint32_t kTexelRowMask = 0xFF00;
constexpr uint32_t kTexelColumnMask = 0xFF;

inline uint32_t texelIndex(uint32_t u, uint32_t v) {
  return ((v >> 8) & kTexelRowMask) | ((u >> kFracBits) & kTexelColumnMask);
}

}  // namespace vrk
