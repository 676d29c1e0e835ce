// The additive line pixel and the one kernel that applies it. A line touches pixels; a touch
// adds lineIntensity to each of the pixel's three channels, saturating at 31. Touches commute,
// so every line walk hands the kernel rows rather than pixels: runs of columns, each column's
// touches counted and k touches of intensity i applied as one touch of k x i (the same for
// intensities 0 to 31, where one channel step fits a 16-bit lane), eight pixels at a time
// (SSE2). addLineRunsPlain is the reference: run after run, pixel by pixel.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vrk {

// One touch (bit 15 counts as red 32): the pixel rule.
inline uint16_t addLineIntensity(uint16_t pixel, int32_t intensity) {
  int32_t red = (pixel >> 10) + intensity;
  int32_t green = ((pixel >> 5) & 31) + intensity;
  int32_t blue = (pixel & 31) + intensity;
  if (red > 31) red = 31;
  if (green > 31) green = 31;
  if (blue > 31) blue = 31;
  return static_cast<uint16_t>(red << 10 | green << 5 | blue);
}

// Columns first..last of a row, inclusive; empty when first > last.
struct PixelRun {
  int32_t first, last;
};

// The touches of up to kMaxLineRuns runs in one row of width pixels: each pixel gets
// addLineIntensity once for every run covering it. A run lies in the row (first >= 0 and
// last < width) or is empty.
constexpr int kMaxLineRuns = 3;
void addLineRuns(uint16_t* row, int32_t width, const PixelRun* runs, int count, int32_t intensity);
void addLineRunsPlain(uint16_t* row, int32_t width, const PixelRun* runs, int count, int32_t intensity);

// The kernel's parts, inlined into the line walks.
namespace line_kernel {

constexpr int32_t kMaxVectorRow = 16384;  // columns of a row compared in 16-bit lanes

// Whether a row of width pixels takes the eight-lane update at this intensity.
inline bool vectorRuns(int32_t width, int32_t intensity) {
#if defined(__SSE2__)
  return intensity >= 0 && intensity <= 31 && width >= 8 && width <= kMaxVectorRow;
#else
  (void)width;
  (void)intensity;
  return false;
#endif
}

#if defined(__SSE2__)
// The pixel rule on eight lanes: each pixel touched touches[k] times (0 to 4) with an
// intensity of 0 to 31; the channels saturate at 31 and untouched pixels stay as they are.
[[gnu::always_inline]] inline __m128i addTouches(__m128i pixels, __m128i touches, __m128i intensity) {
  const __m128i most = _mm_set1_epi16(31);
  const __m128i add = _mm_mullo_epi16(touches, intensity);
  const __m128i red = _mm_min_epi16(_mm_add_epi16(_mm_srli_epi16(pixels, 10), add), most);
  const __m128i green = _mm_min_epi16(_mm_add_epi16(_mm_and_si128(_mm_srli_epi16(pixels, 5), most), add), most);
  const __m128i blue = _mm_min_epi16(_mm_add_epi16(_mm_and_si128(pixels, most), add), most);
  const __m128i sum = _mm_or_si128(_mm_slli_epi16(red, 10), _mm_or_si128(_mm_slli_epi16(green, 5), blue));
  const __m128i untouched = _mm_cmpeq_epi16(touches, _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(untouched, pixels), _mm_andnot_si128(untouched, sum));
}

// Eight pixels from p, touched as the lanes of touches say.
[[gnu::always_inline]] inline void addTouches8(uint16_t* p, __m128i touches, __m128i intensity) {
  __m128i* pixels = reinterpret_cast<__m128i*>(p);
  _mm_storeu_si128(pixels, addTouches(_mm_loadu_si128(pixels), touches, intensity));
}

// Two windows of four pixels in different rows, touched as lanes 0 to 3 and 4 to 7 of
// touches, through one update.
[[gnu::always_inline]] inline void addTouchesPair(uint16_t* upper, uint16_t* lower, __m128i touches, __m128i intensity) {
  auto* upperPixels = reinterpret_cast<__m128i*>(upper);
  auto* lowerPixels = reinterpret_cast<__m128i*>(lower);
  const __m128i pixels = _mm_unpacklo_epi64(_mm_loadl_epi64(upperPixels), _mm_loadl_epi64(lowerPixels));
  const __m128i sum = addTouches(pixels, touches, intensity);
  _mm_storel_epi64(upperPixels, sum);
  _mm_storel_epi64(lowerPixels, _mm_unpackhi_epi64(sum, sum));
}

// Eight zero lanes, then eight all-ones lanes: the eight read from 8 - k have lanes k and up set.
alignas(16) inline constexpr int16_t kLaneSteps[16] = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};

