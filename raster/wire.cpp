// Additive lines and wireframe faces, top down: the kinds of line and the walk that draws
// each, how a line is clipped, then the walks. Every walk hands rows of runs, or windows of
// touched pixels, to the one pixel rule of raster/line_runs.h.
//
// Kinds of line and their paths (chosen in drawLineIn, spanLinesIn and drawEdgeLines):
//   thin line   clipLine, drawLine: cut to the view in floats (clipSegment), then one Bresenham
//               walk (walkBresenham) a row at a time. A row's run goes to the kernel; inside the
//               view, a line that is not flat goes four pixels at a time through one update.
//   wire edge   drawWireFace: three thin lines, the middle one and its copies one pixel right and
//               one down. When they are exact copies and need no clipping, one walk of the middle
//               line draws the three (drawEdgeRows; drawSteepEdgeRows pairs the rows of a steep
//               one); otherwise each goes through clipLine.
//   thick line  drawWireFaceFog, drawThickLine: three strokes wireOffset apart, walked row by row
//               together in floats (strokeRows; strokeRowsVector, two rows at a time, where the
//               lanes serve). drawSpanLine is one such stroke.
//   scaled      the remaster frame's wire faces (raster/wire_scaled.cpp): thin and thick lines
//               drawn N times one pixel apart. N thin lines that need no clipping are one walk
//               (clipParallelLines, drawParallelRows); the others go through clipLine each.
// The references: addLineRunsPlain for the kernel, drawLinePlain and drawThickLinePlain for the
// walks, clipLine for the wire edges.
#include "raster/wire.h"

#include <algorithm>
#include <cmath>

#include "core/engine_state.h"
#include "raster/clip.h"
#include "raster/edge_walker.h"
#include "raster/fillers.h"
#include "raster/line_runs.h"
#include "raster/raster_math.h"
#include "raster/raster_state.h"
#include "raster/wire_scaled.h"
#include "video/framebuffer.h"

