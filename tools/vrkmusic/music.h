// The four music modules of the generated data set ("vemo-1.xm" to "vemo-4.xm"):
// synthesised instruments and composed patterns laid out on the show's timeline.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vrk::music {

constexpr int kModuleCount = 4;

// "vemo-1.xm" .. "vemo-4.xm" for index 1..4.
std::string moduleFileName(int index);

// The complete XM file of module `index` (1..4); the same bytes on every run.
std::vector<uint8_t> composeModule(int index);

// Writes the four modules into `dir` (created when missing) under their file names.
// A file that cannot be written ends in vrk::FatalError.
void writeModules(const std::filesystem::path& dir);

}  // namespace vrk::music
