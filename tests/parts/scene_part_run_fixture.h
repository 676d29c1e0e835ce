// Runs of the credits, fan and cquche scene parts on the generated data set: a started
// engine (headless display, virtual clock) in the generated tree, playing a short module
// built in code so that a part reaches its music positions in a few hundred ticks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/data_fixture.h"
#include "effects/displacement.h"
#include "effects/random.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "platform/retrace.h"
#include "runtime/engine_fixture.h"
#include "tools/vrkmusic/xm_writer.h"

namespace vrk::test {

constexpr int kQuickTicksPerRow = 2;  // speed 2 at 175 BPM: 175 x 2 / 175 ticks per row

// An XM module of silent patterns, one per position, with the given row counts.
inline std::vector<uint8_t> quickModule(const std::vector<int>& rowsPerPosition) {
  music::XmModule module;
  module.name = "quick";
  module.channels = 2;
  module.speed = kQuickTicksPerRow;
  module.bpm = 175;
  for (size_t i = 0; i < rowsPerPosition.size(); ++i) {
    music::XmPattern pattern;
    pattern.rows = rowsPerPosition[i];
    pattern.cells.resize(static_cast<size_t>(pattern.rows) * module.channels);
    module.patterns.push_back(pattern);
    module.orders.push_back(static_cast<uint8_t>(i));
  }
  return music::writeXm(module);
}

class ScenePartRun : public testing::Test {
 protected:
  // Starts the engine playing a module of those positions (64 rows each unless given).
  void startEngine(const std::vector<int>& rowsPerPosition) {
    const std::vector<uint8_t> bytes = quickModule(rowsPerPosition);
    const std::filesystem::path module = moduleDir_.path() / "quick.xm";
    writeFile(module, std::string(bytes.begin(), bytes.end()));
    soundMode = 1;
    prepareModule(module.string().c_str());
    engineInit();
    playModule();
  }

  // Holds Escape from that tick on (ticks counted from now).
  void holdEscapeFrom(int64_t tick) {
    PlatformOptions options;
    options.holds = {{kKeyEscape, tick, -1}};
    configurePlatform(options, nullptr);
    keyboardInstall();
  }

  int presentedFrames() { return static_cast<HeadlessDisplay&>(platformDisplay()).presentedFrames(); }

  void SetUp() override {
    resetShowState();
    cd_ = std::make_unique<ScopedCurrentDir>(generatedDataDir());
  }

  void TearDown() override {
    cd_.reset();
    resetShowState();
  }

  TempDir moduleDir_;
  std::unique_ptr<ScopedCurrentDir> cd_;
};

}  // namespace vrk::test
