// Intro part 4 pictures: the tick hook's counters and its one white fade, the cross-fade's
// ends, and short headless runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "parts/intro_part4_pictures.h"
#include "parts/part_framework.h"
#include "parts/part_fixture.h"
#include "parts/show_parts.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

using test::kScreenPixels;

class Part4Tick : public testing::Test {
 protected:
  void SetUp() override { resetShowState(); }
  void TearDown() override { resetShowState(); }
};

TEST_F(Part4Tick, FastEveryTickSlowEverySixth) {
  for (int tick = 1; tick <= 30; ++tick) {
    tickCount = tick;  // as the timer advances it before the hook
    part4Tick();
  }
  EXPECT_EQ(introPart4.part4Fast, 30);
  EXPECT_EQ(introPart4.part4Slow, 5);  // ticks 6, 12, 18, 24, 30
}

TEST_F(Part4Tick, WhiteFadeStartsOnceFromPosition1AfterRow26) {
  struct Step {
    uint32_t position, row;
    bool started;  // the fade was (re)started by this call
  } steps[] = {
      {0, 40, false}, {1, 0, false}, {1, 26, false}, {1, 27, true}, {1, 28, false}, {1, 40, false}, {2, 0, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.position << ":" << s.row);
    fadeChannels[0].level = 20;  // a restart would put the level back to 31
    musicPosition = s.position;
    musicRow = s.row;
    part4Tick();
    EXPECT_EQ(fadeChannels[0].level, s.started ? 31 : 20);
    if (s.started) {
      EXPECT_EQ(fadeChannels[0].speed, 10);
      EXPECT_TRUE(fadeRunning(Fade::OutToWhite));
    }
  }
}

class Part4Test : public test::PicturePartTest {};

// Each channel of a 32-bit cross-fade result is within one 15-bit step of the picture.
int channelDistance(const uint16_t* a, const uint16_t* b) {
  int worst = 0;
  for (int i = 0; i < kScreenPixels; ++i) {
    for (int shift = 0; shift <= 10; shift += 5) {
      const int d = std::abs(((a[i] >> shift) & 31) - ((b[i] >> shift) & 31));
      if (d > worst) worst = d;
    }
  }
  return worst;
}

TEST_F(Part4Test, CrossFadeRunsFromTheFirstPictureToTheSecond) {
  startEngine(4);
  loadIntroPart4Pictures();
  introPart4.part4Fast = 1;  // weight 255 for the first picture
  drawPart4CrossFade();
  EXPECT_LE(channelDistance(backBuffer, introPart4.part4Suicide), 1);
  EXPECT_GT(channelDistance(backBuffer, introPart4.part4Necro), 4);
  introPart4.part4Fast = 254;  // weight 2
  drawPart4CrossFade();
  EXPECT_LE(channelDistance(backBuffer, introPart4.part4Necro), 1);
  introPart4.part4Fast = 256;  // wraps to weight 256, held at 255
  drawPart4CrossFade();
  EXPECT_LE(channelDistance(backBuffer, introPart4.part4Suicide), 1);
  freeIntroPart4Pictures();
  EXPECT_EQ(tickHook, emptyTickHook);
  EXPECT_EQ(introPart4.introPart4ConvertBuffer, nullptr);
  EXPECT_NE(introPart4.introPart4Pic1_32, nullptr);  // the 32-bit pictures stay to the end
}

TEST_F(Part4Test, FadeInThenTheFirstPictureAsIs) {
  // The black fade (speed 8) runs out after at most 256 ticks; row 42 comes at tick 352.8.
  startEngine(4, 280);
  loadIntroPart4Pictures();
  runIntroPart4Pictures();
  EXPECT_EQ(std::memcmp(display_->lastFrame().data(), introPart4.part4Suicide, kScreenPixels * 2), 0);
  EXPECT_EQ(musicPosition, 0u);
  EXPECT_LT(musicRow, 42u);
  EXPECT_EQ(introPart4.part4Fast, 282);  // one tick per frame, plus the wait before the second phase
  EXPECT_EQ(tickHook, part4Tick);
}

TEST_F(Part4Test, EscapeEndsItAtOnce) {
  startEngine(4);
  loadIntroPart4Pictures();
  keyState[kKeyEscape] = 1;
  runIntroPart4Pictures();
  EXPECT_EQ(display_->presentedFrames(), 0);
  EXPECT_TRUE(fadeRunning(Fade::InFromBlack));
  EXPECT_EQ(tickHook, part4Tick);
}

}  // namespace
}  // namespace vrk
