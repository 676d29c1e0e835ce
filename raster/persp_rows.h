// Row set-up shared by the perspective fillers: per-pass gradients of u / depth, v / depth and
// 1 / depth, and the start of a row's perspective span.
#pragma once

#include <cmath>
#include <cstdint>

#include "raster/edge_walker.h"
#include "raster/texel_spans.h"

namespace vrk {

// Perspective spans go in blocks of kPerspBlock pixels, one division per block.
constexpr int kPerspBlock = 16;
constexpr int kPerspBlockShift = 4;

struct PerspGradients {
  float gU, gV, gI;              // per pixel
  float blockU, blockV, blockI;  // per block of kPerspBlock pixels

  // Taken one row below the pass's first row. Where that row has no positive width (the
  // last pass of a triangle can start at its bottom), the pass's first row is used instead,
  // and flat gradients when neither row has a width.
  template <class Edge>
  void compute(const Edge& left, const Edge& right) {
    const float width = (right.x + right.xSlope) - (left.x + left.xSlope);
    if (width > 0.0f) {
      set(divideLanes({{(right.uz - left.uz) + (right.uzSlope - left.uzSlope),
                        (right.vz - left.vz) + (right.vzSlope - left.vzSlope),
                        (right.iz - left.iz) + (right.izSlope - left.izSlope), 1.0f}},
                      {{width, width, width, 1.0f}}));
    } else if (const float firstWidth = right.x - left.x; firstWidth > 0.0f) {
      set(divideLanes({{right.uz - left.uz, right.vz - left.vz, right.iz - left.iz, 1.0f}},
                      {{firstWidth, firstWidth, firstWidth, 1.0f}}));
    } else {
      gU = gV = gI = 0.0f;
    }
    constexpr float kBlock = static_cast<float>(kPerspBlock);
    blockU = kBlock * gU;
    blockV = kBlock * gV;
    blockI = kBlock * gI;
  }

