// Grey noise: the generator, the smear and the additive pass.
#include <gtest/gtest.h>

#include <vector>

#include "core/errors.h"
#include "effects/noise.h"
#include "effects/random.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

class Noise : public ::testing::Test {
 protected:
  void SetUp() override {
    resetRand();
    screenWidth = 320;
    screenHeight = 240;
    specks_.assign(kPixels, 0);
    pixels_.assign(kPixels, 0);
    target_.assign(kPixels, 0);
    noiseBytes = specks_.data();
    noisePixels = pixels_.data();
    noiseTarget = target_.data();
  }
  void TearDown() override {
    noiseBytes = nullptr;
    noisePixels = nullptr;
    noiseTarget = nullptr;
    resetFramebuffer();
    resetRand();
  }
  static constexpr int kPixels = 320 * 240;
  std::vector<uint8_t> specks_;
  std::vector<uint16_t> pixels_;
  std::vector<uint16_t> target_;
};

TEST_F(Noise, GeneratorSequence) {
  // state 1 -> 1103527590: bits 16 to 30 are 16838.
  const int expected[] = {16838, 5758, 10113, 17515, 31051};
  for (int value : expected) EXPECT_EQ(vrk::rand(), value);
  resetRand();
  EXPECT_EQ(vrk::rand(), 16838);
}

TEST_F(Noise, SmearOfSingleSpecksAndBufferEnds) {
  struct Case {
    const char* name;
    int speckAt;
    uint8_t value;
    int firstGrey, lastGrey;  // pixels that turn grey, inclusive
    int grey;
  } cases[] = {
      // Pixel i sums specks i - 4 .. i + 3, so a speck greys the 3 pixels before it, itself
      // and the 4 after it.
      {"middle", 20, 254, 17, 24, 3},
      {"small speck", 20, 128, 17, 24, 2},
      {"at the start", 0, 254, 0, 4, 3},
      {"at the end", 39, 254, 36, 39, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> specks(40, 0);
    specks[c.speckAt] = c.value;
    std::vector<uint16_t> pixels(40, 0xFFFF);
    smearNoise(specks.data(), pixels.data(), 40);
    for (int i = 0; i < 40; ++i) {
      const int g = (i >= c.firstGrey && i <= c.lastGrey) ? c.grey : 0;
      EXPECT_EQ(pixels[i], g | g << 5 | g << 10) << i;
    }
  }
}

TEST_F(Noise, EveryPixelSpeckledAtOddsOne) {
  addNoise(1, 1);
  for (int i = 0; i < kPixels; ++i) ASSERT_GE(specks_[i], 128) << i;
  for (int i = 4; i < kPixels - 4; ++i) {
    const int g = pixels_[i] & 31;
    ASSERT_GE(g, 16) << i;
    ASSERT_LE(g, 31) << i;
    ASSERT_EQ(pixels_[i], g | g << 5 | g << 10) << i;
  }
  // The target started black, so it now holds the noise itself.
  EXPECT_EQ(target_, pixels_);
  // One draw per row, one per pixel, one per speck value.
  resetRand();
  for (int i = 0; i < 240 + 2 * kPixels; ++i) vrk::rand();
  const int next = vrk::rand();
  resetRand();
  addNoise(1, 1);
  EXPECT_EQ(vrk::rand(), next);
}

TEST_F(Noise, RepeatsFromTheSameStateAndAddsWithSaturation) {
  addNoise(3, 5);
  const std::vector<uint16_t> first = pixels_;
  size_t specked = 0;
  for (uint8_t s : specks_) specked += s != 0;
  EXPECT_GT(specked, 0u);
  EXPECT_LT(specked, static_cast<size_t>(kPixels) / 5);

  resetRand();
  target_.assign(kPixels, 0x7FFF);
  addNoise(3, 5);
  EXPECT_EQ(pixels_, first);
  for (int i = 0; i < kPixels; ++i) ASSERT_EQ(target_[i] & 0x7FFF, 0x7FFF) << i;

  // Odds below 1 count as 1 rather than dividing by zero.
  addNoise(0, -2);
  for (int i = 0; i < kPixels; ++i) ASSERT_NE(specks_[i], 0) << i;

  noiseTarget = nullptr;
  EXPECT_THROW(addNoise(1, 1), FatalError);
}

}  // namespace
}  // namespace vrk
