// The tunnel: the tick hook's counter, light-scene start and fades from black, each
// firing once and in order; the load step's noise frames and paths on the generated
// data; runs ending on the music and on Escape.
#include <gtest/gtest.h>

#include <cstring>

#include "core/engine_state.h"
#include "part_fixture.h"
#include "parts/show_parts.h"
#include "parts/tunnel.h"
#include "raster/raster_state.h"
#include "runtime/music.h"
#include "runtime/tick.h"
#include "video/fades.h"

namespace vrk {
namespace {

class TunnelTest : public test::PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    resetTunnel();
  }
  void TearDown() override {
    resetTunnel();
    PartTest::TearDown();
  }
};

TEST_F(TunnelTest, TickEventsFireOnceInOrder) {
  fadesEnabled = 1;
  tickHook = tunnelTick;
  struct Step {
    uint32_t position;
    int counter, sceneOn, latch;
    bool fadeStarted;  // the tick started the fade in from black
  };
  const Step steps[] = {
      {18, 1, 0, 0, false},
      {21, 2, 0, 0, false},  // position 21 before 20 starts nothing
      {20, 3, 0, 1, true},
      {20, 4, 0, 1, false},  // once only
      {21, 5, 0, 2, true},
      {21, 6, 0, 2, false},
      {22, 0, 1, 2, false},  // the light scene starts from frame 0 with the tunnel
      {22, 1, 1, 2, false},
      {23, 2, 1, 2, false},
  };
  int index = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(index++);
    musicPosition = s.position;
    fadeChannels[2].running = 0;
    onTick();
    EXPECT_EQ(tunnelPart.tunnelCounter, s.counter);
    EXPECT_EQ(tunnelPart.tunnelSceneOn, s.sceneOn);
    EXPECT_EQ(tunnelPart.tunnelFadeLatch, s.latch);
    EXPECT_EQ(fadeChannels[2].running != 0, s.fadeStarted);
  }
}

TEST_F(TunnelTest, LoadMakesGreyNoiseFramesAndReadsBothPaths) {
  prepareEngine({4});
  loadTunnel();
  ASSERT_NE(tunnelPart.noiseBuffer, nullptr);
  ASSERT_NE(tunnelTextures, nullptr);
  ASSERT_NE(tunnelColorTable, nullptr);
  ASSERT_NE(tunnelPart.tunnelPoupee, nullptr);
  EXPECT_EQ(currentScene, &tunnelPart.lightScene);
  // The record index is half the scene frame and is not checked against the paths.
  EXPECT_GE(2 * tunnelCameraCount, tunnelPart.lightScene.nbrframe);
  EXPECT_GE(2 * tunnelLightCount, tunnelPart.lightScene.nbrframe);
  for (int frame = 0; frame < kTunnelNoiseFrames; ++frame) {
    SCOPED_TRACE(frame);
    const uint16_t* pixels = tunnelPart.noiseBuffer + frame * kTunnelNoisePixels;
    int lit = 0;
    for (int i = 0; i < kTunnelNoisePixels; ++i) {
      const int g = pixels[i] & 31;
      ASSERT_EQ(pixels[i], g | g << 5 | g << 10) << i;  // grey
      lit += g != 0;
    }
    EXPECT_GT(lit, 0);
  }
  EXPECT_NE(0,
            std::memcmp(tunnelPart.noiseBuffer, tunnelPart.noiseBuffer + kTunnelNoisePixels, kTunnelNoisePixels * 2));
}

// Positions 0-19 of one row each, then 20, 21 and 22 long enough for their events, and
// the end at position 26.
TEST_F(TunnelTest, RunsUntilPosition26WithTheLightSceneFrom22) {
  std::vector<int> rows = test::evenRows(27, 1);
  rows[20] = rows[21] = rows[22] = 8;
  prepareEngine(rows);
  loadTunnel();
  playModule();
  const int before = display().presentedFrames();
  runTunnel();
  EXPECT_EQ(musicPosition, 26u);
  EXPECT_EQ(tunnelPart.tunnelSceneOn, 1);
  EXPECT_EQ(tunnelPart.tunnelFadeLatch, 2);
  // Counted again from position 22: 8 rows of 22 and one row each of 23 to 25.
  EXPECT_GE(tunnelPart.tunnelCounter, 9);
  EXPECT_LE(tunnelPart.tunnelCounter, 13);
  const int frames = display().presentedFrames() - before;
  EXPECT_GE(frames, 40);
  EXPECT_LE(frames, 50);
  EXPECT_EQ(fogDistance, 512000.0f);
  EXPECT_EQ(lineIntensity, 0);
  EXPECT_EQ(centerX, 160.0f);
  EXPECT_EQ(centerY, 120.0f);
}

TEST_F(TunnelTest, EscapeHeldShowsNoFrameAndRecentresTheProjection) {
  prepareEngine({4});
  loadTunnel();
  playModule();
  centerX = 3.0f;
  centerY = 4.0f;
  keyState[kKeyEscape] = 1;
  const int before = display().presentedFrames();
  runTunnel();
  EXPECT_EQ(display().presentedFrames(), before);
  EXPECT_EQ(centerX, 160.0f);
  EXPECT_EQ(centerY, 120.0f);
}

}  // namespace
}  // namespace vrk
