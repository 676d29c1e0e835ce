// Where the shared corpus of real files is: next to the source tree as the build says, or
// beside one of its parent folders (a source tree checked out one level deeper).
#pragma once

#include <filesystem>
#include <string_view>

#include "test_util.h"

namespace vrk::test {

inline std::filesystem::path corpusFile(std::string_view relative) {
  const std::filesystem::path configured = corpusPath(relative);
  if (std::filesystem::exists(configured)) return configured;
  for (std::filesystem::path dir = std::filesystem::path(VRK_SOURCE_DIR).parent_path(); !dir.empty();
       dir = dir.parent_path()) {
    const std::filesystem::path candidate = dir / "shared" / "corpus" / relative;
    if (std::filesystem::exists(candidate)) return candidate;
    if (dir == dir.parent_path()) break;
  }
  return configured;
}

}  // namespace vrk::test
