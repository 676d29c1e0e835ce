// Block mapper: span wrap, truncating steps, both node layouts, tone tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "effects/block_mapper.h"

namespace vrk {
namespace {

// Colour table whose entry is its own index, so a pixel reads back as texel << 8 | light.
std::vector<uint16_t> identityTable() {
  std::vector<uint16_t> table(kColorTableEntries);
  for (int i = 0; i < kColorTableEntries; ++i) table[i] = static_cast<uint16_t>(i);
  return table;
}

// Texture whose texel is its column (or its row).
std::vector<uint8_t> columnTexture(bool rows = false) {
  std::vector<uint8_t> texture(65536);
  for (int r = 0; r < 256; ++r) {
    for (int c = 0; c < 256; ++c) texture[r * 256 + c] = static_cast<uint8_t>(rows ? r : c);
  }
  return texture;
}

constexpr int32_t fix(int value) { return value * 256; }

TEST(BlockMapper, SpanWrapsCoordinatesAndLight) {
  const std::vector<uint16_t> table = identityTable();
  const std::vector<uint8_t> byColumn = columnTexture();
  const std::vector<uint8_t> byRow = columnTexture(true);
  struct Case {
    const char* name;
    bool rowTexture;
    int32_t u, v, l, du, dv, dl;
    uint8_t texels[8];
    uint8_t lights[8];
  } cases[] = {
      {"8 texels apart", false, 0, 0, fix(9), 256, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7}, {9, 9, 9, 9, 9, 9, 9, 9}},
      {"u wraps above 255", false, fix(254), 0, 0, 256, 0, 0, {254, 255, 0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"u below 0 wraps", false, fix(1), 0, 0, -256, 0, 0, {1, 0, 255, 254, 253, 252, 251, 250}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"v wraps", true, 0, fix(-2), 0, 0, 256, 0, {254, 255, 0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"light -1 is tone 255", false, 0, 0, fix(-1), 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0},
       {255, 255, 255, 255, 255, 255, 255, 255}},
      {"light above 255 wraps", false, 0, 0, fix(254), 0, 0, 256, {0, 0, 0, 0, 0, 0, 0, 0},
       {254, 255, 0, 1, 2, 3, 4, 5}},
      {"fractions accumulate", false, 128, 0, 0, 128, 0, 0, {0, 1, 1, 2, 2, 3, 3, 4}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t out[10] = {};
    out[8] = out[9] = 0xABCD;
    drawSpan8(out, c.rowTexture ? byRow.data() : byColumn.data(), table.data(), c.u, c.v, c.l, c.du, c.dv, c.dl);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(out[i] >> 8, c.texels[i]) << i;
      EXPECT_EQ(out[i] & 255, c.lights[i]) << i;
    }
    EXPECT_EQ(out[8], 0xABCD);
  }
}

// A full grid whose node (x, y) is given by a function; both layouts.
template <typename F>
std::vector<BlockNode> compactGrid(F node) {
  std::vector<BlockNode> grid(kGridNodes);
  for (int x = 0; x < kGridColumns; ++x) {
    for (int y = 0; y < kGridRows; ++y) grid[gridIndex(x, y)] = node(x, y);
  }
  return grid;
}

std::vector<WarpNode> warpGridOf(const std::vector<BlockNode>& compact) {
  std::vector<WarpNode> grid(kGridNodes);
  for (int i = 0; i < kGridNodes; ++i) grid[i] = {1.5, -2.5, 384.0, compact[i].u, compact[i].v, compact[i].l};
  return grid;
}

TEST(BlockMapper, GridCases) {
  const std::vector<uint16_t> table = identityTable();
  const std::vector<uint8_t> texture = columnTexture();
  struct Case {
    const char* name;
    BlockNode (*node)(int x, int y);
    // expected texel column and light of screen pixel (px, py)
    int (*texel)(int px, int py);
    int (*light)(int px, int py);
  } cases[] = {
      {"same node everywhere", [](int, int) { return BlockNode{fix(5), fix(7), fix(3)}; },
       [](int, int) { return 5; }, [](int, int) { return 3; }},
      // u = 2048 x column: one texel per pixel, across block edges, wrapping every 256.
      {"texel per pixel", [](int x, int) { return BlockNode{x * 2048, 0, 0}; },
       [](int px, int) { return px & 255; }, [](int, int) { return 0; }},
      // Light grows by one per pixel down the picture.
      {"light per row", [](int, int y) { return BlockNode{0, 0, y * 2048}; },
       [](int, int) { return 0; }, [](int, int py) { return py & 255; }},
      // Nodes alternate u = 256 and 249: a difference of -7 steps by 0 (truncation toward
      // zero), so blocks that start at 256 stay on texel 1 (a step of -1 would reach texel 0
      // at once); blocks that start at 249 step by 7 / 8 = 0 and stay on texel 0.
      {"truncated -7 across", [](int x, int) { return BlockNode{(x & 1) ? 249 : 256, 0, 0}; },
       [](int px, int) { return (px / 8) & 1 ? 0 : 1; }, [](int, int) { return 0; }},
      {"truncated -7 down", [](int, int y) { return BlockNode{(y & 1) ? 249 : 256, 0, 0}; },
       [](int, int py) { return (py / 8) & 1 ? 0 : 1; }, [](int, int) { return 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BlockNode> compact = compactGrid(c.node);
    std::vector<uint16_t> picture(kMappedWidth * kMappedHeight, 0xFFFF);
    drawBlockGrid(compact.data(), picture.data(), kMappedWidth, table.data(), texture.data());
    for (int py = 0; py < kMappedHeight; ++py) {
      for (int px = 0; px < kMappedWidth; ++px) {
        const uint16_t pixel = picture[py * kMappedWidth + px];
        ASSERT_EQ(pixel >> 8, c.texel(px, py)) << px << "," << py;
        ASSERT_EQ(pixel & 255, c.light(px, py)) << px << "," << py;
      }
    }
  }
}

TEST(BlockMapper, WarpLayoutMatchesCompactAndKeepsToItsArea) {
  const std::vector<uint16_t> table = identityTable();
  const std::vector<uint8_t> texture = columnTexture();
  const std::vector<BlockNode> compact =
      compactGrid([](int x, int y) { return BlockNode{x * 1000 - y * 77, y * 900 + x * 13, x * 333 - y * 511}; });
  const std::vector<WarpNode> warp = warpGridOf(compact);

  std::vector<uint16_t> expected(kMappedWidth * kMappedHeight);
  drawBlockGrid(compact.data(), expected.data(), kMappedWidth, table.data(), texture.data());

  // A wider and taller destination: the warp writes only its 320x240 area at the given pitch.
  constexpr int kPitch = 400;
  std::vector<uint16_t> wide(kPitch * 250, 0xBEEF);
  drawBlockGrid(warp.data(), wide.data(), kPitch, table.data(), texture.data());
  for (int y = 0; y < 250; ++y) {
    for (int x = 0; x < kPitch; ++x) {
      const uint16_t pixel = wide[y * kPitch + x];
      if (x < kMappedWidth && y < kMappedHeight) {
        ASSERT_EQ(pixel, expected[y * kMappedWidth + x]) << x << "," << y;
      } else {
        ASSERT_EQ(pixel, 0xBEEF) << x << "," << y;
      }
    }
  }
}

TEST(BlockMapper, ToneTableFromPalette) {
  std::vector<uint8_t> palette(768, 0);
  palette[0] = palette[1] = palette[2] = 255;                   // white
  palette[3] = 8, palette[4] = 16, palette[5] = 248;            // (8, 16, 248)
  uint16_t* table = buildToneTable(palette.data());
  struct Case {
    int colour, tone;
    uint16_t expected;
  } cases[] = {
      {0, 0, 0x0000},       // tone 0 is black whatever the colour
      {1, 0, 0x0000},
      {0, 1, 0x7FFF},       // 255 x 255 / 256 = 254 -> 31
      {0, 128, 0x3DEF},     // 127 -> 15
      {0, 255, 0x0000},     // 0
      {1, 1, 0x003E},       // 7 -> 0, 15 -> 1, 247 -> 30
      {2, 1, 0x0000},       // black palette entry
  };
  for (const Case& c : cases) EXPECT_EQ(table[c.colour * 256 + c.tone], c.expected) << c.colour << "," << c.tone;
  std::free(table);
}

}  // namespace
}  // namespace vrk
