// Block-interpolated texture mapper and tone tables.
#include "effects/block_mapper.h"

#include <cstdlib>

#include "core/errors.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

// Keeps the integer byte of an 8.8 value, so texture coordinates and light wrap modulo 256.
constexpr uint32_t kByteMask = 0xFF;

// The three 8.8 values that BlockNode and WarpNode share, so one block routine serves both node
// layouts.
struct NodeValues {
  int32_t u, v, l;
};

// x is the node column (0..kBlockColumns) and y the node row (0..kBlockRows); gridIndex reads the
// column-major layout.
template <typename Node>
inline NodeValues nodeAt(const Node* grid, int x, int y) {
  const Node& n = grid[gridIndex(x, y)];
  return {n.u, n.v, n.l};
}

// Node arithmetic wraps at 32 bits like the machine registers it was written for; only
// the low 16 bits of u, v and l ever reach the texture and the colour table.
inline int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// Per-pixel step across one block side: the wrapped difference divided by 8. For example, from
// 0x0100 to 0x0900 the step is 0x0100, one texel per pixel.
inline int32_t stepOf(int32_t from, int32_t to) {
  return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from)) / kBlockSize;
}

// The left edge runs from n00 down to n01 and the right edge from n10 down to n11. Each row spans
// from left towards right, and the far value is never drawn: the last row reaches n00 + 7 steps,
// and n01 starts the block below.
template <typename Node>
void drawBlockOf(const Node* grid, int bx, int by, uint16_t* destination, int pitch, const uint16_t* colorTable,
                 const uint8_t* texture) {
  const NodeValues n00 = nodeAt(grid, bx, by);
  const NodeValues n01 = nodeAt(grid, bx, by + 1);
  const NodeValues n10 = nodeAt(grid, bx + 1, by);
  const NodeValues n11 = nodeAt(grid, bx + 1, by + 1);
  // Signed division truncates toward zero: a difference of -7 steps by 0.
  const NodeValues leftStep = {stepOf(n00.u, n01.u), stepOf(n00.v, n01.v), stepOf(n00.l, n01.l)};
  // The right edge is stepped separately, so the span step can change from row to row and the
  // block bends to follow all four corners.
  const NodeValues rightStep = {stepOf(n10.u, n11.u), stepOf(n10.v, n11.v), stepOf(n10.l, n11.l)};
  NodeValues left = n00;
  NodeValues right = n10;
  for (int row = 0; row < kBlockSize; ++row) {
    drawSpan8(destination, texture, colorTable, left.u, left.v, left.l, stepOf(left.u, right.u),
              stepOf(left.v, right.v), stepOf(left.l, right.l));
    // The rounded steps keep accumulating, so the eighth row can stop short of the next node by up
    // to 7 units of each truncated step.
    left = {wrapAdd(left.u, leftStep.u), wrapAdd(left.v, leftStep.v), wrapAdd(left.l, leftStep.l)};
    right = {wrapAdd(right.u, rightStep.u), wrapAdd(right.v, rightStep.v), wrapAdd(right.l, rightStep.l)};
    // pitch counts pixels, not bytes, because destination is a uint16_t pointer.
    destination += pitch;
  }
}

template <typename Node>
void drawGridOf(const Node* grid, uint16_t* base, int pitch, const uint16_t* colorTable, const uint8_t* texture) {
  for (int by = 0; by < kBlockRows; ++by) {
    // The ptrdiff_t cast keeps by * 8 * pitch from overflowing int on large pitches. For example,
    // with pitch 320, block (2, 1) starts 8 * 320 + 16 = 2576 pixels from base.
    uint16_t* row = base + static_cast<ptrdiff_t>(by) * kBlockSize * pitch;
    for (int bx = 0; bx < kBlockColumns; ++bx) {
      drawBlockOf(grid, bx, by, row + bx * kBlockSize, pitch, colorTable, texture);
    }
  }
}

}  // namespace

// The texture is 256x256, row-major. The integer byte of v picks the row and the integer byte of u
// the column. For example, u = 0x1234 and v = 0x0345 read texel 3 * 256 + 0x12 = 786. The colour
// index is that texel times 256 plus the light byte.
void drawSpan8(uint16_t* destination, const uint8_t* texture, const uint16_t* colorTable, int32_t u, int32_t v,
               int32_t l, int32_t du, int32_t dv, int32_t dl) {
  // Unsigned arithmetic: the coordinates wrap like two's complement registers.
  uint32_t uu = static_cast<uint32_t>(u), vv = static_cast<uint32_t>(v), ll = static_cast<uint32_t>(l);
  for (int i = 0; i < kBlockSize; ++i) {
    const uint8_t texel = texture[((vv >> kFixShift) & kByteMask) << 8 | ((uu >> kFixShift) & kByteMask)];
    destination[i] = colorTable[static_cast<uint32_t>(texel) << 8 | ((ll >> kFixShift) & kByteMask)];
    // The steps are added as unsigned values, so a negative step wraps instead of overflowing.
    uu += static_cast<uint32_t>(du);
    vv += static_cast<uint32_t>(dv);
    ll += static_cast<uint32_t>(dl);
  }
}

void drawBlock(const BlockNode* grid, int bx, int by, uint16_t* destination, int pitch, const uint16_t* colorTable,
               const uint8_t* texture) {
  drawBlockOf(grid, bx, by, destination, pitch, colorTable, texture);
}

void drawBlock(const WarpNode* grid, int bx, int by, uint16_t* destination, int pitch, const uint16_t* colorTable,
               const uint8_t* texture) {
  drawBlockOf(grid, bx, by, destination, pitch, colorTable, texture);
}

void drawBlockGrid(const BlockNode* grid, uint16_t* base, int pitch, const uint16_t* colorTable,
                   const uint8_t* texture) {
  // When drawingSkipped is set, the call returns without touching the destination.
  if (drawingSkipped) return;
  drawGridOf(grid, base, pitch, colorTable, texture);
}

void drawBlockGrid(const WarpNode* grid, uint16_t* base, int pitch, const uint16_t* colorTable,
                   const uint8_t* texture) {
  if (drawingSkipped) return;
  drawGridOf(grid, base, pitch, colorTable, texture);
}

// Row c of the table, at c * 256, holds palette colour c at 256 light levels in 5-5-5 form, with
// red in bits 10 to 14. The palette must hold 768 bytes of 8-bit red, green and blue.
uint16_t* buildToneTable(const uint8_t* palette) {
  auto* table = static_cast<uint16_t*>(std::malloc(kColorTableEntries * sizeof(uint16_t)));
  if (!table) fatalError("malloc failure - toneTable in buildToneTable\n");
  for (int c = 0; c < 256; ++c) {
    const int red = palette[c * 3], green = palette[c * 3 + 1], blue = palette[c * 3 + 2];
    uint16_t* tones = table + c * 256;
    // Light 0 is forced to black, while light 1 is almost full brightness; higher indices get
    // darker. For example, red 200 at k = 64 gives 200 * 192 / 256 = 150, which stores as 150 >> 3
    // = 18.
    tones[0] = 0;
    for (int k = 1; k < 256; ++k) {
      // Exact in any precision: the products stay below 2^16 and the divisor is 256.
      const int r = red * (256 - k) / 256, g = green * (256 - k) / 256, b = blue * (256 - k) / 256;
      tones[k] = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    }
  }
  return table;
}

}  // namespace vrk
