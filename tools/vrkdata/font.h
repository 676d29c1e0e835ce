// The embedded 5x7 font: glyphs for character codes 32 to 129, the debug font file made
// from it, and text painted into pictures at any integer scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vrkdata/common.h"

namespace vrk::data {

constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 98;  // codes 32 to 129

// Column bits of a glyph (bit 0 the top row), five columns; blank for codes outside the table.
const uint8_t* glyphColumns(int code);
bool glyphInk(int code, int column, int row);  // 5 x 7 cell

// The debug font file: an 800-byte preamble, then 490 x 7 bytes with ink as 250. Each glyph
// is narrowed to 4 columns and a blank fifth column, so that text set in 5-pixel cells
// keeps a gap between letters.
std::vector<uint8_t> makeDebugFontFile();

// Width in pixels of a text line at the given scale (6 columns per character).
int textWidth(const std::string& text, int scale);
// Paints text with its top-left corner at (x, y): each ink cell a scale x scale square of
// the colour, plus a soft glow around it when glow > 0.
void drawText(Image& img, const std::string& text, int x, int y, int scale, Color color, double glow);
void drawTextCentered(Image& img, const std::string& text, int y, int scale, Color color, double glow);

}  // namespace vrk::data
