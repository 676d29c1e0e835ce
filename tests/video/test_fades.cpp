// Fade tables, the fade operations and their stepping by the tick.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/retrace.h"
#include "runtime/engine_fixture.h"

namespace vrk {
namespace {

class Fades : public test::EngineFixture {};

// The entry for channel c at level l is c*l/31 when darkening and c+(31-c)*l/31 when whitening,
// shifted into red (<<10), green (<<5) or blue. Each table has one entry that differs from integer
// division: c=31, l=29 darkens to 28, and c=0, l=29 whitens to 28, where integer division gives
// 29.
TEST_F(Fades, TablesFollowSinglePrecisionDivisions) {
  for (int c = 0; c < 32; ++c) {
    for (int l = 0; l < 32; ++l) {
      SCOPED_TRACE(testing::Message() << "c " << c << " l " << l);
      const int d = (c == 31 && l == 29) ? 28 : c * l / 31;
      const int w = (c == 0 && l == 29) ? 28 : c + (31 - c) * l / 31;
      EXPECT_EQ(darkenTable[0][c * 32 + l], d << 10);
      EXPECT_EQ(darkenTable[1][c * 32 + l], d << 5);
      EXPECT_EQ(darkenTable[2][c * 32 + l], d);
      EXPECT_EQ(whitenTable[0][c * 32 + l], w << 10);
      EXPECT_EQ(whitenTable[2][c * 32 + l], w);
    }
  }
}

// Level 31 leaves a darkened colour as it was and level 0 leaves a whitened one as it was, but
// both clear bit 15. 0x7FFF is white in 5-5-5 and 0x0421 is 1 in every channel.
TEST_F(Fades, PixelOperationsWorkedExamples) {
  struct Case {
    const char* name;
    void (*operation)(uint16_t*, int, int);
    int level;
    uint16_t in, out;
  } cases[] = {
      {"darken 31 keeps the colour, drops bit 15", darkenPixels, 31, 0xFC21, 0x7C21},
      {"darken 29: 31 becomes 28", darkenPixels, 29, 0x7FFF, (28 << 10) | (28 << 5) | 28},
      {"darken 0 is black", darkenPixels, 0, 0x7FFF, 0x0000},
      {"whiten 0 keeps the colour, drops bit 15", whitenPixels, 0, 0x8421, 0x0421},
      {"whiten 31 is white", whitenPixels, 31, 0x0000, 0x7FFF},
      {"whiten 29: 0 becomes 28", whitenPixels, 29, 0x0000, (28 << 10) | (28 << 5) | 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t pixel = c.in;
    c.operation(&pixel, 1, c.level);
    EXPECT_EQ(pixel, c.out);
  }
}

TEST_F(Fades, NoiseBuffersAndTarget) {
  ASSERT_NE(noiseBytes, nullptr);
  ASSERT_NE(noisePixels, nullptr);
  EXPECT_EQ(noiseTarget, backBuffer);
  EXPECT_EQ(fadesEnabled, 1);
  EXPECT_TRUE(std::isinf(fogScale) && fogScale > 0);
}

// Fades stepped tick by tick through the virtual clock: every waitRetrace delivers one
// tick (onTick through the sound kit's timer).
TEST_F(Fades, LevelsPerTickAndWhatTheScreenShows) {
  // Channel 4 drops one level per tick from 31. Channel 2, started with 3, steps only when
  // tickCount is a multiple of 3, so after 30 ticks it is 31-10 = 21 and tick 33 brings it to 20.
  tickCount = 0;
  fadeOutToBlack(1);   // channel 4
  fadeInFromWhite(3);  // channel 2
  struct Step {
    int tick;          // tickCount after the tick
    int blackLevel;    // channel 4 level
    int blackRunning;  // channel 4 running
    int whiteLevel;    // channel 2 level
  } steps[] = {
      {1, 30, 1, 31},  // 1 is not a multiple of 3
      {2, 29, 1, 31},
      {3, 28, 1, 30},
      {30, 1, 1, 21},
      {31, 0, 1, 21},   // black shown on the 31st tick
      {32, -1, 0, 21},  // stopped: the picture again
      {33, -1, 0, 20},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tick);
    while (tickCount < step.tick) waitRetrace();
    EXPECT_EQ(tickCount, step.tick);
    // fadeChannels is indexed from 0, so [3] is channel 4 and [1] is channel 2.
    EXPECT_EQ(fadeChannels[3].level, step.blackLevel);
    EXPECT_EQ(fadeChannels[3].running, step.blackRunning);
    EXPECT_EQ(fadeChannels[1].level, step.whiteLevel);
  }
}

TEST_F(Fades, ApplyFadesCombinesRunningChannels) {
  const int count = screenWidth * screenHeight;
  struct Case {
    const char* name;
    void (*start)(int);
    void (*second)(int);
    int ticks;
    uint16_t in, out;
  } cases[] = {
      {"out to black at level 0", fadeOutToBlack, nullptr, 31, 0x7FFF, 0x0000},
      {"out to black finished", fadeOutToBlack, nullptr, 32, 0x7FFF, 0x7FFF},
      {"in from black first tick (level 30 shown as 1)", fadeInFromBlack, nullptr, 1, 0x7FFF, 0x0421},
      {"out to white, level 0 shows white", fadeOutToWhite, nullptr, 31, 0x0000, 0x7FFF},
      {"in from white, level 1", fadeInFromWhite, nullptr, 30, 0x0000, 0x0421},
      {"channels 3 and 4 multiply", fadeInFromBlack, fadeOutToBlack, 15, 0x7FFF,
       static_cast<uint16_t>(7 * 0x0421)},  // 31 -> 15 (level 15) -> 7 (level 16)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case stops every channel and restarts the clock, so no fade from an earlier case is
    // still running.
    for (FadeChannel& fade : fadeChannels) fade.running = 0;
    tickCount = 0;
    c.start(1);
    if (c.second) c.second(1);
    for (int i = 0; i < c.ticks; ++i) waitRetrace();
    for (int i = 0; i < count; ++i) backBuffer[i] = c.in;
    applyFades();
    EXPECT_EQ(backBuffer[0], c.out);
    // Checking both the first and the last pixel shows the whole screen was processed, not just
    // its start.
    EXPECT_EQ(backBuffer[count - 1], c.out);
  }
}

}  // namespace
}  // namespace vrk
