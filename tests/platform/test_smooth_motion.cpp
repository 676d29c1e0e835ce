// The presentation times of smooth motion: how many frames each tick shows, at which
// fractions, and which pixels.
#include <gtest/gtest.h>

#include <vector>

#include "platform/smooth_motion.h"

namespace vrk {
namespace {

class SmoothMotion : public testing::Test {
 protected:
  void TearDown() override { resetSmoothMotion(); }
};

// A second of show (70 ticks, one frame presented at each) shows `rate` frames, numbered
// one after the other, at the fractions the tick before announced.
TEST_F(SmoothMotion, ASecondOfTicksShowsTheRatesFrames) {
  for (int rate : {24, 60, 70, 120, 144, 240}) {
    SCOPED_TRACE(rate);
    resetSmoothMotion();
    setSmoothRate(rate * 1000);
    std::vector<Presentation> shown;
    for (int64_t tick = 10; tick < 80; ++tick) {
      float announced[kMostPresentationsPerTick];
      const int count = presentationFractions(tick, announced, kMostPresentationsPerTick);
      const uint8_t frame = 0;
      const int presented = presentAtPresentationTimes(tick, &frame, [&](const Presentation& at) {
        shown.push_back(at);
        EXPECT_GE(at.fraction, 0.0f);
        EXPECT_LT(at.fraction, 1.0f);
      });
      ASSERT_EQ(presented, count) << tick;
      for (int i = 0; i < count; ++i) EXPECT_EQ(shown[shown.size() - count + i].fraction, announced[i]);
      if (rate == 70) {
        EXPECT_EQ(shown.back().fraction, 0.0f);
      }
    }
    ASSERT_EQ(static_cast<int>(shown.size()), rate);
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].index, static_cast<int64_t>(i));
  }
}

// The held in-between frames are shown after the frame itself, once; the times of ticks
// without a frame are not shown later.
TEST_F(SmoothMotion, InBetweenFramesFollowTheFrameAndSkippedTimesStaySkipped) {
  setSmoothRate(210000);  // three a tick
  const uint8_t frame[2] = {1, 0}, second[2] = {2, 0}, third[2] = {3, 0};
  std::vector<int> pixels;
  std::vector<int64_t> indices;
  auto show = [&](const Presentation& at) {
    pixels.push_back(at.pixels[0]);
    indices.push_back(at.index);
  };
  holdInBetweenFrame(second, 1, 1);
  holdInBetweenFrame(third, 1, 1);
  EXPECT_EQ(presentAtPresentationTimes(5, frame, show), 3);
  EXPECT_EQ(presentAtPresentationTimes(6, frame, show), 3);  // nothing held: the frame three times
  EXPECT_EQ(presentAtPresentationTimes(9, frame, show), 3);  // ticks 7 and 8 had no frame
  EXPECT_EQ(pixels, (std::vector<int>{1, 2, 3, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(indices, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 12, 13, 14}));
  // On a screen the last time missed shows the late frame.
  indices.clear();
  EXPECT_EQ(presentAtPresentationTimes(12, frame, show, true), 4);
  EXPECT_EQ(indices, (std::vector<int64_t>{20, 21, 22, 23}));
}

}  // namespace
}  // namespace vrk
