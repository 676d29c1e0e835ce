// The show on the real clock is the show of the virtual clock: ticks that fall due while
// files load reach the hooks and counters of that moment, an Escape tap ends only the part
// being played, and the sound set-up screen waits for its answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "parts/part_fixture.h"
#include "platform/fake_time.h"
#include "program/show.h"
#include "program/show_state.h"
#include "program/sound_setup.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

using test::FakeTime;
using test::kMillisecond;

// Steps run as the show runs them, with the show's own step records.
void runSteps(const std::vector<int>& numbers) {
  int count = 0;
  const ShowStep* steps = showSequence(count);
  for (int number : numbers) runShowStep(steps[number - 1]);
}

class ShowClock : public testing::Test {
 protected:
  void TearDown() override {
    slow_.reset();
    cd_.reset();
    resetShowState();
  }

  // The first module prepared in the generated data set on the clock of options, with
  // every file taking fileCost to open on a real clock.
  void start(PlatformOptions options, std::unique_ptr<Display> display, int64_t fileCost) {
    resetShowState();
    cd_ = std::make_unique<test::ScopedCurrentDir>(test::generatedDataDir());
    options.virtualTicksPerFile = kVirtualTicksPerFile;  // as the program runs
    if (options.clock == ClockKind::Real) {
      time_ = std::make_shared<FakeTime>();
      options.realTime = time_;
    }
    configurePlatform(options, std::move(display));
    if (time_) slow_ = std::make_unique<test::SlowFiles>(time_, fileCost);
    soundMode = 1;
    prepareModule("vemo-1.xm");
    engineInit();
  }

  std::shared_ptr<FakeTime> time_;
  std::unique_ptr<test::SlowFiles> slow_;
  std::unique_ptr<test::ScopedCurrentDir> cd_;
};

// The intro loads (six pictures, 100 ms each on the real clock: 42 ticks), the module
// plays, the intro runs 60 frames: the same frames on both clocks, its fade in from black
// included, as its first hook tick is its first tick and the music starts with it.
TEST_F(ShowClock, SlowLoadsKeepThePartsInStepWithTheMusic) {
  constexpr int kFrames = 60;
  std::vector<std::vector<uint8_t>> frames[2];
  const ClockKind clocks[2] = {ClockKind::Virtual, ClockKind::Real};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    PlatformOptions options;
    options.clock = clocks[i];
    auto display = std::make_unique<test::ScriptedDisplay>(kFrames, kFrames);
    test::ScriptedDisplay* shown = display.get();
    start(options, std::move(display), 100 * kMillisecond);
    runSteps({1, 6, 7});
    frames[i] = shown->keptFrames();
    ASSERT_EQ(frames[i].size(), static_cast<size_t>(kFrames));
    TearDown();
  }
  for (int frame = 0; frame < kFrames; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(frames[1][frame] == frames[0][frame]);
  }
  // Fading in from black: the second frame is darker than the last.
  auto brightness = [](const std::vector<uint8_t>& frame) {
    uint64_t sum = 0;
    for (size_t p = 0; p + 1 < frame.size(); p += 2) {
      const unsigned pixel = frame[p] | (frame[p + 1] << 8);
      sum += ((pixel >> 10) & 31) + ((pixel >> 5) & 31) + (pixel & 31);
    }
    return sum;
  };
  EXPECT_LT(brightness(frames[0][1]) * 2, brightness(frames[0][kFrames - 1]));
}

// A display whose Escape goes down and up at given ticks since start-up.
class EscapeAtTicks : public HeadlessDisplay {
 public:
  explicit EscapeAtTicks(std::vector<std::pair<int64_t, bool>> changes) : changes_(std::move(changes)) {}
  void pollEvents(std::vector<KeyEvent>& events, bool&) override {
    while (next_ < changes_.size() && changes_[next_].first <= platformTicks()) {
      events.push_back({ScanCode{static_cast<uint8_t>(kKeyEscape), false}, changes_[next_].second});
      ++next_;
    }
  }

 private:
  std::vector<std::pair<int64_t, bool>> changes_;
  size_t next_ = 0;
};

