// The intro pictures: the tick hook's clock and phases, what a frame draws at the music
// rows that matter, the text read held inside its picture, and short headless runs.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "parts/intro_pictures.h"
#include "parts/part_fixture.h"
#include "parts/show_parts.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

using test::kScreenPixels;

constexpr int32_t kTextLast = (kIntroTextRows - 240) * 320;
constexpr int kNever = -1000;

struct HookEvent {
  int tick;  // ticks since the run started (1 = first)
  const char* what;
};

// Runs the hook from the start values until the part is done, with the run loop's scroll
// start (row 13) coming at counter scrollStart; records each phase switch.
std::vector<HookEvent> driveIntroHook(int scrollStart) {
  std::vector<HookEvent> events;
  for (int tick = 1; tick <= 1800 && !introPart.introDone; ++tick) {
    const int32_t background = introPart.introBackground, textOff = introPart.introTextOff,
                  fragments = introPart.introFragmentsOn;
    if (introPart.introCounter == scrollStart) introPart.introScrollSpeed = 320;
    introTick();
    if (introPart.introBackground != background) {
      events.push_back({tick, introPart.introBackground == 2 ? "background 2" : "background 1"});
    }
    if (introPart.introTextOff != textOff) events.push_back({tick, "text off"});
    if (introPart.introFragmentsOn != fragments) events.push_back({tick, "fragments on"});
    if (introPart.introDone) events.push_back({tick, "done"});
  }
  return events;
}

// Runs the hook from the start values up to the given counter.
void driveIntroHookTo(int32_t counter, int scrollStart) {
  while (introPart.introCounter < counter) {
    if (introPart.introCounter == scrollStart) introPart.introScrollSpeed = 320;
    introTick();
  }
}

TEST(IntroTick, PhasesSwitchOnceAtTheirCounts) {
  resetIntroPictures();
  const std::vector<HookEvent> events = driveIntroHook(284);
  // The counter starts at -25: counts 980, 1330 and 1680 fall on ticks 1005, 1355, 1705.
  const HookEvent expected[] = {
      {1005, "background 2"}, {1355, "background 1"}, {1355, "text off"}, {1355, "fragments on"}, {1705, "done"}};
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].tick, expected[i].tick);
    EXPECT_STREQ(events[i].what, expected[i].what);
  }
  EXPECT_EQ(introPart.introCounter, kIntroDoneTick);
  EXPECT_EQ(introPart.introScrollSpeed, -320);
  resetIntroPictures();
}

TEST(IntroTick, ScrollMovesOneRowOnEveryEvenCount) {
  resetIntroPictures();
  introPart.introScrollSpeed = 320;
  const int32_t expected[] = {320, 320, 640, 640, 960};  // counts -24 (even), -23, -22, -21, -20
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    introTick();
    EXPECT_EQ(introPart.introScroll, expected[i]);
  }
  resetIntroPictures();
}

TEST(IntroTick, PulseLevelsStayBetween1And31) {
  EXPECT_EQ(introDarkenLevel(0), 16);
  EXPECT_EQ(introDarkenLevel(90), 31);
  EXPECT_EQ(introDarkenLevel(270), 1);
  EXPECT_EQ(introDarkenLevel(-25), 9);  // 15 sin(-25 degrees) + 16 = 9.66
  for (int32_t counter = -25; counter <= kIntroDoneTick; ++counter) {
    const int level = introDarkenLevel(counter);
    ASSERT_GE(level, 1) << counter;
    ASSERT_LE(level, 31) << counter;
  }
}

class IntroFrame : public test::PicturePartTest {
 protected:
  void SetUp() override {
    startEngine(1);
    loadIntroPictures();
  }

  // The frame drawIntroFrame should give: background, then the text from textOffset or
  // the flash from its row 2 (the first rand, 16838, mod 6), then the darkening when given.
  static std::vector<uint16_t> expectedFrame(int background, bool flash, int32_t textOffset, int darkenLevel) {
    std::vector<uint16_t> frame(introPart.introBackgrounds[background],
                                introPart.introBackgrounds[background] + kScreenPixels);
    if (flash) {
      additiveSpan(frame.data() + 20 * 320, introPart.introFlashPicture + 2 * 320, 200 * 320);
    } else if (textOffset >= 0) {
      additiveSpan(frame.data(), introPart.introTextPicture + textOffset, kScreenPixels);
    }
    if (darkenLevel >= 0) darkenPixels(frame.data(), kScreenPixels, darkenLevel);
    return frame;
  }
  static std::vector<uint16_t> backBufferPixels() { return {backBuffer, backBuffer + kScreenPixels}; }
};

