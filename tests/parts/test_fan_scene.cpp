// The fan scene: the tick counter timed from position 7 row 0, the flash rows, and
// headless runs of the scene phases and of the picture tail on the generated data.
#include <gtest/gtest.h>

#include <algorithm>

#include "parts/fan_scene.h"
#include "parts/part_framework.h"
#include "parts/show_parts.h"
#include "part_fixture.h"

namespace vrk {
namespace {

TEST(FanTick, CountsTicksFromTheEndOfRowZeroOfPositionSeven) {
  resetFanScene();
  struct Step {
    uint32_t position, row;
    int32_t counter;
  } steps[] = {{6, 63, 1}, {6, 63, 2}, {7, 0, 1}, {7, 0, 1}, {7, 1, 2}, {7, 2, 3}, {8, 0, 4}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.position << ":" << step.row);
    musicPosition = step.position;
    musicRow = step.row;
    fanTick();
    EXPECT_EQ(fanPart.fanCounter, step.counter);
  }
  resetFanScene();
}

TEST(FanScene, FlashRows) {
  const uint32_t flashes[] = {3, 4, 11, 12, 19, 20, 24, 25, 27, 28, 35, 36, 43, 44, 51, 52, 57, 58, 59, 60};
  for (uint32_t row = 0; row < 64; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(fanFlashRow(row), std::find(std::begin(flashes), std::end(flashes), row) != std::end(flashes));
  }
}

class FanRun : public test::PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    resetFanScene();
  }
  void TearDown() override {
    resetFanScene();
    PartTest::TearDown();
  }
};

TEST_F(FanRun, SceneRunsToPositionNineThenShowsThePicture) {
  // Positions 0 to 4 short; 5 to 8 full; Escape a little after position 9 begins.
  startEngine({2, 2, 2, 2, 2, 64, 64, 64, 64, 64, 64, 64}, test::kQuickTicksPerRow);
  const int position9 = (5 * 2 + 4 * 64) * test::kQuickTicksPerRow;
  holdEscapeFrom(position9 + 20);
  initVentilo();
  centerX = 160.0f;
  centerY = 120.0f;
  runFanScene();
  EXPECT_EQ(musicPosition, 9u);
  // Counted from the end of row 0 of position 7.
  EXPECT_NEAR(fanPart.fanCounter, position9 + 20 - (5 * 2 + 2 * 64 + 1) * test::kQuickTicksPerRow, 3);
  EXPECT_EQ(forceRenderType, 0);
  EXPECT_EQ(centerX, 160.0f);
  EXPECT_EQ(centerY, 120.0f);
  freeFanScene();
  EXPECT_EQ(tickHook, emptyTickHook);
  EXPECT_EQ(fanPart.secondBuffer, nullptr);
}

TEST_F(FanRun, EscapeEndsEveryPhaseAtOnceAndTheTailWaitsForTheCounterAlone) {
  startEngine({64, 64}, test::kQuickTicksPerRow);
  initVentilo();
  keyState[kKeyEscape] = 1;
  centerX = 150.0f;
  runFanScene();
  EXPECT_EQ(presentedFrames(), 0);
  EXPECT_EQ(centerX, 150.0f);

  keyState[kKeyEscape] = 0;
  musicPosition = 9;  // the scene phases are over
  fanPart.fanCounter = kFanStillTicks - 40;
  runFanScene();
  // 40 ticks of picture, the fade to black (32 steps of 4 ticks), black until 2100.
  EXPECT_EQ(fanPart.fanCounter, kFanEndTicks);
  EXPECT_EQ(presentedFrames(), kFanEndTicks - (kFanStillTicks - 40));
  EXPECT_FALSE(fadeRunning(Fade::OutToBlack));
  const std::vector<uint8_t>& frame = static_cast<HeadlessDisplay&>(platformDisplay()).lastFrame();
  EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint8_t b) { return b == 0; }));
  freeFanScene();
}

}  // namespace
}  // namespace vrk
