// A started engine on the generated data set for the tests of the show's parts: headless
// display, virtual clock, the current directory in the generated tree, and either a short
// silent module built in code (so that a part reaches its music positions within a few
// hundred ticks) or one of the data set's own modules. The whole show state is reset on both
// ends so tests never depend on order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "effects/displacement.h"
#include "effects/random.h"
#include "effects/raycast.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "platform/retrace.h"
#include "program/show_state.h"
#include "runtime/engine_fixture.h"
#include "silent_module.h"
#include "tools/vrkdata/data_fixture.h"

namespace vrk::test {

constexpr int kScreenPixels = 320 * 240;
constexpr int kQuickTicksPerRow = 2;  // the row length of the scene parts' runs

class PartTest : public testing::Test {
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

  // The engine started with a silent module of those rows per position, prepared but not
  // playing yet (the loads of a part come first); keys held from the given ticks on.
  void prepareEngine(const std::vector<int>& rowsPerPosition, int ticksPerRow = 1,
                     const std::vector<KeyHold>& holds = {}) {
    if (!holds.empty()) {
      PlatformOptions options;
      options.holds = holds;
      configurePlatform(options, std::make_unique<HeadlessDisplay>());
    }
    const std::filesystem::path module = moduleDir_.path() / "silent.xm";
    writeSilentModule(module, rowsPerPosition, ticksPerRow);
    soundMode = 1;
    prepareModule(module.string().c_str());
    engineInit();
  }

  // The same with the module playing.
  void startEngine(const std::vector<int>& rowsPerPosition, int ticksPerRow = 1,
                   const std::vector<KeyHold>& holds = {}) {
    prepareEngine(rowsPerPosition, ticksPerRow, holds);
    playModule();
  }

  // Holds Escape from that tick on (ticks counted from now), the engine running.
  static void holdEscapeFrom(int64_t tick) {
    PlatformOptions options;
    options.holds = {{kKeyEscape, tick, -1}};
    configurePlatform(options, nullptr);
    keyboardInstall();
  }

  // Ticks delivered (and music played) without a frame.
  static void passTicks(int count) {
    for (int i = 0; i < count; ++i) waitRetrace();
  }

  static HeadlessDisplay& display() { return dynamic_cast<HeadlessDisplay&>(platformDisplay()); }
  static int presentedFrames() { return display().presentedFrames(); }

  TempDir moduleDir_;
  std::unique_ptr<ScopedCurrentDir> cd_;
};

// Headless display that presses Escape once escapeAfter frames were presented (never when
// negative) and keeps copies of the first kept frames.
class ScriptedDisplay : public HeadlessDisplay {
 public:
  ScriptedDisplay(int escapeAfter, int kept) : escapeAfter_(escapeAfter), kept_(kept) {}
  void present(const uint8_t* pixels, int width, int height, int bpp) override {
    HeadlessDisplay::present(pixels, width, height, bpp);
    if (static_cast<int>(frames_.size()) < kept_) frames_.push_back(lastFrame());
  }
  void pollEvents(std::vector<KeyEvent>& events, bool&) override {
    if (pressed_ || escapeAfter_ < 0 || presentedFrames() < escapeAfter_) return;
    events.push_back({ScanCode{static_cast<uint8_t>(kKeyEscape), false}, true});
    pressed_ = true;
  }
  const std::vector<std::vector<uint8_t>>& keptFrames() const { return frames_; }

 private:
  int escapeAfter_;
  int kept_;
  bool pressed_ = false;
  std::vector<std::vector<uint8_t>> frames_;
};

// The picture parts (intro, rings, logos, intro part 4) play the data set's own modules on
// a display that can press Escape and keep frames.
class PicturePartTest : public PartTest {
 protected:
  // Engine started in the generated data set with "vemo-<module>.xm" playing from its start.
  void startEngine(int module, int escapeAfterFrames = -1, int keptFrames = 0) {
    resetShowState();
    cd_.reset();  // back to the start directory before entering the data set again
    cd_ = std::make_unique<ScopedCurrentDir>(generatedDataDir());
    auto display = std::make_unique<ScriptedDisplay>(escapeAfterFrames, keptFrames);
    display_ = display.get();
    configurePlatform(PlatformOptions{}, std::move(display));
    soundMode = 1;
    prepareModule(("vemo-" + std::to_string(module) + ".xm").c_str());
    engineInit();
    playModule();
  }

  // The back buffer as the bytes a 15-bit frame is presented as.
  static std::vector<uint8_t> backBufferBytes() { return pictureBytes(backBuffer); }
  static std::vector<uint8_t> pictureBytes(const uint16_t* picture) {
    std::vector<uint8_t> bytes(kScreenPixels * 2);
    std::memcpy(bytes.data(), picture, bytes.size());
    return bytes;
  }

  ScriptedDisplay* display_ = nullptr;
};

}  // namespace vrk::test
