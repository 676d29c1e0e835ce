// Picture im182 and the particle rings: rings from rand, the tick hook's slide and
// opening, point placement and clipping, the trails, and short headless runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "effects/random.h"
#include "parts/part_framework.h"
#include "parts/picture_im182.h"
#include "parts/part_fixture.h"
#include "parts/show_parts.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

using test::kScreenPixels;

class RingsTest : public testing::Test {
 protected:
  void SetUp() override {
    resetPictureIm182();
    resetRand();
    pictureIm182Part.ringsPoints = static_cast<float*>(std::malloc(sizeof(float) * 3 * kRings * kRingPoints));
  }
  void TearDown() override {
    resetPictureIm182();
    resetRand();
  }
};

TEST_F(RingsTest, ColoursAndPointsComeFromRandRingAfterRing) {
  buildRings();
  // Ring 0 draws 16838 (k = 3) and 5758 (k' = 3): A = (31, 28, 31) after the clamp,
  // B = (31, 31, 19); its first point draws 10113 (radius 2 + 168 / 512) and 17515
  // (thickness 399 x (175 / 128 - 1) x 0.01).
  EXPECT_EQ(pictureIm182Part.ringColorA[0], 0x7F9F7F9Fu);
  EXPECT_EQ(pictureIm182Part.ringColorB[0], 0x7FF37FF3u);
  EXPECT_EQ(pictureIm182Part.ringsPoints[0], 2.328125f);
  EXPECT_EQ(pictureIm182Part.ringsPoints[1], 0.0f);
  EXPECT_FLOAT_EQ(pictureIm182Part.ringsPoints[2], 1.4650781f);
  // Every ring draws two colours and two numbers per point.
  const uint32_t stateAfter = randState;
  resetRand();
  for (int i = 0; i < kRings * (2 + 2 * kRingPoints); ++i) rand();
  EXPECT_EQ(randState, stateAfter);
  for (int b = 0; b < kRings; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(pictureIm182Part.ringColorA[b] >> 16, pictureIm182Part.ringColorA[b] & 0xFFFF);
    EXPECT_EQ(pictureIm182Part.ringColorB[b] & 0x8000, 0u);
    const float inner = static_cast<float>(b + 2), outer = inner + 254.0f * static_cast<float>(b + 1) / 512.0f;
    const float thickness = static_cast<float>(399 - b * b) * 0.01f;
    for (int o = 0; o < kRingPoints; ++o) {
      const float* p = pictureIm182Part.ringsPoints + 3 * (b * kRingPoints + o);
      const float radius = std::sqrt(p[0] * p[0] + p[1] * p[1]);
      ASSERT_GE(radius, inner * 0.9999f);
      ASSERT_LE(radius, outer * 1.0001f);
      ASSERT_LE(std::fabs(p[2]), thickness * 1.0001f);
    }
  }
}

TEST_F(RingsTest, HookSlidesThenSpinsAndOpensTheProjection) {
  pictureIm182Part.ringsAngle = 10.0f;
  pictureIm182Part.ringsFocalX = 0.0f;
  pictureIm182Part.ringsFocalY = 2.0f;
  for (int tick = 1; tick <= 318; ++tick) ringsTick();
  EXPECT_EQ(pictureIm182Part.ringsScroll, 318);
  EXPECT_EQ(pictureIm182Part.ringsAngle, 10.0f);
  EXPECT_EQ(pictureIm182Part.ringsFocalX, 0.0f);
  ringsTick();  // reaches 319: the disc starts on this tick
  EXPECT_EQ(pictureIm182Part.ringsScroll, 319);
  EXPECT_EQ(pictureIm182Part.ringsFocalX, 1.5f);
  EXPECT_GT(pictureIm182Part.ringsAngle, 10.0f);
  float lastY = pictureIm182Part.ringsFocalY;
  for (int tick = 0; tick < 400; ++tick) {
    ringsTick();
    if (pictureIm182Part.ringsFocalX < 120.0f) {
      EXPECT_EQ(pictureIm182Part.ringsFocalY, 2.0f);
    }
    EXPECT_LE(pictureIm182Part.ringsFocalY - lastY, 1.0f);
    lastY = pictureIm182Part.ringsFocalY;
  }
  EXPECT_EQ(pictureIm182Part.ringsScroll, 319);
  EXPECT_EQ(pictureIm182Part.ringsFocalX, 129.0f);  // grows by 1.5 while below 128
  EXPECT_EQ(pictureIm182Part.ringsFocalY, 123.0f);  // the first whole step at or above 0.95 x 129
}

TEST_F(RingsTest, FocalZeroDrawsAVerticalLine) {
  buildRings();
  pictureIm182Part.ringsAngle = 10.0f;
  pictureIm182Part.ringsFocalX = 0.0f;
  pictureIm182Part.ringsFocalY = 60.0f;
  std::vector<uint16_t> picture(kScreenPixels, 0);
  drawRings(picture.data(), 0.5f);
  int lit = 0;
  for (int i = 0; i < kScreenPixels; ++i) {
    if (picture[i] == 0) continue;
    ++lit;
    ASSERT_TRUE(i % 320 == 160 || i % 320 == 161) << i % 320;
  }
  EXPECT_GT(lit, 0);
}

