// The sound kit's set-up screen, the audio device's latency, unheard music and the window's keys, with a
// scripted display and a device pulled by hand.
#include <gtest/gtest.h>

#include <deque>

#include "core/errors.h"
#include "platform/retrace.h"
#include "program/sound_setup.h"
#include "runtime/engine_fixture.h"

namespace vrk {
namespace {

// A window whose user presses the scripted keys, one per poll, and may close it.
class ScriptedWindow : public HeadlessDisplay {
 public:
  explicit ScriptedWindow(std::deque<KeyEvent> keys, bool closeAtEnd = false)
      : keys_(std::move(keys)), closeAtEnd_(closeAtEnd) {}
  bool interactive() const override { return true; }
  void pollEvents(std::vector<KeyEvent>& events, bool& closeRequested) override {
    if (!keys_.empty()) {
      events.push_back(keys_.front());
      keys_.pop_front();
    } else if (closeAtEnd_) {
      closeRequested = true;
    }
  }

 private:
  std::deque<KeyEvent> keys_;
  bool closeAtEnd_;
};

KeyEvent press(int code) { return {{static_cast<uint8_t>(code), false}, true}; }

// A device whose pulls the test makes, playing manualRate frames a second; heard audio lags
// two buffers of 1024 frames.
AudioRender pull = nullptr;
int manualRate = kMixRate;
struct ManualDevice : AudioDevice {
  void lock() override {}
  void unlock() override {}
  int64_t latencyFrames() override { return 2048; }
  int frameRate() override { return manualRate; }
};
std::unique_ptr<AudioDevice> openManualDevice(int, AudioRender render, std::string&) {
  pull = render;
  return std::make_unique<ManualDevice>();
}

class SoundKit : public testing::Test {
 protected:
  void SetUp() override {
    resetShowState();
    std::filesystem::copy_file(test::fixturePath("xm/njam_dali.xm"), dir_ / "vemo-1.xm");
    cd_ = std::make_unique<test::ScopedCurrentDir>(dir_.path());
  }
  void TearDown() override {
    cd_.reset();
    setAudioDeviceFactory(nullptr);
    setSoundSetupScreen(nullptr);
    manualRate = kMixRate;
    resetShowState();
  }
  // prepareModule with this window; returns the fatal report, or "" when it went on.
  std::string prepareWith(std::unique_ptr<Display> window, bool audioDevice = false) {
    PlatformOptions options;
    options.audioDevice = audioDevice;
    configurePlatform(options, std::move(window));
    try {
      prepareModule("vemo-1.xm");
    } catch (const FatalError& error) {
      return formatFatalReport(error);
    }
    return "";
  }
  test::TempDir dir_;
  std::unique_ptr<test::ScopedCurrentDir> cd_;
};

int setupScreenRuns = 0;
bool countSetupScreen(bool&) {
  ++setupScreenRuns;
  return true;
}

// The reset closes the kit but keeps what the program installed once: the next start-up
// shows the same set-up screen.
TEST_F(SoundKit, ResetKeepsTheInstalledSetUpScreen) {
  setSoundSetupScreen(countSetupScreen);
  setupScreenRuns = 0;
  ASSERT_TRUE(kitStartup());
  ASSERT_TRUE(kitConfig());
  resetSoundKit();
  EXPECT_FALSE(kitConfig());  // not started any more
  ASSERT_TRUE(kitStartup());
  ASSERT_TRUE(kitConfig());
  EXPECT_EQ(setupScreenRuns, 2);
}

TEST_F(SoundKit, SetUpScreenChoices) {
  setAudioDeviceFactory(openManualDevice);
  setSoundSetupScreen(runSoundSetupScreen);
  struct Case {
    const char* name;
    int soundMode;
    std::deque<KeyEvent> keys;
    bool closeAtEnd;
    std::string report;
    bool device;
  } cases[] = {
      {"Enter accepts the audio output", -1, {press(0x1C)}, false, "", true},
      {"Down then Enter: no sound", -1, {press(0x50), press(0x1C)}, false, "", false},
      {"-ns preselects no sound", 0, {press(0x1C)}, false, "", false},
      {"-auto preselects the audio output and waits", 1, {press(0x1C)}, false, "", true},
      {"Escape leaves", -1, {press(0x50), press(1)}, false,
       ".VRK. - Error Handler -\nUser exit!\nEngine stopped...\n", false},
      {"closing the window leaves", -1, {}, true, ".VRK. - Error Handler -\nUser exit!\nEngine stopped...\n",
       false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetMusic();
    pull = nullptr;
    soundMode = c.soundMode;
    EXPECT_EQ(prepareWith(std::make_unique<ScriptedWindow>(c.keys, c.closeAtEnd), true), c.report);
    EXPECT_EQ(pull != nullptr, c.device);
  }
}

// njam_dali.xm: a row lasts 0.12 s, 5760 frames at 48000 Hz.
TEST_F(SoundKit, DeviceReportsThePositionBeingHeard) {
  setAudioDeviceFactory(openManualDevice);
  soundMode = 1;
  ASSERT_EQ(prepareWith(nullptr, true), "");  // headless accepts at once, with the device
  ASSERT_NE(pull, nullptr);
  playModule();
  std::vector<int16_t> buffer(1024 * 2);
  struct Step {
    int frames;    // pulled by the device so far
    uint32_t row;  // heard
  } steps[] = {
      {1024, 0},        // nothing heard yet: the start
      {5760 + 2048, 0},  // rendered into row 1, not heard yet
      {5760 + 3072, 1},
      {57344, 9},      // rendered row 9, heard 55296 -> row 9
      {59392, 9},      // rendered row 10, heard row 9
      {60416, 10},
  };
  int pulled = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.frames);
    while (pulled < step.frames) {
      const int count = std::min(1024, step.frames - pulled);
      pull(buffer.data(), count);
      pulled += count;
    }
    pollMusicStatus();
    EXPECT_EQ(musicRow, step.row);
    EXPECT_EQ(musicPosition, 0u);
  }
  waitRetrace();  // with a device, ticks render nothing themselves
  EXPECT_EQ(kitRenderedFrames(), static_cast<uint64_t>(pulled));
}

// A device at its own rate (the page's audio context at 44100 Hz) gets the music rendered at
// that rate: a row lasts 5292 of its frames, and the position heard follows its frames.
TEST_F(SoundKit, DeviceAtItsOwnRateHearsRowsInItsFrames) {
  manualRate = 44100;
  setAudioDeviceFactory(openManualDevice);
  soundMode = 1;
  ASSERT_EQ(prepareWith(nullptr, true), "");
  ASSERT_NE(pull, nullptr);
  playModule();
  std::vector<int16_t> buffer(1024 * 2);
  int pulled = 0;
  // Positions are remembered every 128 frames: row 1 (from frame 5292) is first seen at 5376.
  for (const auto& [frames, row] : {std::pair{5248 + 2048, 0u}, {5376 + 2048, 1u}, {10624 + 2048, 2u}}) {
    SCOPED_TRACE(frames);
    while (pulled < frames) {
      const int count = std::min(1024, frames - pulled);
      pull(buffer.data(), count);
      pulled += count;
    }
    pollMusicStatus();
    EXPECT_EQ(musicRow, row);
  }
}

// Music nobody hears is mixed more cheaply; its play position must advance exactly as the
// heard music's, and a tap installed later must receive exactly the heard music's samples.
std::vector<int16_t> tapped;
void keepTapped(const int16_t* stereo, int frames) { tapped.insert(tapped.end(), stereo, stereo + frames * 2); }

TEST_F(SoundKit, UnheardMusicKeepsPositionsAndLaterSamples) {
  constexpr int kTicks = 1400;      // past several rows and patterns of the fixture
  constexpr int kTapFrom = 700;
  struct Run {
    std::vector<uint32_t> statuses;  // position, pattern, row of every tick
    std::vector<int16_t> samples;    // tapped from kTapFrom on
  };
  auto run = [&](bool tapAlways) {
    Run result;
    resetShowState();
    EXPECT_EQ(prepareWith(nullptr), "");
    playModule();
    tapped.clear();
    setKitAudioTap(tapAlways ? keepTapped : nullptr);
    for (int tick = 0; tick < kTicks; ++tick) {
      if (tick == kTapFrom) {
        tapped.clear();
        setKitAudioTap(keepTapped);
      }
      waitRetrace();
      pollMusicStatus();
      result.statuses.insert(result.statuses.end(), {musicPosition, musicPattern, musicRow});
    }
    setKitAudioTap(nullptr);
    result.samples = tapped;
    return result;
  };
  const Run heard = run(true);
  const Run unheardFirst = run(false);
  EXPECT_EQ(heard.statuses, unheardFirst.statuses);
  ASSERT_FALSE(heard.samples.empty());
  EXPECT_EQ(heard.samples, unheardFirst.samples);
  EXPECT_NE(heard.statuses.back(), heard.statuses[2]);  // the row moved
}

TEST_F(SoundKit, ClosedWindowHoldsEscape) {
  configurePlatform(PlatformOptions{}, std::make_unique<ScriptedWindow>(std::deque<KeyEvent>{press(0x10)}, true));
  keyboardInstall();
  pumpInput();  // Q pressed
  EXPECT_EQ(keyState[0x10], 1);
  EXPECT_EQ(keyState[kKeyEscape], 0);
  pumpInput();  // then the window is closed
  EXPECT_EQ(keyState[kKeyEscape], 1);
  keyState[kKeyEscape] = 0;
  waitRetrace();
  EXPECT_EQ(keyState[kKeyEscape], 1);
}

}  // namespace
}  // namespace vrk
