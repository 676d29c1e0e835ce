// The end scroller: its tick, its run until Escape and the line it prints.
#include <gtest/gtest.h>

#include <string>

#include "parts/end_scroller.h"
#include "parts/part_fixture.h"
#include "parts/show_parts.h"

namespace vrk {
namespace {

class EndScroller : public test::PartTest {};

TEST(EndScrollerTick, AdvancesAndWrapsAtTheCycle) {
  const struct {
    int32_t from, to;
  } cases[] = {{0, 1}, {1724, 1725}, {3450, 3451}, {3451, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    endScrollerPart.scrollPosition = c.from;
    scrollTick();
    EXPECT_EQ(endScrollerPart.scrollPosition, c.to);
  }
}

TEST_F(EndScroller, RunsUntilEscapeAndPrintsTheScrollLength) {
  constexpr int64_t kEscapeTick = 40;
  startEngine(test::evenRows(14, 4), 1, {{kKeyEscape, kEscapeTick, -1}});
  loadEndScroller();
  endScrollerPart.scrollPosition = kScrollCycle - 10;  // through the end of the picture and the wrap
  testing::internal::CaptureStdout();
  runEndScroller();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "scroll length : " + std::to_string(endScrollerPart.scrollPosition) + "\n");
  EXPECT_LT(endScrollerPart.scrollPosition, 40);  // wrapped, then one half row per tick until Escape
  EXPECT_GT(presentedFrames(), 20);
  EXPECT_EQ(tickHook, scrollTick);
  freeEndScroller();
  EXPECT_EQ(tickHook, emptyTickHook);
  EXPECT_EQ(endScrollerPart.endScrollPicture, nullptr);
}

}  // namespace
}  // namespace vrk
