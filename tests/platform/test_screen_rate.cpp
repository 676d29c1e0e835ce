// The window's frames on screens refreshed at 60 and 144 Hz, with and without waiting for
// the refresh: the show's clock keeps 70 ticks a second whatever the screen, a 60 Hz screen
// drops one frame in seven spread evenly, and a screen at 70 Hz or faster gets every tick's
// frame once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/fake_time.h"
#include "platform/platform.h"

namespace vrk {
namespace {

// A screen refreshed every periodNs on the run's test clock. With vsync a frame presented
// waits for the next refresh; without it the frame goes out at once, torn when that is
// in the middle of a refresh.
class RefreshingScreen : public HeadlessDisplay {
 public:
  RefreshingScreen(int64_t periodNs, bool vsync) : period_(periodNs), vsync_(vsync) {}
  int refreshMillihertz() const override { return static_cast<int>(1'000'000'000'000LL / period_); }
  bool waitsForRefresh() const override { return vsync_; }
  void present(const uint8_t* pixels, int width, int height, int bpp) override {
    HeadlessDisplay::present(pixels, width, height, bpp);
    RealTime& clock = *platformOptions().realTime;
    const int64_t now = clock.nowNanoseconds();
    if (vsync_) {
      clock.sleepUntil((now / period_ + 1) * period_);
    } else if (now % period_ != 0) {
      ++torn_;
    }
    ticks_.push_back(platformTicks());
  }
  const std::vector<int64_t>& presentedTicks() const { return ticks_; }
  int torn() const { return torn_; }

 private:
  int64_t period_;
  bool vsync_;
  std::vector<int64_t> ticks_;  // the tick of each frame presented
  int torn_ = 0;                // frames that went out in the middle of a refresh
};

struct Pacing {
  double framesPerSecond = 0;  // frames presented per second of the clock
  double ticksPerSecond = 0;   // the show's ticks per second of the clock
  int64_t longestSkip = 0;     // most ticks in a row without a frame
  int repeats = 0;             // frames presented for the same tick as the one before
  int64_t fewestBetweenSkips = 0;  // fewest frames between two skipped ticks (evenness)
  int torn = 0;                // frames torn
};

// Ten seconds of a run loop (draw for drawNs, wait for the retrace, present) on the screen.
Pacing measure(int hertz, bool vsync, int64_t drawNs) {
  auto time = std::make_shared<test::FakeTime>();
  PlatformOptions options;
  options.clock = ClockKind::Real;
  options.realTime = time;
  auto screen = std::make_unique<RefreshingScreen>(1'000'000'000 / hertz, vsync);
  RefreshingScreen* shown = screen.get();
  configurePlatform(options, std::move(screen));
  const uint16_t pixels[4] = {};
  constexpr int64_t kSeconds = 10;
  const int64_t start = time->nowNanoseconds();
  const int64_t firstTick = platformTicks();
  while (time->nowNanoseconds() - start < kSeconds * 1'000'000'000) {
    time->advance(drawNs);
    platformWaitRetrace();
    platformPresent(reinterpret_cast<const uint8_t*>(pixels), 2, 2, 15);
  }
  Pacing pacing;
  const std::vector<int64_t>& ticks = shown->presentedTicks();
  const double seconds = static_cast<double>(time->nowNanoseconds() - start) / 1e9;
  pacing.framesPerSecond = static_cast<double>(ticks.size()) / seconds;
  pacing.ticksPerSecond = static_cast<double>(platformTicks() - firstTick) / seconds;
  pacing.fewestBetweenSkips = static_cast<int64_t>(ticks.size());
  int64_t lastSkip = -1;
  for (size_t i = 1; i < ticks.size(); ++i) {
    const int64_t skipped = ticks[i] - ticks[i - 1] - 1;
    if (skipped < 0) ++pacing.repeats;
    pacing.longestSkip = std::max(pacing.longestSkip, skipped);
    if (skipped > 0) {
      if (lastSkip >= 0) pacing.fewestBetweenSkips = std::min(pacing.fewestBetweenSkips, int64_t(i) - lastSkip);
      lastSkip = static_cast<int64_t>(i);
    }
  }
  pacing.torn = shown->torn();
  resetPlatform();
  return pacing;
}

TEST(ScreenRate, EveryScreenKeepsTheShowsClock) {
  constexpr int64_t kMs = 1'000'000;
  const struct {
    int hertz;
    bool vsync;
    int64_t drawNs;
    double framesPerSecond;  // expected, within one frame a second
    int64_t longestSkip;
    int64_t fewestBetweenSkips;  // at least
  } cases[] = {
      {60, true, 2 * kMs, 60, 1, 5},  {60, true, 10 * kMs, 60, 1, 5},  {144, true, 2 * kMs, 70, 0, 0},
      {144, true, 10 * kMs, 70, 0, 0}, {70, true, 2 * kMs, 70, 0, 0},  {60, false, 2 * kMs, 70, 0, 0},
      {144, false, 2 * kMs, 70, 0, 0},
  };
  for (const auto& c : cases) {
    const Pacing pacing = measure(c.hertz, c.vsync, c.drawNs);
    std::printf("%3d Hz %-8s draw %2lld ms: %5.1f frames/s, %5.1f ticks/s, longest skip %lld, fewest frames "
                "between skips %lld, repeats %d, torn %d\n",
                c.hertz, c.vsync ? "vsync" : "no vsync", static_cast<long long>(c.drawNs / kMs), pacing.framesPerSecond,
                pacing.ticksPerSecond, static_cast<long long>(pacing.longestSkip),
                static_cast<long long>(pacing.fewestBetweenSkips), pacing.repeats, pacing.torn);
    SCOPED_TRACE(std::to_string(c.hertz) + (c.vsync ? " Hz vsync" : " Hz"));
    EXPECT_NEAR(pacing.ticksPerSecond, 70.0, 0.2);
    EXPECT_NEAR(pacing.framesPerSecond, c.framesPerSecond, 1.0);
    EXPECT_EQ(pacing.repeats, 0);
    EXPECT_EQ(pacing.longestSkip, c.longestSkip);
    if (c.longestSkip > 0) {
      EXPECT_GE(pacing.fewestBetweenSkips, c.fewestBetweenSkips);
    }
    EXPECT_EQ(pacing.torn > 0, !c.vsync);
  }
}

}  // namespace
}  // namespace vrk
