// A started engine on the generated data set for the tests of the picture parts (intro,
// rings, logos, intro part 4): headless display that keeps the first frames and can press
// Escape after a number of presented frames, virtual clock, one of the data set's modules
// prepared and playing, the shared rand restarted, the whole show state reset on both ends.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/data_fixture.h"
#include "effects/random.h"
#include "parts/fourth_intro.h"
#include "parts/intro_pictures.h"
#include "parts/logos.h"
#include "parts/picture_im182.h"
#include "runtime/engine_fixture.h"

namespace vrk::test {

constexpr int kScreenPixels = 320 * 240;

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

class PicturePartTest : public testing::Test {
 protected:
  void TearDown() override {
    cd_.reset();
    resetShowState();
  }

  // Engine started in the generated data set with "vemo-<module>.xm" playing from its start.
  void startEngine(int module, int escapeAfterFrames = -1, int keptFrames = 0) {
    resetShowState();
    cd_.reset();  // back to the start directory before entering the data set again
    cd_ = std::make_unique<ScopedCurrentDir>(generatedDataDir());
    auto display = std::make_unique<ScriptedDisplay>(escapeAfterFrames, keptFrames);
    display_ = display.get();
    configurePlatform(PlatformOptions{}, std::move(display));
    soundMode = 1;  // accept the sound set-up at once
    prepareModule(("vemo-" + std::to_string(module) + ".xm").c_str());
    engineInit();
    playModule();
  }

  // The back buffer as the bytes a 15-bit frame is presented as.
  static std::vector<uint8_t> backBufferBytes() {
    std::vector<uint8_t> bytes(kScreenPixels * 2);
    std::memcpy(bytes.data(), backBuffer, bytes.size());
    return bytes;
  }
  static std::vector<uint8_t> pictureBytes(const uint16_t* picture) {
    std::vector<uint8_t> bytes(kScreenPixels * 2);
    std::memcpy(bytes.data(), picture, bytes.size());
    return bytes;
  }

  ScriptedDisplay* display_ = nullptr;
  std::unique_ptr<ScopedCurrentDir> cd_;
};

}  // namespace vrk::test