// Escape goes down at tick 40 while the intro plays and is up three ticks later; the logos
// load (five file openings), then run until Escape goes down again at tick 100. The tap
// ends the intro only: the logos run from their load to the second press. On the virtual
// clock the tap is a --hold range, on the real one key events and slow files.
TEST_F(ShowClock, EscapeTapEndsOnlyThePartBeingPlayed) {
  constexpr int64_t kTap = 40, kTapEnd = 42, kSecondPress = 100;
  for (const ClockKind clock : {ClockKind::Virtual, ClockKind::Real}) {
    SCOPED_TRACE(clock == ClockKind::Real ? "real clock" : "virtual clock");
    PlatformOptions options;
    options.clock = clock;
    std::unique_ptr<Display> display;
    if (clock == ClockKind::Virtual) {
      options.holds = {{kKeyEscape, kTap, kTapEnd}, {kKeyEscape, kSecondPress, -1}};
      display = std::make_unique<HeadlessDisplay>();
    } else {
      display = std::make_unique<EscapeAtTicks>(
          std::vector<std::pair<int64_t, bool>>{{kTap, true}, {kTapEnd + 1, false}, {kSecondPress, true}});
    }
    auto* shown = static_cast<HeadlessDisplay*>(display.get());
    start(options, std::move(display), 30 * kMillisecond);
    runSteps({1, 6});
    ASSERT_LT(platformTicks(), kTap);
    runSteps({7});  // the intro, until the tap
    EXPECT_EQ(platformTicks(), kTap);
    const int introFrames = shown->presentedFrames();
    runSteps({5});  // the logos load while the key goes up
    EXPECT_GT(platformTicks(), kTapEnd);
    runSteps({9});  // the logos run until the second press
    EXPECT_EQ(platformTicks(), kSecondPress);
    EXPECT_GT(shown->presentedFrames() - introFrames, 40);
    TearDown();
  }
}

// A part's first and last tick in a run of the show's steps.
struct PartSpan {
  int64_t start, end;
  int64_t ticks() const { return end - start; }
};

// Runs the show's steps until `parts` parts have run. Nothing is drawn: only the ticks at
// which the parts start and end matter here, and the runs stay short.
std::vector<PartSpan> runParts(size_t parts) {
  int count = 0;
  const ShowStep* steps = showSequence(count);
  std::vector<PartSpan> spans;
  for (int i = 0; i < count && spans.size() < parts; ++i) {
    const bool run = steps[i].kind == StepKind::Run;
    drawingSkipped = run;
    const int64_t start = platformTicks();
    runShowStep(steps[i]);
    drawingSkipped = false;
    if (run) spans.push_back({start, platformTicks()});
  }
  return spans;
}

// The part's index in show order.
size_t partIndex(const std::string& name) {
  const std::vector<ShowPart> parts = showParts();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (name == parts[i].name) return i;
  }
  ADD_FAILURE() << name;
  return 0;
}

// A part Escape did not end: it ends where it ends without a key, or, when a part before it
// ended early and so moved its music block, lasts as long; give or take two ticks, as a fade
// steps with the phase of tickCount, which the parts before leave in another state.
bool endsOnItsOwn(const PartSpan& span, const PartSpan& alone) {
  constexpr int64_t kSlack = 2;
  return std::abs(span.end - alone.end) <= kSlack || std::abs(span.ticks() - alone.ticks()) <= kSlack;
}

// Escape pressed for `length` ticks from each tick of `from`: scripted holds on the virtual
// clock, key events of a window on the real one.
void pressEscape(ClockKind clock, const std::vector<int64_t>& from, int64_t length, PlatformOptions& options,
                 std::unique_ptr<Display>& display) {
  std::vector<std::pair<int64_t, bool>> changes;
  for (const int64_t tick : from) {
    options.holds.push_back({kKeyEscape, tick, tick + length - 1});
    changes.push_back({tick, true});
    changes.push_back({tick + length, false});
  }
  if (clock == ClockKind::Real) {
    options.holds.clear();
    display = std::make_unique<EscapeAtTicks>(changes);
  } else {
    display = std::make_unique<HeadlessDisplay>();
  }
}