namespace vrk {

using namespace line_kernel;

// ---- Clipping ----------------------------------------------------------------------------

namespace {

// The rectangle a segment is clipped to. The last column and row are exclusive for clipLine
// (a crossing point moves one pixel in) and inclusive for drawThickLine.
struct LineBounds {
  float xMin, xMax, yMin, yMax;
  float lastOffset;  // subtracted from a crossing point on the right or bottom side
};
// Cuts the segment against top, bottom, left and right in this order, replacing an end point
// outside by the crossing point. Returns false when the segment lies outside.
bool clipSegment(const LineBounds& b, float& x0, float& y0, float& x1, float& y1) {
  auto crossAtY = [&](float y, bool first) {
    const float t = (y - y0) / (y1 - y0);
    const float x = x0 + (x1 - x0) * t;
    if (first) {
      x0 = x;
      y0 = y;
    } else {
      x1 = x;
      y1 = y;
    }
  };
  auto crossAtX = [&](float x, bool first) {
    const float t = (x - x0) / (x1 - x0);
    const float y = y0 + (y1 - y0) * t;
    if (first) {
      x0 = x;
      y0 = y;
    } else {
      x1 = x;
      y1 = y;
    }
  };
  // Top.
  bool in0 = y0 >= b.yMin, in1 = y1 >= b.yMin;
  if (!in0 && !in1) return false;
  if (!in0 || !in1) crossAtY(b.yMin, !in0);
  // Bottom.
  in0 = y0 < b.yMax;
  in1 = y1 < b.yMax;
  if (!in0 && !in1) return false;
  if (!in0 || !in1) {
    crossAtY(b.yMax, !in0);
    (in0 ? y1 : y0) = b.yMax - b.lastOffset;
  }
  // Left.
  in0 = x0 >= b.xMin;
  in1 = x1 >= b.xMin;
  if (!in0 && !in1) return false;
  if (!in0 || !in1) crossAtX(b.xMin, !in0);
  // Right.
  in0 = x0 < b.xMax;
  in1 = x1 < b.xMax;
  if (!in0 && !in1) return false;
  if (!in0 || !in1) {
    crossAtX(b.xMax, !in0);
    (in0 ? x1 : x0) = b.xMax - b.lastOffset;
  }
  return true;
}

// Cuts the segment to the view rectangle shrunk by one pixel, its upper end first; false when
// nothing is left.
bool clipThickLine(float& x0, float& y0, float& x1, float& y1) {
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const LineBounds shrunk{viewXMin + 1.0f, viewXMax - 1.0f, viewYMin + 1.0f, viewYMax - 1.0f, 0.0f};
  return clipSegment(shrunk, x0, y0, x1, y1) && backBuffer;
}

// ---- Thin lines --------------------------------------------------------------------------

// The one Bresenham walk, from (x0, y0) up to but not including (x1, y1), a row at a time:
// row(y, run) for every row it visits, in the order of the walk, run holding the columns it
// touches there (one column a row when the line is steep).
template <class Row>
void walkBresenham(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Row& row) {
  const int64_t dx2 = 2 * std::abs(static_cast<int64_t>(x1) - x0);
  const int64_t dy2 = 2 * std::abs(static_cast<int64_t>(y1) - y0);
  const int32_t xStep = x1 < x0 ? -1 : 1;
  const int32_t rowStep = y1 < y0 ? -1 : 1;
  auto columns = [](int32_t a, int32_t b) { return a <= b ? PixelRun{a, b} : PixelRun{b, a}; };
  int32_t x = x0;
  int32_t y = y0;
  if (dy2 < dx2) {
    int64_t e = dy2 - dx2 / 2;
    int32_t start = x;  // first column of the current row
    while (x != x1) {
      if (e >= 0) {
        row(y, columns(start, x));
        start = x + xStep;
        y += rowStep;
        e -= dx2;
      }
      x += xStep;
      e += dy2;
    }
    if (start != x) row(y, columns(start, x - xStep));
  } else {
    int64_t e = dx2 - dy2 / 2;
    while (y != y1) {
      row(y, PixelRun{x, x});
      if (e >= 0) {
        x += xStep;
        e -= dy2;
      }
      y += rowStep;
      e += dx2;
    }
  }
}

// The line's pixels; unchecked, every pixel of the line lies in the view rectangle, so none
// is tested. Each row's run goes to the kernel, except that an unchecked line that is not flat
// (runs of one or two pixels) sends its pixels four at a time through one update.
template <bool kChecked>
void walkLine(const PixelRect& rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t intensity = lineIntensity;
  const int32_t width = screenWidth;
#if defined(__SSE2__)
  const bool flat = std::abs(static_cast<int64_t>(x1) - x0) >= 2 * std::abs(static_cast<int64_t>(y1) - y0);
  if (!kChecked && !flat && vectorRuns(width, intensity)) {
    // Every pixel of the walk is another pixel, so the update reads them when four are known.
    const __m128i add = _mm_set1_epi16(static_cast<short>(intensity));
    const __m128i once = _mm_set1_epi16(1);
    uint16_t* pixels[4];
    int waiting = 0;
    walkBresenham(x0, y0, x1, y1, [&](int32_t y, PixelRun run) {
      for (int32_t x = run.first; x <= run.last; ++x) {
        pixels[waiting++] = backBufferRow(y) + x;
        if (waiting < 4) continue;
        waiting = 0;
        const __m128i four = _mm_setr_epi16(static_cast<short>(*pixels[0]), static_cast<short>(*pixels[1]),
                                            static_cast<short>(*pixels[2]), static_cast<short>(*pixels[3]), 0, 0, 0, 0);
        const __m128i sum = addTouches(four, once, add);
        *pixels[0] = static_cast<uint16_t>(_mm_extract_epi16(sum, 0));
        *pixels[1] = static_cast<uint16_t>(_mm_extract_epi16(sum, 1));
        *pixels[2] = static_cast<uint16_t>(_mm_extract_epi16(sum, 2));
        *pixels[3] = static_cast<uint16_t>(_mm_extract_epi16(sum, 3));
      }
    });
    for (int i = 0; i < waiting; ++i) *pixels[i] = addLineIntensity(*pixels[i], intensity);
    return;
  }
#endif
  walkBresenham(x0, y0, x1, y1, [&](int32_t y, PixelRun run) {
    if constexpr (kChecked) {
      if (y < rect.rowMin || y >= rect.rowEnd) return;
      run = {std::max(run.first, rect.colMin), std::min(run.last, rect.colEnd - 1)};
    }
    addRuns<1>(backBufferRow(y), width, &run, intensity);
  });
}

// End points far outside any picture cannot come from clipLine.
bool farPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  constexpr int32_t kFar = 1 << 14;
  for (int32_t c : {x0, y0, x1, y1}) {
    if (c < -kFar || c > kFar) return true;
  }
  return false;
}

// drawLine inside rect, the view rectangle of the caller.
void drawLineIn(const PixelRect& rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!backBuffer || farPoint(x0, y0, x1, y1)) return;
  ++fillerCalls;
  // The line's pixels lie within the box of its end points.
  const bool inside = std::min(x0, x1) >= rect.colMin && std::max(x0, x1) < rect.colEnd &&
                      std::min(y0, y1) >= rect.rowMin && std::max(y0, y1) < rect.rowEnd;
  if (inside) {
    walkLine<false>(rect, x0, y0, x1, y1);
  } else {
    walkLine<true>(rect, x0, y0, x1, y1);
  }
}

// clipLine inside rect, the view rectangle of the caller.
void clipLineIn(const PixelRect& rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);
  float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
  const LineBounds bounds{viewXMin, viewXMax, viewYMin, viewYMax, 1.0f};
  if (!clipSegment(bounds, fx0, fy0, fx1, fy1)) return;
  drawLineIn(rect, truncToInt(fx0), truncToInt(fy0), truncToInt(fx1), truncToInt(fy1));
}

}  // namespace

