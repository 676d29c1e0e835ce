// 16-bit frames widened to XRGB8888 for the window (see frame_expand.h).
#include "platform/frame_expand.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vrk {
namespace {

// One pixel: a channel of n bits becomes v x 255 / (2^n - 1), rounded down, as SDL widens it.
uint32_t widen5(uint32_t v) { return v * 255 / 31; }
uint32_t widen6(uint32_t v) { return v * 255 / 63; }

uint32_t expandPixel(uint32_t p, int bpp) {
  const uint32_t r = widen5(p >> (bpp == 16 ? 11 : 10) & 31);
  const uint32_t g = bpp == 16 ? widen6(p >> 5 & 63) : widen5(p >> 5 & 31);
  const uint32_t b = widen5(p & 31);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

}  // namespace

void expandFramePlain(const uint16_t* source, uint32_t* target, size_t count, int bpp) {
  for (size_t i = 0; i < count; ++i) target[i] = expandPixel(source[i], bpp);
}

void expandFrame(const uint16_t* source, uint32_t* target, size_t count, int bpp) {
  size_t i = 0;
#if defined(__SSE2__)
  // Eight pixels at a time: v x 255 / 31 (or / 63) as the high half of a product with a
  // reciprocal, shifted: exact for every channel value (the tests try them all).
  const bool wideGreen = bpp == 16;
  const __m128i five = _mm_set1_epi16(0x1F);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i by31 = _mm_set1_epi16(8457);  // (t x 8457) >> 18 == t / 31 for t <= 31 x 255
  const __m128i by63 = _mm_set1_epi16(8323);  // (t x 8323) >> 19 == t / 63 for t <= 63 x 255
  const __m128i alpha = _mm_set1_epi16(static_cast<short>(0xFF00));
  for (; i + 8 <= count; i += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    __m128i r = _mm_and_si128(_mm_srli_epi16(p, wideGreen ? 11 : 10), five);
    __m128i g = wideGreen ? _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(0x3F))
                          : _mm_and_si128(_mm_srli_epi16(p, 5), five);
    __m128i b = _mm_and_si128(p, five);
    // Each channel as a byte in 0..255, in the low byte of its lane.
    r = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(r, full), by31), 2);
    g = wideGreen ? _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(g, full), by63), 3)
                  : _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(g, full), by31), 2);
    b = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(b, full), by31), 2);
    // Little-endian 0xFFRRGGBB: bytes B, G, R, FF; lanes (G << 8 | B) and (FF << 8 | R).
    const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
    const __m128i ar = _mm_or_si128(alpha, r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_unpacklo_epi16(gb, ar));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 4), _mm_unpackhi_epi16(gb, ar));
  }
#endif
  expandFramePlain(source + i, target + i, count - i, bpp);
}

}  // namespace vrk
