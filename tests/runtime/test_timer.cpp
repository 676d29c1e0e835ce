// The tick: counters, the frame wrap, and where the virtual clock delivers ticks.
#include <gtest/gtest.h>

#include "platform/retrace.h"
#include "runtime/engine_fixture.h"

namespace vrk {
namespace {

// The fixture's module is playing, so its timer delivers the ticks that these tests count.
class Tick : public test::EngineFixture {};

// Counts calls of tickHook, one for each delivered tick.
int hookCalls = 0;
void countingHook() { ++hookCalls; }

// Each tick adds one and wraps against nbrframe 100: -2 becomes -1 and then 99, and 250 becomes 0,
// not 51.
TEST_F(Tick, TimerFrameWrapsToTheCurrentScene) {
  Scene scene{};
  scene.nbrframe = 100;
  struct Case {
    Scene* scene;
    int32_t from, to;
  } cases[] = {
      {&scene, 98, 99}, {&scene, 99, 0}, {&scene, -1, 0}, {&scene, -2, 99}, {&scene, 250, 0},
      {nullptr, 99, 100},  // no scene: the frame only counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    currentScene = c.scene;
    timerFrame = c.from;
    waitRetrace();
    EXPECT_EQ(timerFrame, c.to);
  }
}

// waitRetrace always delivers a tick; presentFrame delivers one only when no wait has happened
// since the last frame; pollMusicStatus delivers none.
TEST_F(Tick, VirtualClockDeliversTicksAtRetraceAndUnwaitedFrames) {
  tickHook = countingHook;
  hookCalls = 0;
  tickCount = 0;
  vblCount = 0;
  struct Step {
    const char* action;
    void (*call)();
    int ticks;  // tickCount afterwards
  } steps[] = {
      {"waitRetrace", [] { waitRetrace(); }, 1},
      {"presentFrame after a wait", [] { presentFrame(); }, 1},
      {"presentFrame without a wait", [] { presentFrame(); }, 2},
      {"pollMusicStatus", [] { pollMusicStatus(); }, 2},
      {"waitRetrace", [] { waitRetrace(); }, 3},
      {"waitRetrace", [] { waitRetrace(); }, 4},
      {"presentFrame after a wait", [] { presentFrame(); }, 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.action);
    step.call();
    EXPECT_EQ(tickCount, step.ticks);
    EXPECT_EQ(vblCount, step.ticks);
    EXPECT_EQ(hookCalls, step.ticks);
  }
  // The display refreshed once for each of the four ticks.
  EXPECT_EQ(platformTicks(), 4);
}

// With the callbacks removed, refreshes go on but tickCount stays where it was.
TEST_F(Tick, NoTicksReachTheEngineWithoutTheModulesTimer) {
  stopModule();  // removes the timer callbacks
  tickCount = 0;
  waitRetrace();
  waitRetrace();
  EXPECT_EQ(tickCount, 0);
  EXPECT_EQ(platformTicks(), 2);  // the display still refreshes
}

// The holds follow from the steps: escape pressed from tick 2 with no release, backspace pressed
// on ticks 1 and 2 only.
TEST_F(Tick, ScriptedHoldsFollowTicksSinceStartUp) {
  PlatformOptions options;
  options.holds = {{kKeyEscape, 2, -1}, {kKeyBackspace, 1, 2}};
  configurePlatform(options, nullptr);
  keyboardInstall();
  struct Step {
    int tick;
    int escape, backspace;
  } steps[] = {{1, 0, 1}, {2, 1, 1}, {3, 1, 0}, {4, 1, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tick);
    waitRetrace();
    EXPECT_EQ(platformTicks(), step.tick);
    EXPECT_EQ(keyState[kKeyEscape], step.escape);
    EXPECT_EQ(keyState[kKeyBackspace], step.backspace);
  }
  keyboardRestore();
  keyboardInstall();  // clears the flags; the hold comes back on the next tick
  EXPECT_EQ(keyState[kKeyEscape], 0);
  waitRetrace();
  EXPECT_EQ(keyState[kKeyEscape], 1);
}

}  // namespace
}  // namespace vrk