void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  drawLineIn(viewPixelRect(), x0, y0, x1, y1);
}

void drawLinePlain(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!backBuffer || farPoint(x0, y0, x1, y1)) return;
  ++fillerCalls;
  const PixelRect rect = viewPixelRect();
  walkBresenham(x0, y0, x1, y1, [&](int32_t y, PixelRun run) {
    for (int32_t x = run.first; x <= run.last; ++x) {
      if (x < rect.colMin || x >= rect.colEnd || y < rect.rowMin || y >= rect.rowEnd) continue;
      uint16_t& pixel = backBufferRow(y)[x];
      pixel = addLineIntensity(pixel, lineIntensity);
    }
  });
}

void clipLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  clipLineIn(viewPixelRect(), x0, y0, x1, y1);
}

// ---- Thick lines -------------------------------------------------------------------------

namespace {

// The run of a segment of fewer than one row on its row: the columns from `from` while they
// are left of to + 1, cut to rect's columns.
PixelRun shortRun(const PixelRect& rect, float from, float to) {
  const int32_t first = std::max(truncToInt(from), rect.colMin);
  int32_t end = first;
  while (end < rect.colEnd && static_cast<float>(end) < to + 1.0f) ++end;
  return {first, end - 1};
}

// A segment of fewer than one row: both runs are drawn, so a very short segment gets the
// intensity twice.
void shortSpanLine(const PixelRect& rect, int32_t y, float x0, float x1, bool plain) {
  if (y < rect.rowMin || y >= rect.rowEnd) return;
  const PixelRun runs[] = {shortRun(rect, x0, x1), shortRun(rect, x1, x0)};
  if (plain) {
    addLineRunsPlain(backBufferRow(y), screenWidth, runs, 2, lineIntensity);
  } else {
    addRuns<2>(backBufferRow(y), screenWidth, runs, lineIntensity);
  }
}

// One stroke walked row by row: x on the current row, its step per row, the column reached on
// the row above and whether x grows.
struct Stroke {
  float x;
  float slope;
  int32_t previous;
  bool rightward;
};

Stroke startStroke(float x0, float y0, float x1, float y1, float firstRow) {
  const float slope = (x1 - x0) / (y1 - y0);
  const float x = x0 + (firstRow - y0) * slope;
  return {x, slope, truncToInt(x), x1 > x0};
}

// The run of the current row joining the stroke's previous column to its current one, cut to
// the columns of rect.
inline PixelRun strokeRun(const Stroke& s, int32_t current, const PixelRect& rect) {
  const PixelRun run = s.rightward ? PixelRun{s.previous, current} : PixelRun{current, s.previous};
  return {std::max(run.first, rect.colMin), std::min(run.last, rect.colEnd - 1)};
}

// The rows of kCount strokes, one a row, walked with scalar arithmetic; each row's runs go to
// the kernel together.
template <int kCount>
void strokeRows(const PixelRect& rect, Stroke* strokes, int32_t y, int32_t rows) {
  const int32_t intensity = lineIntensity;
  const int32_t width = screenWidth;
  for (int32_t r = 0; r < rows && y + r < rect.rowEnd; ++r) {
    PixelRun runs[kCount];
    for (int i = 0; i < kCount; ++i) {
      Stroke& s = strokes[i];
      const int32_t current = truncToInt(s.x);
      runs[i] = strokeRun(s, current, rect);
      s.previous = current;
      s.x += s.slope;
    }
    if (y + r >= rect.rowMin) addRuns<kCount>(backBufferRow(y + r), width, runs, intensity);
  }
}

#if defined(__SSE2__)
// Lane kLane of v (one of the first four) in all eight lanes.
template <int kLane>
inline __m128i broadcastLane(__m128i v) {
  return _mm_shuffle_epi32(_mm_shufflelo_epi16(v, kLane * 0x55), 0);
}

// out[i] = lane i of v in all lanes, for i below kCount.
template <int kCount>
inline void broadcastLanes(__m128i v, __m128i* out) {
  out[0] = broadcastLane<0>(v);
  if constexpr (kCount > 1) out[1] = broadcastLane<1>(v);
  if constexpr (kCount > 2) out[2] = broadcastLane<2>(v);
  if constexpr (kCount > 3) out[3] = broadcastLane<3>(v);
}

// One row of strokeRowsVector: the runs of the kCount strokes from lanes 0 to 3 of first and
// last, already cut to the row's columns.
template <int kCount>
inline void addStrokeRow(uint16_t* row, int32_t width, __m128i first, __m128i last, int32_t intensity) {
  // The columns of the row that a run reaches: lo..hi (only lanes 0 to 3 hold strokes).
  __m128i lo = _mm_min_epi16(first, _mm_shufflelo_epi16(first, _MM_SHUFFLE(2, 3, 0, 1)));
  lo = _mm_min_epi16(lo, _mm_shufflelo_epi16(lo, _MM_SHUFFLE(1, 0, 3, 2)));
  __m128i hi = _mm_max_epi16(last, _mm_shufflelo_epi16(last, _MM_SHUFFLE(2, 3, 0, 1)));
  hi = _mm_max_epi16(hi, _mm_shufflelo_epi16(hi, _MM_SHUFFLE(1, 0, 3, 2)));
  const __m128i one = _mm_set1_epi16(1);
  __m128i befores[kCount], afters[kCount];
  broadcastLanes<kCount>(_mm_sub_epi16(first, one), befores);
  broadcastLanes<kCount>(_mm_add_epi16(last, one), afters);
  addTouchBlocks<kCount>(row, width, static_cast<int16_t>(_mm_extract_epi16(lo, 0)),
                         static_cast<int16_t>(_mm_extract_epi16(hi, 0)), befores, afters, intensity);
}

// Lane kLane of each half of v (lanes 0 to 3 and 4 to 7) in all four lanes of that half.
template <int kLane>
inline __m128i broadcastHalves(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, kLane * 0x55), kLane * 0x55);
}

