// A started engine on the generated data set for the show's parts: headless display,
// virtual clock, and a short module in place of the show's music so that a part reaches
// its end position in a few dozen ticks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/data_fixture.h"
#include "effects/random.h"
#include "parts/end_scroller.h"
#include "parts/plain_scenes.h"
#include "parts/serial_mixi.h"
#include "platform/platform.h"
#include "platform/retrace.h"
#include "runtime/engine_fixture.h"
#include "tools/vrkmusic/xm_writer.h"

namespace vrk::test {

// An XM module without instruments at speed 1 and BPM 175: one row per tick at the
// show's 70 ticks per second. rows[i] is the row count of position i.
inline std::vector<uint8_t> fastModule(const std::vector<int>& rows) {
  music::XmModule m;
  m.name = "fast";
  m.channels = 2;
  m.speed = 1;
  m.bpm = 175;
  for (int count : rows) {
    music::XmPattern pattern;
    pattern.rows = count;
    pattern.cells.assign(static_cast<size_t>(count) * 2, music::XmCell{});
    m.orders.push_back(static_cast<uint8_t>(m.patterns.size()));
    m.patterns.push_back(pattern);
  }
  return music::writeXm(m);
}

// rows per position for `positions` positions, each `rows` long.
inline std::vector<int> evenRows(int positions, int rows) { return std::vector<int>(static_cast<size_t>(positions), rows); }

class PartFixture : public testing::Test {
 protected:
  void SetUp() override {
    resetShowState();
    cd_ = std::make_unique<ScopedCurrentDir>(generatedDataDir());
  }

  void TearDown() override {
    cd_.reset();
    resetShowState();
  }

  // Plays a fast module (engine initialised); keys held from the given ticks on.
  void startMusic(const std::vector<int>& rows, const std::vector<KeyHold>& holds = {}) {
    if (!holds.empty()) {
      PlatformOptions options;
      options.holds = holds;
      configurePlatform(options, std::make_unique<HeadlessDisplay>());
    }
    const auto path = moduleDir_.path() / "fast.xm";
    const std::vector<uint8_t> bytes = fastModule(rows);
    writeFile(path, std::string(bytes.begin(), bytes.end()));
    soundMode = 1;
    prepareModule(path.string().c_str());
    engineInit();
    playModule();
  }

  // Ticks delivered (and music played) without a frame.
  static void passTicks(int count) {
    for (int i = 0; i < count; ++i) waitRetrace();
  }

  static int presentedFrames() { return dynamic_cast<HeadlessDisplay&>(platformDisplay()).presentedFrames(); }

 private:
  TempDir moduleDir_;
  std::unique_ptr<ScopedCurrentDir> cd_;
};

}  // namespace vrk::test
