// The triangle edge walker shared by every filler: top vertex, left and right edges, passes
// of rows, 16.16 (or float) edge values stepped row by row. A filler supplies the edge type
// and a row callback; the walker never lets a row outside the view rectangle reach it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/scene_record.h"
#include "raster/raster_math.h"
#include "video/framebuffer.h"

namespace vrk {

// The pixels a filler may write: columns colMin..colEnd-1 and rows rowMin..rowEnd-1, the
// pixels that the view rectangle overlaps, cut to the back buffer.
struct PixelRect {
  int32_t colMin, colEnd;
  int32_t rowMin, rowEnd;
};

// What a pixel rectangle is computed from: the back buffer and the view rectangle.
struct ViewPixelRectInputs {
  const uint16_t* buffer;
  int32_t width, height;
  float xMin, xMax, yMin, yMax;

  static ViewPixelRectInputs current() {
    return {backBuffer, screenWidth, screenHeight, viewXMin, viewXMax, viewYMin, viewYMax};
  }
  // Floats equal as numbers (a NaN never is) give equal rectangles.
  bool operator==(const ViewPixelRectInputs&) const = default;
};

// The last rectangle and its inputs: every triangle asks, the view seldom changes.
struct ViewPixelRectCache {
  ViewPixelRectInputs inputs;
  PixelRect rect;
};
extern ViewPixelRectCache viewPixelRectCache;

// Computes the rectangle of the current view and keeps it in viewPixelRectCache.
PixelRect refreshViewPixelRect();

inline PixelRect viewPixelRect() {
  if (ViewPixelRectInputs::current() == viewPixelRectCache.inputs) return viewPixelRectCache.rect;
  return refreshViewPixelRect();
}

// First pixel of a row of the back buffer.
inline uint16_t* backBufferRow(int32_t y) {
  return backBuffer + static_cast<ptrdiff_t>(y) * screenWidth;
}

// Cuts pixels xs..xs+n-1 (n > 0) to the rectangle's columns. Returns false when nothing is
// left; skip = pixels cut on the left, count = pixels left.
inline bool cutSpanPlain(const PixelRect& rect, int32_t xs, int32_t n, int32_t& skip, int32_t& count) {
  const int64_t begin = std::max<int64_t>(xs, rect.colMin);
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(xs) + n, rect.colEnd);
  if (begin >= end) return false;
  skip = static_cast<int32_t>(begin - xs);
  count = static_cast<int32_t>(end - begin);
  return true;
}

// The same, with the common case first: a span inside the columns (xs >= colMin >= 0 keeps
// colEnd - xs in range).
inline bool cutSpan(const PixelRect& rect, int32_t xs, int32_t n, int32_t& skip, int32_t& count) {
  if (xs >= rect.colMin && n <= rect.colEnd - xs) {
    skip = 0;
    count = n;
    return true;
  }
  return cutSpanPlain(rect, xs, n, skip, count);
}

// Screen coordinates beyond this many pixels cannot come from the polygon routines; such a
// triangle (or one with a NaN) is not drawn, which keeps every 16.16 value in range.
constexpr float kMaxScreenCoordinate = 16384.0f;

inline bool screenCoordinatesUsable(const Vertex& v) {
  return std::fabs(v.sx) <= kMaxScreenCoordinate && std::fabs(v.sy) <= kMaxScreenCoordinate;
}

// Edge values in 16.16 fixed point: x and the Attrs::kCount attributes read by Attrs::read.
template <class Attrs>
struct AffineEdge {
  static constexpr int kCount = Attrs::kCount;
  int32_t x, xSlope;                    // 16.16 pixels, pixels per row
  std::array<int32_t, kCount> value;    // 16.16 attributes
  std::array<int32_t, kCount> slope;    // 16.16 attributes per row

  // Edge from p to q: slopes, start values stepped to the next integer row; returns its rows.
  int32_t setup(const Vertex& p, const Vertex& q) {
    const float dy = q.sy - p.sy;
    const float step = stepToNextRow(p.sy);
    // x slope = trunc(trunc(dx x 65536) / dy) and 1 / dy, divided together.
    const FloatLanes quotients =
        divideLanes({{static_cast<float>(truncToInt((q.sx - p.sx) * kFracScale)), 1.0f, 1.0f, 1.0f}},
                    {{dy, dy, 1.0f, 1.0f}});
    xSlope = truncToInt(quotients.lane[0]);
    x = truncToInt(step * static_cast<float>(xSlope) + static_cast<float>(truncToInt(p.sx * kFracScale)));
    std::array<float, kCount> pa, qa;
    Attrs::read(p, pa.data());
    Attrs::read(q, qa.data());
    const float inverse = quotients.lane[1];
    for (int i = 0; i < kCount; ++i) {
      slope[i] = truncToInt((qa[i] - pa[i]) * kFracScale * inverse);
      const int32_t start = truncToInt(pa[i] * kFracScale);
      value[i] = truncToInt(step * static_cast<float>(slope[i]) + static_cast<float>(start));
    }
    return wrapSub(truncToInt(q.sy), truncToInt(p.sy));
  }

