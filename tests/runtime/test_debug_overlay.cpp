// The 5x7 font, text cells and the debug overlay.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/engine_fixture.h"

namespace vrk {
namespace {

// Ink of glyph k at row j, column l in the fixture font: a pattern unique to each glyph.
bool fixtureInk(int k, int j, int l) { return (k * 7 + j * 3 + l) % 4 == 0; }

// The font file: 800 bytes of preamble, then 490 x 7 bytes, 250 for ink.
std::string fixtureFontFile() {
  std::string file(kFontPreambleBytes, static_cast<char>(kFontInk));  // the preamble is skipped
  for (int j = 0; j < kFontHeight; ++j)
    for (int x = 0; x < kFontWidth; ++x) file += fixtureInk(x / 5, j, x % 5) ? static_cast<char>(kFontInk) : '\x07';
  return file;
}

class DebugOverlay : public testing::Test {
 protected:
  void SetUp() override {
    resetShowState();
    test::writeFile(dir_ / "VRKDATA" / "Font4x7.RAW", fixtureFontFile());
    setScreenValues(320, 240, 15);
  }
  void TearDown() override { resetShowState(); }
  test::TempDir dir_;
};

TEST(IntegerToText, BasesAndSigns) {
  struct Case {
    int32_t value;
    int base;
    const char* text;
  } cases[] = {
      {20, 15, "15"}, {14, 15, "e"}, {0, 15, "0"}, {-1, 15, "1a20dcd80"},  // unsigned in base 15
      {-5, 10, "-5"}, {10, 10, "10"}, {-2147483647 - 1, 10, "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char text[40];
    integerToText(c.value, text, c.base);
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(DebugOverlay, DrawsWholeCellsSkipsCharactersWithoutGlyphAndClips) {
  test::ScopedCurrentDir cd(dir_.path());
  loadDebugFont();
  ASSERT_EQ(fontLoaded, 1);
  // A 13 x 9 buffer: two full cells and a cut one across, one full row and a cut one down.
  constexpr int kWidth = 13, kHeight = 9;
  std::vector<uint16_t> pixels(kWidth * kHeight, 0x1234);
  drawTextOnto(pixels.data(), kWidth, kHeight, debugFont, 0, 0, "A\x01" "B");
  drawTextOnto(pixels.data(), kWidth, kHeight, debugFont, 0, 1, "C");  // rows 7 and 8 only
  drawTextOnto(pixels.data(), kWidth, kHeight, debugFont, 50, 50, "far outside");
  auto expectCell = [&](int glyph, int x0, int y0) {
    for (int j = 0; j < kGlyphHeight && y0 + j < kHeight; ++j)
      for (int l = 0; l < kGlyphWidth && x0 + l < kWidth; ++l)
        EXPECT_EQ(pixels[(y0 + j) * kWidth + x0 + l], fixtureInk(glyph, j, l) ? 0xFFFF : 0x0000)
            << "glyph " << glyph << " at " << l << "," << j;
  };
  expectCell('A' - 32, 0, 0);
  expectCell('B' - 32, 10, 0);  // cut at the right edge, third cell
  expectCell('C' - 32, 0, 7);   // cut at the bottom edge
  for (int j = 0; j < 7; ++j)
    for (int l = 5; l < 10; ++l) EXPECT_EQ(pixels[j * kWidth + l], 0x1234);  // no glyph for code 1
}

TEST_F(DebugOverlay, WithoutTheFontEveryOverlayPrintsHop) {
  loadDebugFont();  // the current directory has no font
  EXPECT_EQ(fontLoaded, 0);
  backBuffer[0] = 0x1234;
  testing::internal::CaptureStdout();
  drawDebugOverlay();
  drawDebugOverlay();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hop\nhop\n");
  EXPECT_EQ(backBuffer[0], 0x1234);
}

TEST_F(DebugOverlay, LinesAndNumbersAtTheirCells) {
  test::ScopedCurrentDir cd(dir_.path());
  loadDebugFont();
  tickCount = 700;  // 10 seconds at 70 ticks per second
  vblCount = 3;
  currentFrame = 42;
  allocatedMemory = 1000;
  musicPattern = 14;
  musicPosition = 20;
  musicRow = 7;
  drawDebugOverlay();
  EXPECT_EQ(vblCount, 0);
  std::vector<uint16_t> expected(320 * 240, 0);
  const struct {
    int column, row;
    const char* text;
  } lines[] = {
      {0, 0, "VRK Engine --- Version 0.1    xres:320 yres:240 15bpp"},
      {0, 1, "current frame 42"},
      {0, 2, "faces 0 vbl 3"},
      {0, 3, "mem 1000 "},
      {0, 24, "time in secs    "}, {18, 24, "10"},
      {0, 25, "pattern  "}, {11, 25, "e"},
      {0, 26, "position "}, {11, 26, "15"},
      {0, 27, "row      "}, {11, 27, "7"},
  };
  for (const auto& line : lines) drawTextOnto(expected.data(), 320, 240, debugFont, line.column, line.row, line.text);
  for (int i = 0; i < 320 * 240; ++i) {
    ASSERT_EQ(backBuffer[i], expected[i]) << "pixel " << i % 320 << "," << i / 320;
  }
  freeDebugFont();
}

}  // namespace
}  // namespace vrk