// Taps of 1, 5 and 15 ticks in the middle of four parts (loads take a few ticks on both
// clocks: one per file on the virtual one, 2 ms on the real one) end each of those parts at
// the tap and no other part: the part after it starts as if the key were up. Held for two
// seconds, Escape ends the part, then the next one once the press counts as held, then every
// part that starts while it is down; the first part after the release plays.
TEST_F(ShowClock, EscapeTapEndsOnePartAHeldKeySkipsOn) {
  constexpr int64_t kFileCost = 2 * kMillisecond;
  constexpr int64_t kHoldTicks = 140;  // two seconds
  const std::vector<size_t> tapped = {partIndex("logos"), partIndex("cquche scene"), partIndex("mixi picture"),
                                      partIndex("final scene")};
  const size_t parts = tapped.back() + 2;
  for (const ClockKind clock : {ClockKind::Virtual, ClockKind::Real}) {
    SCOPED_TRACE(clock == ClockKind::Real ? "real clock" : "virtual clock");
    PlatformOptions quiet;
    quiet.clock = clock;
    start(quiet, nullptr, kFileCost);
    const std::vector<PartSpan> alone = runParts(parts);
    ASSERT_EQ(alone.size(), parts);
    TearDown();
    std::vector<int64_t> taps;
    for (const size_t part : tapped) taps.push_back(alone[part].start + alone[part].ticks() / 2);

    for (const int64_t length : {1, 5, 15}) {
      SCOPED_TRACE(length);
      PlatformOptions options;
      options.clock = clock;
      std::unique_ptr<Display> display;
      pressEscape(clock, taps, length, options, display);
      start(options, std::move(display), kFileCost);
      const std::vector<PartSpan> spans = runParts(parts);
      ASSERT_EQ(spans.size(), parts);
      size_t tap = 0;
      for (size_t part = 0; part < parts; ++part) {
        SCOPED_TRACE(showParts()[part].name);
        if (tap < tapped.size() && part == tapped[tap]) {
          EXPECT_GE(spans[part].end, taps[tap]);
          EXPECT_LE(spans[part].end, taps[tap] + 1);
          ++tap;
        } else {
          EXPECT_TRUE(endsOnItsOwn(spans[part], alone[part]))
              << spans[part].start << "-" << spans[part].end << " alone " << alone[part].start << "-" << alone[part].end;
        }
      }
      TearDown();
    }

    PlatformOptions options;
    options.clock = clock;
    std::unique_ptr<Display> display;
    const int64_t press = taps.front();
    pressEscape(clock, {press}, kHoldTicks, options, display);
    start(options, std::move(display), kFileCost);
    const std::vector<PartSpan> spans = runParts(parts);
    ASSERT_EQ(spans.size(), parts);
    size_t part = tapped.front();
    EXPECT_LE(spans[part].end - press, 1);
    for (++part; part < spans.size() && spans[part].start < press + kHoldTicks; ++part) {
      SCOPED_TRACE(showParts()[part].name);
      EXPECT_LE(spans[part].end - std::max(spans[part].start, press + kEscapeHoldTicks - 1), 1);
    }
    EXPECT_GT(part, tapped.front() + 2);  // several parts skipped
    // With loads this fast a whole block goes by while the key is down.
    if (part < spans.size()) {
      EXPECT_TRUE(endsOnItsOwn(spans[part], alone[part])) << showParts()[part].name;
    }
    TearDown();
  }
}

// A window whose Escape goes down and up at given times of the run's real clock. Like a
// window system that hands key events over only when asked, each event reads as just
// happened, so a press and its release that both fall within one slow frame arrive together.
class EscapeAtTimes : public HeadlessDisplay {
 public:
  explicit EscapeAtTimes(std::vector<std::pair<int64_t, bool>> changes) : changes_(std::move(changes)) {}
  void pollEvents(std::vector<KeyEvent>& events, bool&) override {
    const int64_t now = platformOptions().realTime->nowNanoseconds();
    while (next_ < changes_.size() && changes_[next_].first <= now) {
      events.push_back({ScanCode{static_cast<uint8_t>(kKeyEscape), false}, changes_[next_].second});
      ++next_;
    }
  }

 private:
  std::vector<std::pair<int64_t, bool>> changes_;
  size_t next_ = 0;
};

// A part's first and last moment on the real clock.
struct PartTimes {
  int64_t start, end;
};

// runParts, also noting when each part starts and ends on the clock.
std::vector<PartSpan> runPartsTimed(size_t parts, FakeTime& time, std::vector<PartTimes>& times) {
  int count = 0;
  const ShowStep* steps = showSequence(count);
  std::vector<PartSpan> spans;
  times.clear();
  for (int i = 0; i < count && spans.size() < parts; ++i) {
    const bool run = steps[i].kind == StepKind::Run;
    drawingSkipped = run;
    const int64_t start = platformTicks();
    const int64_t startTime = time.nowNanoseconds();
    runShowStep(steps[i]);
    drawingSkipped = false;
    if (run) {
      spans.push_back({start, platformTicks()});
      times.push_back({startTime, time.nowNanoseconds()});
    }
  }
  return spans;
}

