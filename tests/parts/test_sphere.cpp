// The sphere: the camera record stepped on even ticks and wrapped at the path's end, the
// picture windows of the records, and runs on the generated data ending on the music and
// on Escape.
#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "part_fixture.h"
#include "parts/show_parts.h"
#include "parts/sphere.h"
#include "runtime/music.h"
#include "runtime/tick.h"

namespace vrk {
namespace {

class SphereTest : public test::PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    resetSphere();
  }
  void TearDown() override {
    resetSphere();
    PartTest::TearDown();
  }
};

TEST_F(SphereTest, RecordAdvancesEveryOtherTickAndWraps) {
  sphereRecordCount = 3;
  tickHook = sphereTick;
  // tickCount after each tick: 1 2 3 4 5 6 7 8; the record moves on the even ones.
  const int records[] = {0, 1, 1, 2, 2, 0, 0, 1};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    onTick();
    EXPECT_EQ(spherePart.sphereRecord, records[i]);
    EXPECT_EQ(currentFrame, records[i]);
    EXPECT_EQ(spherePart.spherePhase, i + 1);  // the oscillators step on every tick
    EXPECT_EQ(oscillatorCounters[1], 2 * (i + 1));
  }
}

TEST_F(SphereTest, PictureWindowsOfTheCameraRecords) {
  uint16_t one = 0, two = 0, four = 0;
  spherePart.sphereBack1 = &one;
  spherePart.sphereBack2 = &two;
  spherePart.sphereBack4 = &four;
  struct Case {
    int record;
    const uint16_t* picture;
  };
  const Case cases[] = {{-1, nullptr}, {0, nullptr},   {1, &one},      {199, &one}, {200, nullptr}, {201, &four},
                        {399, &four}, {400, nullptr}, {401, &two},    {599, &two}, {600, nullptr}, {799, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    EXPECT_EQ(sphereJitterPicture(c.record), c.picture);
  }
  spherePart.sphereBack1 = spherePart.sphereBack2 = spherePart.sphereBack4 = nullptr;
}

// Position 0 long enough for the background rows (1-15) and the picture rows (32-46),
// then one row per position up to the end at position 18.
TEST_F(SphereTest, RunsUntilPosition18WithoutWaitingForTheRetrace) {
  std::vector<int> rows = test::evenRows(19, 1);
  rows[0] = 48;
  prepareEngine(rows);
  loadSphere();
  ASSERT_EQ(sphereRecordCount, 800);
  ASSERT_NE(sphereTexture, nullptr);
  ASSERT_NE(spherePart.sphere_table1, nullptr);
  ASSERT_NE(spherePart.sphereBouleMap, nullptr);
  playModule();
  const int before = display().presentedFrames();
  const int64_t ticksBefore = platformTicks();
  runSphere();
  EXPECT_EQ(musicPosition, 18u);
  const int frames = display().presentedFrames() - before;
  // Each frame is one tick (presentFrame delivers it), the record one per two ticks.
  EXPECT_EQ(platformTicks() - ticksBefore, frames);
  EXPECT_GE(frames, 60);
  EXPECT_LE(frames, 72);
  EXPECT_NEAR(spherePart.sphereRecord, frames / 2, 1);
  EXPECT_EQ(currentFrame, spherePart.sphereRecord);

  freeSphere();
  EXPECT_EQ(tickHook, emptyTickHook);
  EXPECT_EQ(sphereTexture, nullptr);
  EXPECT_EQ(sphereCamera, nullptr);
  EXPECT_EQ(spherePart.sphereWork, nullptr);
}

TEST_F(SphereTest, EscapeHeldShowsNoFrame) {
  prepareEngine({4});
  loadSphere();
  playModule();
  keyState[kKeyEscape] = 1;
  const int before = display().presentedFrames();
  runSphere();
  EXPECT_EQ(display().presentedFrames(), before);
}

}  // namespace
}  // namespace vrk
