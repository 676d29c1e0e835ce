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

struct ViewerRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs vrkview with the arguments (each quoted) in the folder cwd.
inline ViewerRun runVrkview(const std::vector<std::string>& arguments, const std::filesystem::path& cwd) {
  TempDir capture;
  std::string command = "cd '" + cwd.string() + "' && '" + vrkviewPath().string() + "'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  command += " >'" + (capture / "out").string() + "' 2>'" + (capture / "err").string() + "'";
  ViewerRun run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(capture / "out");
  run.err = readFile(capture / "err");
  return run;
}

// Pixels of a written picture that differ from the background colour (8-bit RGB).
inline int pixelsUnlike(const PngPicture& picture, uint8_t r, uint8_t g, uint8_t b) {
  int n = 0;
  for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
    n += picture.rgb[i] != r || picture.rgb[i + 1] != g || picture.rgb[i + 2] != b;
  return n;
}

}  // namespace vrk::test