// Two rows of strokeRowsVector at once, the runs of the upper row in lanes 0 to 3 of first and
// last and those of the lower row in lanes 4 to 7. When the runs of each row fit four columns
// from the row's leftmost one, the two windows of four pixels go through one eight-lane update;
// otherwise the rows are drawn one after the other.
template <int kCount>
inline void addStrokeRowPair(uint16_t* upper, uint16_t* lower, int32_t width, __m128i first, __m128i last,
                             int32_t intensity) {
  // The leftmost and rightmost columns of each row, in all four lanes of its half.
  __m128i lo = broadcastHalves<0>(first), hi = broadcastHalves<0>(last);
  if constexpr (kCount > 1) {
    lo = _mm_min_epi16(lo, broadcastHalves<1>(first));
    hi = _mm_max_epi16(hi, broadcastHalves<1>(last));
  }
  if constexpr (kCount > 2) {
    lo = _mm_min_epi16(lo, broadcastHalves<2>(first));
    hi = _mm_max_epi16(hi, broadcastHalves<2>(last));
  }
  if constexpr (kCount > 3) {
    lo = _mm_min_epi16(lo, broadcastHalves<3>(first));
    hi = _mm_max_epi16(hi, broadcastHalves<3>(last));
  }
  const int32_t upperLo = static_cast<int16_t>(_mm_extract_epi16(lo, 0));
  const int32_t lowerLo = static_cast<int16_t>(_mm_extract_epi16(lo, 4));
  const uint32_t upperSpan = static_cast<uint32_t>(static_cast<int16_t>(_mm_extract_epi16(hi, 0)) - upperLo);
  const uint32_t lowerSpan = static_cast<uint32_t>(static_cast<int16_t>(_mm_extract_epi16(hi, 4)) - lowerLo);
  if ((upperSpan | lowerSpan) >= 4 || std::max(upperLo, lowerLo) + 4 > width) {
    addStrokeRow<kCount>(upper, width, first, last, intensity);
    addStrokeRow<kCount>(lower, width, _mm_srli_si128(first, 8), _mm_srli_si128(last, 8), intensity);
    return;
  }
  const __m128i column = _mm_add_epi16(lo, _mm_setr_epi16(0, 1, 2, 3, 0, 1, 2, 3));
  const __m128i one = _mm_set1_epi16(1);
  const __m128i before = _mm_sub_epi16(first, one);
  const __m128i after = _mm_add_epi16(last, one);
  auto inside = [&](__m128i b, __m128i a) { return _mm_and_si128(_mm_cmpgt_epi16(column, b), _mm_cmpgt_epi16(a, column)); };
  __m128i touches = _mm_sub_epi16(_mm_setzero_si128(), inside(broadcastHalves<0>(before), broadcastHalves<0>(after)));
  if constexpr (kCount > 1) touches = _mm_sub_epi16(touches, inside(broadcastHalves<1>(before), broadcastHalves<1>(after)));
  if constexpr (kCount > 2) touches = _mm_sub_epi16(touches, inside(broadcastHalves<2>(before), broadcastHalves<2>(after)));
  if constexpr (kCount > 3) touches = _mm_sub_epi16(touches, inside(broadcastHalves<3>(before), broadcastHalves<3>(after)));
  addTouchesPair(upper + upperLo, lower + lowerLo, touches, _mm_set1_epi16(static_cast<short>(intensity)));
}

