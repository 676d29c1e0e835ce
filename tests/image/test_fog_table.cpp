// Fog tables: the printed curve and the blend of every palette colour toward the fog.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "image/fog_table.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

class FogTable : public ::testing::Test {
 protected:
  void SetUp() override { resetFramebuffer(); }
  void TearDown() override { resetFramebuffer(); }
};

TEST_F(FogTable, CurveIsThePrintedTable) {
  // n(j) / 256 written with six decimals.
  struct Case {
    int level;
    float value;
  } cases[] = {{0, 0.980469f}, {1, 0.964844f}, {2, 0.949219f}, {5, 0.906250f},
               {18, 0.726563f}, {128, 0.199219f}, {251, 0.003906f}, {252, 0.0f}, {255, 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(fogCurve[c.level], c.value) << c.level;
  for (int j = 1; j < kFogLevels; ++j) EXPECT_LE(fogCurve[j], fogCurve[j - 1]) << j;
  // Every entry is within half a millionth of a multiple of 1/256.
  for (int j = 0; j < kFogLevels; ++j) {
    const double n = fogCurve[j] * 256.0;
    EXPECT_NEAR(n, std::round(n), 256 * 0.000001) << j;
  }
}

TEST_F(FogTable, CornerValues) {
  std::vector<uint8_t> palette(768, 0);
  palette[1 * 3] = 255;  // entry 1: red
  palette[2 * 3 + 0] = palette[2 * 3 + 1] = palette[2 * 3 + 2] = 200;
  std::vector<uint16_t> table(kFogTableEntries);

  struct Case {
    const char* name;
    float fog[3];
    int index, level;
    uint16_t expected;
  } cases[] = {
      // White fog: level 255 is the fog colour; black at level 0 is trunc(255 x 0.019531) = 4 -> 0.
      {"white fog, black, far", {255, 255, 255}, 0, 255, 0x7FFF},
      {"white fog, black, near", {255, 255, 255}, 0, 0, 0x0000},
      {"white fog, red, far", {255, 255, 255}, 1, 255, 0x7FFF},
      // Red at level 0: 255 + (0 - 255) x 0.019531 = 250.02 -> 250 >> 3 = 31.
      {"black fog, red, near", {0, 0, 0}, 1, 0, 0x7C00},
      {"black fog, red, far", {0, 0, 0}, 1, 255, 0x0000},
      // 200 toward 0 at level 128 (keep 0.199219): 200 - 200 x 0.800781 = 39.84 -> 39 >> 3 = 4.
      {"black fog, grey, middle", {0, 0, 0}, 2, 128, 0x1084},
      // Fog (8, 16, 248) itself at level 255 for any colour.
      {"coloured fog", {8, 16, 248}, 2, 255, (1 << 10) | (2 << 5) | 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setFogColor(c.fog[0], c.fog[1], c.fog[2]);
    fillFogTable(table.data(), palette.data());
    EXPECT_EQ(table[c.index * 256 + c.level], c.expected);
  }
}

TEST_F(FogTable, BuildFogTableFillsTheSlotAndCountsMemory) {
  std::vector<uint8_t> palette(768, 100);
  Texture slot{};
  slot.palette = palette.data();
  Scene scene{};
  currentScene = &scene;
  setFogColor(0, 0, 0);
  buildFogTable(&slot);
  currentScene = nullptr;
  ASSERT_NE(slot.fogTable, nullptr);
  EXPECT_EQ(scene.memUsed, kFogTableBytes);
  std::vector<uint16_t> expected(kFogTableEntries);
  fillFogTable(expected.data(), palette.data());
  EXPECT_EQ(std::vector<uint16_t>(slot.fogTable, slot.fogTable + kFogTableEntries), expected);
  std::free(slot.fogTable);
}

}  // namespace
}  // namespace vrk
