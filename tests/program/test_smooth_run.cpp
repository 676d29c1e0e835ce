// Smooth motion as a program run: at whole frames it draws the exact show's frames, at a
// rate of 70 the whole show hashes as the exact one, and a scene part shows as many
// different frames a second as the rate asks.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"
#include "tools/vrkdata/data_fixture.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;

using HashLines = std::vector<std::pair<int64_t, std::string>>;

constexpr int64_t kCreditsStart = 3872;  // the credits scene's first tick on the virtual clock

// The "tick hash" lines of a headless run with these options.
HashLines runHashes(const test::TempDir& dir, std::vector<std::string> options) {
  const fs::path file = dir / "hashes.txt";
  std::vector<std::string> args = {"--data", test::generatedDataDir().string(), "--headless", "--quiet",
                                   "--frame-hashes", file.string()};
  args.insert(args.end(), options.begin(), options.end());
  const test::ProgramRun run = test::runProgram(test::vrkProgramPath(), args, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  HashLines lines;
  std::istringstream in(test::readFile(file));
  int64_t tick = 0;
  std::string hash;
  while (in >> tick >> hash) lines.emplace_back(tick, hash);
  return lines;
}

// From the credits on, one Escape tap every 100 ticks: each part from the credits to nouvo
// shows 100 ticks.
std::vector<std::string> scenePartsFromTheCredits() {
  std::vector<std::string> args = {"--part", "credits scene"};
  for (int64_t tick = kCreditsStart + 100; tick <= kCreditsStart + 1700; tick += 100) {
    args.push_back("--hold");
    args.push_back("escape@" + std::to_string(tick) + "-" + std::to_string(tick));
  }
  return args;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(SmoothRun, AtSeventyFramesASecondTheWholeShowIsTheExactShow) {
  test::TempDir dir;
  const HashLines exact = runHashes(dir, {});
  const HashLines smooth = runHashes(dir, {"--smooth", "--smooth-rate", "70"});
  EXPECT_GT(exact.size(), 30000u);
  EXPECT_TRUE(smooth == exact);
}

// At 140 frames a second every tick shows two frames: its own at fraction 0, which is the
// exact show's frame in every part (so the in-between frame drawn with it changed nothing
// the later frames read), and one halfway to the next. The same in the remaster mode, whose
// frames are those of its golden log.
TEST(SmoothRun, WholeFramesAreTheExactFramesInEveryScenePart) {
  test::TempDir dir;
  struct Case {
    std::vector<std::string> options;
    std::string golden;  // the reference frames' log; empty: the exact run's
  } cases[] = {
      {{}, ""},
      {{"--remaster", "2"}, "remaster/scene-parts-2x.hashes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "1x" : "2x");
    const std::vector<std::string> run = with(scenePartsFromTheCredits(), c.options);
    HashLines exact;
    if (c.golden.empty()) {
      exact = runHashes(dir, run);
    } else {
      std::istringstream in(test::readFile(test::fixturePath(c.golden)));
      int64_t tick = 0;
      std::string hash;
      while (in >> tick >> hash) exact.emplace_back(tick, hash);
    }
    const HashLines smooth = runHashes(dir, with(run, {"--smooth", "--smooth-rate", "140"}));
    ASSERT_GT(exact.size(), 1500u);
    std::map<int64_t, std::vector<std::string>> byTick;
    for (const auto& [tick, hash] : smooth) byTick[tick].push_back(hash);
    int inBetweenDiffers = 0;
    for (const auto& [tick, hash] : exact) {
      SCOPED_TRACE(tick);
      const std::vector<std::string>& shown = byTick[tick];
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_EQ(shown[0], hash);
      if (shown[1] != hash) ++inBetweenDiffers;
    }
    EXPECT_EQ(byTick.size(), exact.size());
    // The scene parts move between their frames.
    EXPECT_GT(inBetweenDiffers, 600);
  }
}

// Two seconds of the credits scene at 60 and at 144 frames a second: as many frames, none
// the same as the one before once its opening flash (three white ticks) is over.
TEST(SmoothRun, AScenePartShowsTheRatesFramesEverySecond) {
  test::TempDir dir;
  const int64_t end = kCreditsStart + 140;
  for (int rate : {60, 144}) {
    SCOPED_TRACE(rate);
    const HashLines shown = runHashes(dir, {"--part", "credits scene", "--hold", "escape@" + std::to_string(end),
                                            "--smooth", "--smooth-rate", std::to_string(rate)});
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().first, kCreditsStart + 1);
    int frames = 0;
    int repeated = 0;
    for (size_t i = 0; i < shown.size() && shown[i].first <= end; ++i) {
      ++frames;
      if (i > 0 && shown[i].first > kCreditsStart + 3 && shown[i].second == shown[i - 1].second) ++repeated;
    }
    EXPECT_NEAR(frames, 140 * rate / 70, 1);
    EXPECT_EQ(repeated, 0);
  }
}

TEST(SmoothRun, RateNeedsSmoothAndAWholeNumberInRange) {
  test::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--smooth-rate", "60"}, "vrk: --smooth-rate needs --smooth\n"},
      {{"--smooth", "--smooth-rate", "23"}, "vrk: --smooth-rate needs a whole number from 24 to 480\n"},
      {{"--smooth", "--smooth-rate", "481"}, "vrk: --smooth-rate needs a whole number from 24 to 480\n"},
      {{"--smooth", "--smooth-rate", "60fps"}, "vrk: --smooth-rate needs a whole number from 24 to 480\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const test::ProgramRun run = test::runProgram(test::vrkProgramPath(), c.args, dir.path());
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace vrk
