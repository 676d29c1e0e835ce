// The credits scene: its tick hook's sequence counters, the credit windows, and headless
// runs on the generated data that end on the music, on Escape, or at once.
#include <gtest/gtest.h>

#include "parts/credits_scene.h"
#include "parts/show_parts.h"
#include "platform/retrace.h"
#include "raster/raster_state.h"
#include "part_fixture.h"

namespace vrk {
namespace {

struct CreditsHookStep {
  int32_t tick;
  uint32_t position, row;
  int32_t seqA, seqB;  // counters after the hook
};

TEST(CreditsTick, SequencesStartOnTheirRowsAndStepEveryTwelveTicks) {
  resetCreditsScene();
  const CreditsHookStep steps[] = {
      {12, 1, 31, 0, 0},   // idle counters do not grow
      {13, 1, 32, 1, 0},   // A starts
      {24, 1, 32, 1, 0},   // held at 1 while the row lasts, even on a step tick
      {25, 1, 33, 1, 0},
      {36, 1, 34, 2, 0},   // one step per 12 ticks
      {48, 1, 40, 3, 0},
      {49, 2, 0, 3, 1},    // B starts
      {60, 2, 1, 4, 2},
      {61, 2, 32, 1, 1},   // both restart, A jumps back to frame 1
      {72, 2, 33, 2, 2},
  };
  for (const CreditsHookStep& step : steps) {
    SCOPED_TRACE(step.tick);
    tickCount = step.tick;
    musicPosition = step.position;
    musicRow = step.row;
    creditsTick();
    EXPECT_EQ(creditsPart.creditsSeqA, step.seqA);
    EXPECT_EQ(creditsPart.creditsSeqB, step.seqB);
  }
  // Past frame 17 the counter keeps growing: the sequence stays hidden.
  creditsPart.creditsSeqA = kSequenceLength;
  tickCount = 120;
  musicRow = 50;
  creditsTick();
  EXPECT_EQ(creditsPart.creditsSeqA, kSequenceLength + 1);
  resetTimer();
  resetCreditsScene();
}

TEST(CreditsScene, CreditWindows) {
  struct Case {
    uint32_t position, row;
    int picture;
  } cases[] = {{3, 0, 0},  {3, 15, 0}, {3, 16, -1}, {3, 31, -1}, {3, 32, 1},  {3, 48, 1}, {3, 49, -1},
               {4, 0, 2},  {4, 15, 2}, {4, 32, 3},  {4, 48, 3},  {4, 63, -1}, {2, 0, -1}, {5, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << ":" << c.row);
    EXPECT_EQ(creditWindow(c.position, c.row), c.picture);
  }
}

class CreditsRun : public test::PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    resetCreditsScene();
  }
  void TearDown() override {
    resetCreditsScene();
    PartTest::TearDown();
  }
};

TEST_F(CreditsRun, EscapeEndsTheRunThenTheSceneWithBothSequencesAndEveryFlashPlaysToPositionFive) {
  startEngine({4, 64, 64, 64, 64, 4, 4}, test::kQuickTicksPerRow);
  loadCreditsScene();
  holdEscapeFrom(30);
  runCreditsScene();
  EXPECT_EQ(presentedFrames(), 30);  // Escape is seen after the frame of tick 30
  EXPECT_EQ(musicPosition, 1u);
  EXPECT_EQ(creditsPart.creditsSeqA, 0);  // row 32 not reached yet

  configurePlatform(PlatformOptions{}, nullptr);  // Escape released
  keyboardInstall();
  runCreditsScene();
  EXPECT_EQ(musicPosition, 5u);
  EXPECT_EQ(tickHook, creditsTick);
  for (int i = 0; i < kCreditPictures; ++i) EXPECT_EQ(creditsPart.creditFlashLatch[i], 1) << i;
  // Both sequences ran to their end; the last frames shown were im16_05 and im17_05.
  EXPECT_GT(creditsPart.creditsSeqA, kSequenceLength);
  EXPECT_GT(creditsPart.creditsSeqB, kSequenceLength);
  EXPECT_EQ(creditsPart.creditsSeqAPicture, creditsPart.sequenceAPictures[4]);
  EXPECT_EQ(creditsPart.creditsSeqBPicture, creditsPart.sequenceBPictures[4]);
  // The last frame (position 5) is outside the windows: the scene with its own materials.
  EXPECT_EQ(forceRenderType, 0);
  const int ticks = (4 + 4 * 64) * test::kQuickTicksPerRow;
  EXPECT_NEAR(presentedFrames(), ticks - 30, 4);

  // The end already holds: no frame at all.
  const int frames = presentedFrames();
  runCreditsScene();
  EXPECT_EQ(presentedFrames(), frames);

  freeCreditsScene();
  EXPECT_EQ(tickHook, emptyTickHook);
  EXPECT_EQ(creditsPart.creditPictures[0], nullptr);
}

}  // namespace
}  // namespace vrk
