// Back buffer values, the fog colour and the saturating additive blend.
#include <gtest/gtest.h>

#include "video/framebuffer.h"

namespace vrk {
namespace {

// Each component keeps only its top 5 bits: 8 gives 1, 7.9 gives 0 and 248 gives 31. So (8,16,248)
// packs as 1<<10 | 2<<5 | 31 = 0x045F.
TEST(Framebuffer, SetFogColorCutsComponents) {
  struct Case {
    float r, g, b;
    uint16_t expected;
  } cases[] = {
      {255, 255, 255, 0x7FFF},
      {8, 16, 248, 0x045F},
      {7.9f, 0, 0, 0x0000},
  };
  for (const Case& c : cases) {
    setFogColor(c.r, c.g, c.b);
    EXPECT_EQ(backgroundColor, c.expected) << c.r << " " << c.g << " " << c.b;
  }
  resetFramebuffer();
}

// A channel sum above 31 stays at 31, and the carry shows in the bit above that field. For
// example, 0x001F plus 0x001F gives 0x003F, and two reds give 0xFC00 with bit 15 set.
TEST(Framebuffer, AdditiveSpanSaturatesWithCarryBits) {
  struct Case {
    uint16_t a, b, expected;
  } cases[] = {
      {0x7C00, 0x7C00, 0xFC00},
      {0x001F, 0x001F, 0x003F},
      {0x4210, 0x4210, 0xFFFF},
      {0x0421, 0x0421, 0x0842},
  };
  // Each case as a pair (both halves of a 32-bit word) and as the odd last pixel.
  for (const Case& c : cases) {
    uint16_t destination[3] = {c.a, c.a, c.a};
    const uint16_t source[3] = {c.b, c.b, c.b};
    additiveSpan(destination, source, 3);
    for (uint16_t pixel : destination) EXPECT_EQ(pixel, c.expected) << std::hex << c.a;
  }
  uint16_t guard[3] = {0x0001, 0x0001, 0x1234};
  const uint16_t one[3] = {0x0001, 0x0001, 0x0001};
  // Only count pixels are touched, so the third pixel must keep its value.
  additiveSpan(guard, one, 2);
  EXPECT_EQ(guard[2], 0x1234);
}

TEST(Framebuffer, ScreenValuesAndBytewiseFill) {
  resetFramebuffer();
  backgroundColor = 0x7FFF;
  setScreenValues(320, 240, 15);
  // The buffer holds 0xFFFF even though backgroundColor is 0x7FFF, and the centre sits at half the
  // screen size.
  EXPECT_EQ(backBuffer[0], 0xFFFF);
  EXPECT_EQ(centerX, 160.0f);
  EXPECT_EQ(centerY, 120.0f);
  backgroundColor = 0x1234;
  viewXMax = 10;
  viewYMax = 5;
  // Only pixels with x < viewXMax and y < viewYMax take backgroundColor. The centre then moves to
  // half of those limits.
  clearViewport();
  EXPECT_EQ(backBuffer[4 * 320 + 9], 0x1234);
  EXPECT_EQ(backBuffer[4 * 320 + 10], 0xFFFF);
  EXPECT_EQ(backBuffer[5 * 320], 0xFFFF);
  updateProjectionCenter();
  EXPECT_EQ(centerX, 5.0f);
  EXPECT_EQ(centerY, 2.5f);
  resetFramebuffer();
}

}  // namespace
}  // namespace vrk
