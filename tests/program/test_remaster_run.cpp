// The remaster mode as a program run: the frames of every part from the credits on at 2x
// (each cut short by an Escape tap) hash as they did when the golden log was made, so the
// large frames are reproducible too; -sector is refused with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"
#include "tools/vrkdata/data_fixture.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;

// One Escape tap every 100 ticks from the credits (tick 3872) on: each part shows 100 ticks.
std::vector<std::string> tapsFromTheCredits() {
  std::vector<std::string> args;
  for (int tick = 3972; tick <= 5572; tick += 100) {
    args.push_back("--hold");
    args.push_back("escape@" + std::to_string(tick) + "-" + std::to_string(tick));
  }
  return args;
}

TEST(RemasterRun, FramesAtTwiceTheSizeHashAsTheGoldenLog) {
  test::TempDir dir;
  const fs::path hashes = dir / "hashes.txt";
  std::vector<std::string> args = {"--data", test::generatedDataDir().string(), "--headless", "--quiet",
                                   "--remaster", "2", "--part", "credits scene", "--frame-hashes", hashes.string()};
  for (const std::string& tap : tapsFromTheCredits()) args.push_back(tap);
  const test::ProgramRun run = test::runProgram(test::vrkProgramPath(), args, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string golden = test::readFile(test::fixturePath("remaster/scene-parts-2x.hashes"));
  const std::string shown = test::readFile(hashes);
  EXPECT_GT(shown.size(), 1000u);
  EXPECT_TRUE(shown == golden) << "the 2x frames changed; when that is meant, make the log again with the "
                                  "arguments above";
}

TEST(RemasterRun, RefusedWithTheSectorModeAndOutsideItsRange) {
  test::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--remaster", "2", "-sector"}, "vrk: --remaster cannot be used with -sector: the sector mode draws at 320x240 only\n"},
      {{"--remaster", "6"}, "vrk: --remaster needs a whole number from 1 to 5\n"},
      {{"--remaster", "0"}, "vrk: --remaster needs a whole number from 1 to 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const test::ProgramRun run = test::runProgram(test::vrkProgramPath(), c.args, dir.path());
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace vrk