// strokeRows with up to four strokes in the lanes of SSE registers: the same float steps and
// truncations (a value out of the 32-bit range truncates to kInvalidInt either way), the columns
// then held as 16-bit lanes (saturated, which the cut to rect's columns does not notice). Lanes
// past kCount repeat the first stroke and are not drawn. Rows go two at a time, the upper row's
// strokes in lanes 0 to 3 and the lower row's in lanes 4 to 7.
template <int kCount>
void strokeRowsVector(const PixelRect& rect, const Stroke* strokes, int32_t y, int32_t rows) {
  static_assert(kCount <= 4);
  const int32_t intensity = lineIntensity;
  const int32_t width = screenWidth;
  float xs[4], slopes[4];
  int32_t previous[4], leftward[4];
  for (int i = 0; i < 4; ++i) {
    const Stroke& s = strokes[i < kCount ? i : 0];
    xs[i] = s.x;
    slopes[i] = s.slope;
    previous[i] = s.previous;
    leftward[i] = s.rightward ? 0 : -1;
  }
  __m128 x = _mm_loadu_ps(xs);
  const __m128 slope = _mm_loadu_ps(slopes);
  // The columns reached on the row above, in lanes 0 to 3.
  __m128i above = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(previous)), _mm_setzero_si128());
  const __m128i leftwardLanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leftward));
  const __m128i swapped = _mm_packs_epi32(leftwardLanes, leftwardLanes);
  const __m128i colMin = _mm_set1_epi16(static_cast<short>(rect.colMin));
  const __m128i colLast = _mm_set1_epi16(static_cast<short>(rect.colEnd - 1));
  const int32_t end = std::min(rows, rect.rowEnd - y);  // rows walked
  for (int32_t r = 0; r < end; r += 2) {
    const __m128 next = _mm_add_ps(x, slope);
    const __m128i current = _mm_packs_epi32(truncLanes(x), truncLanes(next));
    x = _mm_add_ps(next, slope);
    const __m128i before = _mm_unpacklo_epi64(above, current);
    above = _mm_unpackhi_epi64(current, current);
    // A rightward stroke's run goes from the previous column to the current one, a leftward
    // stroke's the other way.
    const __m128i swap = _mm_and_si128(_mm_xor_si128(before, current), swapped);
    const __m128i first = _mm_max_epi16(_mm_xor_si128(before, swap), colMin);
    const __m128i last = _mm_min_epi16(_mm_xor_si128(current, swap), colLast);
    if (r + 1 < end && y + r >= rect.rowMin) {
      addStrokeRowPair<kCount>(backBufferRow(y + r), backBufferRow(y + r + 1), width, first, last, intensity);
      continue;
    }
    if (y + r >= rect.rowMin) addStrokeRow<kCount>(backBufferRow(y + r), width, first, last, intensity);
    if (r + 1 < end && y + r + 1 >= rect.rowMin) {
      addStrokeRow<kCount>(backBufferRow(y + r + 1), width, _mm_srli_si128(first, 8), _mm_srli_si128(last, 8), intensity);
    }
  }
}
#endif

// Draws kCount strokes from (x0[i], y0) to (x1[i], y1) inside rect, the view rectangle of the
// caller, walking their rows together. Every touch adds the same intensity, so the result
// does not depend on the order in which the strokes touch a pixel.
template <int kCount>
void spanLinesIn(const PixelRect& rect, const float* x0, const float* x1, float y0, float y1) {
  fillerCalls += static_cast<uint32_t>(kCount);
  const float firstRow = std::ceil(y0);
  const int32_t y = truncToInt(firstRow);
  const int32_t rows = truncToInt(std::ceil(y1) - firstRow);
  if (rows < 1) {
    for (int i = 0; i < kCount; ++i) shortSpanLine(rect, y, x0[i], x1[i], false);
    return;
  }
  Stroke strokes[kCount];
  for (int i = 0; i < kCount; ++i) strokes[i] = startStroke(x0[i], y0, x1[i], y1, firstRow);
#if defined(__SSE2__)
  if (vectorRuns(screenWidth, lineIntensity)) {
    strokeRowsVector<kCount>(rect, strokes, y, rows);
    return;
  }
#endif
  strokeRows<kCount>(rect, strokes, y, rows);
}

// One stroke inside rect, row after row through addLineRunsPlain: the reference of spanLinesIn.
void spanLinePlainIn(const PixelRect& rect, float x0, float y0, float x1, float y1) {
  ++fillerCalls;
  const float firstRow = std::ceil(y0);
  const int32_t y = truncToInt(firstRow);
  const int32_t rows = truncToInt(std::ceil(y1) - firstRow);
  if (rows < 1) {
    shortSpanLine(rect, y, x0, x1, true);
    return;
  }
  Stroke s = startStroke(x0, y0, x1, y1, firstRow);
  for (int32_t r = 0; r < rows && y + r < rect.rowEnd; ++r) {
    const int32_t current = truncToInt(s.x);
    const PixelRun run = strokeRun(s, current, rect);
    if (y + r >= rect.rowMin) addLineRunsPlain(backBufferRow(y + r), screenWidth, &run, 1, lineIntensity);
    s.previous = current;
    s.x += s.slope;
  }
}

