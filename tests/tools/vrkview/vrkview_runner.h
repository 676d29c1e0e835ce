// Running the scene viewer as a program from the tests, and reading what it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image/png_io.h"
#include "test_util.h"

namespace vrk::test {

inline const std::filesystem::path& vrkviewPath() {
  static const std::filesystem::path path = std::filesystem::path(VRK_BINARY_DIR) / "tools" / "vrkview" / "vrkview";
  return path;
}

using ViewerRun = ProgramRun;

// Runs vrkview with the arguments (each quoted) in the folder cwd.
inline ViewerRun runVrkview(const std::vector<std::string>& arguments, const std::filesystem::path& cwd) {
  return runProgram(vrkviewPath(), arguments, cwd);
}

// Pixels of a written picture that differ from the background colour (8-bit RGB).
inline int pixelsUnlike(const PngPicture& picture, uint8_t r, uint8_t g, uint8_t b) {
  int n = 0;
  for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
    n += picture.rgb[i] != r || picture.rgb[i + 1] != g || picture.rgb[i + 2] != b;
  return n;
}

}  // namespace vrk::test