  void step() {
    x = wrapAdd(x, xSlope);
    for (int i = 0; i < kCount; ++i) value[i] = wrapAdd(value[i], slope[i]);
  }
};

// Edge values of the perspective fillers, in floats: x, u / depth, v / depth, 1 / depth;
// with kFog also the 16.16 fog level, stepped like an affine attribute.
template <bool kFog>
struct PerspEdge {
  float x, xSlope;
  float uz, vz, iz;
  float uzSlope, vzSlope, izSlope;
  int32_t fog, fogSlope;  // 16.16 fog level, level per row

  int32_t setup(const Vertex& p, const Vertex& q) {
    const float dy = q.sy - p.sy;
    const float step = stepToNextRow(p.sy);
    // dx / dy and 1 / dy, divided together.
    const FloatLanes quotients = divideLanes({{q.sx - p.sx, 1.0f, 1.0f, 1.0f}}, {{dy, dy, 1.0f, 1.0f}});
    const float inverse = quotients.lane[1];
    xSlope = quotients.lane[0];
    uzSlope = (q.spare[0] - p.spare[0]) * inverse;
    vzSlope = (q.spare[1] - p.spare[1]) * inverse;
    izSlope = (q.spare[2] - p.spare[2]) * inverse;
    x = step * xSlope + p.sx;
    uz = step * uzSlope + p.spare[0];
    vz = step * vzSlope + p.spare[1];
    iz = step * izSlope + p.spare[2];
    if constexpr (kFog) {
      fogSlope = truncToInt((q.intensity[3] - p.intensity[3]) * kFracScale * inverse);
      const int32_t start = truncToInt(p.intensity[3] * kFracScale);
      fog = truncToInt(step * static_cast<float>(fogSlope) + static_cast<float>(start));
    }
    return wrapSub(truncToInt(q.sy), truncToInt(p.sy));
  }

  void step() {
    x += xSlope;
    uz += uzSlope;
    vz += vzSlope;
    iz += izSlope;
    if constexpr (kFog) fog = wrapAdd(fog, fogSlope);
  }
};

// Scan-converts the triangle a, b, c. Filler provides
//   void beginPass(const Edge& left, const Edge& right);  // once per pass, before its rows
//   void drawRow(int32_t y, const Edge& left, const Edge& right);  // rows inside the view only
// The left edge runs from the top vertex to the next vertex, the right edge to the previous
// one, so the reversed winding gives only empty rows.
template <class Edge, class Filler>
void walkTriangle(const Vertex* a, const Vertex* b, const Vertex* c, const PixelRect& rect, Filler& filler) {
  const Vertex* v[3] = {a, b, c};
  for (const Vertex* p : v) {
    if (!screenCoordinatesUsable(*p)) return;
  }
  int top = 0;
  for (int i = 1; i < 3; ++i) {
    if (v[i]->sy < v[top]->sy || (v[i]->sy == v[top]->sy && v[i]->sx < v[top]->sx)) top = i;
  }
  Edge left{}, right{};
  int leftEnd = top, rightEnd = top;
  int32_t leftRows = 0, rightRows = 0;
  int32_t y = truncToInt(v[top]->sy);
  int setupsLeft = 3;
  // A triangle has at most three edge set-ups and so at most three passes.
  for (int pass = 0; pass < 3; ++pass) {
    if (y == truncToInt(v[leftEnd]->sy)) {
      const int next = leftEnd == 2 ? 0 : leftEnd + 1;
      leftRows = left.setup(*v[leftEnd], *v[next]);
      leftEnd = next;
      --setupsLeft;
    }
    if (y == truncToInt(v[rightEnd]->sy)) {
      const int previous = rightEnd == 0 ? 2 : rightEnd - 1;
      rightRows = right.setup(*v[rightEnd], *v[previous]);
      rightEnd = previous;
      --setupsLeft;
    }
    if (setupsLeft == -1) return;
    int32_t rows;
    if (leftRows < rightRows) {
      rows = leftRows;
      rightRows -= rows;
    } else {
      rows = rightRows;
      leftRows -= rows;
    }
    filler.beginPass(left, right);
    for (; rows > 0; --rows) {
      if (y >= rect.rowEnd) return;
      if (y >= rect.rowMin) filler.drawRow(y, left, right);
      left.step();
      right.step();
      ++y;
    }
    if (setupsLeft <= 0) return;
  }
}

}  // namespace vrk