// drawThickLine inside rect, the view rectangle of the caller.
void drawThickLineIn(const PixelRect& rect, float x0, float y0, float x1, float y1) {
  if (!clipThickLine(x0, y0, x1, y1)) return;
  const float starts[] = {x0, x0 + wireOffset, x0 - wireOffset};
  const float ends[] = {x1, x1 + wireOffset, x1 - wireOffset};
  spanLinesIn<3>(rect, starts, ends, y0, y1);
}

}  // namespace

void drawSpanLine(float x0, float y0, float x1, float y1) {
  if (!backBuffer) return;
  spanLinesIn<1>(viewPixelRect(), &x0, &x1, y0, y1);
}

void drawThickLine(float x0, float y0, float x1, float y1) {
  drawThickLineIn(viewPixelRect(), x0, y0, x1, y1);
}

void drawThickLinePlain(float x0, float y0, float x1, float y1) {
  if (!clipThickLine(x0, y0, x1, y1)) return;
  const PixelRect rect = viewPixelRect();
  spanLinePlainIn(rect, x0, y0, x1, y1);
  spanLinePlainIn(rect, x0 + wireOffset, y0, x1 + wireOffset, y1);
  spanLinePlainIn(rect, x0 - wireOffset, y0, x1 - wireOffset, y1);
}

// ---- Wire edges --------------------------------------------------------------------------

