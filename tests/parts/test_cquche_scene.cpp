// The cquche scene: the ghost and debug passes leave the frame state as they found it, and
// headless runs on the generated data switch the background maps at position 3 and end at 4.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "engine/pipeline.h"
#include "parts/cquche_scene.h"
#include "parts/show_parts.h"
#include "raster/raster_state.h"
#include "part_fixture.h"

namespace vrk {
namespace {

TEST(CqucheScene, GhostRows) {
  struct Case {
    uint32_t row;
    bool ghost;
  } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, false}, {5, true},
               {7, false}, {10, true}, {15, true}, {49, false}, {60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(cqucheGhostRow(c.row), c.ghost);
  }
}

TEST(CqucheTick, AdvancesTheSharedOscillatorsAndThisPartsPhase) {
  resetOscillators();
  resetCqucheScene();
  cqucheTick();
  cqucheTick();
  EXPECT_EQ(cquchePart.cqucheLayerPhase, 2);
  EXPECT_EQ(oscillatorCounters[0], 2);
  EXPECT_EQ(oscillatorCounters[1], 4);
  resetOscillators();
  resetCqucheScene();
}

class CqucheRun : public test::PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    resetCqucheScene();
  }
  void TearDown() override {
    resetCqucheScene();
    PartTest::TearDown();
  }
};

TEST_F(CqucheRun, PlaysUntilPositionFourSwitchingMapsAtThree) {
  startEngine({4, 4, 64, 64, 4, 4}, test::kQuickTicksPerRow);
  loadCqucheScene();
  runCqucheScene();
  EXPECT_EQ(musicPosition, 4u);
  EXPECT_EQ(cquchePart.cquchePhase2, 1);
  EXPECT_EQ(tickHook, cqucheTick);
  const int ticks = (4 + 4 + 64 + 64) * test::kQuickTicksPerRow;
  EXPECT_NEAR(presentedFrames(), ticks, 4);
  EXPECT_EQ(cquchePart.cqucheLayerPhase, presentedFrames());  // one oscillator step per tick
  EXPECT_EQ(forceRenderType, 0);
  freeCqucheScene();
  EXPECT_EQ(cquchePart.tete_table1, nullptr);
}

TEST_F(CqucheRun, MapsOneAndTwoBeforePositionThreeEscapeAndTheGhostAndDebugPasses) {
  startEngine({4, 4, 64, 64, 4, 4}, test::kQuickTicksPerRow);
  loadCqucheScene();
  holdEscapeFrom(60);
  runCqucheScene();
  EXPECT_LT(musicPosition, 3u);
  EXPECT_EQ(cquchePart.cquchePhase2, 0);
  EXPECT_NEAR(presentedFrames(), 60, 2);

  musicPosition = 4;  // the end already holds: no frame
  keyState[kKeyEscape] = 0;
  const int before = presentedFrames();
  runCqucheScene();
  EXPECT_EQ(presentedFrames(), before);

  // The ghost and debug passes on a frame of the scene.
  currentScene = &cquchePart.cqucheScene;
  currentFrame = cquchePart.cqucheScene.nbrframe / 2;
  centerX = 160.0f;
  centerY = 120.0f;
  std::memset(backBuffer, 0, static_cast<size_t>(screenWidth) * screenHeight * 2);
  renderSceneFrame();
  const std::vector<uint16_t> once(backBuffer, backBuffer + screenWidth * screenHeight);

  cqucheGhostPass();
  EXPECT_EQ(centerX, 160.0f);
  EXPECT_EQ(centerY, 120.0f);
  EXPECT_EQ(currentFrame, cquchePart.cqucheScene.nbrframe / 2);
  EXPECT_EQ(forceRenderType, 0);
  EXPECT_NE(std::vector<uint16_t>(backBuffer, backBuffer + screenWidth * screenHeight), once);

  cqucheDebugPass();
  EXPECT_EQ(centerX, 160.0f);
  EXPECT_EQ(forceRenderType, 0);
  EXPECT_EQ(fieldOfView, 1.7453293f);
  // The fixed projection: x * 500 / z from the centre.
  const Vertex& v = cquchePart.cqucheScene.mesh[0].vertex[0];
  const float z = v.view[2] == 0.0f ? 1.0f : v.view[2];
  EXPECT_EQ(v.sx, 160.0f + v.view[0] * 500.0f / z);
  EXPECT_EQ(v.sy, 120.0f + v.view[1] * 500.0f / z);
  freeCqucheScene();
}

}  // namespace
}  // namespace vrk
