// A started engine on the generated data set for the effect parts (lapin, sphere,
// tunnel): headless display, virtual clock, the current directory in the generated tree,
// and a small silent module whose positions and rows are laid out by the test so that a
// part reaches its music events and its end within a few hundred ticks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_fixture.h"
#include "effects/displacement.h"
#include "effects/random.h"
#include "effects/raycast.h"
#include "runtime/engine_fixture.h"
#include "tools/vrkmusic/xm_writer.h"

namespace vrk::test {

// A module of one pattern per position, rows[p] rows at position p, every row one tick
// long (speed 1 at 175 BPM: 175 x 1 / 175 ticks per row), no instruments.
inline std::vector<uint8_t> silentModule(const std::vector<int>& rows) {
  music::XmModule module;
  module.name = "test";
  module.channels = 2;
  module.speed = 1;
  module.bpm = 175;
  for (size_t p = 0; p < rows.size(); ++p) {
    music::XmPattern pattern;
    pattern.rows = rows[p];
    pattern.cells.resize(static_cast<size_t>(rows[p]) * module.channels);
    module.patterns.push_back(pattern);
    module.orders.push_back(static_cast<uint8_t>(p));
  }
  return music::writeXm(module);
}

// rows repeated count times.
inline std::vector<int> positionsOf(int count, int rows) { return std::vector<int>(static_cast<size_t>(count), rows); }

class EffectPartTest : public testing::Test {
 protected:
  void SetUp() override {
    resetShowState();
    cd_ = std::make_unique<ScopedCurrentDir>(generatedDataDir());
    soundMode = 1;  // accept the sound set-up at once
  }

  void TearDown() override {
    cd_.reset();
    resetShowState();
  }

  // The engine started with a module of the given rows per position, prepared but not
  // playing yet (the loads of a block come first).
  void startEngine(const std::vector<int>& rows) {
    const std::filesystem::path module = moduleDir_.path() / "test.xm";
    const std::vector<uint8_t> bytes = silentModule(rows);
    writeFile(module, std::string(bytes.begin(), bytes.end()));
    prepareModule(module.string().c_str());
    engineInit();
  }

  HeadlessDisplay& display() { return static_cast<HeadlessDisplay&>(platformDisplay()); }

  TempDir moduleDir_;
  std::unique_ptr<ScopedCurrentDir> cd_;
};

}  // namespace vrk::test
