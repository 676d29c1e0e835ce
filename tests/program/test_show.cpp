// The show sequence table and the engine initialisation's start state.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "parts/show_parts.h"
#include "program/show.h"
#include "runtime/engine_fixture.h"

namespace vrk {
namespace {

TEST(ShowSequence, StepsMusicChangesAndHookResets) {
  int count = 0;
  const ShowStep* steps = showSequence(count);
  ASSERT_EQ(count, 62);
  const std::set<int> resets = {6, 7, 10, 11, 23, 24, 25, 26, 27, 36, 37, 38, 39, 40};
  const std::set<int> music = {6, 16, 22, 44, 46, 48, 50, 54, 58, 62};
  const std::set<int> runs = {7, 8, 9, 10, 11, 23, 24, 25, 26, 27, 36, 37, 38, 39, 40, 47, 55, 56, 57};
  int loads = 0, frees = 0;
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(steps[i].number, i + 1);
    EXPECT_EQ(steps[i].resetHook, resets.count(i + 1) == 1);
    EXPECT_EQ(steps[i].kind == StepKind::Music, music.count(i + 1) == 1);
    EXPECT_EQ(steps[i].kind == StepKind::Run, runs.count(i + 1) == 1);
    loads += steps[i].kind == StepKind::Load;
    frees += steps[i].kind == StepKind::Free;
    EXPECT_NE(steps[i].action, nullptr);
  }
  EXPECT_EQ(loads, 18);  // one per part
  EXPECT_EQ(frees, 15);  // the logos, the serial picture and the tunnel keep theirs
}

// A headless run ends on Escape: at the scroller's first cycle, or after the last hold of
// Escape when that ends later, unless a hold keeps the key down.
TEST(ShowSequence, HeadlessRunsEndOnEscape) {
  constexpr int kEnter = 0x1C;
  const struct {
    const char* name;
    std::vector<KeyHold> holds;
    int64_t end;  // expected last tick
    bool added;   // a hold of Escape from `end` was added
  } cases[] = {
      {"no holds", {}, kHeadlessEscapeTick, true},
      {"other keys", {{kEnter, 5, -1}}, kHeadlessEscapeTick, true},
      {"a tap", {{kKeyEscape, 3000, 3000}}, kHeadlessEscapeTick, true},
      {"a hold past the end", {{kKeyEscape, 3000, 3000}, {kKeyEscape, 40000, 40100}}, 40102, true},
      {"kept down", {{kKeyEscape, 3000, 3005}, {kKeyEscape, 9000, -1}}, 9000, false},
      {"kept down from two ticks", {{kKeyEscape, 9000, -1}, {kKeyEscape, 700, -1}}, 700, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KeyHold> holds = c.holds;
    EXPECT_EQ(addHeadlessEnd(holds), c.end);
    ASSERT_EQ(holds.size(), c.holds.size() + (c.added ? 1 : 0));
    if (c.added) {
      EXPECT_EQ(holds.back().code, kKeyEscape);
      EXPECT_EQ(holds.back().from, c.end);
      EXPECT_EQ(holds.back().to, -1);
    }
  }
}

// Each part of the sequence runs once, after its load and before its release, and each
// step calls the part's own routine of its kind.
TEST(ShowSequence, EveryPartLoadsRunsAndReleasesInThatOrder) {
  int count = 0;
  const ShowStep* steps = showSequence(count);
  struct Seen {
    int load = 0, run = 0, release = 0;  // step numbers, 0 while not seen
  };
  std::map<const PartEntry*, Seen> parts;
  for (int i = 0; i < count; ++i) {
    const ShowStep& step = steps[i];
    SCOPED_TRACE(step.label);
    if (step.kind == StepKind::Music) {
      EXPECT_EQ(step.part, nullptr);
      continue;
    }
    ASSERT_NE(step.part, nullptr);
    Seen& seen = parts[step.part];
    int* slot = step.kind == StepKind::Load ? &seen.load : step.kind == StepKind::Run ? &seen.run : &seen.release;
    void (*routine)() = step.kind == StepKind::Load  ? step.part->load
                        : step.kind == StepKind::Run ? step.part->run
                                                     : step.part->release;
    EXPECT_EQ(*slot, 0) << "a second step of the same kind";
    EXPECT_EQ(step.action, routine);
    *slot = step.number;
  }
  for (const auto& [part, seen] : parts) {
    SCOPED_TRACE(part->name);
    EXPECT_NE(seen.run, 0);
    EXPECT_EQ(seen.load != 0, part->load != nullptr);
    EXPECT_EQ(seen.release != 0, part->release != nullptr);
    if (seen.load) {
      EXPECT_LT(seen.load, seen.run);
    }
    if (seen.release) {
      EXPECT_GT(seen.release, seen.run);
    }
  }
}

class EngineInit : public test::EngineFixture {};

void someHook() {}

TEST_F(EngineInit, StartState) {
  EXPECT_EQ(screenWidth, 320);
  EXPECT_EQ(screenHeight, 240);
  EXPECT_EQ(screenBpp, 15);
  for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(backBuffer[i], 0);
  EXPECT_EQ(fieldOfView, 55.0f);
  EXPECT_EQ(cameraIndex, 0);
  EXPECT_EQ(forceRenderType, 0);
  EXPECT_EQ(musicStatusRead, 0);
  // engineInit again clears what the show changed.
  keyState[kKeyEscape] = 1;
  tickCount = 99;
  tickHook = someHook;
  fpuRestore();  // each engineInit saves the word it finds
  engineInit();
  EXPECT_EQ(keyState[kKeyEscape], 0);
  EXPECT_EQ(tickCount, 0);
  EXPECT_EQ(tickHook, emptyTickHook);
}

#if defined(__i386__) || defined(__x86_64__)
uint16_t fpuControlWord() {
  uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

TEST_F(EngineInit, FpuPrecisionSetAndRestored) {
  EXPECT_EQ(fpuControlWord() & 0x0300, 0);  // 24-bit mantissa
  fpuRestore();
  EXPECT_EQ(fpuControlWord() & 0x0300, 0x0300);  // the default 64-bit mantissa again
}
#endif

}  // namespace
}  // namespace vrk
