// XM modules built in code for tests that need the music to reach given positions within a
// few hundred ticks: no instruments, one silent pattern per position.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"
#include "tools/vrkmusic/xm_writer.h"

namespace vrk::test {

// rowsPerPosition[p] rows at position p, each row ticksPerRow ticks long at the show's 70
// ticks per second (speed ticksPerRow at 175 BPM: 175 x speed / 175 ticks per row).
inline std::vector<uint8_t> silentModule(const std::vector<int>& rowsPerPosition, int ticksPerRow = 1) {
  music::XmModule module;
  module.name = "silent";
  module.channels = 2;
  module.speed = ticksPerRow;
  module.bpm = 175;
  for (size_t p = 0; p < rowsPerPosition.size(); ++p) {
    music::XmPattern pattern;
    pattern.rows = rowsPerPosition[p];
    pattern.cells.resize(static_cast<size_t>(pattern.rows) * module.channels);
    module.patterns.push_back(pattern);
    module.orders.push_back(static_cast<uint8_t>(p));
  }
  return music::writeXm(module);
}

inline void writeSilentModule(const std::filesystem::path& path, const std::vector<int>& rowsPerPosition,
                              int ticksPerRow = 1) {
  const std::vector<uint8_t> bytes = silentModule(rowsPerPosition, ticksPerRow);
  writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// count positions of rows rows each.
inline std::vector<int> evenRows(int count, int rows) { return std::vector<int>(static_cast<size_t>(count), rows); }

}  // namespace vrk::test
