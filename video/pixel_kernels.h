// Pixel kernels of the blends: each has one plain reference loop, and the routines the
// program calls (additiveSpan in framebuffer.h) use SSE2 (the x86-64 baseline) where the
// compiler offers it. The fast versions must give the reference's results bit for bit.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/kernel_set.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vrk {

// Saturating add of two RGB555 pixels, field by field. The carry bits stay in the result:
// a red overflow leaves bit 15 set, a green overflow sets red's lowest bit and a blue overflow
// green's lowest bit, as the machine's two-pixel register version did.
inline uint16_t addPixel(uint16_t a, uint16_t b) {
  unsigned rb = (a & 0x7C1Fu) + (b & 0x7C1Fu);
  unsigned g = (a & 0x03E0u) + (b & 0x03E0u);
  const unsigned c = rb & 0x8020u;
  rb |= c - (c >> 5);
  const unsigned d = g & 0x0400u;
  g |= d - (d >> 5);
  return static_cast<uint16_t>(rb | g);
}

#if defined(__SSE2__)
// addPixel on eight pixels: every step of the scalar version stays inside a 16-bit lane.
inline __m128i addPixels8(__m128i a, __m128i b) {
  const __m128i redBlue = _mm_set1_epi16(0x7C1F);
  const __m128i green = _mm_set1_epi16(0x03E0);
  __m128i rb = _mm_add_epi16(_mm_and_si128(a, redBlue), _mm_and_si128(b, redBlue));
  __m128i g = _mm_add_epi16(_mm_and_si128(a, green), _mm_and_si128(b, green));
  const __m128i c = _mm_and_si128(rb, _mm_set1_epi16(static_cast<short>(0x8020)));
  rb = _mm_or_si128(rb, _mm_sub_epi16(c, _mm_srli_epi16(c, 5)));
  const __m128i d = _mm_and_si128(g, _mm_set1_epi16(0x0400));
  g = _mm_or_si128(g, _mm_sub_epi16(d, _mm_srli_epi16(d, 5)));
  return _mm_or_si128(rb, g);
}
#endif

// destination[i] = addPixel(destination[i], source[i]) for i = 0 to 7.
inline void addEightPixels(uint16_t* destination, const uint16_t* source) {
#if defined(__SSE2__)
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), addPixels8(a, b));
#else
  for (int i = 0; i < 8; ++i) destination[i] = addPixel(destination[i], source[i]);
#endif
}

// Pixels in the compiler's generic vectors, for the kernels of both widths (core/kernel_set.h):
// plain operators that become one 256-bit instruction each inside the AVX2 routines. Vectors
// of 32 bytes only live in locals and members, never in a call's arguments, whose passing
// would depend on the set.
using Lanes16x16 = uint16_t __attribute__((vector_size(32)));
using Lanes16x8 = uint16_t __attribute__((vector_size(16)));

// addPixel on every lane (the steps of addPixels8).
template <class Pixels>
[[gnu::always_inline]] inline void addPixelLanes(Pixels& a, const Pixels& b) {
  Pixels rb = (a & 0x7C1F) + (b & 0x7C1F);
  Pixels g = (a & 0x03E0) + (b & 0x03E0);
  const Pixels c = rb & 0x8020;
  rb |= c - (c >> 5);
  const Pixels d = g & 0x0400;
  g |= d - (d >> 5);
  a = rb | g;
}

template <class Pixels>
[[gnu::always_inline]] inline void loadLanes(Pixels& x, const uint16_t* p) {
  std::memcpy(&x, p, sizeof x);
}
template <class Pixels>
[[gnu::always_inline]] inline void storeLanes(uint16_t* p, const Pixels& x) {
  std::memcpy(p, &x, sizeof x);
}

// Reference: destination[i] = addPixel(destination[i], source[i]). The two never overlap.
void additiveSpanPlain(uint16_t* destination, const uint16_t* source, int count);
// The same, eight pixels per step (SSE2 where the compiler offers it), sixteen with AVX2.
void additiveSpanFast(uint16_t* destination, const uint16_t* source, int count);

}  // namespace vrk
