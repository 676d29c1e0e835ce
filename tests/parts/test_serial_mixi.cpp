// The serial and mixi still pictures: how long each run lasts and what it leaves.
#include <gtest/gtest.h>

#include "parts/part_fixture.h"
#include "parts/serial_mixi.h"
#include "parts/show_parts.h"
#include "runtime/music.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

class SerialMixi : public test::PartTest {};

TEST_F(SerialMixi, FirstSerialRunLastsItsFadeIn) {
  std::vector<int> rows = {64, 64};  // the first run ends at position 2
  rows.resize(20, 1);
  startEngine(rows);
  loadSerialPicture();
  tickCount = 0;
  const int before = presentedFrames();
  runSerialPictureFirst();
  EXPECT_EQ(presentedFrames() - before, 32 * 4);  // one frame per tick, 32 steps of 4 ticks
  EXPECT_EQ(musicPosition, 1u);  // polled before the last tick
  ASSERT_NE(serialMixiPart.serialPicture, nullptr);  // kept for the second run
  runSerialPictureSecond();
  EXPECT_EQ(musicPosition, kSerialEndPosition);
  EXPECT_EQ(serialMixiPart.serialPicture, nullptr);
}

TEST_F(SerialMixi, SecondSerialRunAfterPosition14PresentsNothing) {
  startEngine(test::evenRows(24, 1));
  loadSerialPicture();
  passTicks(16);  // the loads between the runs took the music past position 14
  const int before = presentedFrames();
  runSerialPictureSecond();
  EXPECT_EQ(presentedFrames(), before);
  EXPECT_EQ(serialMixiPart.serialPicture, nullptr);
}

TEST_F(SerialMixi, MixiHoldsUntilPosition35BetweenBlackBands) {
  startEngine(test::evenRows(36, 1));
  loadMixiPicture();
  const int before = presentedFrames();
  runMixiPicture();
  EXPECT_GT(presentedFrames(), before);
  EXPECT_EQ(musicPosition, kMixiEndPosition);
  // Rows 0-9 and 210-239 are black under the same fade: one value everywhere.
  const uint16_t band = backBuffer[0];
  for (int y : {0, 9, 210, 239}) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(backBuffer[y * 320 + x], band) << "row " << y;
  }
  freeMixiPicture();
  EXPECT_EQ(serialMixiPart.mixiPicture, nullptr);
}

TEST_F(SerialMixi, EscapeHeldPresentsNoFrame) {
  startEngine(test::evenRows(36, 1));
  loadSerialPicture();
  loadMixiPicture();
  keyState[kKeyEscape] = 1;
  const int before = presentedFrames();
  runSerialPictureFirst();
  runSerialPictureSecond();
  runMixiPicture();
  EXPECT_EQ(presentedFrames(), before);
  freeMixiPicture();
}

}  // namespace
}  // namespace vrk
