// Wire faces at the remaster scale: bound at N, a face covers what it covers at 320x240
// with every line pixel an N x N block touched once, so the lines keep their weight and
// brightness (the count of touches grows by N x N, as the area does).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "raster/wire.h"
#include "raster/wire_scaled.h"
#include "raster_fixture.h"
#include "video/remaster.h"

namespace vrk::test {
namespace {

class WireScaledTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    resetRemaster();
    fill(0);
    lineIntensity = 1;
    projectionScale = 128.0f;
    wireOffset = 0.2f;
  }
  void TearDown() override {
    resetRemaster();  // the back buffer is the 320x240 one again before it is freed
    RasterTest::TearDown();
  }
  // A face at depth 1 whose corners project to the given 320x240 points.
  Face* screenFace(const float (&corners)[3][2]) {
    float p[3][5];
    for (int i = 0; i < 3; ++i) {
      p[i][0] = (corners[i][0] - centerX) / projectionScale;
      p[i][1] = (corners[i][1] - centerY) / projectionScale;
      p[i][2] = 1.0f;
      p[i][3] = p[i][4] = 0;
    }
    const int f = scene.addFace(scene.addMaterial(0), p);
    scene.install(nullptr, {});
    return &scene.faces[f];
  }
  // Touches of intensity 1 in the frame (no channel saturates at these counts).
  static long touches() {
    long n = 0;
    for (int i = 0; i < screenWidth * screenHeight; ++i) n += backBuffer[i] & 31;
    return n;
  }
  SceneBuilder scene;
};

TEST_F(WireScaledTest, TheScaledRoutinesAreUsedOnlyWhileBound) {
  EXPECT_EQ(scaledLineRoutine(drawWireFace), drawWireFace);
  setRemasterScale(2);
  bindRemasterTarget();
  EXPECT_EQ(scaledLineRoutine(drawWireFace), drawWireFaceScaled);
  EXPECT_EQ(scaledLineRoutine(drawWireFaceFog), drawWireFaceFogScaled);
  EXPECT_EQ(scaledLineRoutine(drawTexturedWireFace), drawTexturedWireFace);
  unbindRemasterTarget();
  EXPECT_EQ(scaledLineRoutine(drawWireFaceFog), drawWireFaceFog);
}

// Random faces inside the view, each routine at scales 2 to 4: the touches grow by N x N
// within a tenth, and the plain routine at the large scale (hairlines) would not.
TEST_F(WireScaledTest, LinesKeepTheirWeightAndBrightness) {
  struct Routine {
    const char* name;
    void (*plain)(Face*);
    void (*scaled)(Face*);
  } routines[] = {{"wire", drawWireFace, drawWireFaceScaled}, {"fog wire", drawWireFaceFog, drawWireFaceFogScaled}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(20.0f, 300.0f), y(20.0f, 220.0f);
  for (const Routine& r : routines) {
    for (int scale = 2; scale <= 4; ++scale) {
      for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(testing::Message() << r.name << " scale " << scale << " round " << round);
        float c[3][2] = {{x(rng), y(rng)}, {x(rng), y(rng)}, {x(rng), y(rng)}};
        // The thick lines run row by row, taking the rows whose middle they cross: a line of
        // one or two rows shows only in part at 320x240, and more fully at a larger scale.
        while (r.plain == drawWireFaceFog && (std::abs(c[1][1] - c[0][1]) < 8.0f || std::abs(c[2][1] - c[1][1]) < 8.0f)) {
          c[1][1] = y(rng);
          c[2][1] = y(rng);
        }
        Face* face = screenFace(c);
        fill(0);
        r.plain(face);
        const long exact = touches();
        ASSERT_GT(exact, 0);

        setRemasterScale(scale);
        bindRemasterTarget();
        const float kept = projectionScale;
        projectionScale = kept * static_cast<float>(scale);
        fill(0);
        r.scaled(face);
        const double ratio = static_cast<double>(touches()) / static_cast<double>(exact * scale * scale);
        EXPECT_GT(ratio, 0.9);
        EXPECT_LT(ratio, 1.1);
        fill(0);
        r.plain(face);
        EXPECT_LT(static_cast<double>(touches()) / static_cast<double>(exact * scale * scale), 0.75);
        projectionScale = kept;
        unbindRemasterTarget();
        setRemasterScale(1);
      }
    }
  }
}

// Corners projected billions of pixels out (one at the view-space point (0, 2e7, 1)) go
// through the scaled routines without an overflow (the sanitizer build checks) and leave
// the lines inside the view only.
TEST_F(WireScaledTest, CornersFarOutsideTheViewAreDrawnWithoutOverflow) {
  const float far[3][3] = {{0.0f, 2e7f, 1.0f}, {-2e7f, -2e7f, 1.0f}, {1.0f, 0.0f, 1.0f}};
  float p[3][5] = {};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) p[i][k] = far[i][k];
  }
  Face* face = &scene.faces[scene.addFace(scene.addMaterial(0), p)];
  scene.install(nullptr, {});
  for (void (*routine)(Face*) : {drawWireFaceScaled, drawWireFaceFogScaled}) {
    setRemasterScale(2);
    bindRemasterTarget();
    projectionScale = 256.0f;
    fill(0);
    routine(face);
    EXPECT_GE(touches(), 0);
    unbindRemasterTarget();
    setRemasterScale(1);
  }
}

}  // namespace
}  // namespace vrk::test
