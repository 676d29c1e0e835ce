// The remaster target: its screen routines at scale 1 are the 320x240 routines bit for bit;
// at a larger scale, any sequence of them on an enlarged frame gives the enlargement of the
// 320x240 result (the blend order kept); binding swaps the screen values and gives them back.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "video/framebuffer.h"
#include "video/remaster.h"

namespace vrk {
namespace {

constexpr int kW = 320;
constexpr int kH = 240;

// One 2D step as the parts make them: a run added, a run copied, or a rectangle added.
struct Step {
  int kind;  // 0 additive run, 1 copied run, 2 additive blit
  size_t offset;
  int count;
  int x, y, width, height, sourceX, sourceY;
};

std::vector<Step> randomSteps(std::mt19937& rng, int count) {
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    Step s{};
    s.kind = static_cast<int>(rng() % 3);
    s.count = static_cast<int>(rng() % 3000);
    s.offset = rng() % (kW * kH - s.count);
    s.width = 1 + static_cast<int>(rng() % 200);
    s.height = 1 + static_cast<int>(rng() % 100);
    s.x = static_cast<int>(rng() % (kW - s.width + 1));
    s.y = static_cast<int>(rng() % (kH - s.height + 1));
    s.sourceX = static_cast<int>(rng() % 56);
    s.sourceY = static_cast<int>(rng() % 100);
    steps.push_back(s);
  }
  return steps;
}

// The steps through the screen routines on whatever is bound; source pictures are 256 wide.
void apply(const std::vector<Step>& steps, const std::vector<uint16_t>& source) {
  for (const Step& s : steps) {
    if (s.kind == 0) screenAdditiveRun(s.offset, source.data(), s.count);
    if (s.kind == 1) screenCopyRun(s.offset, source.data(), s.count);
    if (s.kind == 2) screenAdditiveBlit(source.data(), 256, s.x, s.y, s.sourceX, s.sourceY, s.width, s.height);
  }
}

std::vector<uint16_t> randomPixels(std::mt19937& rng, size_t count) {
  std::vector<uint16_t> pixels(count);
  for (uint16_t& p : pixels) p = static_cast<uint16_t>(rng());
  return pixels;
}

class Remaster : public testing::Test {
 protected:
  void SetUp() override {
    resetRemaster();
    resetFramebuffer();
    setScreenValues(kW, kH, 15);
  }
  void TearDown() override {
    resetRemaster();
    resetFramebuffer();
  }
};

// The scaled kernels at scale 1 against the plain routines, on random frames and steps.
TEST_F(Remaster, ScaledKernelsAtScaleOneAreThePlainRoutines) {
  std::mt19937 rng(21);
  const std::vector<uint16_t> source = randomPixels(rng, 256 * 256);
  for (int round = 0; round < 40; ++round) {
    const std::vector<uint16_t> frame = randomPixels(rng, kW * kH);
    const std::vector<Step> steps = randomSteps(rng, 12);
    std::vector<uint16_t> plain = frame, scaled = frame;
    for (const Step& s : steps) {
      if (s.kind == 0) {
        additiveSpan(plain.data() + s.offset, source.data(), s.count);
        additiveRunScaled(scaled.data(), kW, kH, 1, s.offset, source.data(), s.count);
      } else if (s.kind == 1) {
        std::copy(source.begin(), source.begin() + s.count, plain.begin() + static_cast<ptrdiff_t>(s.offset));
        copyRunScaled(scaled.data(), kW, kH, 1, s.offset, source.data(), s.count);
      } else {
        additiveBlit(plain.data(), source.data(), kW, 256, s.x, s.y, s.sourceX, s.sourceY, s.width, s.height, kH, 256);
        for (int r = 0; r < s.height; ++r) {
          additiveRunScaled(scaled.data(), kW, kH, 1, static_cast<size_t>((s.y + r) * kW + s.x),
                            source.data() + (s.sourceY + r) * 256 + s.sourceX, s.width);
        }
      }
    }
    ASSERT_EQ(scaled, plain) << "round " << round;
    std::vector<uint16_t> enlarged(plain.size());
    enlargeLayer(enlarged.data(), plain.data(), kW, kH, 1);
    ASSERT_EQ(enlarged, plain);
  }
}

// Bound at 2 to 5, the steps on the enlarged frame end as the enlarged 320x240 result.
TEST_F(Remaster, ScaledStepsGiveTheEnlargedResultInTheSameOrder) {
  std::mt19937 rng(5);
  const std::vector<uint16_t> source = randomPixels(rng, 256 * 256);
  for (int scale = 2; scale <= kMaxRemasterScale; ++scale) {
    SCOPED_TRACE(scale);
    setRemasterScale(scale);
    const std::vector<uint16_t> frame = randomPixels(rng, kW * kH);
    const std::vector<Step> steps = randomSteps(rng, 10);
    std::copy(frame.begin(), frame.end(), backBuffer);
    apply(steps, source);  // nothing bound: the 320x240 routines
    std::vector<uint16_t> expected(static_cast<size_t>(kW * kH) * scale * scale);
    enlargeLayer(expected.data(), backBuffer, kW, kH, scale);

    std::copy(frame.begin(), frame.end(), backBuffer);
    {
      const RemasterFrame bound;
      ASSERT_EQ(screenWidth, kW * scale);
      enlargeLayer(backBuffer, frame.data(), kW, kH, scale);
      apply(steps, source);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), backBuffer));
    }
  }
}

TEST_F(Remaster, BindingScalesTheScreenValuesAndGivesThemBack) {
  uint16_t* const layer = backBuffer;
  viewXMin = 10.0f;
  viewYMax = 200.0f;
  centerX = 150.5f;
  bindRemasterTarget();  // scale 1: nothing happens
  EXPECT_FALSE(remasterTargetBound());
  EXPECT_EQ(boundScale(), 1);
  setRemasterScale(3);
  bindRemasterTarget();
  EXPECT_TRUE(remasterTargetBound());
  EXPECT_EQ(boundScale(), 3);
  EXPECT_NE(backBuffer, layer);
  EXPECT_EQ(screenWidth, 960);
  EXPECT_EQ(screenHeight, 720);
  EXPECT_EQ(layerWidth(), kW);
  EXPECT_EQ(layerHeight(), kH);
  EXPECT_EQ(viewXMin, 30.0f);
  EXPECT_EQ(viewYMax, 600.0f);
  EXPECT_EQ(centerX, 451.5f);
  viewXMax = 960.0f;  // changed in the frame: carried back divided by the scale
  unbindRemasterTarget();
  EXPECT_EQ(backBuffer, layer);
  EXPECT_EQ(screenWidth, kW);
  EXPECT_EQ(viewXMin, 10.0f);
  EXPECT_EQ(viewXMax, 320.0f);
  EXPECT_EQ(viewYMax, 200.0f);
  EXPECT_EQ(centerX, 150.5f);
  EXPECT_EQ(boundScale(), 1);
}

}  // namespace
}  // namespace vrk
