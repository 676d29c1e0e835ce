// The screenshot key's picture.
#include "platform/screenshot.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/errors.h"
#include "platform/platform.h"
#include "platform/stop_request.h"

namespace vrk {

void saveScreenshot(const std::string& folder, int64_t tick, const std::vector<uint8_t>& frame, int width, int height,
                    int bpp) {
  if (frame.empty()) {
    std::fprintf(stderr, "vrk: no screenshot: nothing is shown yet\n");
    return;
  }
  if (folder.empty()) {
    std::fprintf(stderr, "vrk: no screenshot: no pictures folder is known (name one with --shots DIR)\n");
    return;
  }
  std::error_code failed;
  // The error_code overload reports failure instead of throwing, and a folder that already exists
  // is no failure.
  std::filesystem::create_directories(folder, failed);
  if (failed) {
    requestRunStop(kFatalExitStatus, "cannot create " + folder + ": " + failed.message());
    return;
  }
  char name[40];
  // The tick is zero-padded to eight digits, so names sort in tick order: tick 1234 gives
  // vrk-00001234.png.
  std::snprintf(name, sizeof name, "vrk-%08lld.png", static_cast<long long>(tick));
  // make_preferred turns the separators into the platform's own.
  const std::string path = (std::filesystem::path(folder) / name).make_preferred().string();
  std::string error;
  if (writeFramePng(path, frame.data(), width, height, bpp, error)) {
    std::fprintf(stderr, "vrk: saved %s\n", path.c_str());
  } else {
    // requestRunStop keeps only the first request made, so an earlier reason wins over this one.
    requestRunStop(kFatalExitStatus, "cannot write " + error);
  }
}

}  // namespace vrk
