// A started engine for tests: settings reset, the sound kit started headless on a real
// module (its timer delivering onTick), engineInit done, the module playing. The whole show state is reset
// on both ends so tests never depend on order.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/engine_state.h"
#include "core/settings.h"
#include "core/timer.h"
#include "engine/scene.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "program/show_state.h"
#include "raster/raster_state.h"
#include "runtime/debug_overlay.h"
#include "runtime/engine_init.h"
#include "runtime/music.h"
#include "runtime/tick.h"
#include "test_util.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/vesa.h"

namespace vrk::test {

class EngineFixture : public testing::Test {
 protected:
  // The module played; njam_dali.xm: 4 channels, speed 6, BPM 125, 11 orders.
  static constexpr const char* kModule = "xm/njam_dali.xm";

  void SetUp() override {
    resetShowState();
    std::filesystem::copy_file(fixturePath(kModule), dir_ / "vemo-1.xm");
    cd_ = std::make_unique<ScopedCurrentDir>(dir_.path());
    soundMode = 1;  // accept the sound set-up at once
    prepareModule("vemo-1.xm");
    engineInit();
    playModule();
  }

  void TearDown() override {
    cd_.reset();
    resetShowState();
  }

  TempDir dir_;
  std::unique_ptr<ScopedCurrentDir> cd_;
};

}  // namespace vrk::test
