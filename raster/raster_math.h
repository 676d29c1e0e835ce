// Number formats of the rasterizer: 16.16 fixed point, the float-to-integer conversions of
// the fillers, wrapping 32-bit arithmetic and texel addressing inside a 256 x 256 texture.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/constants.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__SSE__)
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
inline int32_t truncToIntPlain(float f) {
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return kInvalidInt;
  return static_cast<int32_t>(f);
}

// truncToIntPlain in one instruction on x86-64: cvttss2si cuts toward zero and gives INT32_MIN
// for a NaN or a value out of range, without the two comparisons. Written as the instruction
// itself, since a compiler folding a constant may saturate instead.
inline int32_t truncToInt(float f) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  int32_t result;
  asm("cvttss2si %1, %0" : "=r"(result) : "x"(f));
  return result;
#else
  return truncToIntPlain(f);
#endif
}

#if defined(__SSE2__)
// Four floats cut toward zero as cvttps2dq does, INT32_MIN for a NaN or a value out of range.
// WebAssembly's cut saturates there instead (the SSE2 header's stand-in goes lane by lane
// through the library), so the lanes out of range are set apart.
inline __m128i truncLanes(__m128 x) {
#if defined(__wasm_simd128__)
  const v128_t inRange = wasm_f32x4_lt(wasm_f32x4_abs(x), wasm_f32x4_splat(2147483648.0f));
  return wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(x), wasm_i32x4_splat(kInvalidInt), inRange);
#else
  return _mm_cvttps_epi32(x);
#endif
}
#endif

// Float to the nearest integer, ties to even (the FPU's default rounding).
inline int32_t roundToIntPlain(float f) {
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return kInvalidInt;
  return static_cast<int32_t>(std::nearbyint(f));
}

// roundToIntPlain in one instruction where SSE is there (the library's nearbyint is a call):
// cvtss2si rounds in the current mode, as nearbyint does, and gives INT32_MIN out of range.
// WebAssembly rounds in one instruction of its own (its SSE header's stand-in calls lrint).
inline int32_t roundToInt(float f) {
#if defined(__SSE__) && !defined(__wasm__)
  return _mm_cvtss_si32(_mm_set_ss(f));
#else
  return roundToIntPlain(f);
#endif
}

// Ceilings without the library's ceiling, which without SSE 4.1 is a long sequence and the
// fillers take several a row. For a float f whose cut toward zero `cut` (truncToInt) lies
// within +-2^23, every integer near f is exact as a float, so ceil(f) = cut, plus one where
// the cut went down; its float is std::ceil(f) but for the sign of a zero, which no
// difference ceil(f) - f sees.
constexpr int32_t kExactCeilingLimit = 1 << 23;

inline bool hasExactCeiling(int32_t cut) {
  return static_cast<uint32_t>(cut) + static_cast<uint32_t>(kExactCeilingLimit) <
         2u * static_cast<uint32_t>(kExactCeilingLimit);
}

inline int32_t ceilingFromCut(float f, int32_t cut) { return cut + (static_cast<float>(cut) < f ? 1 : 0); }

// ceil(f) - f for |f| <= 16384 (screen coordinates the walker accepts): the step of an edge's
// start values to the next integer row.
inline float stepToNextRow(float f) { return static_cast<float>(ceilingFromCut(f, truncToInt(f))) - f; }
inline float stepToNextRowPlain(float f) { return std::ceil(f) - f; }

// Four quotients n[i] / d[i] in one vector division. Each lane is rounded as a division of
// its own, so every quotient equals the plain one bit for bit (NaN and infinities included);
// the set-up of an edge, a pass or a row waits for one division instead of two to four.
struct FloatLanes {
  float lane[4];
};

inline FloatLanes divideLanesPlain(const FloatLanes& n, const FloatLanes& d) {
  return {{n.lane[0] / d.lane[0], n.lane[1] / d.lane[1], n.lane[2] / d.lane[2], n.lane[3] / d.lane[3]}};
}

inline FloatLanes divideLanes(const FloatLanes& n, const FloatLanes& d) {
#if defined(__SSE__)
  // Built and taken apart lane by lane, so the values stay in registers.
  const __m128 q = _mm_div_ps(_mm_setr_ps(n.lane[0], n.lane[1], n.lane[2], n.lane[3]),
                              _mm_setr_ps(d.lane[0], d.lane[1], d.lane[2], d.lane[3]));
  return {{_mm_cvtss_f32(q), _mm_cvtss_f32(_mm_shuffle_ps(q, q, 0x55)), _mm_cvtss_f32(_mm_movehl_ps(q, q)),
           _mm_cvtss_f32(_mm_shuffle_ps(q, q, 0xFF))}};
#else
  return divideLanesPlain(n, d);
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
// have, a multiplication by m = floor(2^62 / n) + 1 gives the same quotient: with
// e = m n - 2^62 (0 < e <= n) and |a| <= 2^31, a m / 2^62 = a / n + a e / (n 2^62), and
// |a| e < 2^62 keeps the floor of a non-negative a and puts a negative one just below a / n,
// whose floor plus one is the truncated quotient. Longer counts divide.
constexpr int32_t kReciprocalCount = 1024;

struct ReciprocalTable {
  int64_t scaled[kReciprocalCount];  // floor(2^62 / n) + 1; entry 0 unused
};

constexpr ReciprocalTable makeReciprocalTable() {
  ReciprocalTable table{};
  for (int32_t n = 1; n < kReciprocalCount; ++n) table.scaled[n] = (int64_t{1} << 62) / n + 1;
  return table;
}

inline constexpr ReciprocalTable kReciprocals = makeReciprocalTable();

inline int32_t divideByCountPlain(int32_t a, int32_t n) { return a / n; }

inline int32_t divideByCount(int32_t a, int32_t n) {
#if defined(__SIZEOF_INT128__)
  if (n < kReciprocalCount) {
    const __int128 product = static_cast<__int128>(int64_t{a} * 4) * kReciprocals.scaled[n];
    return static_cast<int32_t>(static_cast<int64_t>(product >> 64) - (a >> 31));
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
