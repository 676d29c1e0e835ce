// Row set-up shared by the perspective fillers: per-pass gradients of u / depth, v / depth and
// 1 / depth, and the start of a row's perspective span.
#pragma once

#include <cmath>
#include <cstdint>

#include "raster/edge_walker.h"
#include "raster/span.h"

namespace vrk {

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
      gU = ((right.uz - left.uz) + (right.uzSlope - left.uzSlope)) / width;
      gV = ((right.vz - left.vz) + (right.vzSlope - left.vzSlope)) / width;
      gI = ((right.iz - left.iz) + (right.izSlope - left.izSlope)) / width;
    } else if (const float firstWidth = right.x - left.x; firstWidth > 0.0f) {
      gU = (right.uz - left.uz) / firstWidth;
      gV = (right.vz - left.vz) / firstWidth;
      gI = (right.iz - left.iz) / firstWidth;
    } else {
      gU = gV = gI = 0.0f;
    }
    constexpr float kBlock = static_cast<float>(kPerspBlock);
    blockU = kBlock * gU;
    blockV = kBlock * gV;
    blockI = kBlock * gI;
  }
};

// A row's span: first pixel xs = trunc(ceil(xL)), n = trunc(ceil(xR) - ceil(xL)) pixels, and
// the block values of `span` from the left edge stepped to the pixel edge ceil(xL).
// Returns n.
template <class Edge>
int32_t setUpPerspRow(const Edge& left, const Edge& right, const PerspGradients& g, int32_t& xs,
                      PerspSpan& span) {
  const float ceilLeft = std::ceil(left.x);
  xs = truncToInt(ceilLeft);
  const int32_t n = truncToInt(std::ceil(right.x) - ceilLeft);
  if (n <= 0) return n;
  const float t = ceilLeft - left.x;
  const float iz0 = g.gI * t + left.iz;
  const float uz0 = g.gU * t + left.uz;
  const float vz0 = g.gV * t + left.vz;
  const float scale = kFracScale / iz0;
  span.uStart = roundToInt(uz0 * scale);
  span.vStart = roundToInt(vz0 * scale);
  span.izEnd = iz0 + g.blockI;
  span.uzEnd = uz0 + g.blockU;
  span.vzEnd = vz0 + g.blockV;
  span.zEnd = kFracScale / span.izEnd;
  span.uzStep = g.blockU;
  span.vzStep = g.blockV;
  span.izStep = g.blockI;
  return n;
}

}  // namespace vrk
