// Every program's own options: --help and --version answer on standard output with status
// 0, an unknown option is refused with a usage line and status 2 (the show program: its
// own report and 255), and nothing named like an option is ever created.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"
#include "vrk_version.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;

struct Tool {
  const char* name;
  const char* path;  // under the build folder
  int unknownStatus;
};

constexpr Tool kTools[] = {
    {"vrk", "vrk", 255},
    {"vrkdata", "tools/vrkdata/vrkdata", 2},
    {"vrkpic", "tools/vrkpic/vrkpic", 2},
    {"vrkview", "tools/vrkview/vrkview", 2},
    {"vrkmusic", "tools/vrkmusic/vrkmusic", 2},
};

TEST(ToolOptions, HelpVersionAndUnknownOptions) {
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    const fs::path program = fs::path(VRK_BINARY_DIR) / tool.path;
    test::TempDir dir;

    const test::ProgramRun help = test::runProgram(program, {"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const test::ProgramRun version = test::runProgram(program, {"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with(std::string(tool.name) + " " VRK_VERSION "\n")) << version.out;
    EXPECT_NE(version.out.find("\n  zlib "), std::string::npos) << version.out;
    EXPECT_NE(version.out.find("\n  libpng "), std::string::npos) << version.out;
    EXPECT_EQ(version.err, "");

    for (const char* unknown : {"--bogus", "-x"}) {
      SCOPED_TRACE(unknown);
      // vrk takes one-dash words as the show's and ignores those it does not know.
      if (std::string(tool.name) == "vrk" && unknown[1] != '-') continue;
      const test::ProgramRun refused = test::runProgram(program, {unknown}, dir.path());
      EXPECT_EQ(refused.status, tool.unknownStatus);
      EXPECT_EQ(refused.out, "");
      EXPECT_NE(refused.err.find(unknown), std::string::npos) << refused.err;
      if (tool.unknownStatus == 2) {
        EXPECT_NE(refused.err.find("usage"), std::string::npos) << refused.err;
      }
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// The output tools never take an option-like word for their folder.
TEST(ToolOptions, NoFolderNamedLikeAnOption) {
  for (const char* path : {"tools/vrkdata/vrkdata", "tools/vrkmusic/vrkmusic"}) {
    SCOPED_TRACE(path);
    test::TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--out"}, {"-o", "data"}, {"data", "--fast"}, {}}) {
      const test::ProgramRun run = test::runProgram(fs::path(VRK_BINARY_DIR) / path, args, dir.path());
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.err.find("usage: "), std::string::npos) << run.err;
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

}  // namespace
}  // namespace vrk
