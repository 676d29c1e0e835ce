// The lapin pictures: the tick hook's swing and music events, the warp's nodes (flat
// plane and rings against a plain double-precision reference), and runs on the generated
// data ending on the music and on Escape.
#include <gtest/gtest.h>

#include <cmath>

#include "part_fixture.h"
#include "parts/lapin_pictures.h"
#include "parts/show_parts.h"
#include "runtime/music.h"
#include "runtime/tick.h"
#include "video/fades.h"

namespace vrk {
namespace {

class LapinTest : public test::PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    resetLapinPictures();
  }
  void TearDown() override {
    resetLapinPictures();
    PartTest::TearDown();
  }
};

TEST_F(LapinTest, TickSwingsTheOffsetsOnTheEllipse) {
  struct Case {
    int angleBefore, swing;
    int offsetU, offsetV;
  };
  // 128 - trunc(32 cos a) x swing, 128 - trunc(48 sin a) x swing, a the angle after the tick.
  const Case cases[] = {
      {359, 2, 64, 128},   // wraps to 0
      {44, 1, 106, 95},    // 45 degrees: trunc(22.63) = 22, trunc(33.94) = 33
      {89, 2, 128, 32},
      {179, 2, 192, 128},
      {269, 2, 128, 224},
      {89, 0, 128, 128},   // no swing: the texture's middle stays put
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angleBefore);
    lapinPart.lapinAngle = c.angleBefore;
    lapinPart.lapinSwing = c.swing;
    lapinPart.lapinPhase = 10;
    lapinTick();
    EXPECT_EQ(lapinPart.lapinAngle, (c.angleBefore + 1) % 360);
    EXPECT_EQ(lapinPart.lapinOffsetU, c.offsetU);
    EXPECT_EQ(lapinPart.lapinOffsetV, c.offsetV);
    EXPECT_EQ(lapinPart.lapinPhase, 12);
  }
}

TEST_F(LapinTest, TickFiresTheRingsAndTheWhiteFlashOnTheirRows) {
  fadesEnabled = 1;
  tickHook = lapinTick;
  struct Step {
    uint32_t position, row;
    int swing, overlay, ripple;
    int whiteLevel;  // level of the fade in from white after the tick, -2 when not running
  };
  const Step steps[] = {
      {0, 41, 0, 0, 0, -2},
      {0, 42, 0, 1, 1, -2},   // the rings start, the option picture shows
      {0, 43, 0, 1, 1, -2},
      {1, 0, 2, 2, 1, 31},    // white: restarted on every tick of the row
      {1, 0, 2, 2, 1, 31},
      {1, 1, 2, 2, 1, 30},    // the row is over: the fade counts down
      {1, 2, 2, 2, 1, 29},
      {2, 0, 2, 2, 1, 28},
  };
  int index = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(index++);
    musicPosition = s.position;
    musicRow = s.row;
    onTick();
    EXPECT_EQ(lapinPart.lapinSwing, s.swing);
    EXPECT_EQ(lapinPart.lapinOverlay, s.overlay);
    EXPECT_EQ(lapinPart.lapinRipple, s.ripple);
    const FadeChannel& white = fadeChannels[1];
    EXPECT_EQ(white.running ? white.level : -2, s.whiteLevel);
  }
}

TEST_F(LapinTest, FlatPlaneHasOneDepthAndHalfBrightness) {
  lapinPart.lapinAngle = 123;
  lapinPart.lapinPhase = 456;
  lapinPart.lapinRipple = 0;
  lapinPart.lapinOffsetU = lapinPart.lapinOffsetV = 128;
  computeLapinGrid();
  // Node fields are read into locals: the doubles of the 36-byte node are not 8-aligned.
  for (int i = 0; i < kGridNodes; ++i) {
    const double depth = lapinPart.lapinGrid[i].depth;
    const int32_t l = lapinPart.lapinGrid[i].l;
    ASSERT_EQ(depth, 384.0) << i;
    ASSERT_EQ(l, 255 - 129 * 255) << i;
  }
  EXPECT_EQ((lapinPart.lapinGrid[0].l >> 8) & 255, 128);
  struct Corner {
    int x, y;
    int32_t u, v;
  };
  // trunc(65536 x dx / 384) + 256 - 256 x 128; 65536 x 120 / 384 = 20480 exactly.
  const Corner corners[] = {
      {0, 0, -27306 - 32512, -20480 - 32512},
      {40, 30, 27306 - 32512, 20480 - 32512},
      {20, 15, -32512, -32512},
  };
  for (const Corner& c : corners) {
    SCOPED_TRACE(c.x * 100 + c.y);
    const WarpNode node = lapinPart.lapinGrid[gridIndex(c.x, c.y)];
    const int32_t u = node.u, v = node.v;
    const double dx = node.dx, dy = node.dy;
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(dx, c.x * 8 - 160);
    EXPECT_EQ(dy, c.y * 8 - 120);
  }
}

