// Keyboard translation, scripted holds and the frame capture.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "core/dosfile.h"
#include "core/timer.h"
#include "platform/fake_time.h"
#include "platform/keyboard_map.h"
#include "platform/platform.h"
#include "test_util.h"

namespace vrk {
namespace {

TEST(Keyboard, UsbUsagesToSetOneCodes) {
  struct Case {
    int usage;  // SDL scancode
    int code;
    bool extended;
  } cases[] = {
      {41, 1, false},      // Escape
      {42, 14, false},     // Backspace
      {20, 16, false},     // Q
      {26, 17, false},     // W
      {4, 0x1E, false},    // A
      {39, 0x0B, false},   // 0
      {40, 0x1C, false},   // Enter
      {88, 0x1C, true},    // keypad Enter shares Enter's flag
      {224, 0x1D, false},  // left Ctrl
      {228, 0x1D, true},   // right Ctrl: same flag
      {82, 0x48, true},    // Up arrow shares keypad 8
      {96, 0x48, false},   // keypad 8
      {68, 0x57, false},   // F11
      {1000, 0, false},    // unknown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usage);
    const ScanCode key = scanCodeFromUsbUsage(c.usage);
    EXPECT_EQ(key.code, c.code);
    EXPECT_EQ(key.extended, c.extended);
  }
}

TEST(Keyboard, ExtendedKeysClearThePrefixEntryAndShareTheFlag) {
  resetTimer();
  keyState[0x60] = 1;
  applyKeyTransition(scanCodeFromUsbUsage(228), true);  // right Ctrl
  EXPECT_EQ(keyState[0x1D], 1);
  EXPECT_EQ(keyState[0x60], 0);
  applyKeyTransition(scanCodeFromUsbUsage(224), false);  // left Ctrl released
  EXPECT_EQ(keyState[0x1D], 0);
  resetTimer();
}

TEST(Keyboard, HoldSyntax) {
  struct Case {
    const char* text;
    bool ok;
    KeyHold hold;
  } cases[] = {
      {"escape@5000", true, {1, 5000, -1}},
      {"backspace@0", true, {14, 0, -1}},
      {"Q@10-20", true, {16, 10, 20}},
      {"57@1", true, {57, 1, -1}},
      {"escape", false, {}},
      {"@5", false, {}},
      {"nokey@5", false, {}},
      {"escape@x", false, {}},
      {"escape@20-10", false, {}},
      {"escape@5-", false, {}},
      {"escape@-5", false, {}},
      {"escape@2207520000", true, {1, 2207520000LL, -1}},
      {"escape@2207520001", false, {}},
      {"escape@99999999999999999999", false, {}},
      {"escape@5-99999999999999999999", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyHold hold{};
    EXPECT_EQ(parseKeyHold(c.text, hold), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(hold.code, c.hold.code);
    EXPECT_EQ(hold.from, c.hold.from);
    EXPECT_EQ(hold.to, c.hold.to);
  }
}

// Reads back a PNG: width, height and the first pixel's colour.
bool readPng(const std::string& path, int& width, int& height, uint8_t rgb[3]) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::memcpy(rgb, pixels.data(), 3);
  return true;
}

TEST(Capture, FramesAreWrittenNamedByTheirTick) {
  test::TempDir dir;
  configurePlatform(PlatformOptions{}, nullptr);
  setCaptureSink(openPngFrames(dir.path().string()));
  const uint16_t red555[4] = {0x7C00, 0, 0, 0};
  const uint16_t green565[4] = {0x07E0, 0, 0, 0};
  platformPresent(reinterpret_cast<const uint8_t*>(red555), 2, 2, 15);    // delivers tick 1
  platformWaitRetrace();                                                   // tick 2
  platformPresent(reinterpret_cast<const uint8_t*>(green565), 2, 2, 16);  // still tick 2
  struct Case {
    const char* file;
    uint8_t r, g, b;
  } cases[] = {{"00000001.png", 255, 0, 0}, {"00000002.png", 0, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int width = 0, height = 0;
    uint8_t rgb[3] = {};
    ASSERT_TRUE(readPng((dir / c.file).string(), width, height, rgb));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(rgb[0], c.r);
    EXPECT_EQ(rgb[1], c.g);
    EXPECT_EQ(rgb[2], c.b);
  }
  EXPECT_TRUE(finishCapture());
  resetPlatform();
}

// Virtual clock: opening a file takes time, so a hold ends where it says while the show
// loads and presents nothing.
TEST(Clock, HoldsEndOnTimeWhileFilesAreRead) {
  test::TempDir dir;
  test::writeFile(dir / "a.dat", "x");
  test::ScopedCurrentDir cwd(dir.path());
  PlatformOptions options;
  options.holds = {{kKeyBackspace, 2, 3}};
  options.virtualTicksPerFile = kVirtualTicksPerFile;
  configurePlatform(options, nullptr);
  resetTimer();
  setKeyboardInstalled(true);
  for (int file = 1; file <= 5; ++file) {
    std::string contents;
    ASSERT_TRUE(readDosFile("A.DAT", contents));
    const int64_t tick = platformTicks();
    SCOPED_TRACE(tick);
    EXPECT_EQ(tick, file * kVirtualTicksPerFile);
    EXPECT_EQ(keyState[kKeyBackspace], tick >= 2 && tick <= 3 ? 1 : 0);
  }
  resetPlatform();
  resetTimer();
}

// Real clock: a loop that presents without waiting for the retrace shows at most one frame
// per tick; a frame that took longer is shown at once.
TEST(Clock, RealClockPresentsAtMostOnceATick) {
  auto time = std::make_shared<test::FakeTime>();
  PlatformOptions options;
  options.clock = ClockKind::Real;
  options.realTime = time;
  configurePlatform(options, nullptr);
  const uint16_t pixels[4] = {};
  auto present = [&] { platformPresent(reinterpret_cast<const uint8_t*>(pixels), 2, 2, 15); };
  for (int frame = 1; frame <= 3; ++frame) {
    present();
    EXPECT_EQ(platformTicks(), frame);
  }
  time->advance(3 * (1'000'000'000'000LL / kDefaultRefreshRate) + 1);  // three ticks while drawing
  present();
  EXPECT_EQ(platformTicks(), 6);
  platformWaitRetrace();
  present();
  EXPECT_EQ(platformTicks(), 7);
  resetPlatform();
}

// A press of Escape that ended a part (tick 10) and goes on when the next part starts (tick
// 11): that part sees the key up while the press is a tap, and sees it from the press's
// kEscapeHoldTicks-th tick when it is held. A press that went down between the parts ended none.
TEST(Keyboard, EscapeTapEndsOnePartAHeldKeySkipsOn) {
  constexpr int64_t kPress = 10;
  const struct {
    const char* name;
    KeyHold hold;
    bool endsFirstPart;  // the press was down when the first part ended
    int64_t seen;        // first tick the second part sees Escape, -1 never
  } cases[] = {
      {"one-tick tap", {kKeyEscape, kPress, kPress}, true, -1},
      {"five-tick tap", {kKeyEscape, kPress, kPress + 4}, true, -1},
      {"fifteen-tick tap", {kKeyEscape, kPress, kPress + 14}, true, -1},
      {"last tick of a tap", {kKeyEscape, kPress, kPress + kEscapeHoldTicks - 2}, true, -1},
      {"shortest hold", {kKeyEscape, kPress, kPress + kEscapeHoldTicks - 1}, true, kPress + kEscapeHoldTicks - 1},
      {"two-second hold", {kKeyEscape, kPress, kPress + 139}, true, kPress + kEscapeHoldTicks - 1},
      {"held to the end", {kKeyEscape, kPress, -1}, true, kPress + kEscapeHoldTicks - 1},
      {"pressed between the parts", {kKeyEscape, kPress + 1, kPress + 2}, false, kPress + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformOptions options;
    options.holds = {c.hold};
    configurePlatform(options, nullptr);
    resetTimer();
    setKeyboardInstalled(true);
    while (platformTicks() < kPress) platformWaitRetrace();
    EXPECT_EQ(keyState[kKeyEscape], c.endsFirstPart ? 1 : 0);
    platformPartEnded();
    platformWaitRetrace();
    platformPartStarting();
    int64_t seen = -1;
    while (seen < 0 && platformTicks() < 200) {
      if (keyState[kKeyEscape]) {
        seen = platformTicks();
      } else {
        platformWaitRetrace();
      }
    }
    EXPECT_EQ(seen, c.seen);
    if (seen < 0) continue;
    // The part after it sees a held key at once; a tap has ended its one part.
    platformPartEnded();
    platformWaitRetrace();
    platformPartStarting();
    const bool held =
        c.hold.to < 0 || (c.hold.to > seen && c.hold.to - c.hold.from + 1 >= kEscapeHoldTicks);  // down, and no tap
    EXPECT_EQ(keyState[kKeyEscape], held ? 1 : 0);
  }
  resetPlatform();
  resetTimer();
}

}  // namespace
}  // namespace vrk
