// 16-bit frames widened to XRGB8888 for the window (see frame_expand.h).
#include "platform/frame_expand.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vrk {
namespace {

// One pixel: a channel of n bits moves to the top of its byte and its top bits fill the rest.
uint32_t expandPixel(uint32_t p, int bpp) {
  const uint32_t r = p >> (bpp == 16 ? 11 : 10) & 31;
  const uint32_t g = bpp == 16 ? (p >> 5 & 63) << 2 | (p >> 9 & 3) : (p >> 5 & 31) << 3 | (p >> 7 & 7);
  const uint32_t b = p & 31;
  return 0xFF000000u | (r << 3 | r >> 2) << 16 | g << 8 | (b << 3 | b >> 2);
}

}  // namespace

void expandFramePlain(const uint16_t* source, uint32_t* target, size_t count, int bpp) {
  for (size_t i = 0; i < count; ++i) target[i] = expandPixel(source[i], bpp);
}

void expandFrame(const uint16_t* source, uint32_t* target, size_t count, int bpp) {
  size_t i = 0;
#if defined(__SSE2__)
  // Eight pixels at a time: each channel is moved to the top of a 16-bit lane (a left shift
  // by its free bits), its top bits repeated below it (a right shift by its width), then the
  // lanes' high bytes are gathered into the pixels' bytes.
  const bool wideGreen = bpp == 16;
  const __m128i five = _mm_set1_epi16(0x1F);
  const __m128i alpha = _mm_set1_epi16(static_cast<short>(0xFF00));
  for (; i + 8 <= count; i += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    __m128i r = _mm_and_si128(_mm_srli_epi16(p, wideGreen ? 11 : 10), five);
    __m128i g = wideGreen ? _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(0x3F))
                          : _mm_and_si128(_mm_srli_epi16(p, 5), five);
    __m128i b = _mm_and_si128(p, five);
    // Each channel as a byte in 0..255, in the low byte of its lane.
    r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
    g = wideGreen ? _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4))
                  : _mm_or_si128(_mm_slli_epi16(g, 3), _mm_srli_epi16(g, 2));
    b = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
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
