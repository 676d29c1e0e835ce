// The kernel sets as a program run: --version names the set in use, VRK_KERNELS=sse2 keeps the
// baseline, and the scene parts draw the same frames whichever set draws them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/kernel_set.h"
#include "test_util.h"
#include "tools/vrkdata/data_fixture.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;

// Runs vrk with VRK_KERNELS set to kernels (unset when empty).
test::ProgramRun runWithKernels(const std::string& kernels, const std::vector<std::string>& args,
                                const fs::path& dir) {
  if (kernels.empty()) {
    unsetenv("VRK_KERNELS");
  } else {
    setenv("VRK_KERNELS", kernels.c_str(), 1);
  }
  test::ProgramRun run = test::runProgram(test::vrkProgramPath(), args, dir);
  unsetenv("VRK_KERNELS");
  return run;
}

TEST(KernelSets, VersionNamesTheSetInUse) {
  test::TempDir dir;
  const std::string detected = kernelSetName(detectKernelSet(nullptr));
  const struct {
    std::string variable, set;
  } cases[] = {{"", detected}, {"sse2", "sse2"}, {"avx2", detected}, {"other", detected}};
  for (const auto& c : cases) {
    SCOPED_TRACE("VRK_KERNELS=" + c.variable);
    const test::ProgramRun run = runWithKernels(c.variable, {"--version"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\n  kernels " + c.set + "\n"), std::string::npos) << run.out;
  }
}

// Every part from the credits on for 100 ticks each (an Escape tap every 100 ticks), at 1x
// and at 2x: the frame hashes of the baseline and of the set chosen for this processor.
TEST(KernelSets, SceneFramesAreTheSameWithEverySet) {
  test::TempDir dir;
  for (const char* scale : {"1", "2"}) {
    SCOPED_TRACE(std::string("--remaster ") + scale);
    std::vector<std::string> hashes;
    for (const char* kernels : {"sse2", ""}) {
      const fs::path file = dir / (std::string("hashes-") + kernels + ".txt");
      std::vector<std::string> args = {"--data", test::generatedDataDir().string(), "--headless", "--quiet",
                                       "--remaster", scale, "--part", "credits scene", "--frame-hashes",
                                       file.string()};
      for (int tick = 3972; tick <= 5572; tick += 100) {
        args.push_back("--hold");
        args.push_back("escape@" + std::to_string(tick) + "-" + std::to_string(tick));
      }
      const test::ProgramRun run = runWithKernels(kernels, args, dir.path());
      ASSERT_EQ(run.status, 0) << run.err;
      hashes.push_back(test::readFile(file));
    }
    EXPECT_GT(hashes[0].size(), 1000u);
    EXPECT_TRUE(hashes[0] == hashes[1]) << "the frames differ between the kernel sets";
  }
}

}  // namespace
}  // namespace vrk