namespace {

// One line of a face edge in whole pixels.
struct IntLine {
  int32_t x0, y0, x1, y1;
};

IntLine shifted(const IntLine& l, int32_t dx, int32_t dy) {
  return {l.x0 + dx, l.y0 + dy, l.x1 + dx, l.y1 + dy};
}

bool operator==(const IntLine& a, const IntLine& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// True when clipLine leaves every line with end points in columns x0..x1 and rows y0..y1 as it
// is and drawLine finds it inside rect: those columns and rows inside the view's float bounds
// (the right and bottom ones exclusive) and its pixel rectangle.
bool boxUnclipped(const PixelRect& rect, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  return static_cast<float>(x0) >= viewXMin && static_cast<float>(x1) < viewXMax && x0 >= rect.colMin &&
         x1 < rect.colEnd && static_cast<float>(y0) >= viewYMin && static_cast<float>(y1) < viewYMax &&
         y0 >= rect.rowMin && y1 < rect.rowEnd;
}

// One row of a face edge's three lines: the middle line's run there, the same run moved one
// column right, and down, the middle line's run of the row above; either may be empty.
__attribute__((always_inline)) inline void addEdgeRow(uint16_t* row, int32_t width, PixelRun middle, PixelRun down, int32_t intensity) {
#if defined(__SSE2__)
  const bool hasMiddle = middle.first <= middle.last;
  const bool hasDown = down.first <= down.last;
  const int32_t lo = std::min(hasMiddle ? middle.first : width, hasDown ? down.first : width);
  const int32_t hi = std::max(hasMiddle ? middle.last + 1 : -1, hasDown ? down.last : -1);
  if (vectorRuns(width, intensity) && hi - lo < 8 && lo + 8 <= width) {
    // One block from lo; the middle run counts twice where it overlaps its copy.
    __m128i touches = _mm_setzero_si128();
    if (hasMiddle) {
      touches = _mm_add_epi16(runLanes(lo, middle.first, middle.last), runLanes(lo, middle.first + 1, middle.last + 1));
    }
    if (hasDown) touches = _mm_add_epi16(touches, runLanes(lo, down.first, down.last));
    addTouches8(row + lo, _mm_sub_epi16(_mm_setzero_si128(), touches), _mm_set1_epi16(static_cast<short>(intensity)));
    return;
  }
#endif
  // Wider rows, rows at the end of the picture row, other intensities: out of line.
  const PixelRun runs[] = {middle, {middle.first + 1, middle.last + 1}, down};
  addLineRuns(row, width, runs, 3, intensity);
}

// The three lines of a face edge, none needing clipping, walked row by row: row y gets the
// middle line's run of row y, that run moved one column right, and the middle line's run of
// row y - 1 (the line moved one row down). A row is drawn once the runs of both rows are known.
void drawEdgeRows(const IntLine& middle) {
  const int32_t intensity = lineIntensity;
  const int32_t width = screenWidth;
  const bool downward = middle.y1 >= middle.y0;
  const PixelRun none{1, 0};
  PixelRun previous = none;  // the run of the row walked before
  int32_t lastRow = middle.y0;
  walkBresenham(middle.x0, middle.y0, middle.x1, middle.y1, [&](int32_t y, PixelRun run) __attribute__((always_inline)) {
    if (downward) {
      addEdgeRow(backBufferRow(y), width, run, previous, intensity);
    } else {
      addEdgeRow(backBufferRow(y + 1), width, previous, run, intensity);
    }
    previous = run;
    lastRow = y;
  });
  if (previous.first > previous.last) return;  // an empty line
  if (downward) {
    addEdgeRow(backBufferRow(lastRow + 1), width, none, previous, intensity);
  } else {
    addEdgeRow(backBufferRow(lastRow), width, previous, none, intensity);
  }
}

#if defined(__SSE2__)
// drawEdgeRows for a steep middle line, one column c a row, the row before's within a column
// of it: each row's touches fit the four columns c - 1 to c + 2, and the rows go in pairs
// through one eight-lane update. Columns c - 1 and c + 2 are touched only where they lie in
// the row (the lines need no clipping), so kAtEnds moves a window that would reach past the
// row's first or last column one column in.
template <bool kAtEnds>
void drawSteepEdgeRows(const IntLine& middle) {
  const __m128i intensity = _mm_set1_epi16(static_cast<short>(lineIntensity));
  const int32_t width = screenWidth;
  // Touches of the four columns from c - 1 as 16-bit lanes.
  auto touch = [](int32_t lane) { return uint64_t{1} << (16 * lane); };
  const uint64_t middleAndRight = touch(1) + touch(2);
  // The first row of a pair waits in waiting until the second comes.
  uint16_t* waiting = nullptr;
  uint64_t waitingTouches = 0;
  auto addFour = [&](int32_t y, int32_t c, uint64_t touches) {
    int32_t start = c - 1;
    if constexpr (kAtEnds) {
      if (start < 0) {
        start = 0;
        touches >>= 16;
      } else if (start + 4 > width) {
        start = width - 4;
        touches <<= 16;
      }
    }
    uint16_t* pixels = backBufferRow(y) + start;
    if (!waiting) {
      waiting = pixels;
      waitingTouches = touches;
      return;
    }
    addTouchesPair(waiting, pixels, _mm_set_epi64x(static_cast<long long>(touches), static_cast<long long>(waitingTouches)),
                   intensity);
    waiting = nullptr;
  };
  const bool downward = middle.y1 >= middle.y0;
  bool walked = false;
  int32_t previous = 0, lastRow = 0;  // the column and row walked before
  walkBresenham(middle.x0, middle.y0, middle.x1, middle.y1, [&](int32_t y, PixelRun run) {
    const int32_t x = run.first;
    if (downward) {
      addFour(y, x, middleAndRight + (walked ? touch(previous - x + 1) : 0));
    } else if (walked) {
      addFour(y + 1, previous, middleAndRight + touch(x - previous + 1));
    } else {
      addFour(y + 1, x, touch(1));
    }
    walked = true;
    previous = x;
    lastRow = y;
  });
  if (!walked) return;
  if (downward) {
    addFour(lastRow + 1, previous, touch(1));
  } else {
    addFour(lastRow, previous, middleAndRight);
  }
  if (waiting) {
    auto* pixels = reinterpret_cast<__m128i*>(waiting);
    const __m128i count = _mm_cvtsi64_si128(static_cast<long long>(waitingTouches));
    _mm_storel_epi64(pixels, addTouches(_mm_loadl_epi64(pixels), count, intensity));
  }
}
#endif

// The three lines of a face edge: moved one pixel right, as it is, moved one pixel down.
// When the three are exact copies of the middle one moved by a pixel and none needs clipping,
// one walk of the middle line draws them: every touch applies the same change, so the order
// of the touches does not matter. Otherwise each line goes through clipLine.
void drawEdgeLines(const PixelRect& rect, const IntLine& right, const IntLine& middle, const IntLine& down) {
  // The end points of the three lines span the middle one's box and one more column and row.
  if (!(right == shifted(middle, 1, 0) && down == shifted(middle, 0, 1) &&
        boxUnclipped(rect, std::min(middle.x0, middle.x1), std::max(middle.x0, middle.x1) + 1,
                     std::min(middle.y0, middle.y1), std::max(middle.y0, middle.y1) + 1))) {
    for (const IntLine& l : {right, middle, down}) clipLineIn(rect, l.x0, l.y0, l.x1, l.y1);
    return;
  }
  fillerCalls += 3;
#if defined(__SSE2__)
  const bool steep = std::abs(middle.x1 - middle.x0) <= std::abs(middle.y1 - middle.y0);
  if (steep && vectorRuns(screenWidth, lineIntensity)) {
    if (std::min(middle.x0, middle.x1) >= 1 && std::max(middle.x0, middle.x1) + 3 <= screenWidth) {
      drawSteepEdgeRows<false>(middle);
    } else {
      drawSteepEdgeRows<true>(middle);
    }
    return;
  }
#endif
  drawEdgeRows(middle);
}

// A corner's pixel column and row, and those of the points one pixel right and one pixel down.
struct CornerPixels {
  int32_t x, y, right, down;
};

CornerPixels cornerPixels(const Vertex& v) {
  return {truncToInt(v.sx), truncToInt(v.sy), truncToInt(v.sx + 1.0f), truncToInt(v.sy + 1.0f)};
}

}  // namespace

// ---- Parallel lines ----------------------------------------------------------------------

namespace {

// Copy k of count parallel lines that need no clipping is the first one moved k pixels across
// its minor axis, so it walks the same runs k rows lower (a flat line) or k columns further
// right (a steep one). One walk of the first line draws them all: a flat line's run goes to
// count rows, a steep line's pixel becomes a run of count columns. The touches commute, so the
// order does not matter.
void drawParallelRows(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t count, bool xMajor) {
  const int32_t intensity = lineIntensity;
  const int32_t width = screenWidth;
#if defined(__SSE2__)
  if (vectorRuns(width, intensity) && count <= 8) {
    const __m128i add = _mm_set1_epi16(static_cast<short>(intensity));
    if (xMajor) {
      walkBresenham(x0, y0, x1, y1, [&](int32_t y, PixelRun run) {
        uint16_t* row = backBufferRow(y);
        if (run.last - run.first < 8 && run.first + 8 <= width) {
          const __m128i touches = _mm_sub_epi16(_mm_setzero_si128(), runLanes(run.first, run.first, run.last));
          for (int32_t k = 0; k < count; ++k) addTouches8(row + static_cast<ptrdiff_t>(k) * width + run.first, touches, add);
          return;
        }
        for (int32_t k = 0; k < count; ++k) addRuns<1>(row + static_cast<ptrdiff_t>(k) * width, width, &run, intensity);
      });
      return;
    }
    const __m128i touches = _mm_sub_epi16(_mm_setzero_si128(), runLanes(0, 0, count - 1));
    walkBresenham(x0, y0, x1, y1, [&](int32_t y, PixelRun run) {
      if (run.first + 8 <= width) {
        addTouches8(backBufferRow(y) + run.first, touches, add);
        return;
      }
      const PixelRun wide{run.first, run.first + count - 1};
      addRuns<1>(backBufferRow(y), width, &wide, intensity);
    });
    return;
  }
#endif
  walkBresenham(x0, y0, x1, y1, [&](int32_t y, PixelRun run) {
    for (int32_t k = 0; k < count; ++k) {
      const PixelRun copy = xMajor ? run : PixelRun{run.first + k, run.last + k};
      addLineRunsPlain(backBufferRow(xMajor ? y + k : y), width, &copy, 1, intensity);
    }
  });
}

}  // namespace

// The differences are taken in 64 bits: corners projected far outside the view reach 2^31.
void clipParallelLines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t count) {
  const bool xMajor = std::abs(int64_t{x1} - x0) >= std::abs(int64_t{y1} - y0);
  const int32_t across = count - 1;  // how far the last copy moves
  const PixelRect rect = viewPixelRect();
  if (backBuffer && count > 0 && !farPoint(x0, y0, x1, y1) &&
      boxUnclipped(rect, std::min(x0, x1), std::max(x0, x1) + (xMajor ? 0 : across), std::min(y0, y1),
                   std::max(y0, y1) + (xMajor ? across : 0))) {
    fillerCalls += count;
    drawParallelRows(x0, y0, x1, y1, count, xMajor);
    return;
  }
  for (int32_t k = 0; k < count; ++k) {
    const int32_t dx = xMajor ? 0 : k;
    const int32_t dy = xMajor ? k : 0;
    clipLineIn(rect, x0 + dx, y0 + dy, x1 + dx, y1 + dy);
  }
}

