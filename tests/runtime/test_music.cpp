// Music glue: the play position of a real module advancing with the virtual clock,
// module changes and the glue's fatal messages.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "platform/retrace.h"
#include "runtime/engine_fixture.h"

namespace vrk {
namespace {

class Music : public test::EngineFixture {};

// njam_dali.xm: 11 positions of 64 rows at speed 6, BPM 125, so a row lasts 0.12 s =
// 8.4 ticks and a position 537.6 ticks; positions 0, 5 and 9 play patterns 1, 2 and 2,
// position 10 pattern 3, the others pattern 0. The song loops after 5913.6 ticks.
TEST_F(Music, PositionAdvancesWithTheVirtualClock) {
  EXPECT_EQ(musicPosition, 0u);
  EXPECT_EQ(musicPattern, 1u);  // set by playModule before any poll
  EXPECT_EQ(musicRow, 0u);
  struct Step {
    int tick;
    uint32_t position, pattern, row;
  } steps[] = {
      {1, 0, 1, 0},     {8, 0, 1, 0},      {9, 0, 1, 1},    {100, 0, 1, 11}, {538, 1, 0, 0},
      {2708, 5, 2, 2},  {5913, 10, 3, 63}, {5914, 0, 1, 0},  // looped
      {5930, 0, 1, 1},
  };
  int ticks = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tick);
    while (ticks < step.tick) {
      waitRetrace();
      ++ticks;
    }
    EXPECT_EQ(pollMusicStatus(), 0u);
    EXPECT_EQ(musicPosition, step.position);
    EXPECT_EQ(musicPattern, step.pattern);
    EXPECT_EQ(musicRow, step.row);
  }
  EXPECT_EQ(musicStatusRead, 1);
}

TEST_F(Music, EachTickRendersItsShareOf48000FramesPerSecond) {
  for (int i = 0; i < 69; ++i) waitRetrace();
  EXPECT_EQ(kitRenderedFrames(), 48000u * 69 / 70);
  waitRetrace();
  EXPECT_EQ(kitRenderedFrames(), 48000u);
}

TEST_F(Music, NewBlockStartsAtTheNewModulesFirstPosition) {
  for (int i = 0; i < 600; ++i) waitRetrace();
  pollMusicStatus();
  EXPECT_EQ(musicPosition, 1u);
  stopModule();
  pollMusicStatus();  // a poll after the stop keeps the last position
  EXPECT_EQ(musicPosition, 1u);
  std::filesystem::copy_file(test::fixturePath("xm/rafkill_song1_civilian.xm"), dir_ / "vemo-2.xm");
  prepareModule("vemo-2.xm");
  EXPECT_EQ(musicPosition, 1u);  // not playing yet
  playModule();
  EXPECT_EQ(musicPosition, 0u);
  EXPECT_EQ(musicRow, 0u);
  EXPECT_EQ(musicPattern, static_cast<uint32_t>(0));  // rafkill: position 0 plays pattern 0
  waitRetrace();
  pollMusicStatus();
  EXPECT_EQ(musicPosition, 0u);
}

TEST_F(Music, FatalMessages) {
  struct Case {
    const char* name;
    const char* contents;  // nullptr: no file
    std::string report;
  } cases[] = {
      {"missing", nullptr, ".VRK. - Error Handler -\nFile vemo-2.xm does not exist\nEngine stopped...\n"},
      {"not a module", "plain text, not music",
       ".VRK. - Error Handler -\nMIDAS error: Invalid module file\nEngine stopped...\n"},
  };
  stopModule();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ / "vemo-2.xm");
    if (c.contents) test::writeFile(dir_ / "vemo-2.xm", c.contents);
    try {
      prepareModule("vemo-2.xm");
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& error) {
      EXPECT_EQ(formatFatalReport(error), c.report);
    }
  }
}

}  // namespace
}  // namespace vrk