  void set(const FloatLanes& g) {
    gU = g.lane[0];
    gV = g.lane[1];
    gI = g.lane[2];
  }
};

// The start of a row's span: first pixel xs = trunc(ceil(xL)), count = trunc(ceil(xR) -
// ceil(xL)) pixels, and, when count > 0, the block values from the left edge stepped to the
// pixel edge ceil(xL).
struct PerspRowStart {
  int32_t xs, count;
  int32_t uStart, vStart;      // 16.16 texels at the first pixel
  float uzEnd, vzEnd, izEnd;   // u / depth, v / depth, 1 / depth at the end of the first block
  float zEnd;                  // 65536 x depth at the end of the first block
};

// The rest of the row start from ceil(xL): t, the values at the pixel edge and the first block.
template <class Edge>
[[gnu::always_inline]] inline void finishPerspRow(PerspRowStart& row, float ceilLeft, const Edge& left,
                                                  const PerspGradients& g) {
  const float t = ceilLeft - left.x;
  const float iz0 = g.gI * t + left.iz;
  const float uz0 = g.gU * t + left.uz;
  const float vz0 = g.gV * t + left.vz;
  row.izEnd = iz0 + g.blockI;
  row.uzEnd = uz0 + g.blockU;
  row.vzEnd = vz0 + g.blockV;
  // 65536 / iz0 and 65536 / izEnd, divided together.
  const FloatLanes quotients =
      divideLanes({{kFracScale, kFracScale, 1.0f, 1.0f}}, {{iz0, row.izEnd, 1.0f, 1.0f}});
  const float scale = quotients.lane[0];
  row.uStart = roundToInt(uz0 * scale);
  row.vStart = roundToInt(vz0 * scale);
  row.zEnd = quotients.lane[1];
}

// The row start as written above, with the library's ceiling: the reference of startPerspRow.
template <class Edge>
PerspRowStart startPerspRowPlain(const Edge& left, const Edge& right, const PerspGradients& g) {
  PerspRowStart row;
  const float ceilLeft = std::ceil(left.x);
  row.xs = truncToInt(ceilLeft);
  row.count = truncToInt(std::ceil(right.x) - ceilLeft);
  if (row.count > 0) finishPerspRow(row, ceilLeft, left, g);
  return row;
}

// The same with the ceilings from the cuts toward zero where both edges are within +-2^23
// pixels: there both ceilings and their difference are exact, as integers and as floats.
template <class Edge>
[[gnu::always_inline]] inline PerspRowStart startPerspRow(const Edge& left, const Edge& right, const PerspGradients& g) {
  const int32_t leftCut = truncToInt(left.x);
  const int32_t rightCut = truncToInt(right.x);
  if (!hasExactCeiling(leftCut) || !hasExactCeiling(rightCut)) return startPerspRowPlain(left, right, g);
  PerspRowStart row;
  row.xs = ceilingFromCut(left.x, leftCut);
  row.count = ceilingFromCut(right.x, rightCut) - row.xs;
  if (row.count > 0) finishPerspRow(row, static_cast<float>(row.xs), left, g);
  return row;
}

// The texels of a span of one block (count <= kPerspBlock), pixels skip to count - 1, as
// walkPerspRowBlocks steps them: from the exact start by a sixteenth of the way to the
// exact end of a whole block.
inline TexelWalk oneBlockTexelWalk(const uint16_t* texels, const PerspRowStart& row, int32_t skip) {
  const int32_t uEnd = roundToInt(row.uzEnd * row.zEnd);
  const int32_t vEnd = roundToInt(row.vzEnd * row.zEnd);
  const uint32_t du = static_cast<uint32_t>(wrapSub(uEnd, row.uStart) >> kPerspBlockShift);
  const uint32_t dv = static_cast<uint32_t>(wrapSub(vEnd, row.vStart) >> kPerspBlockShift);
  const TexelWalk start{texels, static_cast<uint32_t>(row.uStart), static_cast<uint32_t>(row.vStart), du, dv};
  return start.advanced(skip);
}

// The blocks of a row's span of skip + count pixels: the texel coordinates exact at each
// block end (one division per block, done before the block's pixels), linear inside a block.
// Each block, without the skipped pixels, goes to draw(offset, pixels, walk): offset from the
// first drawn pixel, walk at that pixel. Every perspective span is drawn through this walk.
template <class Texel, class DrawBlock>
[[gnu::always_inline]] inline void walkPerspRowBlocks(const Texel* texels, const PerspRowStart& row,
                                                      const PerspGradients& g, int32_t skip, int32_t count,
                                                      DrawBlock&& draw) {
  uint32_t uStart = static_cast<uint32_t>(row.uStart);
  uint32_t vStart = static_cast<uint32_t>(row.vStart);
  float uz = row.uzEnd;
  float vz = row.vzEnd;
  float iz = row.izEnd;
  float z = row.zEnd;
  int32_t offset = -skip;  // of the block's first pixel
  int32_t remaining = skip + count;
  while (remaining > 0) {
    const int32_t block = remaining >= kPerspBlock ? kPerspBlock : remaining;
    remaining -= block;
    const int32_t uEnd = roundToInt(uz * z);
    const int32_t vEnd = roundToInt(vz * z);
    const uint32_t du = static_cast<uint32_t>(wrapSub(uEnd, static_cast<int32_t>(uStart)) >> kPerspBlockShift);
    const uint32_t dv = static_cast<uint32_t>(wrapSub(vEnd, static_cast<int32_t>(vStart)) >> kPerspBlockShift);
    uz += g.blockU;
    vz += g.blockV;
    iz += g.blockI;
    // The last block's division would only serve a following block.
    if (remaining > 0) z = kFracScale / iz;
    if (offset >= 0) {
      draw(offset, block, TexelWalkOf<Texel>{texels, uStart, vStart, du, dv});
    } else if (offset + block > 0) {
      draw(0, offset + block, TexelWalkOf<Texel>{texels, uStart, vStart, du, dv}.advanced(-offset));
    }
    uStart = static_cast<uint32_t>(uEnd);
    vStart = static_cast<uint32_t>(vEnd);
    offset += block;
  }
}

// walkPerspRowBlocks drawing texels, written plainly: the reference of the perspective rows.
inline void drawPerspRowPlain(const uint16_t* texels, const PerspRowStart& row, const PerspGradients& g,
                              int32_t skip, int32_t count, uint16_t* destination) {
  uint32_t uStart = static_cast<uint32_t>(row.uStart);
  uint32_t vStart = static_cast<uint32_t>(row.vStart);
  float uz = row.uzEnd, vz = row.vzEnd, iz = row.izEnd, z = row.zEnd;
  for (int32_t first = 0; first < skip + count; first += kPerspBlock) {
    const int32_t uEnd = roundToInt(uz * z);
    const int32_t vEnd = roundToInt(vz * z);
    const uint32_t du = static_cast<uint32_t>(wrapSub(uEnd, static_cast<int32_t>(uStart)) >> kPerspBlockShift);
    const uint32_t dv = static_cast<uint32_t>(wrapSub(vEnd, static_cast<int32_t>(vStart)) >> kPerspBlockShift);
    for (int32_t k = 0; k < kPerspBlock && first + k < skip + count; ++k) {
      const uint32_t step = static_cast<uint32_t>(k);
      if (first + k >= skip) destination[first + k - skip] = texels[texelIndex(uStart + du * step, vStart + dv * step)];
    }
    uz += g.blockU;
    vz += g.blockV;
    iz += g.blockI;
    if (first + kPerspBlock < skip + count) z = kFracScale / iz;
    uStart = static_cast<uint32_t>(uEnd);
    vStart = static_cast<uint32_t>(vEnd);
  }
}

}  // namespace vrk