TEST_F(LapinTest, RingsFollowThePlaneFormula) {
  struct Case {
    int angle, phase, offsetU, offsetV;
  };
  // The phase of 700 puts most radii plus phase above 720: the single wrap at 360 leaves
  // them large, and the rings are the same as without any wrap.
  const Case cases[] = {{90, 0, 128, 128}, {200, 700, 64, 224}, {359, 358, 100, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    lapinPart.lapinAngle = c.angle;
    lapinPart.lapinPhase = c.phase;
    lapinPart.lapinRipple = 1;
    lapinPart.lapinOffsetU = c.offsetU;
    lapinPart.lapinOffsetV = c.offsetV;
    computeLapinGrid();
    const double rad = 3.14159265358979323846 / 180.0;
    const int cx = 160 + static_cast<int>(80.0 * std::cos(c.angle * rad));
    const int cy = 120 + static_cast<int>(60.0 * std::sin(c.angle * rad));
    const double s = std::fabs(std::sin((360 - c.angle) * rad));
    for (int gx = 0; gx < kGridColumns; ++gx) {
      for (int gy = 0; gy < kGridRows; ++gy) {
        const int x = gx * 8, y = gy * 8;
        const double q = std::hypot(x - cx, y - cy) + c.phase;
        const double depth = (s * std::sin(4.0 * q * rad) + 1.0) * 128.0 + 256.0;
        const WarpNode& node = lapinPart.lapinGrid[gridIndex(gx, gy)];
        const double nodeDepth = node.depth;
        const double u = node.u, v = node.v, l = node.l;
        ASSERT_NEAR(nodeDepth, depth, 1e-3) << gx << "," << gy;
        ASSERT_GE(nodeDepth, 256.0);
        ASSERT_LE(nodeDepth, 512.0);
        ASSERT_NEAR(u, std::trunc(65536.0 * (x - 160) / depth) + 256 - 256 * c.offsetU, 1);
        ASSERT_NEAR(v, std::trunc(65536.0 * (y - 120) / depth) + 256 - 256 * c.offsetV, 1);
        ASSERT_NEAR(l, std::trunc(255.0 - (depth - 255.0) * 255.0), 1);
      }
    }
  }
}

TEST_F(LapinTest, RunsFromTheStillToTheEndOfTheSecondPattern) {
  prepareEngine({64, 64, 4});
  loadLapinPictures();
  ASSERT_NE(lapinPart.lapinTexture, nullptr);
  ASSERT_NE(lapinPart.lapinStill, nullptr);
  ASSERT_NE(lapinPart.lapinOption, nullptr);
  EXPECT_EQ(backgroundColor, 0);
  playModule();
  const int before = display().presentedFrames();
  runLapinPictures();
  EXPECT_EQ(musicPosition, 2u);
  // Every event of the hook fired on its row.
  EXPECT_EQ(lapinPart.lapinRipple, 1);
  EXPECT_EQ(lapinPart.lapinSwing, 2);
  EXPECT_EQ(lapinPart.lapinOverlay, 2);
  // One frame per tick, about one tick per row from row 0 to position 2.
  const int frames = display().presentedFrames() - before;
  EXPECT_GE(frames, 120);
  EXPECT_LE(frames, 136);

  freeLapinPictures();
  EXPECT_EQ(tickHook, emptyTickHook);
  EXPECT_EQ(lapinPart.lapinTexture, nullptr);
  EXPECT_EQ(lapinPart.lapinColorTable, nullptr);
}

TEST_F(LapinTest, EscapeSkipsTheStillAndShowsOneWarpFrame) {
  prepareEngine({64, 64});
  loadLapinPictures();
  playModule();
  keyState[kKeyEscape] = 1;
  const int before = display().presentedFrames();
  runLapinPictures();
  EXPECT_EQ(display().presentedFrames() - before, 1);
  EXPECT_EQ(musicPosition, 0u);
}

}  // namespace
}  // namespace vrk