// ---- Faces -------------------------------------------------------------------------------

void drawWireFace(Face* face) {
  Vertex* corners;
  const int count = clipFaceNearForLines(face, corners);
  if (count < 1) return;
  const PixelRect rect = viewPixelRect();
  const CornerPixels first = cornerPixels(corners[0]);
  CornerPixels c = first;
  for (int i = 0; i < count; ++i) {
    const CornerPixels d = i + 1 == count ? first : cornerPixels(corners[i + 1]);
    drawEdgeLines(rect, {c.right, c.y, d.right, d.y}, {c.x, c.y, d.x, d.y}, {c.x, c.down, d.x, d.down});
    c = d;
  }
}

void drawWireFaceFog(Face* face) {
  Vertex* corners;
  const int count = clipFaceNearFarForLines(face, corners);
  if (count < 2) return;
  const PixelRect rect = viewPixelRect();
  for (int i = 1; i < count; ++i) {
    drawThickLineIn(rect, corners[i - 1].sx, corners[i - 1].sy, corners[i].sx, corners[i].sy);
  }
}

// The fill sets the polygon and triangle slots for the perspective fill, which the faces of
// the frame drawn after this one inherit when their type is outside the table.
void drawTexturedWireFace(Face* face) {
  polygonProc = clipPolygonPersp;
  triangleProc = fillPersp;
  nearClipUV(face);
  scaledLineRoutine(drawWireFace)(face);
}

}  // namespace vrk
