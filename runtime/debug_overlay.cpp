// The 5x7 font, text drawing and the debug overlay.
#include "runtime/debug_overlay.h"

#include <cstdio>
#include <cstdlib>

#include "core/dosfile.h"
#include "core/engine_state.h"
#include "core/scene_record.h"
#include "core/timer.h"
#include "runtime/music.h"
#include "video/framebuffer.h"

namespace vrk {

// Stays null until loadDebugFont allocates it; drawText draws nothing while it is null.
uint8_t* debugFont = nullptr;
int fontLoaded = 0;
int screenRefreshRate = 0;

namespace {
constexpr const char* kFontFileName = "vrkdata\\font4x7.raw";
constexpr uint16_t kInkColor = 0xFFFF;
constexpr uint16_t kPaperColor = 0x0000;
constexpr int kTicksPerSecond = 70;  // the overlay's seconds assume 70 Hz
}  // namespace

// The read counts only when both the seek past the preamble and a full read of kFontBytes succeed.
// The file is closed whatever the outcome.
bool readFontFile(uint8_t* font) {
  std::FILE* file = openDosFile(kFontFileName, "rb");
  if (!file) return false;
  const bool read = std::fseek(file, kFontPreambleBytes, SEEK_SET) == 0 &&
                    std::fread(font, 1, kFontBytes, file) == static_cast<size_t>(kFontBytes);
  std::fclose(file);
  if (!read) return false;
  // Any byte other than the ink value becomes 0, so drawTextOnto only has to compare with 1.
  for (int i = 0; i < kFontBytes; ++i) font[i] = font[i] == kFontInk ? 1 : 0;
  return true;
}

void loadDebugFont() {
  // The flag is raised first and cleared again on each failure path, so it is left at 1 only when
  // the allocation and the read both succeed.
  fontLoaded = 1;
  debugFont = static_cast<uint8_t*>(std::malloc(kFontBytes));
  if (!debugFont) {
    fontLoaded = 0;
    return;
  }
  // A file too short to hold the font counts as missing: the font stays unloaded.
  if (!readFontFile(debugFont)) fontLoaded = 0;
}

void freeDebugFont() {
  if (fontLoaded) {
    std::free(debugFont);
    debugFont = nullptr;
  }
}

// Glyph g's pixel row j starts at j * kFontWidth + 5 * g, because the font holds all glyphs side
// by side in one 490-pixel-wide strip. For example, 'A' (65) is glyph 33, whose pixels begin at
// column 165 of each row. Text cell (column + index, row) starts at pixel (5 * (column + index), 7
// * row). Each pixel is clipped on its own, so negative cells or cells off the edge are partly
// drawn.
void drawTextOnto(uint16_t* pixels, int width, int height, const uint8_t* font, int column, int row,
                  const char* text) {
  const int y0 = kGlyphHeight * row;
  for (int index = 0; text[index] != '\0'; ++index) {
    const int glyph = static_cast<unsigned char>(text[index]) - kFirstGlyph;
    if (glyph < 0 || glyph >= kGlyphCount) continue;
    const int x0 = kGlyphWidth * (column + index);
    for (int j = 0; j < kGlyphHeight; ++j) {
      const int y = y0 + j;
      if (y < 0 || y >= height) continue;
      const uint8_t* fontRow = font + j * kFontWidth + kGlyphWidth * glyph;
      uint16_t* line = pixels + static_cast<ptrdiff_t>(y) * width;
      for (int l = 0; l < kGlyphWidth; ++l) {
        const int x = x0 + l;
        if (x < 0 || x >= width) continue;
        line[x] = fontRow[l] == 1 ? kInkColor : kPaperColor;
      }
    }
  }
}

void drawText(int column, int row, const char* text) {
  // Without a mode set or a loaded font, the text is dropped silently.
  if (!backBuffer || !debugFont) return;
  drawTextOnto(backBuffer, screenWidth, screenHeight, debugFont, column, row, text);
}

// Digits are collected lowest first and then copied out reversed, so for -42 in base 10 the buffer
// holds '2','4' and the output is "-42". Taking the magnitude as 0u minus the unsigned value keeps
// INT32_MIN at 2147483648. In other bases the raw bits are shown, so -1 in base 16 gives
// "ffffffff". At most 32 digits plus the sign and terminator are written, which fits the
// 40-character callers.
void integerToText(int32_t value, char* text, int base) {
  char digits[40];
  int count = 0;
  const bool negative = base == 10 && value < 0;
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    const uint32_t digit = magnitude % static_cast<uint32_t>(base);
    digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + (digit - 10));
    magnitude /= static_cast<uint32_t>(base);
  } while (magnitude != 0);
  int out = 0;
  if (negative) text[out++] = '-';
  while (count > 0) text[out++] = digits[--count];
  text[out] = '\0';
}

void drawDebugOverlay() {
  if (!fontLoaded) {
    std::printf("hop\n");
    return;
  }
  char line[128];
  std::snprintf(line, sizeof line, "VRK Engine --- Version 0.1    xres:%d yres:%d %dbpp", screenWidth, screenHeight,
                screenBpp);
  drawText(0, 0, line);
  std::snprintf(line, sizeof line, "current frame %d", static_cast<int>(currentFrame));
  drawText(0, 1, line);
  std::snprintf(line, sizeof line, "faces %d vbl %d", currentScene ? static_cast<int>(currentScene->nbrsort) : 0,
                static_cast<int>(vblCount));
  drawText(0, 2, line);
  std::snprintf(line, sizeof line, "mem %d ", static_cast<int>(allocatedMemory));
  drawText(0, 3, line);
  // In a window, the screen's refresh beside the ticks per frame: frames are shown at most
  // that often.
  if (screenRefreshRate > 0) {
    // Millihertz are rounded to the nearest hertz, so 59940 becomes (59940 + 500) / 1000 = 60.
    std::snprintf(line, sizeof line, "screen %d Hz ", (screenRefreshRate + 500) / 1000);
    drawText(0, 4, line);
  }
  // Clearing the count here makes the next overlay's vbl figure the number of ticks since this
  // draw.
  vblCount = 0;

  char number[40];
  drawText(0, 24, "time in secs    ");
  // Whole seconds, truncated: 150 ticks give 2.
  integerToText(tickCount / kTicksPerSecond, number, 10);
  drawText(18, 24, number);
  drawText(0, 25, "pattern  ");
  integerToText(static_cast<int32_t>(musicPattern), number, 15);
  drawText(11, 25, number);
  drawText(0, 26, "position ");
  integerToText(static_cast<int32_t>(musicPosition), number, 15);
  drawText(11, 26, number);
  drawText(0, 27, "row      ");
  integerToText(static_cast<int32_t>(musicRow), number, 10);
  drawText(11, 27, number);
}

void drawSectorOverlay() {
  drawText(0, 15, "VRK Engine --- Mode sectorisation");
  char line[64];
  std::snprintf(line, sizeof line, "frame %d / %d     ", static_cast<int>(currentFrame),
                currentScene ? static_cast<int>(currentScene->nbrframe) : 0);
  drawText(0, 16, line);
}

void resetDebugOverlay() {
  // Unlike freeDebugFont, this frees without checking fontLoaded; freeing null does nothing.
  std::free(debugFont);
  debugFont = nullptr;
  fontLoaded = 0;
  screenRefreshRate = 0;
}

}  // namespace vrk
