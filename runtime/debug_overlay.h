// The debug overlay: timing figures in a 5x7 bitmap font drawn over the back buffer
// while Backspace is held, and the sector mode's two lines.
#pragma once

#include <cstdint>

namespace vrk {

constexpr int kFontPreambleBytes = 800;  // skipped at the start of the font file
constexpr int kFontWidth = 490;          // pixels per font row: 98 glyphs of 5
constexpr int kFontHeight = 7;           // font rows
constexpr int kFontBytes = kFontWidth * kFontHeight;
constexpr int kGlyphWidth = 5;           // text cell width, pixels
constexpr int kGlyphHeight = 7;          // text cell height, pixels
constexpr int kFirstGlyph = 32;          // character code of glyph 0
constexpr int kGlyphCount = kFontWidth / kGlyphWidth;
constexpr uint8_t kFontInk = 250;        // file byte value of an ink pixel

extern uint8_t* debugFont;  // kFontBytes: 1 ink, 0 background; allocated by loadDebugFont
extern int fontLoaded;      // 1 when debugFont holds the font
extern int screenRefreshRate;  // millihertz of the screen the frames are shown on; 0 unknown (headless)

// Loads "vrkdata\font4x7.raw"; without it the overlay only prints "hop".
void loadDebugFont();
void freeDebugFont();

// Reads the font file into font (kFontBytes), ink bytes turned into 1 and the rest into
// 0. False when the file cannot be opened or is too short.
bool readFontFile(uint8_t* font);

// Draws text white on black in 5x7 cells of a pixels buffer, clipped to the buffer;
// characters without a glyph leave their cell untouched.
void drawTextOnto(uint16_t* pixels, int width, int height, const uint8_t* font, int column, int row,
                  const char* text);
// drawTextOnto the back buffer with debugFont.
void drawText(int column, int row, const char* text);

// The integer-to-text conversion of the overlay: digits then lower-case letters; a minus
// sign only for negative values in base 10, other bases show the unsigned 32-bit value.
void integerToText(int32_t value, char* text, int base);

// The full overlay; resets vblCount. Prints "hop" when the font is missing.
void drawDebugOverlay();
// The sector mode's lines: mode name and "frame %d / %d".
void drawSectorOverlay();

// Frees the font and restores the start values.
void resetDebugOverlay();

}  // namespace vrk