// The lanes k to 7 set (k from 0 to 8).
[[gnu::always_inline]] inline __m128i lanesFrom(int32_t k) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneSteps + 8 - k));
}

// The lanes of the columns first..last in a block of eight from column lo (all set lanes -1).
[[gnu::always_inline]] inline __m128i runLanes(int32_t lo, int32_t first, int32_t last) {
  return _mm_andnot_si128(lanesFrom(last + 1 - lo), lanesFrom(first - lo));
}

// The eight columns from x, each touched by the runs that cover it: run i covers the columns
// greater than before[i] and less than after[i] (all eight lanes hold the same value).
template <int kCount>
[[gnu::always_inline]] inline void addTouchBlock(uint16_t* row, int32_t x, const __m128i* before, const __m128i* after, __m128i add) {
  const __m128i column = _mm_add_epi16(_mm_set1_epi16(static_cast<short>(x)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
  __m128i touches = _mm_setzero_si128();
  for (int i = 0; i < kCount; ++i) {
    const __m128i inside = _mm_and_si128(_mm_cmpgt_epi16(column, before[i]), _mm_cmpgt_epi16(after[i], column));
    touches = _mm_sub_epi16(touches, inside);
  }
  addTouches8(row + x, touches, add);
}

// The columns lo..hi of a row in blocks of eight (addTouchBlock). The first block may begin
// left of lo, where no run reaches, and is mostly the only one; the blocks after it go on while
// they fit in the row, and the last few columns of the row come one at a time.
template <int kCount>
inline void addTouchBlocks(uint16_t* row, int32_t width, int32_t lo, int32_t hi, const __m128i* before,
                           const __m128i* after, int32_t intensity) {
  if (lo > hi) return;
  const __m128i add = _mm_set1_epi16(static_cast<short>(intensity));
  int32_t x = std::min(lo, width - 8);
  addTouchBlock<kCount>(row, x, before, after, add);
  for (x += 8; x <= hi && x + 8 <= width; x += 8) addTouchBlock<kCount>(row, x, before, after, add);
  for (; x <= hi; ++x) {
    int32_t touches = 0;
    for (int i = 0; i < kCount; ++i) {
      const int32_t first = static_cast<int16_t>(_mm_extract_epi16(before[i], 0)) + 1;
      const int32_t last = static_cast<int16_t>(_mm_extract_epi16(after[i], 0)) - 1;
      touches += first <= x && x <= last;
    }
    if (touches != 0) row[x] = addLineIntensity(row[x], touches * intensity);
  }
}
#endif

// addLineRuns for kCount runs: the runs within eight columns as one block, wider rows in
// blocks of eight, the reference where the lanes do not serve.
template <int kCount>
inline void addRuns(uint16_t* row, int32_t width, const PixelRun* runs, int32_t intensity) {
#if defined(__SSE2__)
  if (vectorRuns(width, intensity)) {
    // The columns lo..hi that the runs reach.
    int32_t lo = width, hi = -1;
    for (int i = 0; i < kCount; ++i) {
      if (runs[i].first > runs[i].last) continue;
      lo = std::min(lo, runs[i].first);
      hi = std::max(hi, runs[i].last);
    }
    if (hi - lo < 8 && lo + 8 <= width) {
      __m128i touches = _mm_setzero_si128();
      for (int i = 0; i < kCount; ++i) {
        const bool empty = runs[i].first > runs[i].last;
        const __m128i inside = _mm_andnot_si128(lanesFrom(empty ? 0 : runs[i].last + 1 - lo),
                                                lanesFrom(empty ? 0 : runs[i].first - lo));
        touches = _mm_sub_epi16(touches, inside);
      }
      addTouches8(row + lo, touches, _mm_set1_epi16(static_cast<short>(intensity)));
      return;
    }
    // An empty run covers no column of the row.
    __m128i before[kCount], after[kCount];
    for (int i = 0; i < kCount; ++i) {
      const bool empty = runs[i].first > runs[i].last;
      before[i] = _mm_set1_epi16(static_cast<short>(empty ? width - 1 : runs[i].first - 1));
      after[i] = _mm_set1_epi16(static_cast<short>(empty ? 0 : runs[i].last + 1));
    }
    addTouchBlocks<kCount>(row, width, lo, hi, before, after, intensity);
    return;
  }
#endif
  addLineRunsPlain(row, width, runs, kCount, intensity);
}

}  // namespace line_kernel
}  // namespace vrk
