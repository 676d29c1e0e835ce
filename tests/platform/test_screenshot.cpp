// The screenshot key's picture: saved where the folder says, or a line saying why not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/screenshot.h"
#include "platform/stop_request.h"
#include "test_util.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;

// Nothing shown yet (a part still being prepared), no folder known (no home), a folder that
// cannot be made (unusable), and a folder made when missing.
TEST(Screenshot, SavedOrTheReasonWhyNot) {
  test::TempDir dir;
  test::writeFile(dir / "afile", "x");
  const std::vector<uint8_t> frame(320 * 240 * 2, 0x42);
  const struct {
    const char* name;
    std::string folder;
    bool shown;
    std::string err;   // the error stream
    std::string stop;  // the run stop's line ("" none)
  } cases[] = {
      {"nothing shown yet", (dir / "shots").string(), false, "vrk: no screenshot: nothing is shown yet\n", ""},
      {"no folder known", "", true,
       "vrk: no screenshot: no pictures folder is known (name one with --shots DIR)\n", ""},
      {"folder under a file", (dir / "afile" / "shots").string(), true, "",
       "cannot create " + (dir / "afile" / "shots").string() + ": Not a directory"},
      {"folder made", (dir / "made" / "shots").string(), true,
       "vrk: saved " + (dir / "made" / "shots" / "vrk-00000123.png").string() + "\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearRunStopRequest();
    testing::internal::CaptureStderr();
    saveScreenshot(c.folder, 123, c.shown ? frame : std::vector<uint8_t>{}, 320, 240, 15);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    std::string stop;
    try {
      throwIfRunStopRequested(0);
    } catch (const RunStopped& stopped) {
      stop = stopped.reason;
    }
    EXPECT_EQ(stop, c.stop);
  }
  clearRunStopRequest();
  EXPECT_TRUE(fs::exists(dir / "made" / "shots" / "vrk-00000123.png"));
  EXPECT_FALSE(fs::exists(dir / "shots"));
}

}  // namespace
}  // namespace vrk