// A window on a slow machine: every frame costs 14, 100 or 300 ms, so the ticks of a frame
// arrive together after it. Taps of 50, 120 and 240 ms (real time, however many ticks the
// frames deliver meanwhile) in the middle of three parts end those parts within a frame and
// no other part; a two-second hold ends the part and then each part that starts once the
// press is a quarter of a second old, until it is let go.
TEST_F(ShowClock, EscapeTapEndsOnePartWhateverTheFramesCost) {
  constexpr int64_t kFileCost = 2 * kMillisecond;
  constexpr int64_t kTickNs = 1'000'000'000'000LL / kDefaultRefreshRate;
  const std::vector<size_t> tapped = {partIndex("logos"), partIndex("cquche scene"), partIndex("mixi picture")};
  const size_t parts = tapped.back() + 2;

  for (const int64_t frameMs : {14, 100, 300}) {
    SCOPED_TRACE("frames of " + std::to_string(frameMs) + " ms");
    const int64_t frameTicks = frameMs * kMillisecond / kTickNs + 1;
    auto run = [&](std::vector<std::pair<int64_t, bool>> changes, std::vector<PartTimes>& times) {
      PlatformOptions options;
      options.clock = ClockKind::Real;
      options.frameCostNanoseconds = frameMs * kMillisecond;
      start(options, std::make_unique<EscapeAtTimes>(std::move(changes)), kFileCost);
      std::vector<PartSpan> spans = runPartsTimed(parts, *time_, times);
      TearDown();
      return spans;
    };
    std::vector<PartTimes> aloneTimes;
    const std::vector<PartSpan> alone = run({}, aloneTimes);
    ASSERT_EQ(alone.size(), parts);

    for (const int64_t tapMs : {50, 120, 240, 2000}) {
      SCOPED_TRACE("press of " + std::to_string(tapMs) + " ms");
      const bool hold = tapMs >= 250;
      std::vector<std::pair<int64_t, bool>> changes;
      std::vector<int64_t> pressTimes;
      for (const size_t part : hold ? std::vector<size_t>{tapped.front()} : tapped) {
        const int64_t press = (aloneTimes[part].start + aloneTimes[part].end) / 2;
        pressTimes.push_back(press);
        changes.push_back({press, true});
        changes.push_back({press + tapMs * kMillisecond, false});
      }
      std::vector<PartTimes> times;
      const std::vector<PartSpan> spans = run(changes, times);
      ASSERT_EQ(spans.size(), parts);
      size_t press = 0;
      for (size_t part = 0; part < parts; ++part) {
        SCOPED_TRACE(showParts()[part].name);
        const int64_t releaseTime = pressTimes.front() + tapMs * kMillisecond;
        if (press < pressTimes.size() && part == tapped[press]) {
          EXPECT_LE(times[part].end - pressTimes[press], 2 * frameMs * kMillisecond);
          ++press;
        } else if (hold && times[part].start > pressTimes.front() && times[part].start < releaseTime) {
          // The press is read up to a frame late, and is known to be held at the look after.
          const int64_t heldFrom = std::max(times[part].start, pressTimes.front() + kEscapeHoldNanoseconds);
          EXPECT_LE(times[part].end - heldFrom, 3 * frameMs * kMillisecond);
        } else {
          const PartSpan& own = alone[part];
          EXPECT_TRUE(std::abs(spans[part].end - own.end) <= frameTicks + 2 ||
                      std::abs(spans[part].ticks() - own.ticks()) <= frameTicks + 2)
              << spans[part].start << "-" << spans[part].end << " alone " << own.start << "-" << own.end;
        }
      }
    }
  }
}

// A window that answers the set-up screen with Enter after some looks at the keyboard.
class AnsweringWindow : public HeadlessDisplay {
 public:
  explicit AnsweringWindow(int polls) : polls_(polls) {}
  bool interactive() const override { return true; }
  void pollEvents(std::vector<KeyEvent>& events, bool&) override {
    if (++seen_ == polls_) events.push_back({ScanCode{0x1C, false}, true});
  }
  int seen() const { return seen_; }

 private:
  int polls_;
  int seen_ = 0;
};

TEST_F(ShowClock, SoundSetUpScreenIsShownWhateverTheSoundMode) {
  resetShowState();
  // In a window it waits for the answer, sound mode 1 (the generated VRK.INI) included.
  auto window = std::make_unique<AnsweringWindow>(3);
  AnsweringWindow* shown = window.get();
  configurePlatform(PlatformOptions{}, std::move(window));
  soundMode = 1;
  bool useDevice = false;
  EXPECT_TRUE(runSoundSetupScreen(useDevice));
  EXPECT_EQ(shown->seen(), 3);
  EXPECT_GT(shown->presentedFrames(), 0);
  EXPECT_TRUE(useDevice);
  // Headless, the keys held at that moment answer it, else its choice is taken at once.
  struct Case {
    int mode;
    std::vector<KeyHold> holds;
    bool accepted;
    bool device;
  } cases[] = {
      {1, {}, true, true},
      {0, {}, true, false},
      {1, {{0x50, 0, 0}}, true, false},  // Down: "No sound"
      {1, {{kKeyEscape, 0, -1}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PlatformOptions options;
    options.holds = c.holds;
    configurePlatform(options, nullptr);
    soundMode = c.mode;
    useDevice = !c.device;
    EXPECT_EQ(runSoundSetupScreen(useDevice), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(useDevice, c.device);
    }
  }
}

}  // namespace
}  // namespace vrk
