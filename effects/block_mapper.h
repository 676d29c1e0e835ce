// Block-interpolated texture mapper: texture coordinates and a light value are known on
// a grid of nodes one every 8 pixels; the 8x8 blocks between them are filled by linear
// interpolation in 8.8 fixed point through a 256x256 8-bit texture and a colour table.
#pragma once

#include <cstdint>

namespace vrk {

constexpr int kFixShift = 8;                               // nodes are 8.8 fixed point
constexpr int kBlockSize = 8;                              // pixels per block side
constexpr int kBlockColumns = 40;                          // blocks across 320 pixels
constexpr int kBlockRows = 30;                             // blocks down 240 rows
constexpr int kGridColumns = kBlockColumns + 1;            // 41 node columns
constexpr int kGridRows = kBlockRows + 1;                  // 31 node rows
constexpr int kGridNodes = kGridColumns * kGridRows;       // 1271
constexpr int kMappedWidth = kBlockColumns * kBlockSize;   // 320
constexpr int kMappedHeight = kBlockRows * kBlockSize;     // 240
constexpr int kColorTableEntries = 65536;                  // texel x 256 + light index

// Node of the tunnel and sphere grids (12 bytes).
struct BlockNode {
  int32_t u;  // texture column, 8.8
  int32_t v;  // texture row, 8.8
  int32_t l;  // light index, 8.8
};
static_assert(sizeof(BlockNode) == 12);

// Node of the rippling-plane warp grid (36 bytes): the generator's own values first.
#pragma pack(push, 4)
struct WarpNode {
  double dx;     // kept by the generator
  double dy;     // kept by the generator
  double depth;  // kept by the generator
  int32_t u;     // texture column, 8.8
  int32_t v;     // texture row, 8.8
  int32_t l;     // light index, 8.8
};
#pragma pack(pop)
static_assert(sizeof(WarpNode) == 36);

// Grid index of node (x, y): the grid is stored column by column.
constexpr int gridIndex(int x, int y) { return x * kGridRows + y; }

// Writes 8 pixels from start (u, v, l) with steps (du, dv, dl); coordinates and light
// wrap modulo 256.
void drawSpan8(uint16_t* destination, const uint8_t* texture, const uint16_t* colorTable, int32_t u, int32_t v,
               int32_t l, int32_t du, int32_t dv, int32_t dl);

// Fills block (bx, by) from the four nodes around it; destination is the block's top-left
// pixel, pitch the destination row length in pixels.
void drawBlock(const BlockNode* grid, int bx, int by, uint16_t* destination, int pitch,
               const uint16_t* colorTable, const uint8_t* texture);
void drawBlock(const WarpNode* grid, int bx, int by, uint16_t* destination, int pitch,
               const uint16_t* colorTable, const uint8_t* texture);

// Fills the whole 320x240 area at base: rows of blocks top to bottom, each left to right.
void drawBlockGrid(const BlockNode* grid, uint16_t* base, int pitch, const uint16_t* colorTable,
                   const uint8_t* texture);
void drawBlockGrid(const WarpNode* grid, uint16_t* base, int pitch, const uint16_t* colorTable,
                   const uint8_t* texture);

// Tone table of a 768-byte palette: entry (c, 0) black, entry (c, k) the colour c darkened
// to (256 - k) / 256. A new buffer of 65536 words from malloc; the caller owns it.
uint16_t* buildToneTable(const uint8_t* palette);

}  // namespace vrk