TEST_F(IntroFrame, MusicRowsDecideFlashScrollStartAndFades) {
  struct Case {
    uint32_t position, row;
    bool flash;         // the phrase instead of the text
    int32_t speedAfter; // introScrollSpeed after the frame
    bool fade;          // a black fade in at its first level is running
    bool darkened;      // the pulse darkens the frame (the fades are not applied)
  } cases[] = {
      {0, 10, true, 0, false, false},
      {0, 12, false, 0, false, false},
      {0, 13, false, 320, false, false},
      {0, 21, false, 0, true, false},  // the fade applies: black
      {0, 22, false, 0, true, true},   // the fade is left alone from row 22 on
      {1, 10, false, 0, false, true},  // flash and scroll start belong to the first pattern
      {1, 13, false, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << ":" << c.row);
    resetRand();
    introPart.introScrollSpeed = 0;
    introPart.introScroll = 7 * 320;
    musicPosition = c.position;
    musicRow = c.row;
    if (c.fade) fadeInFromBlack(8);
    drawIntroFrame();
    for (FadeChannel& channel : fadeChannels) channel.running = 0;
    EXPECT_EQ(introPart.introScrollSpeed, c.speedAfter);
    std::vector<uint16_t> expected =
        expectedFrame(0, c.flash, 7 * 320, c.darkened ? introDarkenLevel(introPart.introCounter) : -1);
    if (c.fade && !c.darkened) expected.assign(kScreenPixels, 0);
    EXPECT_TRUE(backBufferPixels() == expected);
  }
}

// A late or missed row 13 leaves the scroll below the top of the text when it runs back;
// the text is then read from its top, never from before the picture. A scroll past the
// end reads the last screen of the text.
TEST_F(IntroFrame, TextReadStaysInsideThePicture) {
  struct Case {
    const char* name;
    int scrollStart;      // counter at which row 13 sets the speed
    int32_t scrollAbove;  // the scroll at counter 1329 is below this
    int32_t readOffset;   // where the text is read
  } cases[] = {
      {"row 13 at count 700", 700, 0, 0},
      {"row 13 missed", kNever, -55000, 0},
      {"row 13 on time", 284, kTextLast, -1},  // read where the scroll is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    introPart.introCounter = kIntroCounterStart;
    introPart.introScroll = 0;
    introPart.introScrollSpeed = 0;
    introPart.introBackground = 0;
    driveIntroHookTo(1329, c.scrollStart);
    EXPECT_LT(introPart.introScroll, c.scrollAbove);
    const int32_t read = c.readOffset < 0 ? introPart.introScroll : c.readOffset;
    EXPECT_EQ(introTextReadOffset(introPart.introScroll), read);
    musicPosition = 0;
    musicRow = 60;
    drawIntroFrame();
    EXPECT_TRUE(backBufferPixels() == expectedFrame(2, false, read, introDarkenLevel(1329)));
  }
  introPart.introScroll = kTextLast + 50 * 320;
  introPart.introBackground = 0;
  drawIntroFrame();
  EXPECT_TRUE(backBufferPixels() == expectedFrame(0, false, kTextLast, introDarkenLevel(introPart.introCounter)));
}

TEST_F(IntroFrame, FragmentsJitterVerticalPositionFirst) {
  introPart.introCounter = 1400;
  introPart.introBackground = 1;
  introPart.introTextOff = 1;
  introPart.introFragmentsOn = 1;
  musicPosition = 0;
  musicRow = 80;
  resetRand();
  drawIntroFrame();
  // rand gives 16838, 5758, 10113, 17515, 31051, 5627: y 148 + 0, x 22 + 1; y 180 + 0,
  // x 31 + 1; y 145 + 1, x 0 + 1.
  std::vector<uint16_t> expected(introPart.introBackgrounds[1], introPart.introBackgrounds[1] + kScreenPixels);
  additiveBlit(expected.data(), introPart.introFragmentPicture, 320, 160, 23, 148, 53, 7, 60, 16, 240, 120);
  additiveBlit(expected.data(), introPart.introFragmentPicture, 320, 160, 32, 180, 36, 30, 93, 25, 240, 120);
  additiveBlit(expected.data(), introPart.introFragmentPicture, 320, 160, 1, 146, 29, 63, 110, 51, 240, 120);
  darkenPixels(expected.data(), kScreenPixels, introDarkenLevel(1400));
  EXPECT_TRUE(backBufferPixels() == expected);
}

class IntroRun : public test::PicturePartTest {};

TEST_F(IntroRun, EndsWhenItsClockReaches1680) {
  startEngine(1);
  loadIntroPictures();
  introPart.introCounter = 1670;
  runIntroPictures();
  EXPECT_EQ(introPart.introDone, 1);
  EXPECT_EQ(introPart.introCounter, 1680);
  EXPECT_EQ(display_->presentedFrames(), 10);
  EXPECT_EQ(tickCount, 10);
  EXPECT_EQ(tickHook, introTick);
  freeIntroPictures();
  EXPECT_EQ(introPart.introTextPicture, nullptr);
}

TEST_F(IntroRun, ScrollStartsAtRow13OfTheMusic) {
  startEngine(1, 330);
  loadIntroPictures();
  runIntroPictures();
  // Row 13 of the first pattern plays from tick 309.4 on (23.8 ticks per row).
  EXPECT_EQ(introPart.introScrollSpeed, 320);
  EXPECT_GT(introPart.introScroll, 0);
  EXPECT_LE(introPart.introScroll, 320 * 12);
  EXPECT_EQ(musicPosition, 0u);
  EXPECT_EQ(musicRow, 13u);
}

TEST_F(IntroRun, EscapeEndsItAtOnce) {
  startEngine(1);
  loadIntroPictures();
  keyState[kKeyEscape] = 1;
  runIntroPictures();
  EXPECT_EQ(display_->presentedFrames(), 0);
  EXPECT_EQ(tickHook, introTick);
  EXPECT_EQ(fadeChannels[2].running, 1);  // the opening fade from black was started
}

}  // namespace
}  // namespace vrk
