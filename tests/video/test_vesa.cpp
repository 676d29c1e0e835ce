// Mode search and set over the emulated VBE BIOS, and presentation in 15 and 16 bits.
#include <gtest/gtest.h>

#include <cstring>

#include "core/errors.h"
#include "runtime/engine_fixture.h"

namespace vrk {
namespace {

// Both hooks reset the shared show state, so the VBE mode list, DPMI faults, use16bpp and the
// video globals that one test sets are cleared again before the next test starts.
class Vesa : public testing::Test {
 protected:
  void SetUp() override { resetShowState(); }
  void TearDown() override { resetShowState(); }
};

// Modes need both flags to be chosen: the fallback cases show that a supported mode without a
// linear buffer is passed over.
constexpr uint16_t kLinear = kModeSupported | kModeLinearBuffer;

TEST_F(Vesa, FindsModesByResolutionAndDepth) {
  setVbeModes({
      {0x101, kLinear, 320, 240, 16, 5, 5, 5},  // 5:5:5 reporting 16 bits per pixel
      {0x102, kLinear, 320, 240, 16, 5, 6, 5},
      {0x103, kLinear, 640, 480, 15, 5, 5, 5},
      {0x1FF, kLinear, 800, 600, 15, 5, 5, 5},
  });
  // 320x240 at 15 resolves to 0x101 because its mask sizes add up to 5+5+5=15 even though it
  // reports 16 bits. 320x200 is not in the list and gives 0.
  struct Case {
    int width, height, bpp, mode;
  } cases[] = {
      {320, 240, 15, 0x101},  // the mask sizes add up to 15
      {320, 240, 16, 0x101},  // BitsPerPixel 16 matches first: the lowest number wins
      {640, 480, 15, 0x103},
      {800, 600, 15, 0x1FF},
      {320, 200, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bpp);
    EXPECT_EQ(findVesaMode(c.width, c.height, c.bpp), c.mode);
  }
  // A search that matches nothing; the loop after it checks that it leaves modeInfo all zero, not
  // holding the last mode it looked at.
  findVesaMode(1, 1, 15);
  for (uint8_t byte : modeInfo) EXPECT_EQ(byte, 0);  // cleared when nothing matches
}

// The default mode is always 320x240. With use16bpp 0 a linear 15-bit mode comes first, and a
// linear 5:6:5 mode is the fallback. With no linear 320x240 mode the case expects the fatal VESA
// report.
TEST_F(Vesa, DefaultModeAndFallbacks) {
  struct Case {
    const char* name;
    std::vector<VbeMode> modes;
    int use16bpp;
    int bpp;             // screenBpp afterwards, 0 for the VESA failure
  } cases[] = {
      {"standard list", standardVbeModes(), 0, 15},
      {"standard list, -16bpp", standardVbeModes(), 1, 16},
      {"only 5:6:5", {{0x111, kLinear, 320, 240, 16, 5, 6, 5}}, 0, 16},
      {"15-bit mode without linear buffer", {{0x110, kModeSupported, 320, 240, 15, 5, 5, 5},
                                             {0x111, kLinear, 320, 240, 16, 5, 6, 5}}, 0, 16},
      {"no linear buffer at all", {{0x110, kModeSupported, 320, 240, 15, 5, 5, 5}}, 0, 0},
      {"no 320x240", {{0x110, kLinear, 640, 480, 15, 5, 5, 5}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetShowState();
    setVbeModes(c.modes);
    use16bpp = c.use16bpp;
    // bpp 0 marks the cases that must throw; their exact report text is compared, and the other
    // checks are skipped.
    if (c.bpp == 0) {
      try {
        setDefaultVideoMode();
        ADD_FAILURE() << "no failure";
      } catch (const FatalError& error) {
        EXPECT_EQ(formatFatalReport(error), "VESA Failure - Failed to change resolution\nUNIVBE Required\n code 0\n");
      }
      continue;
    }
    setDefaultVideoMode();
    EXPECT_EQ(screenBpp, c.bpp);
    EXPECT_EQ(screenWidth, 320);
    EXPECT_EQ(screenHeight, 240);
    EXPECT_EQ(lfbAvailable, 1);
    // A successful set draws straight into the mapped linear buffer, with a separate back buffer
    // to render into.
    EXPECT_EQ(screenPointer, lfbAddress);
    ASSERT_NE(backBuffer, nullptr);
  }
}

// Each fault is set on its own and gives its own report, always of kind System.
TEST_F(Vesa, DpmiFailures) {
  struct Case {
    DpmiFaults faults;
    const char* report;
  } cases[] = {
      {{true, false, false}, "PM allocSelector failed code 1\n"},
      {{false, true, false}, "PM right failed code 8\n"},
      {{false, false, true}, "VESA Failure - Failed to change resolution\nUNIVBE Required\n code 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    resetShowState();
    setDpmiFaults(c.faults);
    try {
      setDefaultVideoMode();
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.kind, FatalKind::System);
      EXPECT_EQ(formatFatalReport(error), c.report);
      // Both streams are captured so the check can show that reportFatal writes the report only to
      // stderr and returns 255.
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      EXPECT_EQ(reportFatal(error), 255);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report);
    }
  }
}

// Setting a second mode must drop the first mapping and get a new selector; the new depth and
// width must be in effect.
TEST_F(Vesa, SecondModeReleasesTheFirstMapping) {
  setVideoMode(320, 240, 15);
  const int firstSelector = lfbSelector;
  setVideoMode(640, 480, 16);
  EXPECT_NE(lfbSelector, firstSelector);
  EXPECT_EQ(screenBpp, 16);
  EXPECT_EQ(screenWidth, 640);
}

TEST_F(Vesa, PresentFrameIn15And16Bits) {
  struct Case {
    int use16bpp;
    uint16_t pixel, shown;
  } cases[] = {
      {0, 0x7FFF, 0x7FFF},
      {0, 0x8001, 0x8001},  // a block copy
      {1, 0x7FFF, 0xFFDF},
      {1, 0x0421, 0x0841},
      {1, 0x801F, 0x001F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel << " at " << (c.use16bpp ? 16 : 15));
    resetShowState();
    auto display = std::make_unique<HeadlessDisplay>();
    HeadlessDisplay* shown = display.get();
    configurePlatform(PlatformOptions{}, std::move(display));
    use16bpp = c.use16bpp;
    setDefaultVideoMode();
    const int count = screenWidth * screenHeight;
    // One value fills the whole back buffer, so the first and last pixels of the frame show the
    // conversion and its full coverage.
    for (int i = 0; i < count; ++i) backBuffer[i] = c.pixel;
    presentFrame();
    // Two bytes per pixel in both depths.
    ASSERT_EQ(shown->lastFrame().size(), static_cast<size_t>(count) * 2);
    uint16_t first, last;
    // memcpy reads host-order 16-bit values from the byte buffer without any alignment need. At 16
    // bits, 0x7FFF (31,31,31) becomes 0xF800|0x07C0|0x001F = 0xFFDF, because green 31 is doubled
    // to 62 in six bits. 0x0421 becomes 0x0841, and the top bit of 0x801F is dropped.
    std::memcpy(&first, shown->lastFrame().data(), 2);
    std::memcpy(&last, shown->lastFrame().data() + (count - 1) * 2, 2);
    EXPECT_EQ(first, c.shown);
    EXPECT_EQ(last, c.shown);
  }
}

}  // namespace
}  // namespace vrk