// With the angle at 0 the rotation is the identity for every ring; with both focals at 15
// a point (x, y, 0) lands at (x + 160, 120 - y).
TEST_F(RingsTest, PointsOutsideTheLimitsOrBehindTheViewerAreNotDrawn) {
  for (int i = 0; i < kRings * kRingPoints; ++i) {
    pictureIm182Part.ringsPoints[3 * i] = pictureIm182Part.ringsPoints[3 * i + 1] = 0.0f;
    pictureIm182Part.ringsPoints[3 * i + 2] = -100.0f;  // behind the viewer
  }
  struct Case {
    float x, y, z;
    int column, row;  // top-left of the 2 x 2 pixels, -1: not drawn
  } cases[] = {
      {158.0f, 0.0f, 0.0f, 318, 120},
      {159.0f, 0.0f, 0.0f, -1, -1},    // column 319 has no neighbour
      {158.5f, 10.0f, 0.0f, 318, 110}, // 318.5 rounds to even
      {-160.0f, 0.0f, 0.0f, 0, 120},
      {-161.0f, 0.0f, 0.0f, -1, -1},
      {0.0f, -118.0f, 0.0f, 160, 238},
      {0.0f, -119.0f, 0.0f, -1, -1},
      {0.0f, 120.0f, 0.0f, 160, 0},
      {0.0f, 121.0f, 0.0f, -1, -1},
      {0.0f, 0.0f, -16.0f, -1, -1},    // depth -1
      {0.0f, 0.0f, -15.0f, -1, -1},    // depth 0
  };
  pictureIm182Part.ringsAngle = 0.0f;
  pictureIm182Part.ringsFocalX = 15.0f;
  pictureIm182Part.ringsFocalY = 15.0f;
  pictureIm182Part.ringColorA[0] = 0x04210421;  // (1, 1, 1)
  pictureIm182Part.ringColorB[0] = 0x7FFF7FFF;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
    pictureIm182Part.ringsPoints[0] = c.x;
    pictureIm182Part.ringsPoints[1] = c.y;
    pictureIm182Part.ringsPoints[2] = c.z;
    std::vector<uint16_t> picture(kScreenPixels, 0x7BDE);
    drawRings(picture.data(), -0.5f);  // a negative pulse counts as 0: tone A
    std::vector<uint16_t> expected(kScreenPixels, 0x7BDE);
    if (c.column >= 0) {
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) expected[(c.row + dy) * 320 + c.column + dx] = 0x7FFF;  // 30 + 1, saturated
    }
    EXPECT_TRUE(picture == expected);
  }
}

TEST(RingsTrails, QuarterOfTheNewFrameAndThreeQuartersOfTheLast) {
  struct Case {
    uint16_t front, back, result;
  } cases[] = {
      {0x7FFF, 0x7FFF, 0x77BD},  // 7 + 15 + 7 = 29: a still picture settles one step below white
      {0x0000, 0x7FFF, 0x5AD6},  // 15 + 7 = 22
      {0x7FFF, 0x0000, 0x1CE7},  // 7
      {0x0C63, 0x0000, 0x0000},  // channels of 3 vanish at a quarter
      {0x1084, 0x2108, 0x1CE7},  // 4 / 4 + 8 / 2 + 8 / 4 = 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.front);
    for (int count : {2, 3}) {  // pairs and the single last pixel
      std::vector<uint16_t> front(static_cast<size_t>(count), c.front), back(static_cast<size_t>(count), c.back);
      blendTrails(front.data(), back.data(), count);
      for (uint16_t p : front) EXPECT_EQ(p, c.result);
    }
  }
}

TEST(RingsPulse, HeldAtOne) {
  EXPECT_EQ(ringsPulse(10.0f), std::sin(30.0f) * 2.2f);  // sin 30 rad is negative
  EXPECT_EQ(ringsPulse(0.5f), 1.0f);
  EXPECT_LT(ringsPulse(10.0f), 0.0f);
}

class RingsRun : public test::PicturePartTest {};

TEST_F(RingsRun, FirstFrameIsBlackAndTheBackBufferComesBack) {
  startEngine(1, 2, 2);
  uint16_t* const engineBuffer = backBuffer;
  loadPictureIm182();
  EXPECT_EQ(pictureIm182Part.ringsAngle, 10.0f);
  EXPECT_EQ(pictureIm182Part.ringsFocalY, 2.0f);
  runPictureIm182();
  EXPECT_EQ(backBuffer, engineBuffer);
  EXPECT_EQ(tickHook, ringsTick);
  ASSERT_EQ(display_->keptFrames().size(), 2u);
  const std::vector<uint8_t>& first = display_->keptFrames()[0];
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](uint8_t b) { return b == 0; }));
  // The second frame shows the first drawn panorama at a quarter of its strength.
  std::vector<uint16_t> panorama(kScreenPixels), black(kScreenPixels, 0);
  pictureIm182Part.ringsScroll = 0;
  drawRingsPanorama(panorama.data());
  blendTrails(panorama.data(), black.data(), kScreenPixels);
  EXPECT_EQ(std::memcmp(display_->keptFrames()[1].data(), panorama.data(), kScreenPixels * 2), 0);
  freePictureIm182();
  EXPECT_EQ(pictureIm182Part.ringsPoints, nullptr);
}

TEST_F(RingsRun, EndsWhenTheWhiteFadeHasRunOut) {
  startEngine(1);
  loadPictureIm182();
  pictureIm182Part.ringsFadeStarted = 1;
  fadeOutToWhite(1);
  runPictureIm182();
  // The fade steps on every tick; one frame per tick (no retrace wait), 32 levels.
  EXPECT_EQ(display_->presentedFrames(), 32);
  EXPECT_FALSE(fadeRunning(Fade::OutToWhite));
  EXPECT_EQ(pictureIm182Part.ringsScroll, 32);
}

TEST_F(RingsRun, EscapeEndsItAtOnce) {
  startEngine(1);
  loadPictureIm182();
  keyState[kKeyEscape] = 1;
  runPictureIm182();
  EXPECT_EQ(display_->presentedFrames(), 0);
}

}  // namespace
}  // namespace vrk
